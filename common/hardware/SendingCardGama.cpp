/*
 * Builds the 772-byte gamma pack: GetGamaTable resets the caller's pack to its defaults, then
 * CalGamaTable fills its table for 12 bits; GamaCode works apart from both.
 */
#include "SendingCardGama.h"

#include <cmath>
#include <cstring>

#include "lt/endian.h"

namespace zk4hw {

void CalGamaTable(uint8_t table[768], float gamma, int bits) {
    const float top = float((1u << bits) - 1);
    for (int i = 0; i < 256; ++i) {
        double v = double(top) * std::pow(double(i) / 255.0, double(gamma));
        v = v >= 0 ? v + 0.5 : v - 0.5;
        lt::WriteBE16(table + 2 * i, uint16_t(int64_t(v)));
    }
    // Entries 0 to 63, already high byte first, are copied as they stand.
    std::memcpy(table + 512, table, 128);
    std::memcpy(table + 640, table, 128);
}

HRESULT GetGamaTable(SGamaTablePack* pack, float gamma) {
    if (!pack) return lt::E_PARAM;
    *pack = SGamaTablePack{};
    CalGamaTable(pack->table, gamma, 12);
    return S_OK;
}

// The product is taken in double: in float 2.8f * 10 rounds up to 28.
uint8_t GamaCode(float gamma) { return uint8_t(int(double(gamma) * 10.0) + 6 * int(gamma)); }

}  // namespace zk4hw
