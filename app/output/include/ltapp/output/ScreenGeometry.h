// Geometry of the screen windows: region hit testing, the region drag, resize
// and placement rules, and the placement of screen windows on the monitors.
// Kept free of windows so the editing rules are the same for every caller.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

#include "showmodel/PrjNode.h"

namespace lt::output {

// The settings keep screen rectangles as RECT, right and bottom outside.
inline RECT ToRECT(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
inline QRect FromRECT(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QSize(r.Width(), r.Height()));
}

struct SRegionHit {
    bool inside = false;
    int32_t grip = -1;  // 0..7, -1 for none
    bool Hit() const { return inside || grip >= 0; }
};

// Grips 0..7: corners (tl, tr, bl, br), then top, left, right and bottom
// middles; each an 8 x 8 square centred on its point, so a press just outside
// a corner still grabs it.
QRect GripRect(const SRegionRect& r, int32_t grip);
SRegionHit HitTestRegion(const SRegionRect& r, QPoint p);

// New rectangle of a region dragged by (dx, dy) from start inside a program
// of w x h; without permitOut it is kept inside, left/top first, so a region
// wider than the program ends at x = w - width.
SRegionRect DragRegionRect(const SRegionRect& start, int32_t dx, int32_t dy, int32_t w, int32_t h,
                           bool permitOut);
SRegionRect ResizeRegionRect(const SRegionRect& start, int32_t grip, int32_t dx, int32_t dy, int32_t w,
                             int32_t h, bool permitOut);

// The sizing (50011-50019) and placement (50026-50032) commands of the
// window's menu; nullopt for any other id.
std::optional<SRegionRect> RegionCommandRect(int32_t id, const SRegionRect& r, int32_t w, int32_t h);

// Largest width and largest height, each taken on its own.
QSize MaxScreenWndSize(const QList<QSize>& sizes);

// Rectangle a screen added by a new screen count starts with.
QRect NewScreenRect(int32_t index);

// Top-left corner a screen window at topLeft moves to so that it lies on the
// chosen monitor; monitors[0] is the first, monitors[1] the second.
QPoint ArrangeOnMonitor(QPoint topLeft, const QList<QRect>& monitors, bool onSecond);

}  // namespace lt::output
