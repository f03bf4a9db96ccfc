/*
 * Builds the order in which a module's pixels take their data and converts it to and from the
 * parameter set's pixel sequence. AddPoint grows the first scan line point by point, then adds
 * shifted copies of it as whole lines, and RepeatTrace sends its copies through a callback that
 * has to feed the same route. BuildPixelSequence and ShowPixelSequence agree on entries because
 * both go through LogicalIndex. The void map functions work on a local map and store it whole with
 * SetVoidPointInfo.
 */
#include "PixelRoute.h"

#include <algorithm>
#include <bitset>

#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup {

HRESULT PixelRoute::Init(int columns, int rows, int scan) {
    // The last test keeps m_perScan at 1 or more: 16 columns by 8 rows at scan 4 give 32 points,
    // while fewer pixels than scan lines would divide down to 0.
    if (scan <= 0 || columns <= 0 || rows <= 0 || int64_t(columns) * rows < scan) return lt::E_PARAM;
    m_columns = columns;
    m_rows = rows;
    m_scan = scan;
    m_perScan = rows * columns / scan;
    m_points.clear();
    return S_OK;
}

int PixelRoute::Find(int x, int y) const {
    const auto it = std::find(m_points.begin(), m_points.end(), RoutePoint{x, y});
    return it == m_points.end() ? -1 : int(it - m_points.begin());
}

int PixelRoute::AddPoint(int x, int y) {
    if (Find(x, y) >= 0) return 0;
    if (Count() < m_perScan) {
        m_points.push_back({x, y});
        // Decided only at the point that completes the first line, and again when that point is
        // removed and another takes its place.
        if (Count() == m_perScan) m_direction = GroupDirection();
        return 1;
    }
    if (m_direction != 0 && m_direction != 1) return 0;
    const RoutePoint first = m_points.front();
    const bool alongColumns = m_direction == 1;
    // The click picks only the shift. With 16 rows at scan 8, a first line on rows 0 and 8 and a
    // click on row 11 give 11 % 8 - 0 = 3, so the new line lies on rows 3 and 11. A shift of 0
    // would repeat the first line.
    const int d = alongColumns ? x % m_scan - first.x % m_scan : y % m_scan - first.y % m_scan;
    if (d == 0) return 0;
    // Collected apart from the route, so that one point off the module refuses the whole line and
    // m_points never holds part of one.
    std::vector<RoutePoint> line;
    line.reserve(size_t(m_perScan));
    for (int i = 0; i < m_perScan; ++i) {
        RoutePoint p = m_points[size_t(i)];
        (alongColumns ? p.x : p.y) += d;
        if (p.x < 0 || p.x >= m_columns || p.y < 0 || p.y >= m_rows) return 0;
        line.push_back(p);
    }
    m_points.insert(m_points.end(), line.begin(), line.end());
    return 1;
}

int PixelRoute::RemoveLast() {
    if (m_points.empty()) return 0;
    // Strictly greater, because the first line was placed by single clicks and goes back the same
    // way even when it is full.
    if (Count() > m_perScan)
        m_points.resize(m_points.size() - size_t(m_perScan));
    else
        m_points.pop_back();
    return 1;
}

// A first line that touches every column but not every row leaves the other rows for further lines
// (0), and the reverse gives 1. Touching all of both, or all of neither, decides nothing.
// Coordinates from 256 up are not looked at.
int PixelRoute::GroupDirection() const {
    if (m_scan == 1) return -1;
    std::bitset<256> rowsUsed, columnsUsed;
    for (const RoutePoint& p : m_points) {
        if (p.y >= 0 && p.y < 256) rowsUsed.set(size_t(p.y));
        if (p.x >= 0 && p.x < 256) columnsUsed.set(size_t(p.x));
    }
    auto all = [](const std::bitset<256>& used, int n) {
        for (int i = 0; i < std::min(n, 256); ++i)
            if (!used.test(size_t(i))) return false;
        return true;
    };
    const bool allRows = all(rowsUsed, m_rows);
    const bool allColumns = all(columnsUsed, m_columns);
    if (!allRows && allColumns) return 0;
    if (allRows && !allColumns) return 1;
    return -1;
}

namespace {

bool Contiguous(const std::vector<int>& sorted) {
    for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i] != sorted[i - 1] + 1) return false;
    return true;
}

