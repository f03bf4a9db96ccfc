// Sender regions of irregular (hollow) screens: per band of rows the runs of
// pixels that carry LEDs. CAllotypeRegion::CalSenderRegion (Allotype.h) builds
// them; the sending engine takes a copy of the lines with Zk4SetScreenHollow
// and packs every picture with them, and the storage recorder packs its frames
// with DoMoveBufferToLeftOrRight.
//
// These records and CAllotypeSenderRegion are compiled into Zk4Common (which
// exports them) and, hidden, into Zk4Sender: the engine reads a caller's
// CAllotypeSenderRegion through the same layout, so the members below must
// stay plain data of the same types in both.
//
// Index errors answer null, -1 or "nothing done" (S_FALSE); nothing throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

// One run of valid pixels: first column (from 0) and its width in pixels.
struct SPoint {
    int32_t x = 0;
    int32_t width = 0;
    friend bool operator==(const SPoint&, const SPoint&) = default;
};

// One band: rows y … y + height − 1, all with the same runs, in increasing x.
struct SLine {
    int32_t y = 0;
    int32_t height = 0;
    std::vector<SPoint> points;
    friend bool operator==(const SLine&, const SLine&) = default;
};

// The bands of one screen, in increasing y. After CalSenderRegion the bands
// neither overlap nor start above row 0; their runs are sorted, neither
// overlap nor touch, start at column 0 or later and are the lit pixels; a
// band without runs has no lit pixel. Copies are deep.
class ZK4COMMON_EXPORT CAllotypeSenderRegion {
public:
    int GetLineCount() const { return int(m_lines.size()); }
    // The line in place; null for an index outside 0 … count − 1.
    SLine* GetLine(int index);
    const SLine* GetLine(int index) const;
    // Every line, for readers that walk them all (the engine copies these).
    const std::vector<SLine>& Lines() const { return m_lines; }

    void Add(const SLine& line);
    // Inserts a copy before index; an index at or past the count grows the
    // array to index + 1 (empty lines between) and puts the copy last.
    // A negative index: S_FALSE, nothing done.
    HRESULT InsertLine(int index, const SLine& line);
    // S_FALSE (nothing done) for a bad index.
    HRESULT RemoveLine(int index);
    HRESULT SetLine(int index, const SLine& line);
    void Clear() { m_lines.clear(); }

    // Index of the first line whose rows contain row, or −1.
    int FindLine(int row) const;

    // Clips to a W x H screen: lines wholly above row 0 or from row H on go,
    // a line starting above row 0 starts at 0; runs wholly left of column 0
    // or from column W on go, a run starting left of 0 starts at 0. Lines
    // reaching below H − 1 and runs reaching right of W − 1 are not cut.
    void CutOverflow(int width, int height);

    // Packs a frame of width x height pixels of 4 bytes (row 0 first) in
    // place: in every row of a line with runs, the runs' pixels move together
    // to the row's start (toRight 0) or its end (toRight not 0) in their
    // left-to-right order and the rest of the row becomes 0. Rows of lines
    // without runs, rows of no line, and every line from the first that
    // starts at row height on stay untouched. counts (null or countEntries
    // 16-bit entries) gets per row the pixels moved, at most 65535; the
    // first height entries are set to 0 first. Runs are limited to the
    // frame's columns; a run lying wholly outside them is passed over.
    // 0; 0xE0830002 for a null frame, negative sides, a frame shorter than
    // width x height x 4 bytes or counts shorter than height.
    HRESULT DoMoveBufferToLeftOrRight(int toRight, void* frame, size_t frameBytes, int width, int height,
                                      uint16_t* counts, size_t countEntries) const;

    // The packing alone on lines of any origin, for the engine: runs that
    // overlap or come out of order never write outside the row, and rows at
    // or past countEntries get no count. The caller has checked the sides
    // and the frame's length.
    static void PackRows(const std::vector<SLine>& lines, bool toRight, uint8_t* frame, int width, int height,
                         uint16_t* counts, size_t countEntries);

private:
    std::vector<SLine> m_lines;
};

// The sender regions of all screens, one per screen; owns them.
class ZK4COMMON_EXPORT CAllotypeSenderData {
public:
    CAllotypeSenderData() = default;
    CAllotypeSenderData(const CAllotypeSenderData&) = delete;
    CAllotypeSenderData& operator=(const CAllotypeSenderData&) = delete;
    ~CAllotypeSenderData();

    // Takes ownership; a null region is ignored.
    void Add(CAllotypeSenderRegion* region);
    void DelAllRegions();
    int GetRegionCount() const { return int(m_regions.size()); }
    // Null for an index outside 0 … count − 1.
    CAllotypeSenderRegion* GetRegion(int index) const;

private:
    std::vector<std::unique_ptr<CAllotypeSenderRegion>> m_regions;
};
