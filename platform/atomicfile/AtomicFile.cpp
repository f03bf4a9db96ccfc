#include "ltplatform/atomicfile/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <string>

namespace lt {
namespace {

// The temporary beside the file is "<name>.lt-save-XXXXXX". Its writer holds
// an exclusive lock on it until the rename: one that can be locked belongs to
// a writer that died, and the next save of the file removes it.
constexpr char kTempInfix[] = ".lt-save-";
constexpr int kTempSuffix = 6;

bool IsOwnLeftover(const std::string& entry, const std::string& name) {
    const size_t prefix = name.size() + sizeof kTempInfix - 1;
    return entry.size() == prefix + kTempSuffix && entry.compare(0, name.size(), name) == 0 &&
           entry.compare(name.size(), sizeof kTempInfix - 1, kTempInfix) == 0;
}

void RemoveLeftovers(int dir, const std::string& name) {
    const int scan = ::dup(dir);
    if (scan < 0) return;
    DIR* d = ::fdopendir(scan);
    if (!d) {
        ::close(scan);
        return;
    }
    while (dirent* e = ::readdir(d)) {
        if (!IsOwnLeftover(e->d_name, name)) continue;
        const int fd = ::openat(dir, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dir, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

bool WriteAll(int fd, const QByteArray& content) {
    const char* p = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

}  // namespace

HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder) {
    QFileInfo info(path);
    if (createFolder && !QDir().mkpath(info.absolutePath())) return E_ACCESSDENIED;
    // A link is written through: its target gets the new content. Only a
    // regular file is replaced: the rename would put a file in place of a
    // folder, a device, a pipe or a dangling link.
    if (info.isSymLink()) {
        if (!info.exists()) return E_ACCESSDENIED;
        info = QFileInfo(info.canonicalFilePath());
    }
    if (info.exists() && (!info.isFile() || !info.isWritable())) return E_ACCESSDENIED;
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    const std::string name = QFile::encodeName(info.fileName()).toStdString();

    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return E_ACCESSDENIED;
    RemoveLeftovers(dir, name);

    // The file keeps its permissions; a new one gets what the umask allows.
    struct stat old {};
    const bool existed = ::fstatat(dir, name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = name + kTempInfix;
        for (int i = 0; i < kTempSuffix; ++i)
            temp += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        ::close(dir);
        return E_ACCESSDENIED;
    }
    bool ok = ::flock(fd, LOCK_EX) == 0;
    if (ok && existed) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
    ok = ok && ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    if (!ok) ::unlinkat(dir, temp.c_str(), 0);
    ::close(fd);
    // The rename is durable only once the folder itself is on disk.
    if (ok) ::fsync(dir);
    ::close(dir);
    return ok ? S_OK : E_FAIL;
}

}  // namespace lt
