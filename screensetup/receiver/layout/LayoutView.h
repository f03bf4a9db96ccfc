// The layout canvas's geometry without a window: mapping layout units to
// pixels, the hit tests, the card texts, the arrow-key moves and the scroll
// ranges.
#pragma once

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "lt/compat.h"
#include "zk4common/RcvLayout.h"

namespace lt::screensetup {

// A grid cell in layout units, and the header strips' width.
inline constexpr int kCellWidth = 80;
inline constexpr int kCellHeight = 64;
inline constexpr int kHeaderSize = 30;

struct SViewMap {
    float scale = 1.0f;
    QPointF origin{-kHeaderSize, -kHeaderSize};
};

// Rounds half away from zero, per coordinate.
QRect WorldToScreen(const QRectF& world, const SViewMap& view);

// The card's rectangle in layout units: its grid cell in the simple style,
// its show rectangle in the complex one; empty without a record.
QRectF CardWorldRect(const CRcvLayout& layout, int n);

struct SHeaderHit {
    enum Kind { kNone, kCorner, kColumn, kRow } kind = kNone;
    int index = -1;
};
SHeaderHit HitTestHeader(const CRcvLayout& layout, QPoint pixel, const SViewMap& view);

// Selected cards first, each group from the highest index down; the corner
// and edge handles reach 4 pixels outside the card. -1 for no hit.
int HitTestCard(const CRcvLayout& layout, QPoint pixel, const SViewMap& view);

// The lines a used card shows at that pixel size; labels are the five
// attribute texts (number, X, Y, width, height).
QStringList CardLines(const SRcvRegionData& record, int width, int height, bool complex,
                      const QStringList& labels);

// The card an arrow key moves the single selection to (Qt::Key_Left …): -1
// when there is no move; in the complex style -2 when no card carries the
// next number (the selection then ends empty).
int ArrowTarget(const CRcvLayout& layout, int key);

// Scroll bars and ranges for content (pixels) in a window of outer size with
// the bars now shown; Qt ranges, so maximum is the scroll limit less a page.
struct SScrollState {
    bool horizontal = false, vertical = false;
    int hMax = 0, hPage = 0, hPos = 0;
    int vMax = 0, vPage = 0, vPos = 0;
};
SScrollState ComputeScroll(const QRect& content, QSize outer, bool hShown, bool vShown, int vBarWidth,
                           int hBarHeight);

// The view origin kept within the bound for a client of size client.
QPointF LimitOrigin(const RECT& bound, QSize client, const SViewMap& view);

}  // namespace lt::screensetup

namespace lt::screensetup {

// Numbers the grid's cards along a serpentine route (buttons 8097-8100 by
// rows, 8115-8118 by columns): empty cards keep their numbers, the others
// are marked initialised and numbered from 0. False for another id.
bool NumberAlongRoute(CRcvLayout& layout, int route);

}  // namespace lt::screensetup
