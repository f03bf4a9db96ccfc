// Small Flash movies for tests, written byte by byte: the header, the
// background colour, solid rectangles placed on depth 1 (one per frame, or
// the same one held), N show-frames and the end tag; plain ("FWS") or zlib
// compressed ("CWS").
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace ltsupport {

// Packs bits from the highest bit of each byte downwards. m_bit counts the bits used in the last
// byte; 0 means the next bit opens a new one.
class SwfBits {
public:
    // Writes the low bits of value, highest first: Put(5, 3) on an empty writer gives the byte
    // 0xA0 and leaves m_bit at 3.
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (m_bit == 0) m_bytes.push_back(0);
            if ((value >> i) & 1u) m_bytes.back() |= uint8_t(0x80u >> m_bit);
            m_bit = (m_bit + 1) & 7;
        }
    }
    void PutSigned(int32_t value, int bits) {
        Put(uint32_t(value) & ((bits >= 32) ? ~0u : ((1u << bits) - 1)), bits);
    }
    // The unused bits of the last byte are already 0, since bytes are added as 0.
    void Align() { m_bit = 0; }
    // Bits a signed field needs for every value.
    static int SignedBits(std::initializer_list<int32_t> values) {
        int n = 1;
        for (int32_t v : values) {
            // Finds the smallest b with -2^(b-1) <= v < 2^(b-1): 3200 needs 13, as 2^11 is 2048
            // and 2^12 is 4096. The 64-bit shift keeps the limit from overflowing at 32 bits.
            int b = 1;
            while (v < -(int64_t(1) << (b - 1)) || v >= (int64_t(1) << (b - 1))) ++b;
            n = std::max(n, b);
        }
        return n;
    }
    // Moves the bytes out, so a writer is good for one Take.
    std::vector<uint8_t> Take() {
        Align();
        return std::move(m_bytes);
    }

private:
    std::vector<uint8_t> m_bytes;
    int m_bit = 0;
};

struct SwfRect {
    int32_t x, y, width, height;  // pixels
    uint32_t rgb;
};

struct SwfMovie {
    int32_t width = 160, height = 120;  // pixels
    // 0x1800 is 24.0 frames a second.
    uint16_t rate = 0x1800;             // 8.8 fixed point
    uint16_t frames = 1;
    bool background = true;
    uint32_t backgroundRgb = 0x336699;
    // Rectangles shown frame after frame (frame i shows shapes[i % size]);
    // empty: an empty stage.
    std::vector<SwfRect> shapes;
    uint8_t version = 8;
};

inline void SwfU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// The low six bits hold the length, and 0x3F there announces a 32-bit length instead. Code 9 with
// 3 bytes gives 0x0243, stored as 43 02.
inline void SwfTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body) {
    if (body.size() < 0x3F) {
        SwfU16(out, uint32_t(code) << 6 | uint32_t(body.size()));
    } else {
        SwfU16(out, uint32_t(code) << 6 | 0x3Fu);
        SwfU16(out, uint32_t(body.size()) & 0xFFFF);
        SwfU16(out, uint32_t(body.size()) >> 16);
    }
    out.insert(out.end(), body.begin(), body.end());
}

// The field width comes first in 5 bits, then the four values in that width. For 160 x 120 pixels
// the values reach 3200, so n is 13 and the 57 bits fill 8 bytes.
inline std::vector<uint8_t> SwfRectBits(int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    SwfBits bits;
    const int n = SwfBits::SignedBits({x0, x1, y0, y1});
    bits.Put(uint32_t(n), 5);
    for (int32_t v : {x0, x1, y0, y1}) bits.PutSigned(v, n);
    return bits.Take();
}