std::vector<int> Distinct(const std::vector<RoutePoint>& points, int RoutePoint::*axis) {
    std::vector<int> values;
    for (const RoutePoint& p : points) values.push_back(p.*axis);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

}  // namespace

// Works only on an unfinished first line of at least two points. Their bounding box is widened to
// whole scan units along one axis, and the count is the number of such blocks between it and the
// module's edge, or 0 when the blocks do not divide the module evenly.
int RepeatCount(const PixelRoute& route, int direction, RouteBlock* block) {
    const int N = route.Count();
    if (N >= route.PointsPerScan() || N <= 1) return 0;
    const std::vector<int> xs = Distinct(route.Points(), &RoutePoint::x);
    const std::vector<int> ys = Distinct(route.Points(), &RoutePoint::y);
    int x0 = xs.front(), x1 = xs.back(), y0 = ys.front(), y1 = ys.back();
    int bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    const int n = route.Scan();
    const bool xc = Contiguous(xs), yc = Contiguous(ys);
    // At scan 8, a trace on row 3 alone gives u = 8 and widens to rows 0 to 7; the other seven
    // rows belong to the other scan lines, so a copy has to step over them.
    auto snapRows = [&] {
        const int u = int(ys.size()) * n;
        y0 = y0 / u * u;
        y1 = (y1 / u + 1) * u - 1;
        bh = u;
    };
    auto snapColumns = [&] {
        const int u = int(xs.size()) * n;
        x0 = x0 / u * u;
        x1 = (x1 / u + 1) * u - 1;
        bw = u;
    };
    // The shorter side of the box is the one widened, and a side with gaps counts as the one to
    // widen too. A square box does not tell the axes apart, so it is refused unless scan is 1,
    // where no widening is needed.
    if (xc) {
        if (!yc || bh < bw)
            snapRows();
        else if (bw < bh)
            snapColumns();
        else if (n != 1)
            return 0;
    } else {
        if (!yc) return 0;
        snapColumns();
    }
    const int C = route.Columns(), R = route.Rows();
    int count = 0;
    switch (direction) {
        case kRepeatUp:
            count = R % bh ? 0 : y0 / bh;
            break;
        case kRepeatDown:
            count = R % bh ? 0 : R / bh - (y1 + 1) / bh;
            break;
        case kRepeatLeft:
            count = C % bw ? 0 : x0 / bw;
            break;
        case kRepeatRight:
            count = C % bw ? 0 : C / bw - (x1 + 1) / bw;
            break;
        default:
            return 0;
    }
    if (block) *block = {x0, y0, x1 + 1, y1 + 1};
    return std::max(count, 0);
}

int RepeatTrace(const PixelRoute& route, int direction, bool mirror,
                const std::function<void(int, int)>& trace) {
    RouteBlock block;
    const int count = RepeatCount(route, direction, &block);
    if (count < 1) return 0;
    const int bw = block.right - block.left, bh = block.bottom - block.top;
    const std::vector<RoutePoint>& points = route.Points();
    const RoutePoint last = points.back();
    int j = 0;
    // Only the unbroken run of points at the end that shares the last point's block is repeated,
    // so j is the length of that run.
    for (auto it = points.rbegin(); it != points.rend(); ++it, ++j)
        if (it->x / bw != last.x / bw || it->y / bh != last.y / bh) break;
    // g is the distance from the route's end back to the source point. It stays fixed within a
    // pass while each accepted point lengthens the route, which moves the source on by one; adding
    // j after the pass leads back to the same run.
    int g = j, ox = 0, oy = 0;
    for (int pass = 0; pass < count; ++pass) {
        for (int i = 0; i < j; ++i) {
            // A refused trace does not lengthen the route: never read before it.
            const int at = route.Count() - g;
            if (at < 0) continue;
            // Copied by value, since trace may grow the vector and move its storage.
            const RoutePoint p = route.Points()[size_t(at)];
            int x = p.x, y = p.y;
            switch (direction) {
                case kRepeatUp:
                    // Reflects about the block's upper edge: with bh = 8, row 10 becomes 10 - 2 *
                    // 2 - 1 = 5. Later passes shift this first image by whole blocks and do not
                    // flip it again.
                    y = mirror ? y - 2 * (y % bh) - 1 : y - bh;
                    break;
                case kRepeatDown:
                    y = mirror ? y + 2 * (bh - y % bh) - 1 : y + bh;
                    break;
                case kRepeatLeft:
                    x = mirror ? x - 2 * (x % bw) - 1 : x - bw;
                    break;
                default:
                    x = mirror ? x + 2 * (bw - x % bw) - 1 : x + bw;
                    break;
            }
            trace(x + ox, y + oy);
        }
        switch (direction) {
            case kRepeatUp:
                oy -= bh;
                break;
            case kRepeatDown:
                oy += bh;
                break;
            case kRepeatLeft:
                ox -= bw;
                break;
            default:
                ox += bw;
                break;
        }
        g += j;
    }
    return count;
}

