// The file the transfer benchmarks move.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>

namespace lt::bench {

// size bytes (whole MiB) at path: 1 MiB blocks of a repeating pattern, each
// block's first byte its number, so no two neighbouring blocks are alike.
inline void WriteSourceFile(const QString& path, int64_t size) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < block.size(); ++i) block[i] = char(i * 13);
    for (int64_t at = 0; at < size; at += block.size()) {
        block[0] = char(at >> 20);
        f.write(block);
    }
}

}  // namespace lt::bench
