// A folder no one may write to, root included: a tmpfs mounted read-only in
// the test process's own mount namespace (needs root; the test skips
// otherwise). Files are made before the remount.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace lt::test {

class ReadOnlyMount {
public:
    // files: names created (holding their own name) before the remount.
    explicit ReadOnlyMount(const QStringList& files) {
        if (geteuid() != 0 || !m_base.isValid()) return;
        static const bool ownNamespace =
            unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!ownNamespace) return;
        const QByteArray path = QFile::encodeName(m_base.path());
        if (mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m") != 0) return;
        m_mounted = true;
        for (const QString& name : files) {
            QFile f(Path(name));
            if (!f.open(QIODevice::WriteOnly)) return;
            f.write(name.toUtf8());
        }
        m_ready = mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0;
    }
    ~ReadOnlyMount() {
        if (m_mounted) umount2(QFile::encodeName(m_base.path()).constData(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Ready() const { return m_ready; }
    QString Path(const QString& name) const { return QDir(m_base.path()).filePath(name); }

private:
    QTemporaryDir m_base;
    bool m_mounted = false;
    bool m_ready = false;
};

}  // namespace lt::test