// Numbers the pixels along rows from the left (default) or right (1), or along columns upwards
// from the left one (2) or downwards from the right one (3). On 8 columns by 4 rows, pixel (1, 0)
// is 1, 6, 7 and 24 for directions 0, 1, 2 and 3.
int LogicalIndex(int lineDir, int columns, int rows, int x, int y) {
    switch (lineDir) {
        case 1:
            return y * columns + (columns - 1 - x);
        case 2:
            return x * rows + (rows - 1 - y);
        case 3:
            return (columns - 1 - x) * rows + y;
        default:
            return y * columns + x;
    }
}

void BuildPixelSequence(const PixelRoute& route, CHWParamRcvGeneral& general) {
    const int L = general.GetOneScanLen();
    if (L == 0) return;
    const int N = route.Count();
    std::vector<SPixelSequence> table(size_t(N), SPixelSequence{0xFF, 0xFFFF});
    std::vector<bool> set(size_t(N), false);
    for (int i = 0; i < N; ++i) {
        const RoutePoint p = route.Points()[size_t(i)];
        const int e = LogicalIndex(general.GetLineDir(), route.Columns(), route.Rows(), p.x, p.y);
        if (e < 0 || e >= N) continue;
        table[size_t(e)] = {uint8_t(i / L), uint16_t(i % L)};
        set[size_t(e)] = true;
    }
    // Entries that no point reached are passed over, so the placeholder values never get into the
    // set.
    for (int e = 0; e < N; ++e)
        if (set[size_t(e)]) general.SetPixelSequence(e, table[size_t(e)]);
}

HRESULT ShowPixelSequence(const CHWParamRcvGeneral& general, const SPixelSequence* sequence,
                          PixelRoute* route, const std::function<void(int, int, int)>& number) {
    const SModuleInfo module = general.GetModuleInfo();
    const int C = module.width, R = module.height, total = C * R;
    const int extra = general.GetOneScanLenExtra();
    std::vector<RoutePoint> ordered(static_cast<size_t>(total));
    std::vector<bool> filled(size_t(total), false);
    if (route) route->Clear();
    for (int y = 0; y < R; ++y)
        for (int x = 0; x < C; ++x) {
            const int e = LogicalIndex(general.GetLineDir(), C, R, x, y);
            // Checked before sequence is read, so the caller's array must cover the module's
            // pixels up to kPixelSequenceCount.
            if (e < 0 || e >= CHWParamRcvGeneral::kPixelSequenceCount) return lt::E_PARAM;
            const SPixelSequence& entry = sequence[e];
            const int k = general.VoidPointToRealPoint(entry.line * extra + entry.position);
            if (k < 0 || k >= total) return lt::E_PARAM;
            if (number) number(x, y, k);
            ordered[size_t(k)] = {x, y};
            filled[size_t(k)] = true;
        }
    // Append is used since these points need not follow AddPoint's shifting rule. The route's own
    // size and scan are left alone, so the caller must have set them with Init.
    if (route)
        for (int k = 0; k < total; ++k)
            if (filled[size_t(k)]) route->Append(ordered[size_t(k)].x, ordered[size_t(k)].y);
    return S_OK;
}

