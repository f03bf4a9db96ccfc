#include "lt/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lt {

HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder) {
    const QFileInfo info(path);
    if (createFolder && !QDir().mkpath(info.absolutePath())) return E_ACCESSDENIED;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return E_ACCESSDENIED;
    if (file.write(content) != content.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return E_FAIL;
    }
    if (!file.commit()) return E_FAIL;
    // The rename is durable only once the folder itself is on disk.
    int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return S_OK;
}

}  // namespace lt
