/*
 * Supplies the layout canvas with stateless geometry: mapping to the screen, hit tests, card
 * captions, arrow key targets and scroll ranges. CardWorldRect places a card in world units and
 * WorldToScreen turns that into pixels; HitTestCard chains the two, so its hits follow the view's
 * origin and scale. Grid layouts go by a card's position, free layouts by its stored rectangle and
 * card number. NumberAlongRoute alone writes to the layout, giving the cards new numbers.
 */
#include "LayoutView.h"

#include <QtGlobal>
#include <cmath>

namespace lt::screensetup {
namespace {

int Round(double v) {
    return int(std::lround(v));
}

// The far edges are outside: a rectangle at 0 of width 10 holds 0 to 9, so neighbours do not share
// a pixel.
bool Inside(const QRect& r, QPoint p) {
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() && p.y() < r.y() + r.height();
}

// A card can be grabbed slightly outside its outline: with x 100 and width 50 it answers from 96
// to 153.
bool Hit(const QRect& card, QPoint p) {
    if (Inside(card, p)) return true;
    const int x = card.x(), y = card.y(), w = card.width(), h = card.height();
    // Corner squares and edge strips, 4 pixels either side of the outline.
    const QRect handles[] = {{x - 4, y - 4, 8, 8},     {x + w - 4, y - 4, 8, 8},
                             {x - 4, y + h - 4, 8, 8}, {x + w - 4, y + h - 4, 8, 8},
                             {x - 4, y - 4, w + 8, 8}, {x - 4, y + h - 4, w + 8, 8},
                             {x - 4, y - 4, 8, h + 8}, {x + w - 4, y - 4, 8, h + 8}};
    for (const QRect& r : handles)
        if (Inside(r, p)) return true;
    return false;
}

}  // namespace

// Position and size are rounded separately, so a right edge can land one pixel away from where its
// world coordinate would map.
QRect WorldToScreen(const QRectF& world, const SViewMap& view) {
    const double s = view.scale;
    return QRect(Round(s * (world.x() - view.origin.x())), Round(s * (world.y() - view.origin.y())),
                 Round(s * world.width()), Round(s * world.height()));
}

QRectF CardWorldRect(const CRcvLayout& layout, int n) {
    if (!layout.GetRcvRegion(n)) return {};
    if (layout.IsSimpleStyle()) {
        // At least 1, since cols divides below. Cells have one size whatever the record says; with
        // 3 columns, n = 5 lies in column 2, row 1.
        const int cols = qMax<int>(1, layout.GetColCount());
        return QRectF(n % cols * kCellWidth, n / cols * kCellHeight, kCellWidth, kCellHeight);
    }
    SRcvShowRect s;
    if (!layout.GetRcvShowRect(n, s)) return {};
    return QRectF(s.x, s.y, s.width, s.height);
}

// The headers lie at negative world coordinates, above and to the left of the cells, and therefore
// scroll and scale with the view.
SHeaderHit HitTestHeader(const CRcvLayout& layout, QPoint pixel, const SViewMap& view) {
    const auto at = [&](double x, double y, double w, double h) {
        return Inside(WorldToScreen(QRectF(x, y, w, h), view), pixel);
    };
    if (at(-kHeaderSize, -kHeaderSize, kHeaderSize, kHeaderSize)) return {SHeaderHit::kCorner, -1};
    for (int c = 0; c < layout.GetColCount(); ++c)
        if (at(c * kCellWidth, -kHeaderSize, kCellWidth, kHeaderSize)) return {SHeaderHit::kColumn, c};
    for (int r = 0; r < layout.GetRowCount(); ++r)
        if (at(-kHeaderSize, r * kCellHeight, kHeaderSize, kCellHeight)) return {SHeaderHit::kRow, r};
    return {};
}

int HitTestCard(const CRcvLayout& layout, QPoint pixel, const SViewMap& view) {
    // Grab zones of neighbouring cards overlap. Selected cards are tried first, so one keeps the
    // mouse at a shared edge; within each round the higher position wins.
    for (bool selected : {true, false})
        for (int n = layout.GetTotalCount() - 1; n >= 0; --n) {
            if (layout.IsRcvRegionSelected(n) != selected || !layout.GetRcvRegion(n)) continue;
            if (Hit(WorldToScreen(CardWorldRect(layout, n), view), pixel)) return n;
        }
    return -1;
}

// The smaller the given size, the fewer the lines. A width up to 48 leaves the bare number, a
// height up to 48 one labelled line; 100 by 60 gives number, width and height, and from height 96
// a free layout adds x and y. Labels missing from the list come out empty.
QStringList CardLines(const SRcvRegionData& record, int width, int height, bool complex,
                      const QStringList& labels) {
    const int number = record.cardIndex + 1;
    const auto label = [&](int k) { return k < labels.size() ? labels[k] : QString(); };
    if (width <= 48) return {QString::number(number)};
    if (height <= 48) return {QStringLiteral("%1:%2").arg(label(0)).arg(number)};
    const auto line = [&](int k, int v) { return QStringLiteral("%1: %2").arg(label(k)).arg(v); };
    QStringList lines{line(0, number)};
    if (height >= 96 && complex) lines << line(1, record.x) << line(2, record.y);
    lines << line(3, record.width) << line(4, record.height);
    return lines;
}

// Returns a position in the layout, -1 when there is nowhere to go, and -2 when the neighbouring
// number is in range but no card carries it. In a grid of 4 columns and 3 rows, Down from 5
// (column 1, row 1) gives 9.
int ArrowTarget(const CRcvLayout& layout, int key) {
    if (layout.GetSelectedCount() != 1) return -1;
    const int n = layout.GetFirstSelect();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    if (layout.IsSimpleStyle()) {
        const int cols = layout.GetColCount(), rows = layout.GetRowCount();
        if (cols == 0) return -1;
        int c = n % cols, r = n / cols;
        switch (key) {
            case Qt::Key_Left:
                if (c == 0) return -1;
                --c;
                break;
            case Qt::Key_Up:
                if (r == 0) return -1;
                --r;
                break;
            case Qt::Key_Right:
                if (c + 1 >= cols) return -1;
                ++c;
                break;
            case Qt::Key_Down:
                if (r + 1 >= rows) return -1;
                ++r;
                break;
            default:
                return -1;
        }
        return c + r * cols;
    }
    // Needed because back is false for any other key, which would otherwise count as a step
    // forward.
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down) return -1;
    const SRcvRegionData* record = layout.GetRcvRegion(n);
    if (!record) return -1;
    const int k = record->cardIndex;
    // A free layout has no rows to follow, so Left and Up go to the previous card number, Right
    // and Down to the next.
    if (back ? k <= 0 : k >= layout.GetTotalCount() - 1) return -1;
    const int target = layout.FindByCardIndex(back ? k - 1 : k + 1);
    return target < 0 ? -2 : target;
}

