// What the chip register dialogs share: the remembered settings of each
// dialog class, bit fields of the register image and the framework's
// messages for refused numbers.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup::chips {

// Kept for the life of the process per dialog class, never saved.
struct SChipMemory {
    std::array<int, 4> resistors{1000, 1000, 1000, 1000};
    bool gainAdjust = false;
    bool link = false;
};
SChipMemory& ChipMemory(const char* dialogClass);

// The bits of mask (shifted down) of one register byte, and the byte with
// them replaced by value.
inline int FieldOf(uint8_t byte, uint8_t mask, int shift) {
    return (byte & mask) >> shift;
}
inline uint8_t WithField(uint8_t byte, uint8_t mask, int shift, int value) {
    return uint8_t((byte & ~mask) | ((value << shift) & mask));
}

// An integer in a typed text; false for anything else (an empty text too).
bool ParseInteger(const QString& text, long long& value);
void ShowIntegerMessage();
void ShowRangeMessage(long long low, long long high);

}  // namespace lt::screensetup::chips
