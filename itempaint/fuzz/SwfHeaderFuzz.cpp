// The Flash header reader over arbitrary bytes, with a small size bound so a
// stated length is taken up to it and refused beyond.
#include <cstddef>
#include <cstdint>

#include "SwfHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetSwfSizeLimit(1u << 20);
    SSwfHeader header;
    (void)ParseSwfHeader(data, size, &header);
    return 0;
}
