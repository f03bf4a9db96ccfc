/*
 * Keeps program starts apart with flock on files in one common folder. A lock lasts as long as its
 * descriptor is open, so the system drops it even when the program crashes, and a file left behind
 * blocks nobody. Each open first goes through PrepareLockFolder, which creates or checks the
 * folder. StartMutex waits for its turn, while CheckSingleInstance and the pending names only try,
 * and InstanceLocks holds what it got until it is destroyed.
 */
#include "SingleInstance.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "ltplatform/protect/protect.h"

namespace lt::shell {
namespace {

constexpr int kMaxFileName = 255;

// Returns an open but not yet locked descriptor, or -1. O_CLOEXEC matters for the lock: a started
// child program that inherited the descriptor would keep the lock after this one ends. O_NOFOLLOW
// makes a symbolic link in the file's place fail.
int OpenLockFile(const QString& name) {
    if (!PrepareLockFolder(nullptr)) return -1;
    const QByteArray path = QFile::encodeName(LockFileOf(name));
    // Read-only is enough for flock, so a file another member's instance made
    // still serves; one of ours is the group's whatever the umask.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0660);
    struct stat st {};
    // Only the file's owner may change its mode, so files of other users are left as they are.
    // Without a group the file stays with its user, 0600.
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
        const int64_t gid = lt::protect::SystemGroupId();
        if (gid >= 0) (void)::fchown(fd, uid_t(-1), gid_t(gid));
        (void)::fchmod(fd, gid >= 0 ? 0660 : 0600);
    }
    return fd;
}

// The user of the process that holds the flock on fd's file, from /proc/locks;
// -1 when none is found.
int64_t LockHolderUid(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly)) return -1;
    // "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
    const QByteArray inode = QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // In the sample line field 1 is the kind, field 4 the process and field 5 device and
        // inode, whose third part is 5678. A waiting process has "->" in field 1 and is passed
        // over, so only holders match.
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6 || f[1] != "FLOCK" || f[5].split(':').value(2) != inode) continue;
        struct stat proc {};
        if (::stat(("/proc/" + f[4]).constData(), &proc) == 0) return int64_t(proc.st_uid);
    }
    return -1;
}

QString UserName(int64_t uid) {
    passwd buf{}, *found = nullptr;
    char scratch[4096];
    if (getpwuid_r(uid_t(uid), &buf, scratch, sizeof scratch, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    // A user without an entry is shown by number.
    return QString::number(uid);
}

// Takes over the descriptor: it comes back locked, or it is closed and -1 returned. A wait broken
// by a signal is taken up again; without wait a lock held elsewhere fails at once.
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
    return env.isEmpty() ? QStringLiteral("/run/lock/lumentide") : env;
}

bool PrepareLockFolder(QString* why) {
    const QString folder = LockFolder();
    const QByteArray path = QFile::encodeName(folder);
    const int64_t gid = lt::protect::SystemGroupId();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // An existing folder makes mkdir fail and goes straight to the checks below. A new one starts
    // as 0700 and is opened to the group only after it belongs to it; the 2 in 02770 hands the
    // group on to files made inside.
    if (::mkdir(path.constData(), 0700) == 0) {
        // Made by us: the group's before anyone else can enter it.
        if (gid >= 0 && (::chown(path.constData(), uid_t(-1), gid_t(gid)) != 0 ||
                         ::chmod(path.constData(), 02770) != 0)) {
            // Not a member: the folder is left for one to make.
            ::rmdir(path.constData());
            if (why) *why = QStringLiteral("cannot give the lock folder %1 to its group").arg(folder);
            return false;
        }
    }
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder is refused as well.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (why) *why = QStringLiteral("the lock folder %1 is not a folder").arg(folder);
        return false;
    }
    // Only members can give a folder to the group, so a folder of the group
    // that others cannot enter is safe whoever made it.
    const bool safe = gid >= 0 ? st.st_gid == gid_t(gid) && (st.st_mode & 0007) == 0
                               : st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
    if (!safe) {
        if (why)
            *why = gid >= 0
                       ? QStringLiteral("the lock folder %1 is not the group's alone (0770)").arg(folder)
                       : QStringLiteral("the lock folder %1 is not this user's alone (0700)").arg(folder);
        return false;
    }
    return true;
}