namespace {

constexpr int kPositions = 4096;
constexpr uint8_t kVoid = 2;

// Four positions share a byte, lowest bits first: position 6 is in byte 1, bits 4 and 5.
uint8_t Code(const SVoidPointInfo& info, int j) {
    return uint8_t(info.map[j / 4] >> (2 * (j % 4)) & 0x03);
}

void SetCode(SVoidPointInfo& info, int j, uint8_t code) {
    const int shift = 2 * (j % 4);
    info.map[j / 4] = uint8_t((info.map[j / 4] & ~(0x03 << shift)) | (code & 0x03) << shift);
}

bool IsVoid(const SVoidPointInfo& info, int j) {
    return Code(info, j) == kVoid;
}

// The data position of the count-th real position (1-based), -1 when none.
int RealPosition(const SVoidPointInfo& info, int count) {
    // A count of 0 never matches and gives -1, which is why callers treat "no points yet"
    // separately.
    int seen = 0;
    for (int j = 0; j < kPositions; ++j)
        if (!IsVoid(info, j) && ++seen == count) return j;
    return -1;
}

void FreshMap(CHWParamRcvGeneral& general, bool limit) {
    SVoidPointInfo info;
    int v = general.GetVoidPointCount();
    const int L = general.GetOneScanLen();
    if (v > 0) {
        if (limit) {
            // The capped count goes back to the module so that it agrees with the map: L = 4000
            // with 200 voids becomes 96, filling positions 4000 to 4095.
            v = std::min(v, kPositions - L);
            SModuleInfo module = general.GetModuleInfo();
            module.voidPointCount = uint16_t(v);
            general.SetModuleInfo(module);
        }
        info.mode = 2;
        for (int j = L; j < L + v && j < kPositions; ++j) SetCode(info, j, kVoid);
    }
    general.SetVoidPointInfo(info);
}

}  // namespace

void VoidMapPageStart(CHWParamRcvGeneral& general) {
    FreshMap(general, true);
}

void VoidMapReset(CHWParamRcvGeneral& general) {
    FreshMap(general, false);
}

void VoidMapAfterRemove(CHWParamRcvGeneral& general, int remaining) {
    SVoidPointInfo info = *general.GetVoidPointInfo();
    const int L = general.GetOneScanLen();
    if (info.mode != 2 || L < remaining) return;
    int j = 0;
    if (remaining > 0) {
        const int p = RealPosition(info, remaining);
        if (p < 0) return;
        j = p + 1;
    }
    // Voids right behind the last remaining point become real again. The loop below then puts the
    // missing ones back after the L-th real position. With L = 4, v = 2 and voids at 1 and 3,
    // keeping 2 points frees 3 and makes 5 void.
    for (; j < kPositions && IsVoid(info, j); ++j) SetCode(info, j, 0);
    const int v = general.GetVoidPointCount();
    int reals = 0, voids = 0;
    for (j = 0; j < kPositions; ++j) {
        if (reals < L) {
            IsVoid(info, j) ? ++voids : ++reals;
            continue;
        }
        if (voids >= v) break;
        SetCode(info, j, kVoid);
        ++voids;
    }
    general.SetVoidPointInfo(info);
}

bool VoidMapMoveVoid(CHWParamRcvGeneral& general, int count) {
    SVoidPointInfo info = *general.GetVoidPointInfo();
    const int v = general.GetVoidPointCount();
    const int L = general.GetOneScanLen();
    // The scan's last position must still be void, otherwise no void is left at the end to move.
    // All changes go to a copy, so returning false leaves the set's map as it was.
    if (v <= 0 || count >= L || info.mode != 2 || L + v - 1 >= kPositions || !IsVoid(info, L + v - 1))
        return false;
    // The first void of the run at the end turns real, and the loop below voids the first real
    // position after the traced points, which keeps the total. With L = 4, v = 2 and count = 2,
    // voids at 4 and 5 become 2 and 5, and the next call makes them 2 and 3.
    for (int j = L + v - 2; j >= 0; --j)
        if (!IsVoid(info, j)) {
            SetCode(info, j + 1, 0);
            break;
        }
    int from = 0;
    if (count > 0) {
        const int p = RealPosition(info, count);
        if (p < 0) return false;
        from = p + 1;
    }
    for (int j = from; j < kPositions; ++j)
        if (!IsVoid(info, j)) {
            SetCode(info, j, uint8_t(Code(info, j) | kVoid));
            break;
        }
    general.SetVoidPointInfo(info);
    return true;
}

}  // namespace lt::screensetup
