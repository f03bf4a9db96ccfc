#include "Yuy2.h"

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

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

CYuy2Converter::~CYuy2Converter() {
    sws_freeContext(m_sws);
}

bool CYuy2Converter::Convert(const uint8_t* src, int width, int height, uint8_t* dst) {
    if (!src || !dst || width < 1 || height < 1) return false;
    // libswscale reads a whole pair for an odd last pixel, past the row: it
    // converts the pairs, the last pixel is done here.
    const int even = width & ~1;
    if (even > 0) {
        if (!m_sws || m_width != even || m_height != height) {
            sws_freeContext(m_sws);
            m_sws = sws_getContext(even, height, AV_PIX_FMT_YUYV422, even, height, AV_PIX_FMT_BGRA, SWS_POINT,
                                   nullptr, nullptr, nullptr);
            m_width = m_sws ? even : 0;
            m_height = m_sws ? height : 0;
            if (!m_sws) return false;
        }
        // libswscale reads rows in blocks of 16 pixels and writes them in
        // blocks of 8, past the row's end and, at the frame's ends, past the
        // buffers. Other widths go through copies whose rows have room.
        if (even % 16 == 0) {
            const uint8_t* in[4] = {src, nullptr, nullptr, nullptr};
            const int inStride[4] = {width * 2, 0, 0, 0};
            // Bottom-up: the last row first, stepping back a row at a time.
            uint8_t* out[4] = {dst + size_t(height - 1) * size_t(width) * 4, nullptr, nullptr, nullptr};
            const int outStride[4] = {-width * 4, 0, 0, 0};
            if (sws_scale(m_sws, in, inStride, 0, height, out, outStride) != height) return false;
        } else {
            const size_t padded = size_t(even + 31) & ~size_t(31);
            m_in.resize(padded * 2 * size_t(height));
            m_out.resize(padded * 4 * size_t(height));
            for (int row = 0; row < height; ++row)
                std::copy_n(src + size_t(row) * size_t(width) * 2, size_t(even) * 2,
                            &m_in[padded * 2 * size_t(row)]);
            const uint8_t* in[4] = {m_in.data(), nullptr, nullptr, nullptr};
            const int inStride[4] = {int(padded * 2), 0, 0, 0};
            uint8_t* out[4] = {m_out.data(), nullptr, nullptr, nullptr};
            const int outStride[4] = {int(padded * 4), 0, 0, 0};
            if (sws_scale(m_sws, in, inStride, 0, height, out, outStride) != height) return false;
            for (int row = 0; row < height; ++row)
                std::copy_n(&m_out[padded * 4 * size_t(row)], size_t(even) * 4,
                            dst + size_t(height - 1 - row) * size_t(width) * 4);
        }
    }
    if (width & 1) {
        for (int row = 0; row < height; ++row) {
            const uint8_t* s = src + size_t(row) * size_t(width) * 2 + size_t(even) * 2;
            Pixel(s[0], s[1], 128, dst + (size_t(height - 1 - row) * size_t(width) + size_t(even)) * 4);
        }
    }
    return true;
}

bool ConvertWholeFrame(const uint8_t* data, uint64_t bytes, uint32_t width, uint32_t height,
                       std::vector<uint8_t>& out, CYuy2Converter& converter) {
    const uint64_t pixels = uint64_t(width) * height;
    if (!data || pixels == 0 || pixels > kMaxFramePixels || bytes != 2 * pixels) return false;
    if (out.size() != 4 * pixels) out.assign(size_t(4 * pixels), 0);
    return converter.Convert(data, int(width), int(height), out.data());
}

}  // namespace lt::framegrab
