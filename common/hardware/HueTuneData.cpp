/*
 * Holds one float for each cell of a screen in a row-ordered grid, and converts window positions
 * and selections into cells and back into drawing rectangles. Init must run after the screen size
 * is set; until then the lookups return null.
 */
#include "zk4common/HueTuneData.h"

namespace {

// Larger than any LED screen that is calibrated cell by cell.
constexpr int64_t kMaxCells = int64_t(8192) * 8192;

// ceil(v / s) for s > 0, exact for negative v too.
int32_t CeilDiv(int32_t v, int32_t s) {
    // Division truncates toward zero, so only a positive remainder needs the extra one: 7 / 3
    // gives 3, -7 / 3 gives -2.
    const int64_t q = int64_t(v) / s;
    return int32_t(int64_t(v) % s > 0 ? q + 1 : q);
}

}  // namespace

void CHueTuneData::Init() {
    m_values.clear();
    m_values.shrink_to_fit();
    m_valuesWidth = 0;
    // An unusable size leaves the grid empty with width 0, which both lookups turn into null.
    if (m_scrnWidth <= 0 || m_scrnHeight <= 0 || int64_t(m_scrnWidth) * m_scrnHeight > kMaxCells) return;
    m_values.assign(size_t(m_scrnWidth) * size_t(m_scrnHeight), 0.0f);
    m_valuesWidth = m_scrnWidth;
}

float* CHueTuneData::GetCellDataEx(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= m_valuesWidth) return nullptr;
    const size_t index = size_t(x) + size_t(y) * size_t(m_valuesWidth);
    return index < m_values.size() ? &m_values[index] : nullptr;
}

float* CHueTuneData::GetCellData(int32_t windowX, int32_t windowY) {
    if (m_cellWidth <= 0 || m_cellHeight <= 0) return nullptr;
    if (!(m_cellWidth < windowX && windowX < m_scrnWidth && m_cellHeight < windowY && windowY < m_scrnHeight))
        return nullptr;
    // The first strip, one cell wide, precedes column 0: with cells 10 wide, 11 to 20 give column
    // 0 and 21 gives column 1.
    const int32_t column = CeilDiv(windowX, m_cellWidth) - 2;
    const int32_t row = CeilDiv(windowY, m_cellHeight) - 2;
    const int64_t index = int64_t(column) + int64_t(row) * m_scrnWidth;
    // A grid made for another screen width has a different row stride, so nothing is returned
    // until Init runs again.
    if (column < 0 || row < 0 || m_scrnWidth != m_valuesWidth || index >= int64_t(m_values.size()))
        return nullptr;
    return &m_values[size_t(index)];
}

RECT CHueTuneData::GetRectVirtual(int32_t windowX, int32_t windowY) const {
    if (m_cellWidth <= 0 || m_cellHeight <= 0) return RECT{};
    RECT r;
    r.left = CeilDiv(windowX, m_cellWidth) - 1 + m_startX;
    r.top = CeilDiv(windowY, m_cellHeight) - 1 + m_startY;
    r.right = r.left + 1;
    r.bottom = r.top + 1;
    return r;
}

RECT CHueTuneData::GetRectDraw(const RECT& cells) const {
    return RECT{cells.left * m_cellWidth, cells.top * m_cellHeight, cells.right * m_cellWidth,
                cells.bottom * m_cellHeight};
}

RECT CHueTuneData::GetRectSelRelative(int32_t n, int32_t m) const {
    RECT r{m_sel.left - m_startX, m_sel.top - m_startY, m_sel.right - m_startX, m_sel.bottom - m_startY};
    if (r.left > n + 1 || r.top > m + 1 || r.right < 0 || r.bottom < 0) return RECT{};
    // Clips to the range 1 to n + 2: for n = 10, a relative span of -2 to 25 becomes 1 to 12.
    if (r.left <= 0) r.left = 1;
    if (r.top <= 0) r.top = 1;
    if (r.right > n + 2) r.right = n + 2;
    if (r.bottom > m + 2) r.bottom = m + 2;
    return r;
}
