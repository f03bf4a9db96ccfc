/*
 * Lays out and paints text and shapes on a QImage through one painter that lives as long as the
 * context. Text is measured line by line with CDIBRender::TextExtent, both for placing the block
 * and for stepping down the lines. Text, polygons, ellipses and rectangles are added to the
 * record, if there is one, before they are painted; Fill is not recorded.
 */
#include "DrawContext.h"

#include <QtGui/QPolygon>
#include <algorithm>

#include "DIBRender.h"
#include "itempaint/GdiText.h"

// m_font is built from m_logFont, which relies on the header declaring m_logFont first. The image
// is held by reference and must outlive the context.
CDrawContext::CDrawContext(QImage& image, std::vector<SDrawCall>* record)
    : m_image(image), m_painter(&image), m_record(record), m_font(LogFontToQFont(m_logFont)) {}

void CDrawContext::SetFont(const LOGFONTW& font) {
    m_logFont = font;
    m_font = LogFontToQFont(font);
}

void CDrawContext::Fill(COLORREF colour) {
    m_painter.save();
    // Source mode replaces the old pixels, alpha included, instead of blending over them.
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(m_image.rect(), ColorFromColorRef(colour));
    m_painter.restore();
}

// Lines of 40 x 12 and 60 x 12 give 60 x 24: the widest width and the sum of the heights.
QSize CDrawContext::Extent(const QString& text) const {
    QSize size(0, 0);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QSize s = CDIBRender::TextExtent(m_font, m_logFont, line);
        size.setWidth(std::max(size.width(), s.width()));
        size.rheight() += s.height();
    }
    return size;
}

// With LT_DT_SINGLELINE line breaks become spaces. The bottom and centre flags for the vertical
// position count only in that mode; text of several lines starts at the top.
QRect CDrawContext::DrawText(const QString& text, const QRect& rect, uint32_t dtFlags) {
    const bool single = dtFlags & LT_DT_SINGLELINE;
    const QStringList lines = single ? QStringList{QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))}
                                     : text.split(QLatin1Char('\n'));
    const QSize size = Extent(lines.join(QLatin1Char('\n')));
    int top = rect.top();
    // QRect::bottom() is the last row inside, hence the + 1. In a rectangle with top 10 and height
    // 50, text 12 high starts at 48 for the bottom and at 29 for the centre.
    if (single && (dtFlags & LT_DT_BOTTOM))
        top = rect.bottom() + 1 - size.height();
    else if (single && (dtFlags & LT_DT_VCENTER))
        top = rect.top() + (rect.height() - size.height()) / 2;
    int left = rect.left();
    if (dtFlags & LT_DT_CENTER)
        left = rect.left() + (rect.width() - size.width()) / 2;
    else if (dtFlags & LT_DT_RIGHT)
        left = rect.right() + 1 - size.width();
    const QRect placed(left, top, size.width(), size.height());
    // Measuring ends before anything is recorded or drawn, and its result sits at the rectangle's
    // corner whatever the alignment.
    if (dtFlags & LT_DT_CALCRECT) return QRect(rect.left(), rect.top(), size.width(), size.height());
    if (m_record) m_record->push_back({SDrawCall::Text, text, rect, dtFlags, m_textColour, {}});
    // Each line is aligned by its own width. Centred in a rectangle 100 wide, lines of 60 and 40
    // start 20 and 30 from the left, while the returned rectangle starts at 20.
    int y = top;
    for (const QString& line : lines) {
        const QSize s = CDIBRender::TextExtent(m_font, m_logFont, line);
        int x = rect.left();
        if (dtFlags & LT_DT_CENTER)
            x = rect.left() + (rect.width() - s.width()) / 2;
        else if (dtFlags & LT_DT_RIGHT)
            x = rect.right() + 1 - s.width();
        GdiTextOut(m_painter, x, y, line, m_font, 0, ColorFromColorRef(m_textColour));
        y += s.height();
    }
    return placed;
}

void CDrawContext::Polygon(const QPoint* points, int count, COLORREF colour) {
    if (m_record) m_record->push_back({SDrawCall::Polygon, {}, {}, 0, colour, {points, points + count}});
    // The saved state keeps this pen and brush from leaking into later drawing.
    m_painter.save();
    m_painter.setPen(QPen(ColorFromColorRef(colour), 1));
    m_painter.setBrush(ColorFromColorRef(colour));
    m_painter.drawPolygon(points, count);
    m_painter.restore();
}

void CDrawContext::Ellipse(const QRect& box, COLORREF colour) {
    if (m_record) m_record->push_back({SDrawCall::Ellipse, {}, box, 0, colour, {}});
    m_painter.save();
    m_painter.setPen(QPen(ColorFromColorRef(colour), 1));
    m_painter.setBrush(ColorFromColorRef(colour));
    m_painter.drawEllipse(box);
    m_painter.restore();
}

void CDrawContext::FillRect(const QRect& box, COLORREF colour) {
    if (m_record) m_record->push_back({SDrawCall::FillRect, {}, box, 0, colour, {}});
    m_painter.fillRect(box, ColorFromColorRef(colour));
}
