// A regular file whose opens wait until the test lets them through, as a file
// on a stalled network mount waits: a fanotify permission mark nobody answers.
// stat() sees a regular file, so only moving the open off a thread keeps that
// thread free. Needs CAP_SYS_ADMIN; Stalls() is false without it.
//
// The test process itself must not open the file while it stalls. The group's
// descriptor is close-on-exec, so programs the test starts never hold it.
#pragma once

#include <fcntl.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QString>

namespace lt::testsupport {

class StalledFile {
public:
    StalledFile(const QString& path, const QByteArray& bytes) : m_path(path) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) return;
        f.close();
        m_group = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_group < 0) return;
        if (::fanotify_mark(m_group, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD,
                            QFile::encodeName(path).constData()) != 0)
            Release();
    }
    ~StalledFile() { Release(); }
    StalledFile(const StalledFile&) = delete;
    StalledFile& operator=(const StalledFile&) = delete;

    bool Stalls() const { return m_group >= 0; }
    const QString& Path() const { return m_path; }
    // Ending the group lets every waiting open through.
    void Release() {
        if (m_group >= 0) ::close(m_group);
        m_group = -1;
    }

private:
    QString m_path;
    int m_group = -1;
};

}  // namespace lt::testsupport
