// YUY2 to 32-bit blue, green, red, alpha (BT.601, limited range), rows
// written bottom-up.
#pragma once

#include <cstdint>
#include <vector>

struct SwsContext;

namespace lt::framegrab {

// src: height rows of 2 x width bytes (Y0 U Y1 V per pixel pair), top row
// first; read only. dst: width x height 32-bit pixels, the first source row
// as the last row. An odd last pixel takes its pair's U and a neutral V.
// Plain fixed-point sums (coefficients scaled by 64), one pixel at a time:
// the reference the converter below is checked against.
void Yuy2ToBgraBottomUp(const uint8_t* src, int width, int height, uint8_t* dst);

// The same conversion through libswscale, whose context for a size is made
// at the first frame of that size and kept. Not for two threads at once.
class CYuy2Converter {
public:
    CYuy2Converter() = default;
    ~CYuy2Converter();
    CYuy2Converter(const CYuy2Converter&) = delete;
    CYuy2Converter& operator=(const CYuy2Converter&) = delete;

    // False (dst untouched) when no context can be had for the size.
    bool Convert(const uint8_t* src, int width, int height, uint8_t* dst);

private:
    SwsContext* m_sws = nullptr;
    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_in, m_out;  // rows with room, for widths libswscale overruns
};

// A frame as the SDK hands it over: converted into out (resized to
// 4 x width x height bytes) only when it holds exactly 2 x width x height
// bytes of a picture of at most kMaxFramePixels; false and out untouched
// otherwise (false too when the converter has no context for the size).
constexpr uint64_t kMaxFramePixels = 16u << 20;
bool ConvertWholeFrame(const uint8_t* data, uint64_t bytes, uint32_t width, uint32_t height,
                       std::vector<uint8_t>& out, CYuy2Converter& converter);

}  // namespace lt::framegrab
