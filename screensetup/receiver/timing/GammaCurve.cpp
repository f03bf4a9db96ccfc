/*
 * Turns 13 points into a gamma curve, its picture and its table entries. FitGamma lays the points
 * out, with anchors at the indices divisible by 3 and handles beside them; HitTest, BoundingBox
 * and MovePoint serve a drag; CurveLevels samples the curve and ApplyCurve scales the result into
 * bytes, while DrawCurve paints the same points. Nothing is kept between calls. Points are pixels
 * of the drawing area, so the width and height given for the levels must be those the points were
 * fitted to.
 */
#include "GammaCurve.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace lt::screensetup {

void FitGamma(CurvePoints& p, int* count, float g, int w, int h) {
    const float length = float(w) / 4.0f * 0.5f;
    for (int i = 0; i <= 4; ++i) {
        const float t = float(i) / 4.0f;
        const float x = float(w) * t, y = (1.0f - std::pow(t, g)) * float(h);
        // The handles follow the slope g * t^(g-1). With g = 2, t = 0.5 and w = 400 the angle is
        // 45 degrees and the length 50, so they lie about 35 pixels to each side of x = 200. For g
        // below 1 the slope at t = 0 is infinite and atan gives an upright handle.
        const float theta = std::atan(g * std::pow(t, g - 1.0f));
        p[size_t(3 * i)] = {x, y};
        // y grows downwards, so the incoming handle, to the left on a rising curve, gets a larger
        // y. The first anchor has no incoming handle and the last no outgoing one.
        if (i >= 1) p[size_t(3 * i - 1)] = {x - length * std::cos(theta), y + length * std::sin(theta)};
        if (i <= 3) {
            const float f = i == 0 ? 0.5f : 1.0f;
            p[size_t(3 * i + 1)] = {x + f * length * std::cos(theta), y - f * length * std::sin(theta)};
        }
    }
    *count = kCurvePoints;
}

int HitTest(const CurvePoints& p, int count, QPoint client, QPoint area) {
    // Moves the pointer into area coordinates and back by half a box. A point is hit from 4 pixels
    // before the pointer to just under 4 beyond it; where boxes overlap, the lowest index wins.
    const float dx = float(client.x() - area.x() - 4), dy = float(client.y() - area.y() - 4);
    for (int i = 0; i < count; ++i)
        if (p[size_t(i)].x >= dx && p[size_t(i)].x < dx + 8 && p[size_t(i)].y >= dy &&
            p[size_t(i)].y < dy + 8)
            return i;
    return -1;
}

QRectF BoundingBox(const CurvePoints& p, int n) {
    // Rounds a handle to its anchor: 2, 3 and 4 all give 3, and 11 gives 12. At either end the
    // missing neighbour is replaced by the anchor itself.
    const int a = (n + 1) / 3 * 3, before = std::max(a - 3, 0), after = std::min(a + 3, 12);
    const float top = a == 12 ? 0.0f : p[size_t(after)].y;
    // A dragged curve may fall between two anchors, which would give a negative height; normalized
    // puts the edges in order.
    return QRectF(QPointF(p[size_t(before)].x, top), QPointF(p[size_t(after)].x, p[size_t(before)].y))
        .normalized();
}

