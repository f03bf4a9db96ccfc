// What a main program sends the daemon: the first byte picks the kind, the
// rest is the block with its byte count.
#include <cstddef>
#include <cstdint>

#include "MainFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint32_t kind = data[0] % 20;
    const uint8_t* block = size > 1 ? data + 1 : nullptr;
    const uint32_t bytes = uint32_t(size - 1);
    if (block) (void)DaemonBlockHolds(kind, block, bytes);
    (void)lt::copydata::TextFromBlock(block, bytes);
    return 0;
}
