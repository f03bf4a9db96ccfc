// Files the FTP pollers' tests put where a poller would have fetched them,
// and what a relayed table's block holds.
#pragma once

#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "lt/endian.h"

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A command document of that type, as a controller writes one.
inline QByteArray CommandDocument(const char* type) {
    return QByteArray("<?xml version=\"1.0\"?>\n<TdnCommand><Type>") + type + "</Type></TdnCommand>";
}

inline QString WriteFetched(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromUtf8(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return path;
}

// The bytes of a compressed-file block (u16, sender, n, original length, n
// bytes), uncompressed; "<bad block>" when its lengths or stream do not hold.
inline QByteArray Uncompressed(const std::vector<uint8_t>& block) {
    if (block.size() < 26) return "<bad block>";
    const uint32_t n = lt::ReadLE32(block.data() + 18);
    if (block.size() != 26u + n) return "<bad block>";
    QByteArray back(qsizetype(lt::ReadLE32(block.data() + 22)), 0);
    uLongf got = uLongf(back.size());
    if (uncompress(reinterpret_cast<Bytef*>(back.data()), &got, block.data() + 26, n) != Z_OK ||
        got != uLongf(back.size()))
        return "<bad block>";
    return back;
}
