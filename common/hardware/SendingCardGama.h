// The gamma pack the sending card takes (SetSendingCardGama): the gamma table
// of a receiving-card parameter set with defaults but for its gamma. Kept
// apart until the parameter packs carry it.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

// Pack kind 4, three zero bytes, then the 768-byte gamma table: 256 16-bit
// entries high byte first, then two copies of the table's first 128 bytes.
struct SGamaTablePack {
    static constexpr int kSize = 772;
    uint8_t head[4] = {4, 0, 0, 0};
    uint8_t table[768] = {};
};
static_assert(sizeof(SGamaTablePack) == SGamaTablePack::kSize);

namespace zk4hw {

// The table for a grey depth of `bits` (entry i = 2^bits - 1 times (i/255) to
// the power gamma, rounded half away from zero).
void CalGamaTable(uint8_t table[768], float gamma, int bits);

// The pack of a default parameter set (grey depth 12, chip code 0, bright
// from 1 off) whose gamma is `gamma`. 0, or 0xE0830002 for a null pack.
HRESULT GetGamaTable(SGamaTablePack* pack, float gamma);

// A gamma value with one decimal as one byte of binary-coded decimal: 2.2
// gives 0x22; 2.8, held just below 2.8 in single precision, gives 0x27.
uint8_t GamaCode(float gamma);

}  // namespace zk4hw
