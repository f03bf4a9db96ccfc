// GUID as files and frames store it: Data1 to Data3 in memory order
// (little-endian when serialised), Data4 as bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

// Holds a 16-byte identifier and converts it to stored bytes, to text and to a hash key. The byte
// pair and the text pair each undo one another, though text read in lower case is written back in
// upper case. Stored bytes and text differ in order: the first three fields are little-endian in
// bytes but print as numbers, while Data4 keeps its order in both. Equality, ordering and hashing
// cover all 16 bytes, so the type can be a key in sorted and hashed containers.
struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend bool operator==(const GUID& a, const GUID& b) {
        return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
               std::memcmp(a.Data4, b.Data4, 8) == 0;
    }
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    // Compares the first three fields as numbers, which is not the order of the stored bytes: 1
    // sorts before 0x100, although their bytes 01 00 and 00 01 compare the other way.
    friend bool operator<(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
        if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
        if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
        return std::memcmp(a.Data4, b.Data4, 8) < 0;
    }
    bool IsNull() const { return *this == GUID{}; }
};
// The fields fill the 16 bytes without padding; the hash below reads the raw memory and depends on
// this.
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using REFIID = const GUID&;
using REFGUID = const GUID&;

constexpr GUID GUID_NULL{};

namespace lt {

// 16 bytes in the stored order: Data1..Data3 little-endian, then Data4.
inline std::array<uint8_t, 16> GuidToBytes(const GUID& g) {
    std::array<uint8_t, 16> b{};
    // Data1 0x00112233 is stored as 33 22 11 00.
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(g.Data1 >> (8 * i));
    b[4] = uint8_t(g.Data2);
    b[5] = uint8_t(g.Data2 >> 8);
    b[6] = uint8_t(g.Data3);
    b[7] = uint8_t(g.Data3 >> 8);
    std::memcpy(&b[8], g.Data4, 8);
    return b;
}

// b must hold at least 16 bytes; no length is checked here.
inline GUID GuidFromBytes(const uint8_t* b) {
    GUID g;
    g.Data1 = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    g.Data2 = uint16_t(b[4] | b[5] << 8);
    g.Data3 = uint16_t(b[6] | b[7] << 8);
    std::memcpy(g.Data4, b + 8, 8);
    return g;
}

// "%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X": upper case, no braces.
inline std::string GuidToString(const GUID& g) {
    // 36 characters and the terminator fit.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.8X-%.4X-%.4X-%.2X%.2X-%.2X%.2X%.2X%.2X%.2X%.2X", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

// Parses exactly the 36-character form above (either case). Braces or any
// other deviation fail.
inline bool GuidFromString(const std::string& s, GUID& out) {
    // The length is tested first, so the fixed positions read here and below exist.
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    auto field = [&](size_t pos, size_t len, uint64_t& v) {
        v = 0;
        for (size_t i = 0; i < len; ++i) {
            int h = hex(s[pos + i]);
            if (h < 0) return false;
            v = v << 4 | uint64_t(h);
        }
        return true;
    };
    uint64_t a, b, c, d, e;
    // All five groups are parsed before out is touched, so a failure leaves it unchanged.
    if (!field(0, 8, a) || !field(9, 4, b) || !field(14, 4, c) || !field(19, 4, d) || !field(24, 12, e))
        return false;
    out.Data1 = uint32_t(a);
    out.Data2 = uint16_t(b);
    out.Data3 = uint16_t(c);
    // The fourth group holds two bytes, high one first: "C0DE" gives 0xC0, then 0xDE.
    out.Data4[0] = uint8_t(d >> 8);
    out.Data4[1] = uint8_t(d);
    // The 12 digits of the last group are 48 bits; the shift runs from 40 down to 0.
    for (int i = 0; i < 6; ++i) out.Data4[2 + i] = uint8_t(e >> (8 * (5 - i)));
    return true;
}

}  // namespace lt

// Interface ids are inline constants in headers: no registration.
#define LT_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name {                                        \
        l, w1, w2, {                                                    \
            b1, b2, b3, b4, b5, b6, b7, b8                              \
        }                                                               \
    }

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept {
        uint64_t lo, hi;
        std::memcpy(&lo, &g, 8);
        std::memcpy(&hi, reinterpret_cast<const char*>(&g) + 8, 8);
        // Multiplying one half first keeps the halves from cancelling: with a bare XOR, a GUID
        // with two equal halves would always give 0, and swapped halves would collide.
        return std::hash<uint64_t>{}(lo ^ (hi * 0x9E3779B97F4A7C15ull));
    }
};
