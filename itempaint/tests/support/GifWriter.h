// GIF files for the tests, with exact frame delays: every frame covers the
// whole screen, colours come from a four-entry global table, and the LZW
// stream restarts its table every two pixels so every code stays 3 bits wide.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <cstdint>
#include <vector>

namespace lt::testing {

struct SGifFrame {
    std::vector<uint8_t> indices;  // width x height entries of the colour table
    uint16_t hundredths = 0;
};

inline QByteArray GifBytes(int w, int h, const uint32_t (&rgb)[4], const std::vector<SGifFrame>& frames) {
    QByteArray b("GIF89a");
    auto u16 = [&b](int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    u16(w), u16(h);
    b.append(char(0xF1)).append(char(0)).append(char(0));  // global table of 4 entries
    for (uint32_t c : rgb) b.append(char(c >> 16)).append(char(c >> 8)).append(char(c));
    b.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop for ever
    for (const SGifFrame& f : frames) {
        b.append("\x21\xF9\x04\x04", 4);  // graphic control: keep the frame
        u16(f.hundredths);
        b.append(char(0)).append(char(0));
        b.append(char(0x2C));
        u16(0), u16(0), u16(w), u16(h);
        b.append(char(0));
        b.append(char(2));  // minimum code size
        QByteArray data;
        uint32_t acc = 0;
        int bits = 0;
        auto code = [&](uint32_t c) {
            acc |= c << bits;
            bits += 3;
            while (bits >= 8) data.append(char(acc & 0xFF)), acc >>= 8, bits -= 8;
        };
        for (size_t i = 0; i < f.indices.size(); ++i) {
            if (i % 2 == 0) code(4);
            code(f.indices[i] & 3);
        }
        code(5);
        if (bits) data.append(char(acc & 0xFF));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - at);
            b.append(char(n)).append(data.mid(at, n));
        }
        b.append(char(0));
    }
    b.append(char(0x3B));
    return b;
}

inline bool WriteGif(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace lt::testing
