/*
 * Holds the arithmetic and the painting for the duty dialog, free of any state. DutyPeriod gives
 * the tick count T, OpeningEdges the starting pair, and the two Move functions turn a slider
 * position into a valid pair, shifting the other edge where needed. Drawing takes the edges as
 * fractions of T.
 */
#include "DutyRatio.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace lt::screensetup {

int DutyPeriod(uint16_t serialDivider, uint8_t chip) {
    return chip == kChipMbi6023 ? 2 * serialDivider : serialDivider;
}

// One stored 0 discards both values. With T = 20 the MBI6023 opens at 5 and 15, another chip at 10
// and 20.
SDutyEdges OpeningEdges(uint16_t highStart, uint16_t highEnd, int period, uint8_t chip) {
    if (highStart != 0 && highEnd != 0) return {highStart, highEnd};
    if (chip == kChipMbi6023) return {period / 4, 3 * period / 4};
    return {period / 2, period};
}

// With T = 10 and the falling edge at 6, position 8 gives 8 and 9. Position 10 would push the
// falling edge to 11, so the pair stops at 9 and 10; position 0 becomes 1.
SDutyEdges MoveRising(int position, int falling, int period, uint8_t chip) {
    int r = position, f = falling;
    if (chip == kChipMbi6023) r = std::min(r, period / 2);
    if (r >= f) {
        f = r + 1;
        if (f > period) r = period - 1, f = period;
    } else if (r < 1) {
        r = 1;
    }
    return {r, f};
}

// With the rising edge at 5, position 3 gives 2 and 3, while positions 0 and 1 both end at 1 and
// 2. For the MBI6023 with T = 20 the edge stops at 11.
SDutyEdges MoveFalling(int position, int rising, int period, uint8_t chip) {
    int r = rising, f = position;
    if (chip == kChipMbi6023) f = std::max(f, period / 2 + 1);
    if (r >= f) {
        r = f - 1;
        if (r < 1) r = 1, f = 2;
    }
    return {r, f};
}

int DutyPercent(int width, float a, float b) {
    if (width <= 0) return 0;
    const float xa = float(width) * a, xb = float(width) * b;
    // The cast cuts the percentage off instead of rounding it.
    return int((xb - xa) * 100.0f / float(width));
}

QImage DrawDutyWave(QSize size, float a, float b) {
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull()) return image;
    const int w = size.width(), m = size.height() / 2;
    constexpr int kHalf = 15;
    const int high = m - kHalf, low = m + kHalf;
    const int xa = int(float(w) * a), xb = int(float(w) * b);
    image.fill(QColor::fromRgba(0xFFECE9D8));
    QPainter p(&image);
    p.setPen(QPen(QColor::fromRgba(0xFFACA899), 3));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -2, -2));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(0, m, w, m);
    p.setPen(QPen(Qt::black, 1));
    const QPolygon clock({{0, low}, {xa, low}, {xa, high}, {xb, high}, {xb, low}, {w, low}});
    p.drawPolyline(clock);
    p.setBrush(Qt::black);
    // The first arrowhead points up at the rising edge, the second down at the falling one.
    p.drawPolygon(QPolygon({{xa - 3, m + 5}, {xa, m - 5}, {xa + 3, m + 5}}));
    p.drawPolygon(QPolygon({{xb - 3, m - 5}, {xb, m + 5}, {xb + 3, m - 5}}));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(8);
    p.setFont(font);
    const QString label = QStringLiteral("%1%").arg(DutyPercent(w, a, b));
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(label);
    // drawText takes the baseline, so the descent is subtracted to keep the label clear of the
    // high level.
    p.drawText(QPoint((xa + xb) / 2 - textWidth / 2, high - 2 - metrics.descent()), label);
    return image;
}

}  // namespace lt::screensetup
