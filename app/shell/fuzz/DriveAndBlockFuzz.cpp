// Two readers of outside input of the main window over arbitrary bytes: a
// mount table as the kernel would show it, and a compressed block from the
// daemon with its stated lengths. Every drive root ends in '/', and a block
// never gives more bytes than it stated.
#include <cstddef>
#include <cstdint>

#include "MainDaemonBlocks.h"
#include "UsbDrives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lt::shell;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& root :
         RemovableMounts(bytes, [](uint32_t major, uint32_t) { return major % 2 == 1; }))
        if (!root.endsWith(u'/')) __builtin_trap();
    QByteArray out;
    if (DecompressDaemonBlock(bytes, kMaxParamImageBytes, out)) {
        const uint32_t stated = size >= 26 ? uint32_t(data[22]) | uint32_t(data[23]) << 8 |
                                                 uint32_t(data[24]) << 16 | uint32_t(data[25]) << 24
                                           : 0;
        if (uint32_t(out.size()) > stated) __builtin_trap();
    } else if (!out.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