int MovePoint(CurvePoints& p, int n, float x, float y) {
    if (n % 3 == 0) {
        // An anchor takes its handles along by the same whole-pixel shift, so the shape around it
        // stays. Anchor 12 moves only up and down, which keeps the curve's right end in place.
        const float dx = n == 12 ? 0.0f : float(int(x - p[size_t(n)].x)), dy = float(int(y - p[size_t(n)].y));
        for (int i : {n - 1, n, n + 1})
            if (i >= 0 && i <= 12) p[size_t(i)].x += dx, p[size_t(i)].y += dy;
        return n;
    }
    p[size_t(n)] = {x, y};
    if (n == 1 || n == 11) return n;  // no partner
    const bool incoming = n % 3 == 2;
    const int anchor = incoming ? n + 1 : n - 1, partner = incoming ? n + 2 : n - 2;
    const SCurvePoint a = p[size_t(anchor)];
    // The partner keeps its distance r and is turned to the opposite side, so the curve stays
    // smooth at the anchor. With the anchor at (100, 100), r = 50 and the incoming handle dragged
    // to (70, 140), the partner goes to (130, 60).
    const float r = std::hypot(p[size_t(partner)].x - a.x, p[size_t(partner)].y - a.y);
    // Almost straight above or below the anchor the division further down would blow up, so the
    // partner is placed upright.
    if (std::fabs(x - a.x) < 0.01f) {
        p[size_t(partner)] = {a.x, y >= a.y ? a.y - r : a.y + r};
    } else {
        const float theta = std::atan((y - a.y) / (x - a.x));
        const float sign = x > a.x ? -1.0f : 1.0f;
        p[size_t(partner)] = {a.x + sign * r * std::cos(theta), a.y + sign * r * std::sin(theta)};
    }
    // Incoming handles stay left of their partners, outgoing ones right.
    const bool crossed =
        incoming ? p[size_t(n)].x > p[size_t(partner)].x : p[size_t(n)].x < p[size_t(partner)].x;
    return crossed ? partner : n;
}

std::array<float, 256> CurveLevels(const CurvePoints& p, int w, int h) {
    std::vector<QPointF> kept;
    kept.reserve(4096);
    for (int k = 0; k < 4; ++k) {
        const SCurvePoint &p0 = p[size_t(3 * k)], &p1 = p[size_t(3 * k + 1)], &p2 = p[size_t(3 * k + 2)],
                          &p3 = p[size_t(3 * k + 3)];
        for (int j = 0; j <= 255; ++j) {
            const float t = float(j) / 255.0f, u = 1.0f - t;
            const float bx =
                u * u * u * p0.x + 3 * t * u * u * p1.x + 3 * t * t * u * p2.x + t * t * t * p3.x;
            const float by =
                u * u * u * p0.y + 3 * t * u * u * p1.y + 3 * t * t * u * p2.y + t * t * t * p3.y;
            const QPointF sample(bx / float(w), 1.0f - by / float(h));
            // Only samples further right than the last are kept. This drops the doubled joints and
            // stretches where the curve runs back, and the search below relies on x rising.
            if ((kept.empty() || sample.x() > kept.back().x()) && kept.size() < 4096) kept.push_back(sample);
        }
    }
    std::array<float, 256> levels{};
    if (kept.empty()) return levels;
    levels[0] = float(kept.front().y());
    levels[255] = float(kept.back().y());
    // The index only moves forward, since the levels rise too. Each level takes the height of the
    // nearer of two samples, the later one on a tie, without interpolation.
    size_t at = std::min<size_t>(1, kept.size() - 1);
    for (int k = 1; k <= 254; ++k) {
        const double g = double(k) / 255.0;
        while (at + 1 < kept.size() && kept[at].x() < g) ++at;
        const double later = std::fabs(kept[at].x() - g), earlier = std::fabs(kept[at - 1].x() - g);
        levels[size_t(k)] = float(earlier < later ? kept[at - 1].y() : kept[at].y());
    }
    // Handles can pull the curve outside the area, so heights are limited before they are scaled.
    for (float& v : levels) v = std::clamp(v, 0.0f, 1.0f);
    return levels;
}

void ApplyCurve(const CurvePoints& p, int w, int h, int bits, uint8_t* table) {
    const std::array<float, 256> levels = CurveLevels(p, w, h);
    // For 14 bits the top is 16383; a level of 0.5 gives 8191.5, cut to 8191 and stored as 1F FF,
    // high byte first. The limit of 16 bits keeps the entry within uint16_t.
    const float top = float((1u << std::clamp(bits, 0, 16)) - 1);
    for (int k = 0; k < 256; ++k) {
        const uint16_t e = uint16_t(top * levels[size_t(k)]);
        table[2 * k] = uint8_t(e >> 8);
        table[2 * k + 1] = uint8_t(e);
    }
}

QPainterPath CardinalSpline(const std::vector<QPointF>& pts, float tension) {
    QPainterPath path;
    if (pts.empty()) return path;
    path.moveTo(pts.front());
    const double t = double(tension) / 3.0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // At the ends the missing neighbour is the end point itself, so two points are enough for
        // a segment and a single one gives a path without lines.
        const QPointF before = pts[i == 0 ? 0 : i - 1], from = pts[i], to = pts[i + 1],
                      after = pts[std::min(i + 2, pts.size() - 1)];
        path.cubicTo(from + (to - before) * t, to - (after - from) * t, to);
    }
    return path;
}

