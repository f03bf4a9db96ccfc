// The gamma table as the editor works on it: 384 entries, the 256 grey levels
// (the red channel with separate colours) and the green and blue channels of
// levels 0 ... 63, stored as 768 big-endian bytes in the set and in ".gama"
// files. The edits here are widget-free; the editor writes the result back.
#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace lt::screensetup {

constexpr int kGammaEntries = 384;
constexpr int kGammaFileBytes = 768;
constexpr int kGreenAt = 256;
constexpr int kBlueAt = 320;
constexpr int kSeparateLevels = 64;

using GammaEntries = std::array<uint16_t, kGammaEntries>;

GammaEntries ReadGammaTable(const uint8_t* bytes);
void WriteGammaTable(const GammaEntries& entries, uint8_t* bytes);
QByteArray GammaFileBytes(const GammaEntries& entries);

// Green and blue of levels 0 ... 63 become copies of the main entries.
void MirrorLowEntries(GammaEntries& entries);

// The entry a cell edits: the single grid's row r edits entry r; the
// four-column grid's row r (1 ... 256) edits entry r - 1 in column 1 and, up to
// row 64, 255 + r in column 2 and 319 + r in column 3. -1 for no entry.
int SingleGridEntry(int row);
int FourGridEntry(int row, int col);

// Swaps the entry of the selected cell with its neighbour above or below;
// false when the move is not possible there. In the single grid the green
// and blue channels follow the main entries below 64.
bool MoveSingleGridEntry(GammaEntries& entries, int row, bool up);
bool MoveFourGridEntry(GammaEntries& entries, int row, int col, bool up);

// The index of the first non-zero level among 0 ... 255 (256 when none).
int FirstLitLevel(const GammaEntries& entries);
// Moves the levels down so that the first lit one is level 1; the freed top
// levels repeat the old level 255.
void ShiftToLevelOne(GammaEntries& entries);
// Raises the dark levels before the first lit one to the line j * step until
// a level reaches it.
void LinearFillToLevelOne(GammaEntries& entries, float step);

}  // namespace lt::screensetup