QPointF LimitOrigin(const RECT& bound, QSize client, const SViewMap& view) {
    const double s = view.scale;
    const auto limit = [s](double origin, double start, double end, int c) {
        // Content smaller than the client is pinned to its start: bounds 0 to 1000 at scale 0.5
        // need 500 pixels, so a client of 600 gets origin 0.
        if (c > (end - start) * s || origin < start) return start;
        if (origin > end + c / s) return end + c / s;
        return origin;
    };
    return {limit(view.origin.x(), bound.left, bound.right, client.width()),
            limit(view.origin.y(), bound.top, bound.bottom, client.height())};
}

SScrollState ComputeScroll(const QRect& content, QSize outer, bool hShown, bool vShown, int vBarWidth,
                           int hBarHeight) {
    const int x = content.x(), y = content.y(), w = content.width(), h = content.height();
    const int clientW = outer.width() - (vShown ? vBarWidth : 0);
    const int clientH = outer.height() - (hShown ? hBarHeight : 0);
    // Sizes with a bar present: a bar not shown now takes its room.
    const int withV = vShown ? clientW : clientW - vBarWidth;
    const int withH = hShown ? clientH : clientH - hBarHeight;
    int availW = clientW, availH = clientH;
    SScrollState s;
    s.horizontal = x < 0;
    s.vertical = y < 0;
    if (s.horizontal) availH = withH;
    if (s.vertical) availW = withV;
    // One bar takes room from the other axis and can make the second necessary. With outer 100 by
    // 100, bars of 10, none shown, and content 105 by 95 at 0, the horizontal bar cuts the height
    // to 90, and 90 < 95 brings the vertical one. Bars are only ever added here, so three rounds
    // are enough to settle.
    for (int i = 0; i < 3; ++i) {
        if (!s.horizontal && availW < x + w) {
            s.horizontal = true;
            availH = withH;
        }
        if (!s.vertical && availH < y + h) {
            s.vertical = true;
            availW = withV;
        }
    }
    const int cw = outer.width() - (s.vertical ? vBarWidth : 0);
    const int ch = outer.height() - (s.horizontal ? hBarHeight : 0);
    const auto range = [](int pos, int size, int page, int& max, int& pageOut, int& posOut) {
        // Keeps the current position reachable when the content ends before the page does: pos
        // -50, size 100, page 80 stretches size to 130, giving max 50 and position 50 instead of a
        // jump.
        if (pos + size < page) size = page - pos;
        // Content starting inside the page gets enough range to be scrolled to the edge: pos 20,
        // size 100, page 200 gives size 220, max 20 and position 0.
        if (pos > 0) {
            size = qMax(pos + size, pos + page);
            pos = 0;
        }
        max = qMax(0, size - page);
        pageOut = page;
        posOut = qBound(0, -pos, max);
    };
    range(x, w, cw, s.hMax, s.hPage, s.hPos);
    range(y, h, ch, s.vMax, s.vPage, s.vPos);
    return s;
}

}  // namespace lt::screensetup

