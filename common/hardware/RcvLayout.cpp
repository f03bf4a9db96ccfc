/*
 * Keeps the ordered list of card regions and edits it in one of two styles. In simple style the
 * list is a grid stored row by row, and a card's place on screen is worked out from its
 * neighbours' sizes; in free style each region carries its own x and y. Calls by column and row go
 * through CellIndex and then to the overload taking a list index. Besides its place in the list, a
 * region has a cardIndex, its number in the chain, which the structure edits renumber or leave
 * alone as noted at each. Setters return 1 when done and 0 when refused.
 */
#include "zk4common/RcvLayout.h"

#include <algorithm>

#include "zk4common/HWParamReceiver.h"

CRcvLayout::CRcvLayout(CHWParamReceiver* owner) : m_owner(owner) {
    // Must come before the call below, because ChangeColRowCount returns 0 outside simple style
    // and the layout would start without its single card.
    m_simpleStyle = 1;
    ChangeColRowCount(1, 1);
}

CRcvLayout::~CRcvLayout() = default;

// The lock and the modified mark belong to the owner and are only passed through here. The editing
// methods in this class neither take the lock nor call SetModified, so both are up to the caller.
int CRcvLayout::Lock() {
    return m_owner.Lock();
}
void CRcvLayout::Unlock() {
    m_owner.Unlock();
}
int CRcvLayout::IsModified() const {
    return m_owner.IsModified();
}
void CRcvLayout::SetModified(int modified) {
    m_owner.SetModified(modified);
}

// Leaves the style as it was. With no columns or rows, CellIndex answers -1 for any cell until
// ChangeColRowCount builds a grid again.
void CRcvLayout::Reset() {
    m_regions.clear();
    m_cols = m_rows = 0;
    m_xOffset = m_yOffset = 0;
    m_lastSelCol = m_lastSelRow = m_lastSelIndex = kNone;
}

// Cells are numbered along the rows: in a grid 4 columns wide, column 2 of row 1 is 2 + 1 * 4 = 6.
// Free style has no cells, so the answer there is -1, which the column and row overloads turn into
// 0, false or null.
int CRcvLayout::CellIndex(int col, int row) const {
    if (!m_simpleStyle || col < 0 || row < 0 || col >= m_cols || row >= m_rows) return -1;
    const int n = col + row * m_cols;
    // The column and row tests rely on the counts alone; this one also covers a list shorter than
    // the counts promise.
    return InRange(n) ? n : -1;
}

// ---------------------------------------------------------------------------
// Regions by index

int CRcvLayout::GetRcvRegion(int n, SRcvRegionData& out) const {
    if (!InRange(n)) return 0;
    out = m_regions[size_t(n)];
    return 1;
}

// The pointer leads into the list itself. Calls that add, remove or reorder regions can leave it
// dangling, so fetch it again after such a change.
const SRcvRegionData* CRcvLayout::GetRcvRegion(int n) const {
    return InRange(n) ? &m_regions[size_t(n)] : nullptr;
}

// A grid needs one height per row and one width per column, since GetRcvShowRect measures only the
// first row and first column. The new record's height is therefore spread over its row and its
// width over its column, while its other fields stay with this card.
int CRcvLayout::SetRcvRegion(int n, const SRcvRegionData& record) {
    if (!InRange(n)) return 0;
    m_regions[size_t(n)] = record;
    if (m_simpleStyle && m_cols) {
        const int col = n % m_cols;
        const int row = n / m_cols;
        for (int k = 0; k < int(m_regions.size()); ++k) {
            if (k == n) continue;
            if (k / m_cols == row) m_regions[size_t(k)].height = record.height;
            if (k % m_cols == col) m_regions[size_t(k)].width = record.width;
        }
    }
    return 1;
}

// In free style the stored corner is returned. In simple style the stored x and y are ignored and
// the corner is summed afresh, so it is right even before ReCalSimpleTopLeft has run.
int CRcvLayout::GetRcvShowRect(int n, SRcvShowRect& out) const {
    if (!InRange(n)) return 0;
    const SRcvRegionData& r = m_regions[size_t(n)];
    if (!m_simpleStyle || m_cols == 0) {
        out = {r.x, r.y, r.width, r.height};
        return 1;
    }
    const int col = n % m_cols;
    const int row = n / m_cols;
    int x = m_xOffset;
    // The first m_cols records are the top row, so their widths stand for whole columns. With
    // widths 64, 64 and 32 and an offset of 0, column 2 starts at 128.
    for (int c = 0; c < col; ++c) x += m_regions[size_t(c)].width;
    int y = m_yOffset;
    // Record k * m_cols is the first card of row k, whose height stands for the whole row.
    for (int k = 0; k < row; ++k) y += m_regions[size_t(k) * m_cols].height;
    out = {int16_t(x), int16_t(y), r.width, r.height};
    return 1;
}

