// A frame from the capture SDK: its byte count against the device's size,
// then the conversion. Input: width and height (16 bits each, little-endian),
// then the frame.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Yuy2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t width = uint32_t(data[0]) | uint32_t(data[1]) << 8;
    const uint32_t height = uint32_t(data[2]) | uint32_t(data[3]) << 8;
    std::vector<uint8_t> out;
    static lt::framegrab::CYuy2Converter converter;
    if (lt::framegrab::ConvertWholeFrame(data + 4, size - 4, width, height, out, converter) &&
        out.size() != size_t(width) * height * 4)
        __builtin_trap();
    return 0;
}
