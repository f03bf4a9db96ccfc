#include "ScrollBarEx.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace lt::screensetup {

namespace {

constexpr int kThumbShownFrom = 46;  // a shorter bar shows only its arrows and track

QImage Skin(int id) {
    return QImage(QStringLiteral(":/scrollbar/%1.png").arg(id));
}

}  // namespace

CScrollBarEx::CScrollBarEx() {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CScrollBarEx::Attach(QAbstractScrollArea* target, int kind) {
    if (!target || (kind != kHorizontal && kind != kVertical)) return false;
    m_target = target;
    m_kind = kind;
    setParent(Bar());
    UpdateScrollBar();
    return true;
}

bool AttachScrollBarOverlay(QAbstractScrollArea* owner, CScrollBarEx* overlay, int kind) {
    return overlay && overlay->Attach(owner, kind);
}

void UpdateScrollBarOverlay(CScrollBarEx* overlay) {
    if (overlay) overlay->UpdateScrollBar();
}

QScrollBar* CScrollBarEx::Bar() const {
    if (!m_target) return nullptr;
    return m_kind == kVertical ? m_target->verticalScrollBar() : m_target->horizontalScrollBar();
}

void CScrollBarEx::UpdateScrollBar() {
    QScrollBar* bar = Bar();
    if (!bar) return;
    if (parentWidget() != bar) setParent(bar);
    setGeometry(bar->rect());
    show();
    raise();
    repaint();
}

void CScrollBarEx::paintEvent(QPaintEvent*) {
    QScrollBar* bar = Bar();
    if (!bar) return;
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (opt.orientation == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    QStyle* style = bar->style();
    const int extent = style->pixelMetric(QStyle::PM_ScrollBarExtent, &opt, bar);
    const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    const int line = extent;  // the arrow buttons are as thick as the bar

    QPainter p(this);
    const auto put = [&p](int id, const QRect& r) {
        if (r.width() > 0 && r.height() > 0) p.drawImage(r, Skin(id));
    };
    if (m_kind == kVertical) {
        const int length = height();
        const int arrow = length < 2 * extent + 1 ? (length - 1) / 2 : extent;
        put(8133, QRect(0, 0, extent, arrow));
        put(8127, QRect(0, length - arrow, extent, arrow));
        put(8131, QRect(0, arrow, width(), length - 2 * arrow));
        if (length >= kThumbShownFrom) {
            const int top = thumb.top(), bottom = thumb.bottom() + 1;
            put(8130, QRect(0, top, line, 4));
            put(8129, QRect(0, top + 4, line, bottom - 8 - top));
            put(8128, QRect(0, bottom - 4, line, 4));
            put(8132, QRect(0, (top + bottom) / 2 - 4, line, 8));
        }
    } else {
        const int length = width();
        const int arrow = length < 2 * extent + 1 ? (length - 1) / 2 : extent;
        put(8120, QRect(0, 0, arrow, extent));
        put(8121, QRect(length - arrow, 0, arrow, extent));
        put(8125, QRect(arrow, 0, length - 2 * arrow, height()));
        if (length >= kThumbShownFrom) {
            const int left = thumb.left(), right = thumb.right() + 1;
            put(8123, QRect(left, 0, 4, line));
            put(8122, QRect(left + 4, 0, right - 8 - left, line));
            put(8124, QRect(right - 4, 0, 4, line));
            put(8126, QRect((left + right) / 2 - 4, 0, 8, line));
        }
    }
}

}  // namespace lt::screensetup
