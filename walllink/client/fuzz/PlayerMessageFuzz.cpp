// Messages from a player's daemon as the clients centre reads them.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "PlayerMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(std::numeric_limits<int32_t>::max())) return 0;
    walllink::SPlayerMessage m;
    if (walllink::DecodePlayerMessage(data, int32_t(size), m) && m.valid &&
        m.type == walllink::kMsgDataBlock) {
        // A valid data block holds the n bytes it announces.
        volatile uint8_t last = 0;
        const uint32_t n = uint32_t(m.body[20]) | uint32_t(m.body[21]) << 8 | uint32_t(m.body[22]) << 16 |
                           uint32_t(m.body[23]) << 24;
        for (uint32_t i = 0; i < n; ++i) last = m.body[28 + i];
        (void)last;
    }
    return 0;
}