bool CRcvLayout::IsRcvRegionSelected(int n) const {
    return InRange(n) && (m_regions[size_t(n)].flags & SRcvRegionData::kSelected);
}
bool CRcvLayout::IsRcvRegionOutOffset(int n) const {
    return InRange(n) && (m_regions[size_t(n)].flags & SRcvRegionData::kOutOffset);
}
bool CRcvLayout::IsInited(int n) const {
    return InRange(n) && (m_regions[size_t(n)].flags & SRcvRegionData::kInited);
}
bool CRcvLayout::IsNoUse(int n) const {
    return InRange(n) && (m_regions[size_t(n)].flags & SRcvRegionData::kNoUse);
}

// Works on one flag and keeps the others. The bit operations are done in int, hence the casts back
// to a byte.
static void SetFlag(SRcvRegionData& r, uint8_t bit, bool on) {
    r.flags = on ? uint8_t(r.flags | bit) : uint8_t(r.flags & ~bit);
}

int CRcvLayout::SetIsInited(int n, BOOL on) {
    if (!InRange(n)) return 0;
    SetFlag(m_regions[size_t(n)], SRcvRegionData::kInited, on != 0);
    return 1;
}

// Adds or removes this one card and leaves the rest of the selection alone; call SelectNone first
// for a single selection.
int CRcvLayout::SelectRcvRegion(int n, BOOL on) {
    if (!InRange(n)) return 0;
    SetFlag(m_regions[size_t(n)], SRcvRegionData::kSelected, on != 0);
    return 1;
}

// With whole set in simple style the width goes to the full column, which keeps the grid aligned.
// Without it only this card changes. Stored x values are not refreshed here.
int CRcvLayout::SetRcvRegionWidth(int n, int width, BOOL whole) {
    if (!InRange(n)) return 0;
    if (m_simpleStyle && whole && m_cols) {
        const int col = n % m_cols;
        // Stepping by m_cols stays in one column: in a grid 3 wide, column 1 is records 1, 4, 7
        // and so on.
        for (int k = col; k < int(m_regions.size()); k += m_cols) m_regions[size_t(k)].width = int16_t(width);
    } else {
        m_regions[size_t(n)].width = int16_t(width);
    }
    return 1;
}

// The row counterpart of SetRcvRegionWidth: whole spreads the height over the card's row in simple
// style.
int CRcvLayout::SetRcvRegionHeight(int n, int height, BOOL whole) {
    if (!InRange(n)) return 0;
    if (m_simpleStyle && whole && m_cols) {
        const int row = n / m_cols;
        for (int c = 0; c < m_cols; ++c) {
            const int k = row * m_cols + c;
            if (InRange(k)) m_regions[size_t(k)].height = int16_t(height);
        }
    } else {
        m_regions[size_t(n)].height = int16_t(height);
    }
    return 1;
}

// Refused in simple style, where a position follows from the sizes and the offsets and a stored
// value would be overwritten by ReCalSimpleTopLeft. The same holds for SetRcvRegionStartY.
int CRcvLayout::SetRcvRegionStartX(int n, int x) {
    if (m_simpleStyle || !InRange(n)) return 0;
    m_regions[size_t(n)].x = int16_t(x);
    return 1;
}

int CRcvLayout::SetRcvRegionStartY(int n, int y) {
    if (m_simpleStyle || !InRange(n)) return 0;
    m_regions[size_t(n)].y = int16_t(y);
    return 1;
}

// ---------------------------------------------------------------------------
// Grid cells

