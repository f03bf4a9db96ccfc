/*
 * Finds removable drives in the kernel's mount table and reports those that come and go. The watch
 * keeps one descriptor on the table, and each wake-up of its notifier leads to Changed, which
 * reads the table anew and compares it with the last list. RemovableMounts does the parsing and
 * leaves the question of the device to a function passed in.
 */
#include "UsbDrives.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace lt::shell {

namespace {

// mountinfo writes space, tab, newline and backslash as \ooo.
QString Unescaped(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A first digit of 0 to 3 keeps the value at 255 or less, so it fits one byte.
        // "MY\040DISK" has octal 40 = 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        // A backslash that starts no valid code is copied as it is.
        out.append(field[i]);
    }
    // Decoding waits until the bytes are complete, because one UTF-8 character can span several
    // codes.
    return QString::fromUtf8(out);
}

QStringList NamedRemovable() {
    QStringList named;
    for (const QString& p :
         qEnvironmentVariable("LUMENTIDE_REMOVABLE_MOUNTS").split(u':', Qt::SkipEmptyParts))
        named << (p.endsWith(u'/') ? p : p + u'/');
    return named;
}

}  // namespace

QStringList RemovableMounts(const QByteArray& mountinfo,
                            const std::function<bool(uint32_t, uint32_t)>& removable) {
    const QStringList named = NamedRemovable();
    QStringList mounts;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // In "36 25 8:17 / /media/usb rw", field 2 is the device and field 4 the mount point. The
        // empty piece after the last newline is dropped here too.
        if (f.size() < 5) continue;
        const QList<QByteArray> device = f[2].split(':');
        if (device.size() != 2) continue;
        bool okMajor = false, okMinor = false;
        const uint32_t major = device[0].toUInt(&okMajor), minor = device[1].toUInt(&okMinor);
        if (!okMajor || !okMinor) continue;
        QString point = Unescaped(f[4]);
        if (!point.endsWith(u'/')) point += u'/';
        // A named mount counts before the device is looked at. Major 0 belongs to file systems
        // without a block device, such as tmpfs, so removable is not asked about them.
        if (named.contains(point) || (major != 0 && removable && removable(major, minor))) mounts << point;
    }
    return mounts;
}

bool IsRemovableBlockDevice(uint32_t major, uint32_t minor) {
    const QString device =
        QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(major).arg(minor)).canonicalFilePath();
    if (device.isEmpty()) return false;
    // A partition's own folder has no flag: its disk's, one up, has.
    for (const QString& folder : {device, QFileInfo(device).absolutePath()}) {
        QFile flag(folder + QStringLiteral("/removable"));
        // The first flag file that opens decides. sysfs ends the value with a newline, hence the
        // trim.
        if (flag.open(QIODevice::ReadOnly)) return flag.readAll().trimmed() == "1";
    }
    return false;
}

CUsbDriveWatch::CUsbDriveWatch(Handler arrived, Handler removed, QObject* parent)
    : QObject(parent), m_arrived(std::move(arrived)), m_removed(std::move(removed)) {
    m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // Without the table the object stays idle: no notifier, an empty list and no calls.
    if (m_fd < 0) return;
    m_mounts = Read();
    // A change of the table shows as an exceptional condition (POLLPRI).
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CUsbDriveWatch::Changed);
}

CUsbDriveWatch::~CUsbDriveWatch() {
    // The notifier goes before the descriptor is closed, so Qt never watches a closed or reused
    // number.
    delete m_notifier;
    if (m_fd >= 0) ::close(m_fd);
}

QStringList CUsbDriveWatch::Read() const {
    // From the start each time: the table is made anew at every read.
    QByteArray table;
    char buffer[16384];
    if (::lseek(m_fd, 0, SEEK_SET) < 0) return m_mounts;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // A failed read answers the old list, so Changed finds no difference and does not report
        // every drive as gone.
        if (n < 0) return m_mounts;
        if (n == 0) break;
        table.append(buffer, qsizetype(n));
    }
    return RemovableMounts(table, &IsRemovableBlockDevice);
}

void CUsbDriveWatch::Changed() {
    const QStringList now = Read();
    const QStringList before = m_mounts;
    // The list is replaced before the handlers run, so Mounts() called from one shows the new
    // state. From {/a/, /b/} to {/b/, /c/}, first /a/ is reported as removed, then /c/ as arrived.
    m_mounts = now;
    for (const QString& root : before)
        if (!now.contains(root) && m_removed) m_removed(root);
    for (const QString& root : now)
        if (!before.contains(root) && m_arrived) m_arrived(root);
}

}  // namespace lt::shell
