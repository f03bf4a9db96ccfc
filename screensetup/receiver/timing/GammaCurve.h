// The hand-shaped gamma curve: four cubic Bézier segments through the anchors
// 0, 3, 6, 9 and 12 of 13 points in drawing-area pixels (y downwards), fitted
// to a power curve, edited point by point and turned into the first 256
// entries of the custom gamma table. Widget-free; the designer draws it.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

namespace lt::screensetup {

struct SCurvePoint {
    float x = 0, y = 0;
};
constexpr int kCurveRoom = 128;
constexpr int kCurvePoints = 13;
using CurvePoints = std::array<SCurvePoint, kCurveRoom>;

// The 13 points of the power curve t^g on a w x h area; count becomes 13.
void FitGamma(CurvePoints& points, int* count, float exponent, int w, int h);
// The point whose 8 x 8 box holds the client position; -1 for none.
int HitTest(const CurvePoints& points, int count, QPoint client, QPoint areaTopLeft);
// Where point n may be dragged: between its anchor's neighbours.
QRectF BoundingBox(const CurvePoints& points, int n);
// Moves point n to (x, y) with what depends on it; answers the index the
// drag goes on with (a handle dragged across its anchor swaps with its
// partner).
int MovePoint(CurvePoints& points, int n, float x, float y);
// The curve's heights at the 256 levels, 0 ... 1.
std::array<float, 256> CurveLevels(const CurvePoints& points, int w, int h);
// Entries 0 ... 255 of a 768-byte table for a grey depth of bits.
void ApplyCurve(const CurvePoints& points, int w, int h, int bits, uint8_t* table);

// A cardinal spline through the points as cubic Béziers.
QPainterPath CardinalSpline(const std::vector<QPointF>& points, float tension);
// The designer's picture: the client of size with the drawing area inside it.
QImage DrawCurve(QSize client, QRect area, const CurvePoints& points, bool dontEdit, QColor face);

}  // namespace lt::screensetup
