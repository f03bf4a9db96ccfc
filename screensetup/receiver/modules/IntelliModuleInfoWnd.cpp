#include "IntelliModuleInfoWnd.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {

namespace {

constexpr QRgb kPresent = 0xFF000080;
constexpr QRgb kAbsent = 0xFFA80000;
constexpr QRgb kModuleFrame = 0xFF646464;
constexpr QRgb kSelectedVeil = 0x50FFFFFF;
constexpr QRgb kSelectedFrame = 0xFFFFFFFF;
constexpr QRgb kCardNumber = 0x80800000;

bool Drawable(const RcvMoudleIndexInfo& c) {
    return c.width != 0 && c.height != 0 && c.moduleWidth != 0 && c.moduleHeight != 0;
}

}  // namespace

CIntelliModuleInfoWnd::CIntelliModuleInfoWnd(const CardList* cards, SModuleSelection* selection,
                                             QWidget* parent)
    : QWidget(parent), m_cards(cards), m_selection(selection) {
    setProperty(kControlIdProperty, kControlId);
    // The whole client area comes from one bitmap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

QRect CIntelliModuleInfoWnd::Scaled(int32_t x, int32_t y, int32_t width, int32_t height) const {
    const int left = int(float(x) * m_scale), top = int(float(y) * m_scale);
    const int right = int(float(x + width) * m_scale), bottom = int(float(y + height) * m_scale);
    return QRect(left, top, right - left, bottom - top);
}

QImage CIntelliModuleInfoWnd::Render(QSize size) {
    // Bounds of every card; the map is drawn from the screen origin.
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const auto& c : *m_cards) {
        const int64_t r = int64_t(c->x) + c->width, b = int64_t(c->y) + c->height;
        left = any ? std::min<int64_t>(left, c->x) : c->x;
        top = any ? std::min<int64_t>(top, c->y) : c->y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    m_scale = 1.0f;
    if (right - left > 0 && bottom - top > 0)
        m_scale = std::min(
            {float(size.width()) / float(right - left), float(size.height()) / float(bottom - top), 2.0f});

    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    image.fill(0x00000000);
    QPainter p(&image);
    for (size_t i = 0; i < m_cards->size(); ++i) {
        const RcvMoudleIndexInfo& card = *(*m_cards)[i];
        for (const MoudleInfo& m : card.modules) {
            const QRect r = Scaled(m.x, m.y, m.width, m.height);
            p.fillRect(r, QColor::fromRgba(m.IsPresent() ? kPresent : kAbsent));
            const bool selected = m_selection && m_selection->module == &m;
            if (selected) p.fillRect(r, QColor::fromRgba(kSelectedVeil));
            p.setPen(QPen(QColor::fromRgba(selected ? kSelectedFrame : kModuleFrame), selected ? 2 : 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
        const QRect cardRect = Scaled(card.x, card.y, card.width, card.height);
        if (m_selection && m_selection->card == &card) {
            p.setPen(QPen(QColor::fromRgba(kSelectedFrame), 2));
            p.drawRect(cardRect);
        }
        const int pixels = std::min(cardRect.width(), cardRect.height()) - 5;
        if (pixels > 0) {
            QFont font(QStringLiteral("Times New Roman"));
            font.setBold(true);
            font.setPixelSize(pixels);
            p.setFont(font);
            p.setRenderHint(QPainter::TextAntialiasing, true);
            const QString number = QString::number(i + 1);
            const QSizeF text = QFontMetricsF(font).size(Qt::TextSingleLine, number);
            const QPointF at(cardRect.left() + (cardRect.width() - text.width()) / 2,
                             cardRect.top() + (cardRect.height() - text.height()) / 2);
            p.setPen(QColor::fromRgba(kCardNumber));
            p.drawText(QRectF(at, text), Qt::AlignLeft | Qt::AlignTop, number);
        }
    }
    return image;
}

CIntelliModuleInfoWnd::SHit CIntelliModuleInfoWnd::HitTest(QPoint point) const {
    for (size_t i = m_cards->size(); i-- > 0;) {
        const RcvMoudleIndexInfo& card = *(*m_cards)[i];
        if (!Drawable(card) || !Scaled(card.x, card.y, card.width, card.height).contains(point)) continue;
        for (size_t j = 0; j < card.modules.size(); ++j) {
            const MoudleInfo& m = card.modules[j];
            if (m.width != 0 && m.height != 0 && Scaled(m.x, m.y, m.width, m.height).contains(point))
                return {int(i), int(j)};
        }
    }
    return {};
}

void CIntelliModuleInfoWnd::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0) return;
    const QImage image = Render(size());
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image);
}

void CIntelliModuleInfoWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const SHit hit = HitTest(event->position().toPoint());
    if (m_selection) {
        m_selection->Clear();
        if (hit.Found()) {
            RcvMoudleIndexInfo* card = (*m_cards)[size_t(hit.card)].get();
            m_selection->card = card;
            m_selection->module = &card->modules[size_t(hit.module)];
        }
    }
    repaint();
    lt::MessageBus::Send(parentWidget(), kMsgModuleSelected, hit.Found() ? uintptr_t(hit.card) : kNoHit,
                         hit.Found() ? intptr_t(hit.module) : intptr_t(kNoHit));
    QWidget::mousePressEvent(event);
}

}  // namespace lt::screensetup
