/*
 * Keeps the two handles of the bar as pixel positions on a scale and works out values, percentages
 * and labels from them on demand. No value is stored, so a bound reads back as the value of its
 * pixel. PlaceLow and PlaceHigh hold a handle between its end of the scale and the other handle. A
 * press chooses a handle and moves drag it; it stays chosen after the release, so the arrow keys
 * can step it until the focus goes.
 */
#include "ParamRangeWnd.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "MonitorDrawing.h"
#include "controls/Backdrop.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"

namespace lt::screensetup {

namespace {

constexpr int kLabelWidth = 40;
constexpr int kLabelHeight = 20;
constexpr int kLabelGap = 30;
constexpr int kBarTop = 20;
constexpr int kGrab = 6;  // the cursor changes strictly closer than this

}  // namespace

CParamRangeWnd::CParamRangeWnd(QWidget* parent, const QRect& rect) : QWidget(parent) {
    setProperty(kControlIdProperty, kWindowId);
    setGeometry(rect);
    setFocusPolicy(Qt::ClickFocus);
    // Moves must arrive without a button held, because a press chooses a handle only if an earlier
    // move has set m_resizeCursor.
    setMouseTracking(true);
    m_scaleStart = 22;
    // Taken from the width once, so a later resize leaves the scale as it is. A width of 200 gives
    // a scale from 22 to 156.
    m_scaleEnd = width() - 44;
    show();
}

bool CParamRangeWnd::ScaleUsable() const {
    return m_scaleEnd > m_scaleStart && endValue != startValue;
}

int CParamRangeWnd::PixelOf(float value) const {
    // A scale of no width or no values puts everything at its start.
    if (!ScaleUsable()) return m_scaleStart;
    // For values 0 to 100 on pixels 22 to 156, 50 gives 22 + 67 = 89. A value off the scale gives
    // a pixel off the scale, which the callers have to limit.
    return m_scaleStart + RoundHalfAway((double(value) - startValue) * (m_scaleEnd - m_scaleStart) /
                                        (double(endValue) - startValue));
}

float CParamRangeWnd::ValueAt(int pixel) const {
    if (!ScaleUsable()) return startValue;
    // On the same scale 33 is placed on pixel 66, which reads back as about 32.8.
    return float(startValue +
                 (double(endValue) - startValue) * (pixel - m_scaleStart) / (m_scaleEnd - m_scaleStart));
}

int CParamRangeWnd::Percent(int pixel) const {
    if (!ScaleUsable()) return 0;
    return RoundHalfAway((ValueAt(pixel) - double(startValue)) / (double(endValue) - startValue) * 100.0);
}

int CParamRangeWnd::GetLowPercent() const {
    return Percent(m_low);
}

int CParamRangeWnd::GetHighPercent() const {
    return Percent(m_high);
}

// Depends on where the high handle stands: with m_high still at its initial 70, a low bound meant
// for pixel 120 stops at 70. SetRange places both without regard to their old positions.
void CParamRangeWnd::PlaceLow(int pixel) {
    m_low = std::max(m_scaleStart, std::min(pixel, m_high));
}

void CParamRangeWnd::PlaceHigh(int pixel) {
    m_high = std::min(std::max(m_scaleEnd, m_scaleStart), std::max(pixel, m_low));
}

void CParamRangeWnd::SetRange(float low, float high) {
    m_low = PixelOf(low);
    m_high = PixelOf(high);
    // A reversed range shrinks onto its high bound: pixels 80 and 30 become 30 and 30.
    m_low = std::max(std::min(m_low, m_high), m_scaleStart);
    m_high = std::min(std::max(m_high, m_low), std::max(m_scaleEnd, m_scaleStart));
    if (!ScaleUsable()) m_low = m_high = m_scaleStart;
    update();
}

void CParamRangeWnd::SetLow(float value) {
    PlaceLow(PixelOf(value));
    update();
}

void CParamRangeWnd::SetHigh(float value) {
    PlaceHigh(PixelOf(value));
    update();
}

// On a scale from 10 to 50, 25 percent is the value 20.
void CParamRangeWnd::SetLowPercent(float p) {
    SetLow(startValue + (endValue - startValue) * p / 100.0f);
}

void CParamRangeWnd::SetHighPercent(float p) {
    SetHigh(startValue + (endValue - startValue) * p / 100.0f);
}

QString CParamRangeWnd::Label(int pixel) const {
    if (mode == kOneDecimal) return QString::asprintf("%.1f", double(ValueAt(pixel)));
    if (mode == kPercent) return QString::asprintf("%d%%", Percent(pixel));
    return QString::asprintf("%d", RoundHalfAway(ValueAt(pixel)));
}

std::array<QRect, 2> CParamRangeWnd::LabelBoxes() const {
    int left = m_low - kLabelWidth / 2;
    int right = m_high - kLabelWidth / 2;
    const int d = right - left;
    if (d <= kLabelGap) {
        // Pushes the labels apart when the handles are close. For handles on one pixel the left
        // label moves 10 to the left, and the right one, using the gap of 10 this makes, moves 10
        // to the right, so they end 20 apart.
        left += (d - kLabelGap) / 2 + 5;
        right += (kLabelGap - (right - left)) / 2;
    }
    return {QRect(left, 0, kLabelWidth, kLabelHeight), QRect(right, 0, kLabelWidth, kLabelHeight)};
}

void CParamRangeWnd::Post(uint32_t message) {
    if (QWidget* p = parentWidget()) MessageBus::Post(p, message, reinterpret_cast<uintptr_t>(this), 0);
}

void CParamRangeWnd::paintEvent(QPaintEvent*) {
    const QImage under = PictureUnder(this);
    // Without the monitoring window's picture there is nothing to draw on.
    if (under.isNull()) return;
    QImage buffer = under.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&buffer);
    p.setRenderHint(QPainter::Antialiasing);

