/*
 * Converts the gamma table between bytes and 16-bit entries, maps grid cells to entries and
 * carries out the moves, shift and fill on them. The entries are the 256 main levels, which also
 * serve as red, followed by low-level copies for green and blue. The functions work on the
 * caller's array alone, so a result reaches the set only when the caller writes it back.
 */
#include "GammaTable.h"

#include <algorithm>
#include <utility>

namespace lt::screensetup {

GammaEntries ReadGammaTable(const uint8_t* bytes) {
    GammaEntries e{};
    // The high byte comes first: 12 34 in hex reads as 0x1234, or 4660. WriteGammaTable must keep
    // the same order.
    for (int i = 0; i < kGammaEntries; ++i) e[size_t(i)] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return e;
}

void WriteGammaTable(const GammaEntries& entries, uint8_t* bytes) {
    for (int i = 0; i < kGammaEntries; ++i) {
        bytes[2 * i] = uint8_t(entries[size_t(i)] >> 8);
        bytes[2 * i + 1] = uint8_t(entries[size_t(i)]);
    }
}

QByteArray GammaFileBytes(const GammaEntries& entries) {
    QByteArray bytes(kGammaFileBytes, '\0');
    WriteGammaTable(entries, reinterpret_cast<uint8_t*>(bytes.data()));
    return bytes;
}

void MirrorLowEntries(GammaEntries& entries) {
    for (int i = 0; i < kSeparateLevels; ++i) {
        entries[size_t(kGreenAt + i)] = entries[size_t(i)];
        entries[size_t(kBlueAt + i)] = entries[size_t(i)];
    }
}

int SingleGridEntry(int row) {
    return row >= 0 && row < 256 ? row : -1;
}

int FourGridEntry(int row, int col) {
    if (row < 1 || row > 256) return -1;
    if (col == 1) return row - 1;
    if (row > kSeparateLevels) return -1;
    // Row 1 is level 0, so green starts at entry 256 and blue at 320.
    if (col == 2) return 255 + row;
    if (col == 3) return 319 + row;
    return -1;
}

bool MoveSingleGridEntry(GammaEntries& e, int row, bool up) {
    if (row < 0 || row > 255 || (up && row == 0) || (!up && row == 255)) return false;
    // Either direction becomes a swap of neighbours a and b: row 5 up swaps 4 and 5, row 5 down
    // swaps 5 and 6.
    const int a = up ? row - 1 : row, b = a + 1;
    std::swap(e[size_t(a)], e[size_t(b)]);
    if (b < kSeparateLevels) {
        std::swap(e[size_t(kGreenAt + a)], e[size_t(kGreenAt + b)]);
        std::swap(e[size_t(kBlueAt + a)], e[size_t(kBlueAt + b)]);
    } else if (a == kSeparateLevels - 1) {
        e[size_t(kGreenAt + a)] = e[size_t(a)];
        e[size_t(kBlueAt + a)] = e[size_t(a)];
    }
    return true;
}

bool MoveFourGridEntry(GammaEntries& e, int row, int col, bool up) {
    const int at = FourGridEntry(row, col);
    if (at < 0) return false;
    // Moves stop at both sides of the low-level border, in the red column too, so a swap cannot
    // reach into another colour's entries.
    if (up ? (row <= 1 || row == kSeparateLevels + 1) : (row >= 256 || row == kSeparateLevels)) return false;
    const int a = up ? at - 1 : at;
    std::swap(e[size_t(a)], e[size_t(a + 1)]);
    return true;
}

int FirstLitLevel(const GammaEntries& e) {
    for (int i = 0; i < 256; ++i)
        if (e[size_t(i)] != 0) return i;
    return 256;
}

void ShiftToLevelOne(GammaEntries& e) {
    // With level 3 the first lit one, s is 2: entry 3 moves to 1, and the two places freed at the
    // end repeat the old top value. A table already lit at level 0 or 1 is only mirrored.
    const int s = FirstLitLevel(e) - 1;
    if (s > 0) {
        const uint16_t top = e[255];
        std::copy(e.begin() + s, e.begin() + 256, e.begin());
        std::fill(e.begin() + (256 - s), e.begin() + 256, top);
    }
    MirrorLowEntries(e);
}

void LinearFillToLevelOne(GammaEntries& e, float step) {
    const int s = FirstLitLevel(e) - 1;
    if (s > 0) {
        for (int j = 1; j <= 255; ++j) {
            const float line = float(j) * step;
            // Stops where the table catches up with the line. With step 10 and entries 0, 0, 0, 35
            // the result is 0, 10, 20, 35, because 35 is above 30.
            if (float(e[size_t(j)]) >= line) break;
            e[size_t(j)] = uint16_t(std::min(line, 65535.0f));
        }
    }
    MirrorLowEntries(e);
}

}  // namespace lt::screensetup
