// YUY2 to 32-bit blue, green, red, alpha with BT.601 coefficients scaled by
// 64, rows written bottom-up.
#pragma once

#include <cstdint>
#include <vector>

namespace lt::framegrab {

// src: height rows of 2 x width bytes (Y0 U Y1 V per pixel pair), top row
// first; read only. dst: width x height 32-bit pixels, the first source row
// as the last row. An odd last pixel takes its pair's U and a neutral V.
void Yuy2ToBgraBottomUp(const uint8_t* src, int width, int height, uint8_t* dst);

// A frame as the SDK hands it over: converted into out (resized to
// 4 x width x height bytes) only when it holds exactly 2 x width x height
// bytes of a picture of at most kMaxFramePixels; false and out untouched
// otherwise.
constexpr uint64_t kMaxFramePixels = 16u << 20;
bool ConvertWholeFrame(const uint8_t* data, uint64_t bytes, uint32_t width, uint32_t height,
                       std::vector<uint8_t>& out);

}  // namespace lt::framegrab