int CRcvLayout::GetRcvRegion(int col, int row, SRcvRegionData& out) const {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : GetRcvRegion(n, out);
}
const SRcvRegionData* CRcvLayout::GetRcvRegion(int col, int row) const {
    const int n = CellIndex(col, row);
    return n < 0 ? nullptr : GetRcvRegion(n);
}
int CRcvLayout::GetRcvShowRect(int col, int row, SRcvShowRect& out) const {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : GetRcvShowRect(n, out);
}
int CRcvLayout::SetRcvRegion(int col, int row, const SRcvRegionData& record) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : SetRcvRegion(n, record);
}
bool CRcvLayout::IsRcvRegionSelected(int col, int row) const {
    const int n = CellIndex(col, row);
    return n >= 0 && IsRcvRegionSelected(n);
}
bool CRcvLayout::IsRcvRegionOutOffset(int col, int row) const {
    const int n = CellIndex(col, row);
    return n >= 0 && IsRcvRegionOutOffset(n);
}
int CRcvLayout::SelectRcvRegion(int col, int row, BOOL on) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : SelectRcvRegion(n, on);
}
bool CRcvLayout::IsInited(int col, int row) const {
    const int n = CellIndex(col, row);
    return n >= 0 && IsInited(n);
}
bool CRcvLayout::IsNoUse(int col, int row) const {
    const int n = CellIndex(col, row);
    return n >= 0 && IsNoUse(n);
}
int CRcvLayout::SetIsInited(int col, int row, BOOL on) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : SetIsInited(n, on);
}
int CRcvLayout::InitRcv(int col, int row, int width, int height) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : InitRcv(n, width, height);
}
int CRcvLayout::SetRcvRegionWidth(int col, int row, int width, BOOL whole) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : SetRcvRegionWidth(n, width, whole);
}
int CRcvLayout::SetRcvRegionHeight(int col, int row, int height, BOOL whole) {
    const int n = CellIndex(col, row);
    return n < 0 ? 0 : SetRcvRegionHeight(n, height, whole);
}

// ---------------------------------------------------------------------------
// Selection

void CRcvLayout::SelectNone() {
    for (auto& r : m_regions) SetFlag(r, SRcvRegionData::kSelected, false);
}

void CRcvLayout::SelectAll() {
    for (auto& r : m_regions) SetFlag(r, SRcvRegionData::kSelected, true);
}

// Adds the column to the current selection without clearing it, so several columns and rows can be
// gathered by repeated calls.
void CRcvLayout::SelectCol(int col) {
    if (!m_simpleStyle || col < 0 || col >= m_cols) return;
    for (int k = col; k < int(m_regions.size()); k += m_cols)
        SetFlag(m_regions[size_t(k)], SRcvRegionData::kSelected, true);
}

void CRcvLayout::SelectRow(int row) {
    if (!m_simpleStyle || row < 0 || row >= m_rows) return;
    for (int c = 0; c < m_cols; ++c) {
        const int k = row * m_cols + c;
        if (InRange(k)) SetFlag(m_regions[size_t(k)], SRcvRegionData::kSelected, true);
    }
}

bool CRcvLayout::IsAllSelected() const {
    // all_of is true for an empty range, so an empty layout has to be answered separately.
    if (m_regions.empty()) return false;
    return std::all_of(m_regions.begin(), m_regions.end(),
                       [](const SRcvRegionData& r) { return r.flags & SRcvRegionData::kSelected; });
}

int CRcvLayout::GetSelectedCount() const {
    return int(std::count_if(m_regions.begin(), m_regions.end(),
                             [](const SRcvRegionData& r) { return r.flags & SRcvRegionData::kSelected; }));
}

// Returns a position in the list, not a card index, and kNone when nothing is selected.
uint16_t CRcvLayout::GetFirstSelect() const {
    for (size_t k = 0; k < m_regions.size(); ++k)
        if (m_regions[k].flags & SRcvRegionData::kSelected) return uint16_t(k);
    return kNone;
}

void CRcvLayout::SetLastSelColRow(int col, int row) {
    if (!m_simpleStyle) return;
    m_lastSelCol = (col < 0 || col > m_cols) ? kNone : uint16_t(col);
    m_lastSelRow = (row < 0 || row > m_rows) ? kNone : uint16_t(row);
    m_lastSelIndex = uint16_t(m_lastSelRow * m_cols + m_lastSelCol);
}

void CRcvLayout::SetLastSelIndex(int n) {
    if (n < 0 || n > int(m_regions.size())) {
        m_lastSelCol = m_lastSelRow = m_lastSelIndex = kNone;
        return;
    }
    m_lastSelIndex = uint16_t(n);
    if (m_simpleStyle && m_cols) {
        m_lastSelCol = uint16_t(n % m_cols);
        m_lastSelRow = uint16_t(n / m_cols);
    }
}

