// GDI-style drawing on a renderer's picture for the clock and timer: text laid
// out by DT_* flags (measured with the same extents it is drawn with), filled
// polygons, ellipses and rectangles, each call optionally recorded so that a
// test can read what was drawn where, in which colour.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <vector>

#include "lt/compat.h"

struct SDrawCall {
    enum Kind { Text, Polygon, Ellipse, FillRect };
    Kind kind = Text;
    QString text;
    QRect rect;  // text: the layout rectangle; ellipse and fill: the shape's box
    uint32_t flags = 0;
    COLORREF colour = 0;  // text: text colour; shapes: pen / fill colour
    std::vector<QPoint> points;
};

class CDrawContext {
public:
    CDrawContext(QImage& image, std::vector<SDrawCall>* record);

    void SetFont(const LOGFONTW& font);
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    void Fill(COLORREF colour);
    // Size of the text's lines ("\n" breaks) in the selected font.
    QSize Extent(const QString& text) const;
    // Draws inside rect by the DT_* flags (LT_DT_CALCRECT only measures);
    // the text's own rectangle comes back, placed as drawn.
    QRect DrawText(const QString& text, const QRect& rect, uint32_t dtFlags);
    void Polygon(const QPoint* points, int count, COLORREF colour);
    void Ellipse(const QRect& box, COLORREF colour);
    void FillRect(const QRect& box, COLORREF colour);

private:
    QImage& m_image;
    QPainter m_painter;
    std::vector<SDrawCall>* m_record;
    LOGFONTW m_logFont{};
    QFont m_font;
    COLORREF m_textColour = 0;
};
