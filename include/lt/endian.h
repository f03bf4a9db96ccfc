// Explicit little- and big-endian number access for files and frames.
// No struct is ever written as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace lt {

// Values are put together byte by byte, so the host's byte order does not matter and p needs no
// alignment. These free functions check no length; the caller must have the bytes.
inline uint16_t ReadLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t ReadLE32(const uint8_t* p) {
    // Each byte is widened before the shift; a plain int would overflow for a top byte of 0x80 or
    // more.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t ReadLE64(const uint8_t* p) {
    return uint64_t(ReadLE32(p)) | uint64_t(ReadLE32(p + 4)) << 32;
}
inline uint16_t ReadBE16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
// Bytes 01 02 03 give 0x00010203; the top byte is zero and no sign is extended.
inline uint32_t ReadBE24(const uint8_t* p) {
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
inline uint32_t ReadBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline float ReadLEFloat(const uint8_t* p) {
    uint32_t u = ReadLE32(p);
    float f;
    // Copies the bit pattern; a numeric cast would convert the value instead.
    std::memcpy(&f, &u, 4);
    return f;
}
inline double ReadLEDouble(const uint8_t* p) {
    uint64_t u = ReadLE64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

inline void WriteLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void WriteLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void WriteBE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
// The upper 8 bits of v are dropped, so v must be below 0x1000000 to survive a round trip.
inline void WriteBE24(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}
inline void WriteBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * (3 - i)));
}
inline void WriteLEFloat(uint8_t* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    WriteLE32(p, u);
}
inline void WriteLEDouble(uint8_t* p, double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    WriteLE64(p, u);
}

// Bounds-checked sequential reader over outside input: every read checks the
// remaining length first and latches a failure instead of reading past it.
class ByteReader {
public:
    // The bytes are borrowed and must outlive the reader and the pointers Take returns.
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Drops to 0 after a failure even when bytes are left, so a loop that runs on Remaining ends.
    size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }
    size_t Position() const { return m_pos; }
    bool Ok() const { return m_ok; }
    bool Need(size_t n) {
        // m_pos never passes m_size, so the subtraction cannot wrap, whereas m_pos + n could for a
        // huge n. A failed Need latches even when used only as a probe, and nothing resets it.
        if (!m_ok || m_size - m_pos < n) m_ok = false;
        return m_ok;
    }
    bool Skip(size_t n) {
        if (!Need(n)) return false;
        m_pos += n;
        return true;
    }
    // Points into the caller's buffer, without a copy; null once a read has failed.
    const uint8_t* Take(size_t n) {
        if (!Need(n)) return nullptr;
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    // A failed read gives 0, the same as a stored 0, so Ok must be asked before the values are
    // relied on.
    uint8_t U8() { return Need(1) ? m_data[m_pos++] : 0; }
    uint16_t LE16() { return Fixed<2>(ReadLE16); }
    uint32_t LE32() { return Fixed<4>(ReadLE32); }
    uint64_t LE64() { return Fixed<8>(ReadLE64); }
    int32_t LEI32() { return int32_t(LE32()); }
    float LEFloat() { return Fixed<4>(ReadLEFloat); }
    double LEDouble() { return Fixed<8>(ReadLEDouble); }
    uint16_t BE16() { return Fixed<2>(ReadBE16); }
    uint32_t BE32() { return Fixed<4>(ReadBE32); }

private:
    // N must equal the number of bytes f reads. With 3 bytes left LE32 returns 0, the position
    // stays, and even a later U8 fails. The f(nullptr) only names the result type and is never
    // run.
    template <size_t N, class F>
    auto Fixed(F f) -> decltype(f(nullptr)) {
        if (!Need(N)) return {};
        auto v = f(m_data + m_pos);
        m_pos += N;
        return v;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

// Appending writer for building files and frames.
class ByteWriter {
public:
    // The live buffer, so a caller can go back and fill in a length or checksum written earlier as
    // a placeholder.
    std::vector<uint8_t>& Bytes() { return m_out; }
    size_t Size() const { return m_out.size(); }
    void U8(uint8_t v) { m_out.push_back(v); }
    // p must not point into this writer's own buffer, since growing it may move the bytes.
    void Raw(const void* p, size_t n) {
        auto b = static_cast<const uint8_t*>(p);
        m_out.insert(m_out.end(), b, b + n);
    }
    void Zeros(size_t n) { m_out.insert(m_out.end(), n, 0); }
    void LE16(uint16_t v) { Put<2>(WriteLE16, v); }
    void LE32(uint32_t v) { Put<4>(WriteLE32, v); }
    void LE64(uint64_t v) { Put<8>(WriteLE64, v); }
    void LEFloat(float v) { Put<4>(WriteLEFloat, v); }
    void LEDouble(double v) { Put<8>(WriteLEDouble, v); }
    void BE16(uint16_t v) { Put<2>(WriteBE16, v); }
    void BE32(uint32_t v) { Put<4>(WriteBE32, v); }

private:
    template <size_t N, class F, class V>
    void Put(F f, V v) {
        // The old size is the offset of the new value; data() is fetched after the resize, which
        // may reallocate.
        size_t at = m_out.size();
        m_out.resize(at + N);
        f(m_out.data() + at, v);
    }
    std::vector<uint8_t> m_out;
};

}  // namespace lt
