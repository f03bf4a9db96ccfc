// YUY2 to 32-bit blue, green, red, alpha with BT.601 coefficients scaled by
// 64, rows written bottom-up.
#pragma once

#include <cstdint>

namespace lt::framegrab {

// src: height rows of 2 x width bytes (Y0 U Y1 V per pixel pair), top row
// first; read only. dst: width x height 32-bit pixels, the first source row
// as the last row. An odd last pixel takes its pair's U and a neutral V.
void Yuy2ToBgraBottomUp(const uint8_t* src, int width, int height, uint8_t* dst);

}  // namespace lt::framegrab
