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

}  // namespace

CAtomicFile::~CAtomicFile() {
    Discard();
}

void CAtomicFile::Discard() {
    if (m_fd >= 0) {
        ::unlinkat(m_dir, m_temp.c_str(), 0);
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_dir >= 0) ::close(m_dir);
    m_dir = -1;
    m_ok = false;
}

HRESULT CAtomicFile::Open(const QString& path, bool createFolder) {
    if (m_dir >= 0) return E_FAIL;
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
    m_name = QFile::encodeName(info.fileName()).toStdString();

    m_dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dir < 0) return E_ACCESSDENIED;
    RemoveLeftovers(m_dir, m_name);

    // The file keeps its permissions; a new one gets what the umask allows.
    struct stat old {};
    const bool existed = ::fstatat(m_dir, m_name.c_str(), &old, 0) == 0 && S_ISREG(old.st_mode);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = m_name + kTempInfix;
        for (int i = 0; i < kTempSuffix; ++i)
            m_temp += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        m_fd = ::openat(m_dir, m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    if (m_fd < 0) {
        Discard();
        return E_ACCESSDENIED;
    }
    m_ok = ::flock(m_fd, LOCK_EX) == 0;
    if (m_ok && existed) m_ok = ::fchmod(m_fd, old.st_mode & 07777) == 0;
    return S_OK;
}

bool CAtomicFile::Write(const char* data, size_t size) {
    while (m_ok && size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) m_ok = false;
        if (n > 0) {
            data += n;
            size -= size_t(n);
        }
    }
    return m_ok;
}

bool CAtomicFile::WriteAt(uint64_t offset, const char* data, size_t size) {
    while (m_ok && size > 0) {
        const ssize_t n = ::pwrite(m_fd, data, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) m_ok = false;
        if (n > 0) {
            data += n;
            size -= size_t(n);
            offset += uint64_t(n);
        }
    }
    return m_ok;
}

HRESULT CAtomicFile::Commit() {
    if (m_fd < 0) {
        Discard();
        return E_FAIL;
    }
    const bool ok = m_ok && CommitFileAt(m_dir, m_fd, m_temp.c_str(), m_name.c_str()) == S_OK;
    if (!ok) ::unlinkat(m_dir, m_temp.c_str(), 0);
    ::close(m_fd);
    m_fd = -1;
    Discard();
    return ok ? S_OK : E_FAIL;
}

HRESULT CommitFileAt(int dir, int fd, const char* from, const char* to) {
    if (::fsync(fd) != 0 || ::renameat(dir, from, dir, to) != 0) return E_FAIL;
    // The rename is durable only once the folder itself is on disk.
    ::fsync(dir);
    return S_OK;
}

HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder) {
    CAtomicFile file;
    const HRESULT hr = file.Open(path, createFolder);
    if (LT_FAILED(hr)) return hr;
    file.Write(content.constData(), size_t(content.size()));
    return file.Commit();
}

}  // namespace lt