    QFont font(QStringLiteral("system"));
    font.setPointSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    const auto boxes = LabelBoxes();
    p.drawText(boxes[0], Qt::AlignCenter, Label(m_low));
    p.drawText(boxes[1], Qt::AlignCenter, Label(m_high));

    // The bar starts at 20 and leaves 3 pixels below it, just enough for the knobs, which reach 3
    // beyond it at top and bottom.
    const int barHeight = std::max(0, height() - 23);
    // When both bounds lie beyond the end of the scale, SetRange limits the high pixel alone; this
    // brings the low one back to it.
    if (m_low >= m_high) m_low = m_high;
    const auto zone = [&](int from, int to) {
        const int w = to - from;
        return QRectF(from, kBarTop, w < 1 ? 0 : w, barHeight);
    };
    m_zones = {zone(m_scaleStart, m_low), zone(m_low, m_high), zone(m_high, m_scaleEnd)};
    m_zones[0].setWidth(m_low - m_scaleStart);
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 128, 0), QColor(255, 0, 0)};
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(colours[i]);
        p.drawRect(m_zones[size_t(i)]);
    }
    p.setBrush(Qt::NoBrush);
    for (const auto& [selected, x] : {std::pair{m_lowSelected, m_low}, std::pair{m_highSelected, m_high}})
        if (selected) p.fillRect(QRect(x - 1, kBarTop, 3, barHeight), Qt::black);

    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [fixed, x] : {std::pair{lowFixed, m_low}, std::pair{highFixed, m_high}}) {
        if (fixed) continue;
        QPainterPath knob;
        AddRoundRectPath(knob, float(x - 3), float(kBarTop - 3), 6.0f, float(barHeight + 6), 5.0f);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80, 0xC8), 1.5));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF, 0x64));
        p.drawPath(knob);
    }
    p.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void CParamRangeWnd::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    const bool nearLow = !lowFixed && std::abs(x - m_low) < kGrab;
    const bool nearHigh = !highFixed && std::abs(x - m_high) < kGrab;
    m_resizeCursor = nearLow || nearHigh;
    setCursor(m_resizeCursor ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (m_dragging && (m_lowSelected || m_highSelected)) {
        Post(kMsgRangeDragging);
        // With both handles on one pixel the first sideways move decides which is meant. Both at
        // 80, pressed at 81 and moved to 79: the low handle is taken and goes to 78.
        if (m_coincide && m_low == m_high && x != m_lastX) {
            m_highSelected = x > m_lastX;
            m_lowSelected = !m_highSelected;
            m_coincide = false;
        }
        // Moving by the difference keeps the handle's distance from the cursor; a cursor past a
        // limit puts the handle right on that limit.
        const int dx = x - m_lastX;
        if (m_lowSelected) {
            if (x < m_scaleStart)
                m_low = m_scaleStart;
            else if (x > m_high)
                m_low = m_high;
            else
                PlaceLow(m_low + dx);
            if (lowFixed) m_low = m_scaleStart;
        } else {
            if (x < m_low)
                m_high = m_low;
            else if (x > m_scaleEnd)
                m_high = m_scaleEnd;
            else
                PlaceHigh(m_high + dx);
            if (highFixed) m_high = m_scaleEnd;
        }
        update();
    }
    m_lastX = x;
}

void CParamRangeWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    const int x = event->position().toPoint().x();
    m_lastX = x;
    m_dragging = true;
    m_lowSelected = m_highSelected = false;
    m_coincide = m_low == m_high;
    if (m_resizeCursor) {
        m_lowSelected = std::abs(x - m_low) < kGrab;
        // With both handles in reach the high one wins; if they share a pixel, m_coincide lets the
        // first move change the choice.
        if (std::abs(x - m_high) < kGrab) {
            m_highSelected = true;
            m_lowSelected = false;
        }
    }
    update();
}

void CParamRangeWnd::mouseDoubleClickEvent(QMouseEvent*) {
    // Qt reports the second press of a double click here and not as a press, so the drag is
    // started again with the handle chosen before.
    m_dragging = true;
}

void CParamRangeWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Also sent for a mere click on a handle, moved or not.
    if (m_lowSelected || m_highSelected) Post(kMsgRangeChanged);
    m_dragging = false;
    m_coincide = false;
}

bool CParamRangeWnd::StepKey(int key) {
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    if (!m_lowSelected && !m_highSelected) return false;
    const int sign = key == Qt::Key_Right ? 1 : -1;
    float v = m_lowSelected ? GetLow() : GetHigh();
    float step = 1;
    if (mode == kWhole) {
        // The value read from a pixel is rarely whole, so it is rounded before stepping: pixel 66
        // reads 32.8, becomes 33, and a step right asks for 34, pixel 68 on a scale of 0 to 100
        // over 22 to 156.
        v = startValue + float(RoundHalfAway(double(v) - startValue));
    } else if (mode == kOneDecimal) {
        step = 0.1f;
    } else if (mode == kPercent) {
        step = (endValue - startValue) / 100.0f;
    }
    const int pixel = PixelOf(v + step * float(sign));
    if (m_lowSelected) {
        PlaceLow(pixel);
        if (lowFixed) m_low = m_scaleStart;
    } else {
        PlaceHigh(pixel);
        if (highFixed) m_high = m_scaleEnd;
    }
    repaint();
    Post(kMsgRangeChanged);
    return true;
}

bool CParamRangeWnd::event(QEvent* event) {
    // The arrows are the bar's before any default handling sees them.
    if (event->type() == QEvent::KeyPress && StepKey(static_cast<QKeyEvent*>(event)->key())) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CParamRangeWnd::keyPressEvent(QKeyEvent* event) {
    // Accepting stops the remaining keys here; the default handling would pass them on to the
    // parent.
    event->accept();
}

void CParamRangeWnd::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

void CParamRangeWnd::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The arrow keys no longer arrive without the focus, so the mark of the chosen handle goes
    // too.
    m_lowSelected = m_highSelected = false;
    update();
}

}  // namespace lt::screensetup