// ---------------------------------------------------------------------------
// Counts and searches

static bool Valid(const SRcvRegionData& r) {
    return !(r.flags & SRcvRegionData::kNoUse);
}

int CRcvLayout::GetValidCount() const {
    return int(std::count_if(m_regions.begin(), m_regions.end(), Valid));
}

int CRcvLayout::GetNoUseCount() const {
    return int(m_regions.size()) - GetValidCount();
}

int CRcvLayout::GetOutOffsetCount() const {
    return int(std::count_if(m_regions.begin(), m_regions.end(),
                             [](const SRcvRegionData& r) { return r.flags & SRcvRegionData::kOutOffset; }));
}

int CRcvLayout::GetValidMarkedCount() const {
    return int(std::count_if(m_regions.begin(), m_regions.end(), [](const SRcvRegionData& r) {
        return Valid(r) && (r.flags & SRcvRegionData::kMarked);
    }));
}

// The result is -1 when no valid card is inited yet, so that InitRcv, which hands out this value
// plus one, starts the chain at 0.
int CRcvLayout::GetMaxInitedIndex() const {
    int m = -1;
    for (const auto& r : m_regions)
        if (Valid(r) && (r.flags & SRcvRegionData::kInited)) m = std::max<int>(m, r.cardIndex);
    return m;
}

// Holes must be skipped because ResetIndex gives them index 0 as well, which would otherwise be
// confused with the first card. If valid cards share an index, the first in the list is returned.
int CRcvLayout::FindByCardIndex(int cardIndex) const {
    for (size_t k = 0; k < m_regions.size(); ++k)
        if (Valid(m_regions[k]) && m_regions[k].cardIndex == cardIndex) return int(k);
    return -1;
}

// Here k counts valid regions in list order and is not a card index. If region 1 of 4 is a hole, k
// = 1 gives region 2 and k = 3 gives 0.
int CRcvLayout::GetValidRcvRegion(int k, SRcvRegionData& out) const {
    if (k < 0) return 0;
    for (const auto& r : m_regions) {
        if (!Valid(r)) continue;
        if (k-- == 0) {
            out = r;
            return 1;
        }
    }
    return 0;
}

int CRcvLayout::GetValidRcvShowRect(int k, SRcvShowRect& out) const {
    if (k < 0) return 0;
    for (size_t n = 0; n < m_regions.size(); ++n) {
        if (!Valid(m_regions[n])) continue;
        // The rectangle needs the position in the full list, holes included, since the grid
        // arithmetic in GetRcvShowRect counts them too.
        if (k-- == 0) return GetRcvShowRect(int(n), out);
    }
    return 0;
}

int CRcvLayout::GetValidRcvMaxWidth() const {
    int m = 0;
    for (const auto& r : m_regions)
        if (Valid(r)) m = std::max<int>(m, r.width);
    return m;
}

int CRcvLayout::GetValidRcvMaxHeight() const {
    int m = 0;
    for (const auto& r : m_regions)
        if (Valid(r)) m = std::max<int>(m, r.height);
    return m;
}

