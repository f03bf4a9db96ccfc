#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cerrno>

namespace lt::shell {
namespace {

constexpr int kMaxFileName = 255;

int OpenLockFile(const QString& name) {
    QDir().mkpath(LockFolder());
    const QByteArray path = QFile::encodeName(LockFileOf(name));
    // Read-only is enough for flock, so a file another user's instance made
    // still serves; a new one is open to every user whatever the umask.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) (void)::fchmod(fd, 0666);
    return fd;
}

int LockOrFail(int fd, bool wait) {
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

QString LockFolder() {
    const QString env = qEnvironmentVariable("LUMENTIDE_LOCK_DIR");
    return env.isEmpty() ? QStringLiteral("/run/lock") : env;
}

QString LockFileOf(const QString& name) {
    QString file = name;
    file.replace(u'/', u'-');
    file.replace(u'\\', u'-');
    if (file.toUtf8().size() > kMaxFileName - 8)
        file =
            QStringLiteral("lumentide-") +
            QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    return LockFolder() + u'/' + file;
}

StartMutex::StartMutex() {
    m_fd = LockOrFail(OpenLockFile(QStringLiteral("LUMENTIDE")), true);
}
StartMutex::~StartMutex() {
    Release();
}
void StartMutex::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

InstanceLocks::~InstanceLocks() {
    for (int fd : m_held) ::close(fd);
}

bool InstanceLocks::Take(const QString& name, bool wait) {
    const int fd = LockOrFail(OpenLockFile(name), wait);
    if (fd < 0) return false;
    m_held.push_back(fd);
    return true;
}

bool InstanceLocks::CheckSingleInstance(bool allowMultiApp, const QString& programPath) {
    for (const char* global : {"Lucenta.exe", "LUMENTIDE.exe"})
        if (!Take(QLatin1String(global), false) && !allowMultiApp) return false;
    return Take(programPath, false);
}

void InstanceLocks::DeferAll(const QString& programPath) {
    m_pending = {QStringLiteral("Lucenta.exe"), QStringLiteral("LUMENTIDE.exe"), programPath};
    TakePending();
}

int InstanceLocks::TakePending() {
    std::vector<QString> still;
    for (const QString& name : m_pending)
        if (!Take(name, false)) still.push_back(name);
    m_pending.swap(still);
    return int(m_pending.size());
}

}  // namespace lt::shell
