// Messages from a player's daemon as the clients centre reads them, and the
// answers a transfer connection reads.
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
        walllink::SDataBlock block;
        if (!walllink::ReadDataBlock(m.body, m.bodyLength, block)) __builtin_trap();
        volatile uint8_t last = 0;
        for (uint32_t i = 0; i < block.count; ++i) last = block.data[i];
        (void)last;
    }
    walllink::SPayload p;
    if (walllink::ReadPayload(data, int32_t(size), p)) {
        walllink::SFileReply reply;
        walllink::SFileAcknowledge ack;
        (void)walllink::ReadFileReply(p.body, p.length, reply);
        (void)walllink::ReadFileAcknowledge(p.body, p.length, ack);
    }
    return 0;
}
