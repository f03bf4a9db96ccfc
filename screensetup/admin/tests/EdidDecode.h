// What edid-decode (Debian package edid-decode) reads from an EDID block.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryFile>
#include <cstdint>

namespace lt::test {

// The size of the first detailed timing; empty when edid-decode finds none.
inline QSize EdidDecodedSize(const uint8_t* edid) {
    QTemporaryFile file;
    if (!file.open()) return {};
    file.write(reinterpret_cast<const char*>(edid), 128);
    file.flush();
    QProcess p;
    p.start(QStringLiteral("edid-decode"), {file.fileName()});
    if (!p.waitForFinished(10000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("DTD 1:\\s+(\\d+)x(\\d+)")).match(out);
    return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize();
}

}  // namespace lt::test
