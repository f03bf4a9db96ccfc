// What the daemon hands the main program: the first byte picks the kind, the
// rest is the block with its byte count.
#include <cstddef>
#include <cstdint>

#include "DaemonLink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const uint32_t kind = data[0] % 20;
    SDaemonBlock out;
    if (CopyDaemonBlock(kind, data + 1, uint32_t(size - 1), &out) && out.block.size() > qsizetype(size - 1))
        __builtin_trap();
    (void)lt::copydata::TextFromBlock(data + 1, uint32_t(size - 1));
    return 0;
}
