#include "PixelRepack.h"

#include <immintrin.h>

#include <array>

namespace zk4 {

void RepackScalar(uint8_t* out, const uint8_t* in, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, out += 3, in += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    }
}

namespace {

// Within each 16 bytes: the three low bytes of four pixels into bytes 0-11.
#define LT_REPACK_LANE 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1

__attribute__((target("ssse3"))) void RepackSsse3Impl(uint8_t* out, const uint8_t* in, size_t pixels) {
    const __m128i lane = _mm_setr_epi8(LT_REPACK_LANE);
    // 16 pixels in, 48 bytes out in three whole stores: nothing is written
    // past the frame.
    for (; pixels >= 16; pixels -= 16, in += 64, out += 48) {
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), lane);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), lane);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32)), lane);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48)), lane);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32),
                         _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
    }
    RepackScalar(out, in, pixels);
}

// Eight pixels' 24 bytes at the bottom of the register, zeros above.
__attribute__((target("avx2"))) inline __m256i Packed8(const uint8_t* in, __m256i lane, __m256i join) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, lane), join);
}

__attribute__((target("avx2"))) void RepackAvx2Impl(uint8_t* out, const uint8_t* in, size_t pixels) {
    const __m256i lane = _mm256_setr_epi8(LT_REPACK_LANE, LT_REPACK_LANE);
    // Each lane's 12 bytes side by side.
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    // 32 pixels in, 96 bytes out in three whole stores.
    for (; pixels >= 32; pixels -= 32, in += 128, out += 96) {
        const __m256i a = Packed8(in, lane, join), b = Packed8(in + 32, lane, join),
                      c = Packed8(in + 64, lane, join), d = Packed8(in + 96, lane, join);
        // out[0..31]: a0..23 b0..7; out[32..63]: b8..23 c0..15; out[64..95]: c16..23 d0..23.
        const __m256i bLow = _mm256_permute2x128_si256(b, b, 0x08);  // b's low 16 bytes in the high lane
        const __m256i first = _mm256_blend_epi32(a, _mm256_slli_si256(bLow, 8), 0xC0);
        // b's bytes 8-23 to the low lane, c's bytes 0-15 to the high lane.
        const __m256i bc = _mm256_permute2x128_si256(b, c, 0x20);     // b0-15 | c0-15
        const __m256i bHigh = _mm256_permute2x128_si256(b, b, 0x81);  // b16-31 | 0
        const __m256i second =
            _mm256_blend_epi32(_mm256_alignr_epi8(bHigh, bc, 8), bc, 0xF0);  // b8-23 | c0-15
        const __m256i cHigh = _mm256_permute2x128_si256(c, c, 0x81);         // c16-31 | 0
        const __m256i dLow = _mm256_permute2x128_si256(d, d, 0x08);          // 0 | d0-15
        const __m256i dShift = _mm256_alignr_epi8(d, dLow, 8);               // d0-7 at 8.. | d8-23 at 16..
        const __m256i third = _mm256_blend_epi32(dShift, cHigh, 0x03);       // c16-23 | d0-23
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64), third);
    }
    RepackSsse3Impl(out, in, pixels);
}

#undef LT_REPACK_LANE

// For each 64-byte block k of the output, the byte of input blocks k and k+1
// (as one 128-byte table of vpermt2b) that every output byte takes.
struct SVbmiIndex {
    alignas(64) std::array<std::array<uint8_t, 64>, 3> block;
};
constexpr SVbmiIndex kVbmiIndex = [] {
    SVbmiIndex index{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 64; ++j) {
            const int o = 64 * k + j;
            index.block[size_t(k)][size_t(j)] = uint8_t((o / 3) * 4 + o % 3 - 64 * k);
        }
    return index;
}();

constexpr uint64_t FirstBytes(size_t n) {
    return n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
}

// One 64-byte block's share of the first n bytes.
constexpr uint64_t BlockMask(size_t n, size_t block) {
    return n > 64 * block ? FirstBytes(n - 64 * block) : 0;
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void RepackVbmiImpl(uint8_t* out, const uint8_t* in,
                                                                           size_t pixels) {
    const __m512i i0 = _mm512_load_si512(kVbmiIndex.block[0].data());
    const __m512i i1 = _mm512_load_si512(kVbmiIndex.block[1].data());
    const __m512i i2 = _mm512_load_si512(kVbmiIndex.block[2].data());
    // 64 pixels in, 192 bytes out in three whole stores.
    for (; pixels >= 64; pixels -= 64, in += 256, out += 192) {
        const __m512i a = _mm512_loadu_si512(in), b = _mm512_loadu_si512(in + 64),
                      c = _mm512_loadu_si512(in + 128), d = _mm512_loadu_si512(in + 192);
        _mm512_storeu_si512(out, _mm512_permutex2var_epi8(a, i0, b));
        _mm512_storeu_si512(out + 64, _mm512_permutex2var_epi8(b, i1, c));
        _mm512_storeu_si512(out + 128, _mm512_permutex2var_epi8(c, i2, d));
    }
    if (pixels == 0) return;
    // The rest in one masked pass: masked-off bytes are neither read nor
    // written, so nothing beyond either end is touched.
    const size_t inBytes = 4 * pixels, outBytes = 3 * pixels;
    const __m512i a = _mm512_maskz_loadu_epi8(BlockMask(inBytes, 0), in);
    const __m512i b = _mm512_maskz_loadu_epi8(BlockMask(inBytes, 1), in + 64);
    const __m512i c = _mm512_maskz_loadu_epi8(BlockMask(inBytes, 2), in + 128);
    const __m512i d = _mm512_maskz_loadu_epi8(BlockMask(inBytes, 3), in + 192);
    _mm512_mask_storeu_epi8(out, BlockMask(outBytes, 0), _mm512_permutex2var_epi8(a, i0, b));
    _mm512_mask_storeu_epi8(out + 64, BlockMask(outBytes, 1), _mm512_permutex2var_epi8(b, i1, c));
    _mm512_mask_storeu_epi8(out + 128, BlockMask(outBytes, 2), _mm512_permutex2var_epi8(c, i2, d));
}

}  // namespace

RepackFn RepackSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? &RepackSsse3Impl : nullptr;
}

RepackFn RepackAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3") ? &RepackAvx2Impl : nullptr;
}

RepackFn RepackVbmi() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi")
               ? &RepackVbmiImpl
               : nullptr;
}

RepackFn BestRepack() {
    static const RepackFn best = [] {
        if (RepackFn f = RepackVbmi()) return f;
        if (RepackFn f = RepackAvx2()) return f;
        if (RepackFn f = RepackSsse3()) return f;
        return &RepackScalar;
    }();
    return best;
}

}  // namespace zk4