// Clears the selection as a side effect, which is why it isn't const. Holes count towards the
// rectangle like other cards, and right and bottom are one past the last pixel.
RECT CRcvLayout::GetBound() {
    SelectNone();
    if (m_regions.empty()) return RECT{0, 0, GetXOffset(), GetYOffset()};
    RECT b{};
    for (size_t n = 0; n < m_regions.size(); ++n) {
        SRcvShowRect s;
        GetRcvShowRect(int(n), s);
        const RECT r{s.x, s.y, s.x + s.width, s.y + s.height};
        // The first rectangle seeds the result. Starting from the zeroed one would pull the origin
        // into the bounds of a layout that begins elsewhere.
        if (n == 0) {
            b = r;
            continue;
        }
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

// ---------------------------------------------------------------------------
// Editing the selected cards

int CRcvLayout::GetSelectedRcvRegionInfo(SRcvRegionEx& out) const {
    bool first = true;
    for (const auto& r : m_regions) {
        if (!(r.flags & SRcvRegionData::kSelected)) continue;
        if (first) {
            out.region = r;
            out.mask = 0xFFFFFFFFu;
            first = false;
            continue;
        }
        const SRcvRegionData& f = out.region;
        auto differs = [&](uint8_t bit) { return (f.flags & bit) != (r.flags & bit); };
        if (r.x != f.x) out.mask &= ~SRcvRegionEx::kMaskX;
        if (r.y != f.y) out.mask &= ~SRcvRegionEx::kMaskY;
        if (r.width != f.width) out.mask &= ~SRcvRegionEx::kMaskWidth;
        if (r.height != f.height) out.mask &= ~SRcvRegionEx::kMaskHeight;
        if (r.cardIndex != f.cardIndex) out.mask &= ~SRcvRegionEx::kMaskCardIndex;
        if (differs(SRcvRegionData::kInited)) out.mask &= ~SRcvRegionEx::kMaskInited;
        if (differs(SRcvRegionData::kNoUse)) out.mask &= ~SRcvRegionEx::kMaskNoUse;
        if (differs(SRcvRegionData::kMarked)) out.mask &= ~SRcvRegionEx::kMaskMarked;
    }
    if (first) {
        out.region.flags = 0;
        return 0;
    }
    return 1;
}

// Writes only the fields whose mask bit is set, so a result of GetSelectedRcvRegionInfo can be
// handed back without flattening the values that differ. With whole set, a width or height also
// reaches unselected cards in the same column or row. Returns 0 if nothing was selected.
int CRcvLayout::SetSelectedRcvRegionInfo(const SRcvRegionEx& in, BOOL whole) {
    const SRcvRegionData& src = in.region;
    bool any = false;
    for (int n = 0; n < int(m_regions.size()); ++n) {
        if (!(m_regions[size_t(n)].flags & SRcvRegionData::kSelected)) continue;
        any = true;
        if (in.mask & SRcvRegionEx::kMaskX) m_regions[size_t(n)].x = src.x;
        if (in.mask & SRcvRegionEx::kMaskY) m_regions[size_t(n)].y = src.y;
        if (in.mask & SRcvRegionEx::kMaskWidth) SetRcvRegionWidth(n, src.width, whole);
        if (in.mask & SRcvRegionEx::kMaskHeight) SetRcvRegionHeight(n, src.height, whole);
        SRcvRegionData& r = m_regions[size_t(n)];
        if (in.mask & SRcvRegionEx::kMaskCardIndex) r.cardIndex = src.cardIndex;
        if (in.mask & SRcvRegionEx::kMaskInited)
            SetFlag(r, SRcvRegionData::kInited, src.flags & SRcvRegionData::kInited);
        if (in.mask & SRcvRegionEx::kMaskMarked)
            SetFlag(r, SRcvRegionData::kMarked, src.flags & SRcvRegionData::kMarked);
        // Comes after the card index has been written, because the chain is renumbered around the
        // index the card holds now.
        if (in.mask & SRcvRegionEx::kMaskNoUse) {
            const bool wasNoUse = r.flags & SRcvRegionData::kNoUse;
            const bool noUse = src.flags & SRcvRegionData::kNoUse;
            if (wasNoUse && !noUse) {
                // Back in the chain: at the end, or pushing the later cards up.
                const int valid = GetValidCount();
                // The count doesn't include this card yet, as its flag is changed last. With three
                // valid cards 0, 1 and 2, an index of 5 becomes 3, while an index of 1 keeps its
                // place and moves 1 and 2 up to 2 and 3.
                if (r.cardIndex >= valid) {
                    r.cardIndex = int16_t(valid);
                } else {
                    for (int k = 0; k < int(m_regions.size()); ++k)
                        if (k != n && m_regions[size_t(k)].cardIndex >= r.cardIndex)
                            ++m_regions[size_t(k)].cardIndex;
                }
            } else if (!wasNoUse && noUse) {
                // Closes the gap the card leaves: when card 1 of 0, 1, 2, 3 drops out, 2 and 3
                // become 1 and 2.
                for (int k = 0; k < int(m_regions.size()); ++k)
                    if (k != n && m_regions[size_t(k)].cardIndex > r.cardIndex)
                        --m_regions[size_t(k)].cardIndex;
            }
            SetFlag(r, SRcvRegionData::kNoUse, noUse);
        }
    }
    return any ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Structure changes

int CRcvLayout::ChangeColRowCount(int cols, int rows) {
    if (!m_simpleStyle) return 0;
    if (cols < 0 || rows < 0 || cols > kMaxCols || rows > kMaxRows || cols * rows > kMaxRegions) return 0;
    if (cols == m_cols && rows == m_rows && int(m_regions.size()) == cols * rows) {
        ResetIndex();
        return 1;
    }
    // A side of 0 empties the list but still remembers the other side, so a grid of 0 by 3 has
    // three rows and no records.
    if (cols == 0 || rows == 0) {
        m_regions.clear();
        m_cols = uint16_t(cols);
        m_rows = uint16_t(rows);
        return 1;
    }
    // An emptied grid has no records left to keep.
    const int oldCols = m_regions.empty() ? 0 : m_cols;
    const int oldRows = m_regions.empty() ? 0 : m_rows;
    std::vector<SRcvRegionData> grid(size_t(cols) * size_t(rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // The old and new grids have different row lengths, so a cell has to be copied by
            // column and row; a plain resize of the list would shift cards into other rows.
            SRcvRegionData& cell = grid[size_t(r) * cols + c];
            if (c < oldCols && r < oldRows) {
                cell = m_regions[size_t(r) * oldCols + c];
                continue;
            }
            // New cells take their height from the left and their width from above, so rows and
            // columns stay even. The row by row order guarantees that both neighbours are already
            // filled in. The remaining fields keep their defaults.
            if (c >= oldCols && c > 0) cell.height = grid[size_t(r) * cols + c - 1].height;
            if (r >= oldRows && r > 0) cell.width = grid[size_t(r - 1) * cols + c].width;
        }
    }
    m_regions.swap(grid);
    m_cols = uint16_t(cols);
    m_rows = uint16_t(rows);
    ResetIndex();
    return 1;
}

int CRcvLayout::AddCol() {
    return ChangeColRowCount(m_cols + 1, m_rows);
}
int CRcvLayout::AddRow() {
    return ChangeColRowCount(m_cols, m_rows + 1);
}

// Grows the grid at the right and then shifts columns over, so the new column is a copy of the one
// at col. Inserting at 1 into A, B, C gives A, B, B, C. A col equal to the column count appends,
// and a grid already at its limit is left untouched.
int CRcvLayout::InsertCol(int col) {
    if (!m_simpleStyle || col < 0 || col > m_cols) return 0;
    if (!AddCol()) return 0;
    for (int r = 0; r < m_rows; ++r)
        for (int c = m_cols - 1; c > col; --c) At(c, r) = At(c - 1, r);
    // The copied column repeats card indexes: number the chain afresh.
    ResetIndex();
    return 1;
}

int CRcvLayout::InsertRow(int row) {
    if (!m_simpleStyle || row < 0 || row > m_rows) return 0;
    if (!AddRow()) return 0;
    // Runs from the bottom up so that each row is copied before it is overwritten; going down
    // would repeat one row to the end.
    for (int r = m_rows - 1; r > row; --r)
        for (int c = 0; c < m_cols; ++c) At(c, r) = At(c, r - 1);
    ResetIndex();
    return 1;
}

// Unlike InsertCol, this leaves the card indexes and inited flags of the remaining cards as they
// are. The chain can therefore have a gap, which MakeCardIndexSuccessive detects and renumbers.
int CRcvLayout::RemoveCol(int col) {
    if (!m_simpleStyle || col < 0 || col >= m_cols || int(m_regions.size()) != m_cols * m_rows) return 0;
    std::vector<SRcvRegionData> grid;
    grid.reserve(size_t(m_cols - 1) * m_rows);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            if (c != col) grid.push_back(At(c, r));
    // Must wait until the copy is done, since the loops above still walk the old column count.
    --m_cols;
    if (m_cols == 0) grid.clear();
    m_regions.swap(grid);
    return 1;
}

int CRcvLayout::RemoveRow(int row) {
    if (!m_simpleStyle || row < 0 || row >= m_rows || int(m_regions.size()) != m_cols * m_rows) return 0;
    // A row is one unbroken stretch of the list, so it can be erased in place, where a column has
    // to be filtered out.
    m_regions.erase(m_regions.begin() + ptrdiff_t(row) * m_cols,
                    m_regions.begin() + ptrdiff_t(row + 1) * m_cols);
    --m_rows;
    return 1;
}

int CRcvLayout::RemoveCol() {
    // On a grid without columns this passes -1, which the overload refuses.
    return RemoveCol(m_cols - 1);
}
int CRcvLayout::RemoveRow() {
    return RemoveRow(m_rows - 1);
}

// For free style only; a grid changes size through ChangeColRowCount. Shrinking drops cards from
// the end and doesn't renumber the others.
int CRcvLayout::ChangeTotalCount(int n) {
    if (m_simpleStyle || n < 0 || n > kMaxRegions) return 0;
    const size_t old = m_regions.size();
    m_regions.resize(size_t(n));
    for (size_t k = old; k < size_t(n); ++k) {
        // A new card copies the one before it, flags and position included, and then takes its
        // list position as card index. Growing from 2 to 4 makes two copies of card 1, numbered 2
        // and 3.
        if (k > 0) m_regions[k] = m_regions[k - 1];
        m_regions[k].cardIndex = int16_t(k);
    }
    return 1;
}

int CRcvLayout::Add() {
    return ChangeTotalCount(int(m_regions.size()) + 1);
}
int CRcvLayout::Remove() {
    return m_regions.empty() ? 0 : ChangeTotalCount(int(m_regions.size()) - 1);
}

int CRcvLayout::Insert(int i) {
    if (m_simpleStyle || i < 0 || i > int(m_regions.size()) || int(m_regions.size()) >= kMaxRegions) return 0;
    // The new card is a copy of the one at i, or of the last card when appending, or a default one
    // in an empty list. Its card index is copied too.
    SRcvRegionData copy = i < int(m_regions.size()) ? m_regions[size_t(i)]
                          : m_regions.empty()       ? SRcvRegionData{}
                                                    : m_regions.back();
    m_regions.insert(m_regions.begin() + i, copy);
    return 1;
}

int CRcvLayout::Remove(int i) {
    if (m_simpleStyle || !InRange(i)) return 0;
    m_regions.erase(m_regions.begin() + i);
    return 1;
}

// Asking for the current style returns early, so it can't discard or renumber anything.
void CRcvLayout::SetSimpleStyle(bool on) {
    if (on == IsSimpleStyle()) return;
    if (on) {
        // A free list becomes a grid again only if it still fits the remembered counts: 6 cards
        // fit 3 by 2. Otherwise the list is replaced by a single default card.
        if (int(m_regions.size()) != m_cols * m_rows || m_regions.empty()) {
            m_regions.assign(1, SRcvRegionData{});
            m_cols = m_rows = 1;
        }
        m_simpleStyle = 1;
    } else {
        // The order matters. Positions can be written into the records only while the layout is
        // still simple, and GetRidOfVoidCard refuses to work until it no longer is.
        ReCalSimpleTopLeft();
        if (!IsCardIndexSuccessive()) ResetIndex();
        m_simpleStyle = 0;
        GetRidOfVoidCard();
    }
}

// Gives the card the next number after the highest inited one and moves uninited cards up to make
// room. With cards 0 to 3 all uninited, initing card 2 makes it 0, turns 0 and 1 into 1 and 2, and
// leaves 3 alone. An already inited card is refused; a width or height of -1 keeps the present
// size.
int CRcvLayout::InitRcv(int n, int width, int height) {
    if (!InRange(n) || IsInited(n)) return 0;
    const int m = GetMaxInitedIndex();
    SRcvRegionData& target = m_regions[size_t(n)];
    // Saved before it is overwritten, because it is the upper end of the range that has to move.
    const int former = target.cardIndex;
    target.flags |= SRcvRegionData::kInited;
    target.cardIndex = int16_t(m + 1);
    for (int k = 0; k < int(m_regions.size()); ++k) {
        SRcvRegionData& r = m_regions[size_t(k)];
        if (k == n || (r.flags & SRcvRegionData::kInited)) continue;
        if (r.cardIndex >= m + 1 && r.cardIndex <= former) ++r.cardIndex;
    }
    bool resized = false;
    if (width != -1 && width != target.width) {
        target.width = int16_t(width);
        resized = true;
    }
    if (height != -1 && height != target.height) {
        target.height = int16_t(height);
        resized = true;
    }
    if (resized) ReCalSimpleTopLeft();
    return 1;
}

// Numbers valid cards in list order, while holes get 0 without using up a number. With the second
// of four cards a hole, the indexes become 0, 0, 1, 2. The inited flags are cleared because that
// order no longer holds.
void CRcvLayout::ResetIndex() {
    int16_t next = 0;
    for (auto& r : m_regions) {
        SetFlag(r, SRcvRegionData::kInited, false);
        r.cardIndex = Valid(r) ? next++ : int16_t(0);
    }
}

// There are as many slots as valid cards, so all slots are hit only if each index from 0 up occurs
// exactly once. Indexes 0, 2, 2 leave slot 1 empty and give false. No valid cards counts as
// successive.
bool CRcvLayout::IsCardIndexSuccessive() const {
    const int valid = GetValidCount();
    std::vector<bool> seen(size_t(valid), false);
    for (const auto& r : m_regions)
        if (Valid(r) && r.cardIndex >= 0 && r.cardIndex < valid) seen[size_t(r.cardIndex)] = true;
    return std::all_of(seen.begin(), seen.end(), [](bool b) { return b; });
}

void CRcvLayout::MakeCardIndexSuccessive() {
    if (!IsCardIndexSuccessive()) ResetIndex();
}

bool CRcvLayout::IsAllUninit() const {
    return std::none_of(m_regions.begin(), m_regions.end(), [](const SRcvRegionData& r) {
        return Valid(r) && (r.flags & SRcvRegionData::kInited);
    });
}

// Refused for a grid, where erasing a hole would shift the later cards into wrong cells.
int CRcvLayout::GetRidOfVoidCard() {
    if (m_simpleStyle) return 0;
    m_regions.erase(
        std::remove_if(m_regions.begin(), m_regions.end(), [](const SRcvRegionData& r) { return !Valid(r); }),
        m_regions.end());
    return 1;
}

// Reorders the list so that a card's position matches its card index; the indexes themselves
// aren't rewritten. For indexes 2, 0, 2, 7, the first two cards go to positions 2 and 0, and the
// others fill 1 and 3.
int CRcvLayout::ReArraneByIndex() {
    if (m_simpleStyle) return 0;
    const size_t n = m_regions.size();
    std::vector<SRcvRegionData> sorted(n);
    std::vector<bool> filled(n, false), placed(n, false);
    for (size_t k = 0; k < n; ++k) {
        const int idx = m_regions[k].cardIndex;
        if (idx >= 0 && size_t(idx) < n && !filled[size_t(idx)]) {
            sorted[size_t(idx)] = m_regions[k];
            filled[size_t(idx)] = placed[k] = true;
        }
    }
    // Cards whose index is out of range or repeated fill the gaps in order.
    size_t gap = 0;
    for (size_t k = 0; k < n; ++k) {
        if (placed[k]) continue;
        while (filled[gap]) ++gap;
        sorted[gap] = m_regions[k];
        filled[gap] = true;
    }
    m_regions.swap(sorted);
    return 1;
}

void CRcvLayout::RoundAreaByModuleSize(int moduleWidth, int moduleHeight) {
    auto round = [](int v, int unit) {
        if (unit <= 0) return v;
        // Rounds to the nearest whole module, halves upwards, but to at least one. For a unit of
        // 64, 90 gives 64, 96 gives 128 and 10 gives 64. A unit of 0 or less leaves the size as it
        // is.
        const int k = std::max(1, (v + unit / 2) / unit);
        return k * unit;
    };
    for (auto& r : m_regions) {
        r.width = int16_t(round(r.width, moduleWidth));
        r.height = int16_t(round(r.height, moduleHeight));
    }
    if (m_simpleStyle) ReCalSimpleTopLeft();
}

// Writes the grid's derived corners into the records, y down each column and x along each row. It
// does nothing in free style, where x and y are the user's own values, or when the list doesn't
// match the counts.
void CRcvLayout::ReCalSimpleTopLeft() {
    if (!m_simpleStyle || int(m_regions.size()) != m_cols * m_rows) return;
    for (int c = 0; c < m_cols; ++c) {
        int y = m_yOffset;
        for (int r = 0; r < m_rows; ++r) {
            At(c, r).y = int16_t(y);
            y += At(c, r).height;
        }
    }
    for (int r = 0; r < m_rows; ++r) {
        int x = m_xOffset;
        for (int c = 0; c < m_cols; ++c) {
            At(c, r).x = int16_t(x);
            x += At(c, r).width;
        }
    }
}