namespace {

// A dotted guide: red except on the hatch's lines, which stay transparent.
QPen GuidePen(Qt::BrushStyle hatch) {
    QImage mask(8, 8, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, and the alpha test below needs those outside the hatch to
    // be transparent.
    mask.fill(Qt::transparent);
    {
        QPainter m(&mask);
        m.fillRect(mask.rect(), QBrush(Qt::black, hatch));
    }
    QImage texture(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            texture.setPixel(x, y, qAlpha(mask.pixel(x, y)) ? 0x00000000 : 0xFFFF0000);
    return QPen(QBrush(texture), 1);
}

}  // namespace

QImage DrawCurve(QSize client, QRect area, const CurvePoints& pts, bool dontEdit, QColor face) {
    QImage image(client, QImage::Format_ARGB32);
    // An empty client size gives a null image, which a painter cannot draw on.
    if (image.isNull()) return image;
    image.fill(face);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.translate(area.topLeft());
    const int w = area.width(), h = area.height();
    p.fillRect(QRect(0, 0, w, h), QColor::fromRgba(0xFFAAAAAA));
    for (double power : {1.0, 2.2, 2.8}) {
        std::vector<QPointF> samples;
        samples.reserve(size_t(std::max(w, 1)));
        for (int x = 0; x < w; ++x)
            samples.emplace_back(x, (1.0 - std::pow(double(x) / double(std::max(w - 1, 1)), power)) * h);
        p.strokePath(CardinalSpline(samples, 0.25f), QPen(QColor::fromRgba(0xB0008B8B), 2));
    }
    if (!dontEdit) {
        // Smoothing would blur the one-pixel dots. Each guide uses the hatch that runs across it,
        // which is what breaks the line into dots.
        p.setRenderHint(QPainter::Antialiasing, false);
        const QPen vertical = GuidePen(Qt::HorPattern), horizontal = GuidePen(Qt::VerPattern);
        for (int i = 3; i <= 12; i += 3) {
            p.setPen(vertical);
            p.drawLine(QPointF(pts[size_t(i)].x, 0), QPointF(pts[size_t(i)].x, h));
            p.setPen(horizontal);
            p.drawLine(QPointF(0, pts[size_t(i)].y), QPointF(w, pts[size_t(i)].y));
        }
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w, h));
    QPainterPath curve;
    curve.moveTo(pts[0].x, pts[0].y);
    for (int k = 0; k < 4; ++k)
        curve.cubicTo(pts[size_t(3 * k + 1)].x, pts[size_t(3 * k + 1)].y, pts[size_t(3 * k + 2)].x,
                      pts[size_t(3 * k + 2)].y, pts[size_t(3 * k + 3)].x, pts[size_t(3 * k + 3)].y);
    p.strokePath(curve, QPen(QColor::fromRgba(0xFF00FF00), 3));
    if (!dontEdit) {
        p.setPen(QPen(Qt::red, 1));
        for (int k = 0; k < 4; ++k) {
            p.drawLine(QPointF(pts[size_t(3 * k)].x, pts[size_t(3 * k)].y),
                       QPointF(pts[size_t(3 * k + 1)].x, pts[size_t(3 * k + 1)].y));
            p.drawLine(QPointF(pts[size_t(3 * k + 2)].x, pts[size_t(3 * k + 2)].y),
                       QPointF(pts[size_t(3 * k + 3)].x, pts[size_t(3 * k + 3)].y));
        }
        p.setPen(Qt::NoPen);
        for (int i = 0; i < kCurvePoints; ++i) {
            p.setBrush(i % 3 == 0 ? QColor::fromRgba(0xFFFF0000) : QColor(Qt::white));
            // The same 8 x 8 box that HitTest uses; change both together, or the pointer will miss
            // what is drawn.
            p.drawEllipse(QRect(int(pts[size_t(i)].x - 4), int(pts[size_t(i)].y - 4), 8, 8));
        }
    }
    return image;
}

}  // namespace lt::screensetup
