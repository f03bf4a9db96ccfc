// Drawing and time helpers of the administration windows: the rounded
// window shape, the rounded-rectangle path of the knobs and buttons, our own
// PNG pictures drawn at an opacity, and the alarm mail's local time.
#pragma once

#include <QPainterPath>
#include <QString>
#include <cmath>
#include <cstdint>

#include <QRect>

class QPainter;
class QWidget;

namespace lt::screensetup {

// Dialog units of the templates to pixels (an 8-point dialog font).
inline QRect Dlu(int x, int y, int w, int h) {
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// The widget's shape becomes its rectangle with 20 x 20 corner ellipses.
void SetRoundWindowRegion(QWidget* w);
// Resets path to a rounded rectangle whose corner arcs are p percent of the
// width and height.
void AddRoundRectPath(QPainterPath& path, float x, float y, float width, float height, float p);
// Draws the picture ":/screensetup/<id>.png" at its own size centred in the
// rectangle, its alpha times opacity (clamped to 0..1); nothing when the
// picture is missing or w is hidden.
void DrawPngResource(const QWidget* w, QPainter& painter, int id, float opacity, float x, float y,
                     float width, float height);
// The picture of that id; a null image when there is none.
QImage PngResource(int id);
// Rounds half away from zero, as the cards' and the bars' values are.
inline int RoundHalfAway(double v) {
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}
// Seconds since 1970 as local "yyyy-MM-dd HH:mm:ss"; empty before 1970.
QString FormatTime64(int64_t time);

}  // namespace lt::screensetup