QString LockFileOf(const QString& name) {
    QString file = name;
    file.replace(u'/', u'-');
    file.replace(u'\\', u'-');
    // Counted in UTF-8 bytes, as file systems do: up to 247 the name stays readable, so /opt/led
    // becomes -opt-led. From 248 on a hash of the unchanged name stands in, 10 + 64 = 74
    // characters.
    if (file.toUtf8().size() > kMaxFileName - 8)
        file =
            QStringLiteral("lumentide-") +
            QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
    return LockFolder() + u'/' + file;
}

StartMutex::StartMutex() {
    // Blocks until the other start lets go. If the file cannot be opened, m_fd is -1 and the start
    // goes on without waiting.
    m_fd = LockOrFail(OpenLockFile(QStringLiteral("LUMENTIDE")), true);
}
StartMutex::~StartMutex() {
    Release();
}
// May be called early and again by the destructor; -1 marks it as done.
void StartMutex::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

InstanceLocks::~InstanceLocks() {
    for (int fd : m_held) ::close(fd);
}

// Each open has a lock of its own, so a second Take of a name already held here fails just as it
// would for another process.
bool InstanceLocks::Take(const QString& name, bool wait) {
    const int fd = LockOrFail(OpenLockFile(name), wait);
    if (fd < 0) return false;
    m_held.push_back(fd);
    return true;
}

bool InstanceLocks::CheckSingleInstance(bool allowMultiApp, const QString& programPath) {
    m_refusal.clear();
    QString why;
    if (!PrepareLockFolder(&why)) {
        m_refusal = why;
        return false;
    }
    auto refused = [this](const QString& name) {
        // Another user's instance is said; our own ends the start silently.
        const int fd = OpenLockFile(name);
        // This second open does not disturb the holder, and closing it frees nothing. If no holder
        // is found the refusal text stays empty.
        const int64_t uid = fd >= 0 ? LockHolderUid(fd) : -1;
        if (fd >= 0) ::close(fd);
        if (fd < 0)
            m_refusal = QStringLiteral("cannot open the lock file %1: %2")
                            .arg(LockFileOf(name), QString::fromLocal8Bit(strerror(errno)));
        else if (uid >= 0 && uid_t(uid) != ::getuid())
            m_refusal =
                QStringLiteral("Lumentide is already running on this PC for the user %1").arg(UserName(uid));
        return false;
    };
    // With allowMultiApp a taken global name is passed over, but the program path below still has
    // to be free: two copies in different folders can run, the same one twice cannot. Locks won
    // before a refusal stay held until this object goes.
    for (const char* global : {"Lucenta.exe", "LUMENTIDE.exe"})
        if (!Take(QLatin1String(global), false) && !allowMultiApp) return refused(QLatin1String(global));
    return Take(programPath, false) || refused(programPath);
}

// Notes the names and tries them at once; what is taken elsewhere waits for later TakePending
// calls.
void InstanceLocks::DeferAll(const QString& programPath) {
    m_pending = {QStringLiteral("Lucenta.exe"), QStringLiteral("LUMENTIDE.exe"), programPath};
    TakePending();
}

// Returns how many names are still missing, 0 when all are held. Names won leave the list, as
// trying them again would fail against our own lock.
int InstanceLocks::TakePending() {
    std::vector<QString> still;
    for (const QString& name : m_pending)
        if (!Take(name, false)) still.push_back(name);
    m_pending.swap(still);
    return int(m_pending.size());
}

}  // namespace lt::shell
