// The pixel route of the wizard's last step: the module's pixels in the
// order its chips take their data, built from the operator's clicks, and its
// conversion to and from the parameter set's pixel sequence. No widgets:
// the page feeds clicks in and draws what these answer.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/HWRecords.h"

class CHWParamRcvGeneral;

namespace lt::screensetup {

struct RoutePoint {
    int32_t x = 0;  // column, from 0
    int32_t y = 0;  // row, from 0
    friend bool operator==(const RoutePoint&, const RoutePoint&) = default;
};

class PixelRoute {
public:
    // Until Init: an 8 x 8 module of scan 8, direction undecided.
    PixelRoute() = default;

    // Empties the points; the direction stays. 0xE0830002 and nothing
    // changed for a scan or side <= 0 or fewer pixels than scan lines (a
    // scan line of no points could never be placed).
    HRESULT Init(int columns, int rows, int scan);
    int Find(int x, int y) const;
    // 1 when the route grew (one point, or a whole further scan line once
    // the first is traced), 0 when refused.
    int AddPoint(int x, int y);
    // Without the route's rules, for routes read back from a file or a set.
    void Append(int x, int y) { m_points.push_back({x, y}); }
    // 1 when something went: a whole scan line past the first, else one point.
    int RemoveLast();
    void Clear() { m_points.clear(); }
    // Where further scan lines lie: -1 undecided, 0 other rows, 1 other columns.
    int GroupDirection() const;

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int Scan() const { return m_scan; }
    int PointsPerScan() const { return m_perScan; }
    int Direction() const { return m_direction; }
    int Count() const { return int(m_points.size()); }
    bool IsComplete() const { return Count() == m_columns * m_rows; }
    const std::vector<RoutePoint>& Points() const { return m_points; }

private:
    int32_t m_columns = 8;
    int32_t m_rows = 8;
    int32_t m_scan = 8;
    int32_t m_perScan = 8;
    std::vector<RoutePoint> m_points;
    int32_t m_direction = -1;
};

// Repeat directions.
enum RepeatDir { kRepeatUp = 0, kRepeatRight = 1, kRepeatDown = 2, kRepeatLeft = 3 };

struct RouteBlock {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// How many copies of the traced part of the first scan line fit in the
// direction; the part snapped to whole scan units goes to block.
int RepeatCount(const PixelRoute& route, int direction, RouteBlock* block);
// Places those copies, plain or mirrored about the block's edge; each new
// point goes through trace as an operator's click would. Copies placed.
int RepeatTrace(const PixelRoute& route, int direction, bool mirror,
                const std::function<void(int, int)>& trace);

// The sequence entry of module pixel (x, y) by the set's line direction.
int LogicalIndex(int lineDir, int columns, int rows, int x, int y);

// A complete route into the set's pixel sequence.
void BuildPixelSequence(const PixelRoute& route, CHWParamRcvGeneral& general);
// A sequence onto the module: number(x, y, k) for each pixel, k its data
// order; with a route, the route becomes the pixels in that order.
// 0xE0830002 when an entry's order falls outside the module (the pixels
// numbered so far stay numbered, the route is left empty).
HRESULT ShowPixelSequence(const CHWParamRcvGeneral& general, const SPixelSequence* sequence,
                          PixelRoute* route, const std::function<void(int, int, int)>& number);

// Void-point map upkeep of the route's page, on the set's map and module.
void VoidMapPageStart(CHWParamRcvGeneral& general);
void VoidMapReset(CHWParamRcvGeneral& general);
void VoidMapAfterRemove(CHWParamRcvGeneral& general, int remaining);
// Moves one void of the scan right after the last of count traced points;
// false when there is none to move.
bool VoidMapMoveVoid(CHWParamRcvGeneral& general, int count);

}  // namespace lt::screensetup
