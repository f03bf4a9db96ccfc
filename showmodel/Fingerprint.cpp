#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include "Util.h"
#include "showmodel/ShowModel.h"

namespace showmodel {
namespace {

constexpr qint64 kBlock = 1024;
constexpr qint64 kWholeLimit = 1048576;

// Files up to 1 MiB are hashed whole; larger ones as the blocks at 0, s,
// 2s ... (s = size / 1024), so a video costs about 1024 reads whatever its
// length. read(pos, buf) gives the bytes at pos, 0 at the end, -1 on error.
template <class Read>
bool Sampled(qint64 size, Read read, QString& out) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buf[kBlock];
    qint64 pos = 0;
    const qint64 stride = size / kBlock;
    for (;;) {
        qint64 n = read(pos, buf);
        if (n < 0) return false;
        if (n == 0) break;
        hash.addData(QByteArrayView(buf, n));
        pos += size > kWholeLimit ? stride : n;
    }
    QByteArray d = hash.result();
    if (d.size() != 16) return false;
    // The digest is written as an identifier: its first fields little-endian.
    out = QString::fromLatin1(
        lt::GuidToString(lt::GuidFromBytes(reinterpret_cast<const uint8_t*>(d.constData()))));
    return true;
}

}  // namespace
}  // namespace showmodel

bool GetFileMD5(const QString& path, QString& out) {
    try {
        if (path.isEmpty()) return false;
        const QString native = showmodel::NativePath(path);
        // Only a regular file has content to fingerprint: a project may name
        // a device or a pipe, which never ends or blocks the open.
        if (!QFileInfo(native).isFile()) return false;
        QFile file(native);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
        const qint64 size = file.size();
        return showmodel::Sampled(
            size,
            [&](qint64 pos, char* buf) -> qint64 {
                if (file.pos() != pos && !file.seek(pos)) return 0;
                return file.read(buf, showmodel::kBlock);
            },
            out);
    } catch (...) {
        return false;
    }
}

QString GetBytesMD5(const QByteArray& bytes) {
    QString out;
    try {
        const qint64 size = bytes.size();
        showmodel::Sampled(
            size,
            [&](qint64 pos, char* buf) -> qint64 {
                if (pos >= size) return 0;
                qint64 n = std::min(showmodel::kBlock, size - pos);
                std::memcpy(buf, bytes.constData() + pos, size_t(n));
                return n;
            },
            out);
    } catch (...) {
        out.clear();
    }
    return out;
}
