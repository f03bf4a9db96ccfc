/*
 * Holds the lines of runs that describe which pixels of a screen are used, and packs a frame
 * buffer by them. DoMoveBufferToLeftOrRight checks the buffer sizes, then PackRows slides each
 * row's runs together in place, zeroes the rest of the row and reports how many pixels it kept.
 * CAllotypeSenderData owns a list of such regions.
 */
#include "zk4common/AllotypeSender.h"

#include <algorithm>
#include <cstring>

// Points into m_lines, so adding, inserting or removing lines can invalidate it. Null for an index
// out of range.
SLine* CAllotypeSenderRegion::GetLine(int index) {
    return index >= 0 && index < GetLineCount() ? &m_lines[size_t(index)] : nullptr;
}

const SLine* CAllotypeSenderRegion::GetLine(int index) const {
    return index >= 0 && index < GetLineCount() ? &m_lines[size_t(index)] : nullptr;
}

void CAllotypeSenderRegion::Add(const SLine& line) {
    m_lines.push_back(line);
}

HRESULT CAllotypeSenderRegion::InsertLine(int index, const SLine& line) {
    if (index < 0) return S_FALSE;
    if (index >= GetLineCount()) {
        m_lines.resize(size_t(index));
        m_lines.push_back(line);
    } else {
        m_lines.insert(m_lines.begin() + index, line);
    }
    return S_OK;
}

HRESULT CAllotypeSenderRegion::RemoveLine(int index) {
    if (!GetLine(index)) return S_FALSE;
    m_lines.erase(m_lines.begin() + index);
    return S_OK;
}

HRESULT CAllotypeSenderRegion::SetLine(int index, const SLine& line) {
    SLine* at = GetLine(index);
    if (!at) return S_FALSE;
    *at = line;
    return S_OK;
}

// A line covers y up to but not including y + height; the first match wins and -1 means none.
int CAllotypeSenderRegion::FindLine(int row) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const int64_t y = m_lines[i].y;
        if (row >= y && row < y + m_lines[i].height) return int(i);
    }
    return -1;
}

// Drops lines and runs wholly outside the screen and trims those that start before 0: y -5 with
// height 20 becomes y 0 with height 15. Ends beyond the right or bottom stay, since PackRows
// clamps them itself.
void CAllotypeSenderRegion::CutOverflow(int width, int height) {
    std::erase_if(m_lines, [&](const SLine& l) { return l.y >= height || int64_t(l.y) + l.height <= 0; });
    for (SLine& line : m_lines) {
        if (line.y < 0) {
            line.height = int32_t(int64_t(line.y) + line.height);
            line.y = 0;
        }
        std::erase_if(line.points,
                      [&](const SPoint& p) { return p.x >= width || int64_t(p.x) + p.width <= 0; });
        for (SPoint& p : line.points) {
            if (p.x < 0) {
                p.width = int32_t(int64_t(p.x) + p.width);
                p.x = 0;
            }
        }
    }
}

// With width 10, runs {2,3} and {7,2} packed left fill columns 0 to 4 and clear 5 to 9; packed
// right they fill 5 to 9 and clear 0 to 4. The count is 5 both ways.
void CAllotypeSenderRegion::PackRows(const std::vector<SLine>& lines, bool toRight, uint8_t* frame, int width,
                                     int height, uint16_t* counts, size_t countEntries) {
    const size_t rowBytes = size_t(width) * 4;
    for (const SLine& line : lines) {
        // Ends the whole loop, so lines must be in ascending y.
        if (line.y >= height) break;
        // Rows of a line without runs keep their pixels, and their count stays 0.
        if (line.points.empty()) continue;
        const int first = std::max(line.y, 0);
        const int end = int(std::min<int64_t>(int64_t(line.y) + line.height, height));
        for (int r = first; r < end; ++r) {
            uint8_t* row = frame + size_t(r) * rowBytes;
            // Next free column: from the row's start (left) or its end (right).
            int at = toRight ? width : 0;
            int moved = 0;
            const size_t n = line.points.size();
            for (size_t k = 0; k < n; ++k) {
                // Packing right takes the last run first. Sorted runs then move towards space
                // already read, so no pixel is overwritten before its turn.
                const SPoint& p = line.points[toRight ? n - 1 - k : k];
                int a = int(std::clamp<int64_t>(p.x, 0, width));
                int b = int(std::clamp<int64_t>(int64_t(p.x) + p.width, 0, width));
                // Runs that overlap or come out of order could ask for more
                // room than the row has left: take what fits.
                const int room = toRight ? at : width - at;
                // At width 10, runs {0,8} and {4,6} packed left leave room for 2, so the second is
                // cut to columns 4 and 5. This also keeps the writes inside the row.
                if (b - a > room) {
                    if (toRight)
                        a = b - room;
                    else
                        b = a + room;
                }
                if (b <= a) continue;
                const int w = b - a;
                const int to = toRight ? at - w : at;
                // Source and target may overlap, as when a run {2,6} moves to 0, so memcpy won't
                // do.
                if (to != a) std::memmove(row + size_t(to) * 4, row + size_t(a) * 4, size_t(w) * 4);
                at = toRight ? to : to + w;
                moved += w;
            }
            if (toRight)
                std::memset(row, 0, size_t(at) * 4);
            else
                std::memset(row + size_t(at) * 4, 0, size_t(width - at) * 4);
            // The counters hold 16 bits, so wider rows report 65535.
            if (counts && size_t(r) < countEntries) counts[r] = uint16_t(std::min(moved, 0xFFFF));
        }
    }
}

HRESULT CAllotypeSenderRegion::DoMoveBufferToLeftOrRight(int toRight, void* frame, size_t frameBytes,
                                                         int width, int height, uint16_t* counts,
                                                         size_t countEntries) const {
    if (!frame || width < 0 || height < 0) return lt::E_PARAM;
    // Four bytes per pixel, multiplied in 64 bits: 1920 by 1080 needs 8294400 bytes.
    if (uint64_t(width) * uint64_t(height) * 4 > frameBytes) return lt::E_PARAM;
    if (counts && countEntries < size_t(height)) return lt::E_PARAM;
    // Rows that no line reaches must report 0, and PackRows writes just the rows it packs.
    if (counts) std::fill(counts, counts + height, uint16_t(0));
    PackRows(m_lines, toRight != 0, static_cast<uint8_t*>(frame), width, height, counts, countEntries);
    return S_OK;
}

CAllotypeSenderData::~CAllotypeSenderData() = default;

// Takes ownership of region; null is ignored.
void CAllotypeSenderData::Add(CAllotypeSenderRegion* region) {
    if (region) m_regions.emplace_back(region);
}

void CAllotypeSenderData::DelAllRegions() {
    m_regions.clear();
}

CAllotypeSenderRegion* CAllotypeSenderData::GetRegion(int index) const {
    return index >= 0 && index < GetRegionCount() ? m_regions[size_t(index)].get() : nullptr;
}