// The whole file, uncompressed.
inline std::vector<uint8_t> SwfPlain(const SwfMovie& m) {
    // Coordinates in the file are twentieths of a pixel, hence the factor 20 here and below.
    std::vector<uint8_t> body = SwfRectBits(0, m.width * 20, 0, m.height * 20);
    SwfU16(body, m.rate);
    SwfU16(body, m.frames);
    if (m.background)
        SwfTag(body, 9,
               {uint8_t(m.backgroundRgb >> 16), uint8_t(m.backgroundRgb >> 8), uint8_t(m.backgroundRgb)});
    for (size_t i = 0; i < m.shapes.size(); ++i) {
        const SwfRect& r = m.shapes[i];
        const int32_t w = r.width * 20, h = r.height * 20;
        std::vector<uint8_t> shape;
        // Shape i gets the id i + 1, which the frame loop below relies on when it places f + 1.
        SwfU16(shape, uint32_t(i + 1));
        const auto bounds = SwfRectBits(0, w, 0, h);
        shape.insert(shape.end(), bounds.begin(), bounds.end());
        shape.push_back(1);  // one fill style: solid
        shape.push_back(0x00);
        shape.push_back(uint8_t(r.rgb >> 16));
        shape.push_back(uint8_t(r.rgb >> 8));
        shape.push_back(uint8_t(r.rgb));
        shape.push_back(0);     // no line styles
        shape.push_back(0x10);  // 1 fill bit, 0 line bits
        SwfBits rec;
        // Style change: move to (0, 0), fill style 1.
        rec.Put(0, 1);
        // The flags say that a move and the first fill style follow; their fields must come in
        // that order.
        rec.Put(0b00011, 5);
        rec.Put(1, 5);
        rec.PutSigned(0, 1);
        rec.PutSigned(0, 1);
        rec.Put(1, 1);
        // The edges run back to the start, so the negative sizes count too. The width is stored as
        // n - 2 in 4 bits, which needs n from 2 to 17: sides not both zero and at most 3276
        // pixels.
        const int n = SwfBits::SignedBits({w, h, -w, -h});
        for (auto [dx, dy] : {std::pair{w, 0}, std::pair{0, h}, std::pair{-w, 0}, std::pair{0, -h}}) {
            rec.Put(0b11, 2);  // edge, straight
            rec.Put(uint32_t(n - 2), 4);
            rec.Put(1, 1);  // general line
            rec.PutSigned(dx, n);
            rec.PutSigned(dy, n);
        }
        rec.Put(0, 6);  // end of shape
        const auto records = rec.Take();
        shape.insert(shape.end(), records.begin(), records.end());
        SwfTag(body, 2, shape);
    }
    for (uint32_t f = 0; f < m.frames; ++f) {
        // A frame past the last shape places nothing, so the last rectangle stays: with 2 shapes
        // and 5 frames, frames 1 to 4 all show the second.
        if (!m.shapes.empty() && (f < m.shapes.size())) {
            const SwfRect& r = m.shapes[f];
            std::vector<uint8_t> place;
            // Depth 1 is occupied after the first frame, so later frames need the move flag to
            // replace what is there.
            place.push_back(f == 0 ? 0x06 : 0x07);  // matrix, character (and move after the first)
            SwfU16(place, 1);                       // depth
            SwfU16(place, f + 1);
            SwfBits mat;
            // The two zero bits leave out scaling and rotation; only the translation follows.
            mat.Put(0, 1);
            mat.Put(0, 1);
            const int n = SwfBits::SignedBits({r.x * 20, r.y * 20});
            mat.Put(uint32_t(n), 5);
            mat.PutSigned(r.x * 20, n);
            mat.PutSigned(r.y * 20, n);
            const auto mb = mat.Take();
            place.insert(place.end(), mb.begin(), mb.end());
            SwfTag(body, 26, place);
        }
        SwfTag(body, 1, {});
    }
    SwfTag(body, 0, {});
    std::vector<uint8_t> file = {'F', 'W', 'S', m.version, 0, 0, 0, 0};
    // The length field covers the whole file with its 8 header bytes, so it can be filled in only
    // once the body is complete.
    const uint32_t length = uint32_t(file.size() + body.size());
    for (int i = 0; i < 4; ++i) file[4 + size_t(i)] = uint8_t(length >> (8 * i));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The same file with everything after byte 8 deflated.
inline std::vector<uint8_t> SwfCompressed(const std::vector<uint8_t>& plain) {
    // Needs at least 8 bytes. Bytes 4 to 7 keep the uncompressed length, as the format wants for
    // both kinds.
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 8);
    out[0] = 'C';
    uLongf size = compressBound(uLong(plain.size() - 8));
    std::vector<uint8_t> packed(size);
    // size goes in as the room available and comes back as the bytes used.
    compress(packed.data(), &size, plain.data() + 8, uLong(plain.size() - 8));
    out.insert(out.end(), packed.begin(), packed.begin() + long(size));
    return out;
}

// False when the file cannot be opened or takes fewer bytes; an existing file has been truncated
// by then.
inline bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

}  // namespace ltsupport
