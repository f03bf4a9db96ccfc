/*
 * Does the arithmetic for screen windows: hit testing, moving and resizing regions, preset
 * placements by command id, and placing windows on monitors. The functions keep no state; where
 * limits matter, they take the program's size as w and h. Grip numbers tie them together:
 * HitTestRegion reports the number of a square laid out by GripRect, and ResizeRegionRect uses the
 * same number to pick the edges that move.
 */
#include "ltapp/output/ScreenGeometry.h"

#include <algorithm>
#include <utility>

namespace lt::output {

QRect GripRect(const SRegionRect& r, int32_t grip) {
    // Steps count halves of the extent: 0 is the near edge, 1 the middle, 2 the far edge. Grips 0
    // to 3 are corners, 4 to 7 edge middles. For a region at 0,0 of 100 x 50, grip 3 is centred on
    // 100,50 and starts at 96,46.
    static constexpr int kPoints[8][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 0}, {0, 1}, {2, 1}, {1, 2}};
    if (grip < 0 || grip > 7) return {};
    auto at = [](int32_t origin, int32_t extent, int step) {
        return step == 0 ? origin : step == 2 ? origin + extent : origin + extent / 2;
    };
    return QRect(at(r.X, r.Width, kPoints[grip][0]) - 4, at(r.Y, r.Height, kPoints[grip][1]) - 4, 8, 8);
}

SRegionHit HitTestRegion(const SRegionRect& r, QPoint p) {
    SRegionHit hit;
    hit.inside = r.X <= p.x() && p.x() < r.X + r.Width && r.Y <= p.y() && p.y() < r.Y + r.Height;
    // Grips reach 4 pixels beyond the region, so one can be hit with inside false. Corners are
    // tested first and win where squares overlap on a small region.
    for (int32_t g = 0; g < 8; ++g) {
        if (GripRect(r, g).contains(p)) {
            hit.grip = g;
            break;
        }
    }
    return hit;
}

SRegionRect DragRegionRect(const SRegionRect& start, int32_t dx, int32_t dy, int32_t w, int32_t h,
                           bool permitOut) {
    SRegionRect r = start;
    r.X += dx;
    r.Y += dy;
    if (!permitOut) {
        if (r.X < 0) r.X = 0;
        if (r.Y < 0) r.Y = 0;
        // The far edges are checked last and win: a region 300 wide on a program 256 wide ends at
        // X = -44.
        if (r.X + r.Width > w) r.X = w - r.Width;
        if (r.Y + r.Height > h) r.Y = h - r.Height;
    }
    return r;
}

SRegionRect ResizeRegionRect(const SRegionRect& start, int32_t grip, int32_t dx, int32_t dy, int32_t w,
                             int32_t h, bool permitOut) {
    int32_t left = start.X, top = start.Y;
    int32_t right = start.X + start.Width, bottom = start.Y + start.Height;
    switch (grip) {
        case 0:
            left += dx;
            top += dy;
            break;
        case 1:
            right += dx;
            top += dy;
            break;
        case 2:
            left += dx;
            bottom += dy;
            break;
        case 3:
            right += dx;
            bottom += dy;
            break;
        case 4:
            top += dy;
            break;
        case 5:
            left += dx;
            break;
        case 6:
            right += dx;
            break;
        case 7:
            bottom += dy;
            break;
        default:
            return start;
    }
    // Dragging an edge past its opposite flips the rectangle: left 10 and right 50 with grip 5 and
    // dx 60 gives 70 and 50, swapped to 50 and 70.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (!permitOut) {
        top = std::max(top, 0);
        right = std::min(right, w);
        left = std::max(left, 0);
        bottom = std::min(bottom, h);
    }
    return SRegionRect{left, top, right - left, bottom - top};
}

std::optional<SRegionRect> RegionCommandRect(int32_t id, const SRegionRect& r, int32_t w, int32_t h) {
    const int32_t x = r.X, y = r.Y, rw = r.Width, rh = r.Height;
    switch (id) {
        case 50011:
            return SRegionRect{0, 0, w, h};
        case 50012:
            return SRegionRect{0, y, w, rh};
        case 50013:
            // The position is kept if the new width fits there, else pulled back: with w = 256 and
            // x = 200 the width is 128 and x becomes 128.
            return SRegionRect{std::min(x, w - w / 2), y, w / 2, rh};
        case 50014:
            return SRegionRect{std::min(x, w - w / 3), y, w / 3, rh};
        case 50015:
            return SRegionRect{std::min(x, w - w / 4), y, w / 4, rh};
        case 50016:
            return SRegionRect{x, 0, rw, h};
        case 50017:
            return SRegionRect{x, std::min(y, h - h / 2), rw, h / 2};
        case 50018:
            return SRegionRect{x, std::min(y, h - h / 3), rw, h / 3};
        case 50019:
            return SRegionRect{x, std::min(y, h - h / 4), rw, h / 4};
        case 50026:
            return SRegionRect{(w - rw) / 2, (h - rh) / 2, rw, rh};
        case 50027:
            return SRegionRect{(w - rw) / 2, y, rw, rh};
        case 50028:
            return SRegionRect{x, (h - rh) / 2, rw, rh};
        case 50029:
            return SRegionRect{0, y, rw, rh};
        case 50030:
            return SRegionRect{w - rw, y, rw, rh};
        case 50031:
            return SRegionRect{x, 0, rw, rh};
        case 50032:
            return SRegionRect{x, h - rh, rw, rh};
        default:
            return std::nullopt;
    }
}

QSize MaxScreenWndSize(const QList<QSize>& sizes) {
    QSize out(0, 0);
    for (const QSize& s : sizes) out = out.expandedTo(s);
    return out;
}

QRect NewScreenRect(int32_t index) {
    return QRect(QPoint(15 * index, 15 * index), QSize(256, 256));
}

QPoint ArrangeOnMonitor(QPoint topLeft, const QList<QRect>& monitors, bool onSecond) {
    if (monitors.isEmpty()) return topLeft;
    const QRect& first = monitors[0];
    if (onSecond) {
        if (monitors.size() < 2) return topLeft;
        const QRect& second = monitors[1];
        if (second.contains(topLeft)) return topLeft;
        // Shifts by the first monitor's width, keeping the offset: with 1920, x = 100 becomes
        // 2020. If that misses the second monitor, the result is 0,0.
        const QPoint shifted(topLeft.x() + first.width(), topLeft.y());
        return second.contains(shifted) ? shifted : QPoint(0, 0);
    }
    if (first.contains(topLeft)) return topLeft;
    const QPoint shifted(topLeft.x() - first.width(), topLeft.y());
    return first.contains(shifted) ? shifted : QPoint(0, 0);
}

}  // namespace lt::output
