// Real FTP servers on loopback for tests: pyftpdlib (any user) or vsftpd
// (root only: anonymous writes in one work folder of a root-owned root), and
// scripted servers of a test's own that print "port N" once they listen.
// Header-only; the test links Qt Core.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "ltsupport/EndWithTest.h"

namespace lt::testing {

class FtpServer {
public:
    enum Kind { PyFtpd, Vsftpd, Scripted };

    explicit FtpServer(Kind kind) : m_kind(kind) {}
    // The log and vsftpd's configuration lie beside the root: they go with it.
    ~FtpServer() {
        Stop();
        if (!m_logPath.isEmpty()) QFile::remove(m_logPath);
        QFile::remove(m_root.path() + QStringLiteral(".conf"));
    }

    static bool VsftpdUsable() {
        return ::geteuid() == 0 && QFile::exists(QStringLiteral("/usr/sbin/vsftpd"));
    }
    static const char* Name(Kind kind) {
        return kind == PyFtpd ? "pyftpdlib" : kind == Vsftpd ? "vsftpd" : "scripted";
    }

    Kind kind() const { return m_kind; }
    // pyftpdlib's account; vsftpd logs in anonymous users only.
    QString User() const { return m_kind == Vsftpd ? QStringLiteral("anonymous") : m_user; }
    QString Password() const { return m_kind == Vsftpd ? QString() : m_password; }
    void SetAccount(const QString& user, const QString& password) {
        m_user = user;
        m_password = password;
    }
    // The folder the tests write under, as the server names it ("" or "w/"),
    // and where that is on disk.
    QString Site() const { return m_kind == Vsftpd ? QStringLiteral("w/") : QString(); }
    QString Disk(const QString& relative = QString()) const {
        const QString base = m_kind == Vsftpd ? m_root.path() + QStringLiteral("/w") : m_root.path();
        return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
    }
    // A file a test put under Disk() becomes the server's to change (vsftpd's
    // anonymous user may not touch root's files).
    void Adopt(const QString& path) const {
        if (m_kind == Vsftpd) ChownToFtp(path.toLocal8Bit());
    }
    int Port() const { return m_port; }
    qint64 Pid() const { return m_process.processId(); }
    // Everything the server logged: connections, commands.
    QByteArray Log() const {
        QFile f(m_logPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Scripted servers: the script and its arguments.
    bool StartScript(const QString& script, const QStringList& args) {
        m_script = script;
        m_args = args;
        return Start();
    }

    // Starts the server, on its last port when it ran before.
    bool Start() {
        if (!m_root.isValid()) return false;
        m_logPath = m_root.path() + QStringLiteral(".log");
        switch (m_kind) {
            case PyFtpd:
                return StartPyFtpd();
            case Vsftpd:
                return StartVsftpd();
            case Scripted:
                return StartScripted();
        }
        return false;
    }
    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(fd);
        return ntohs(a.sin_port);
    }

    bool WaitFor(const QRegularExpression& re, bool portFromMatch) {
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            const auto m = re.match(QString::fromUtf8(Log()));
            if (m.hasMatch()) {
                if (portFromMatch) m_port = m.captured(1).toInt();
                return true;
            }
            if (m_process.state() == QProcess::NotRunning) break;
            QThread::msleep(20);
        }
        Stop();
        return false;
    }

    bool StartPyFtpd() {
        m_process.setStandardOutputFile(m_logPath, QIODevice::Append);
        m_process.setStandardErrorFile(m_logPath, QIODevice::Append);
        ltsupport::EndWithTest(m_process);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-D"),
                         QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(m_port), QStringLiteral("-w"), QStringLiteral("-d"), m_root.path(),
                         QStringLiteral("-u"), m_user, QStringLiteral("-P"), m_password});
        if (!m_process.waitForStarted(5000)) return false;
        // ">>> starting FTP server on 127.0.0.1:<port>, pid=<pid> <<<", once per start.
        const int starts = Log().count(">>> starting FTP server on");
        QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired() && Log().count(">>> starting FTP server on") == starts &&
               m_process.state() == QProcess::Running)
            QThread::msleep(20);
        static const QRegularExpression re(
            QStringLiteral(">>> starting FTP server on 127\\.0\\.0\\.1:(\\d+),"));
        auto it = re.globalMatch(QString::fromUtf8(Log()));
        int port = 0;
        while (it.hasNext()) port = it.next().captured(1).toInt();
        if (!port || m_process.state() != QProcess::Running) {
            Stop();
            return false;
        }
        m_port = port;
        return true;
    }

    bool StartVsftpd() {
        if (!VsftpdUsable()) return false;
        // vsftpd refuses a writable root; writes go to a work folder of the ftp user.
        ::chmod(m_root.path().toLocal8Bit().constData(), 0755);
        QDir(m_root.path()).mkpath(QStringLiteral("w"));
        QDir(m_root.path()).mkpath(QStringLiteral("empty"));
        ChownToFtp(Disk().toLocal8Bit());
        if (!m_port) m_port = FreePort();
        const QString conf = m_root.path() + QStringLiteral(".conf");
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        f.write(QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=%1\n"
                               "background=NO\nanonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                               "write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                               "anon_other_write_enable=YES\nanon_umask=022\nanon_root=%2\n"
                               "secure_chroot_dir=%3\nseccomp_sandbox=NO\nvsftpd_log_file=%4\n"
                               "xferlog_enable=YES\nlog_ftp_protocol=YES\npasv_enable=YES\n"
                               "pasv_address=127.0.0.1\n")
                    .arg(m_port)
                    .arg(m_root.path(), m_root.path() + QStringLiteral("/empty"), m_logPath)
                    .toUtf8());
        f.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        ltsupport::EndWithTest(m_process);
        m_process.start(QStringLiteral("/usr/sbin/vsftpd"), {conf});
        if (!m_process.waitForStarted(5000)) return false;
        // vsftpd says nothing when it listens: wait until the port answers.
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(m_port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (up) return true;
            QThread::msleep(20);
        }
        Stop();
        return false;
    }

    static void ChownToFtp(const QByteArray& path) {
        // The Debian package's ftp user runs anonymous sessions.
        QProcess::execute(QStringLiteral("chown"), {QStringLiteral("ftp:"), QString::fromLocal8Bit(path)});
    }

    bool StartScripted() {
        m_process.setStandardOutputFile(m_logPath, QIODevice::Append);
        m_process.setStandardErrorFile(m_logPath, QIODevice::Append);
        ltsupport::EndWithTest(m_process);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral("-u"), m_script} + m_args);
        if (!m_process.waitForStarted(5000)) return false;
        static const QRegularExpression re(QStringLiteral("port (\\d+)"));
        return WaitFor(re, true);
    }

    Kind m_kind;
    QTemporaryDir m_root;
    QString m_logPath;
    QString m_user = QStringLiteral("lumen");
    QString m_password = QStringLiteral("tide-pass");
    QString m_script;
    QStringList m_args;
    int m_port = 0;
    QProcess m_process;
};

}  // namespace lt::testing