namespace lt::screensetup {

// Numbers the cards in a serpentine. Route 8097 on 3 columns and 2 rows gives the top row 0, 1, 2
// and the second row 5, 4, 3 from left to right. An unknown id returns false with the layout
// untouched.
bool NumberAlongRoute(CRcvLayout& layout, int route) {
    struct Route {
        int id;
        bool byRows, passesBackward, evenBackward;
    };
    // Odd passes run against the even ones.
    constexpr Route kRoutes[] = {{8097, true, false, false},  {8098, true, false, true},
                                 {8099, true, true, false},   {8100, true, true, true},
                                 {8115, false, false, false}, {8116, false, true, false},
                                 {8117, false, false, true},  {8118, false, true, true}};
    const Route* r = nullptr;
    for (const Route& candidate : kRoutes)
        if (candidate.id == route) r = &candidate;
    if (!r) return false;
    const int cols = layout.GetColCount(), rows = layout.GetRowCount();
    const int passes = r->byRows ? rows : cols, along = r->byRows ? cols : rows;
    int next = 0;
    for (int p = 0; p < passes; ++p) {
        const int pass = r->passesBackward ? passes - 1 - p : p;
        // Parity goes by p, the order of travel, not by pass: route 8099 on 3 rows begins with the
        // bottom row and runs it left to right.
        const bool backward = (p % 2 == 0) == r->evenBackward;
        for (int a = 0; a < along; ++a) {
            const int step = backward ? along - 1 - a : a;
            const int col = r->byRows ? step : pass, row = r->byRows ? pass : step;
            SRcvRegionData d;
            // Cards flagged as not in use take no number and keep their record, so the numbers
            // given to the others have no gaps.
            if (!layout.GetRcvRegion(col, row, d) || (d.flags & SRcvRegionData::kNoUse)) continue;
            d.flags |= SRcvRegionData::kInited;
            d.cardIndex = int16_t(next++);
            layout.SetRcvRegionRaw(col + row * cols, d);
        }
    }
    return true;
}

}  // namespace lt::screensetup
