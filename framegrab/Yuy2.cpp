#include "Yuy2.h"

#include <algorithm>

namespace lt::framegrab {

namespace {

// The sums in 32 bits, then clamped: a 16-bit sum would wrap bright blues
// (Y 255 with U 255) to black.
inline uint8_t Clamp(int v) {
    return uint8_t(std::clamp(v, 0, 255));
}

inline void Pixel(int y, int u, int v, uint8_t* out) {
    const int c = 74 * (y - 16) + 32;
    const int d = u - 128, e = v - 128;
    out[0] = Clamp((c + 129 * d) >> 6);
    out[1] = Clamp((c - 25 * d - 52 * e) >> 6);
    out[2] = Clamp((c + 102 * e) >> 6);
    out[3] = 255;
}

}  // namespace

void Yuy2ToBgraBottomUp(const uint8_t* src, int width, int height, uint8_t* dst) {
    if (!src || !dst || width < 1 || height < 1) return;
    const int pairs = width / 2;
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = src + size_t(row) * size_t(width) * 2;
        uint8_t* d = dst + size_t(height - 1 - row) * size_t(width) * 4;
        for (int p = 0; p < pairs; ++p, s += 4, d += 8) {
            Pixel(s[0], s[1], s[3], d);
            Pixel(s[2], s[1], s[3], d + 4);
        }
        if (width & 1) Pixel(s[0], s[1], 128, d);
    }
}

bool ConvertWholeFrame(const uint8_t* data, uint64_t bytes, uint32_t width, uint32_t height,
                       std::vector<uint8_t>& out) {
    const uint64_t pixels = uint64_t(width) * height;
    if (!data || pixels == 0 || pixels > kMaxFramePixels || bytes != 2 * pixels) return false;
    if (out.size() != 4 * pixels) out.assign(size_t(4 * pixels), 0);
    Yuy2ToBgraBottomUp(data, int(width), int(height), out.data());
    return true;
}

}  // namespace lt::framegrab
