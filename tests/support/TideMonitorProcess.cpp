#include "ltsupport/TideMonitorProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

#include "ltsupport/EndWithTest.h"
#include "ltsupport/LoopbackPort.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

namespace ltsupport {

namespace {

struct SSocket {
    uint16_t localPort;
    int state;  // 0x0A listening
};

// The TCP sockets a process holds open, from its descriptors and the table of its namespace.
std::vector<SSocket> SocketsOf(qint64 pid) {
    QSet<QString> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // Links to sockets and pipes are neither ordinary files nor folders to QDir; without
    // QDir::System they would be left out.
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(fds + '/' + fd);
        // symLinkTarget makes the target into a path below the fd folder, so the last part is
        // taken to get the kernel's own text back.
        const QString name = QFileInfo(target).fileName();
        // "socket:[48213]" becomes "48213": mid(8) drops the opening text and chopped(1) the
        // bracket. The number is the inode that the tables list.
        if (name.startsWith("socket:[")) inodes.insert(name.mid(8).chopped(1));
    }
    std::vector<SSocket> out;
    for (const char* table : {"tcp", "tcp6"}) {
        QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> f = lines[i].simplified().split(' ');
            // Field 9 is the socket's inode. The table covers the whole network namespace, so this
            // match is what narrows it to the one process; the size check also drops the empty
            // last line.
            if (f.size() < 10 || !inodes.contains(QString::fromLatin1(f[9]))) continue;
            // The local address has the form "0100007F:1F90", address and port in hexadecimal; the
            // part after the colon gives port 8080 here.
            const uint16_t port = uint16_t(f[1].split(':').value(1).toUInt(nullptr, 16));
            out.push_back({port, f[3].toInt(nullptr, 16)});
        }
    }
    return out;
}

}  // namespace

TideMonitorProcess::TideMonitorProcess(TideMonitorOptions options) : m_options(std::move(options)) {
    m_running = Start();
    // A failed start may leave one of the two processes running, so both are ended at once rather
    // than at destruction.
    if (!m_running) Stop();
}

TideMonitorProcess::~TideMonitorProcess() {
    Stop();
}

bool TideMonitorProcess::Start() {
    if (!m_root.isValid()) {
        m_failure = "no temporary folder";
        return false;
    }
    m_daemonHome = m_root.filePath("daemon");
    m_mainHome = m_root.filePath("main");
    m_runtime = m_root.filePath("run");
    m_control = m_root.filePath("control");
    m_log = m_root.filePath("main.log");
    for (const QString& d : {m_daemonHome, m_mainHome, m_runtime, m_control}) QDir().mkpath(d);
    // A runtime folder named by XDG_RUNTIME_DIR must be open to its owner alone.
    chmod(QFile::encodeName(m_runtime).constData(), 0700);
    // Must come before WriteSettings, which stores the port; Listening and Connections later
    // compare sockets against the same value.
    m_port = FreeLoopbackPort();
    if (!WriteSettings(true)) {
        m_failure = "cannot write LUMENTIDE.cfg";
        return false;
    }

    QProcessEnvironment common = QProcessEnvironment::systemEnvironment();
    for (const QString& key : common.keys())
        if (key.startsWith("LT_FAKE_MAIN_")) common.remove(key);
    common.insert("XDG_RUNTIME_DIR", m_runtime);
    // Headless: no tray.
    common.remove("DISPLAY");
    common.remove("WAYLAND_DISPLAY");

    QProcessEnvironment daemon = common;
    daemon.insert("LUMENTIDE_HOME", m_daemonHome);
    if (!m_options.limits.isEmpty()) daemon.insert("LUMENTIDE_DAEMON_LIMITS", m_options.limits);
    // Splits at the first equals sign only: "A=b=c" sets A to "b=c". Coming last, an entry
    // replaces a value set above under the same name.
    for (const QString& entry : m_options.environment)
        daemon.insert(entry.section('=', 0, 0), entry.section('=', 1));
    m_daemon.setProcessEnvironment(daemon);
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.setWorkingDirectory(m_daemonHome);
    std::function<void()> limit;
    if (m_options.fileLimit > 0) {
        const int files = m_options.fileLimit;
        limit = [files] {
            rlimit r{};
            getrlimit(RLIMIT_NOFILE, &r);
            // Lowers the soft limit; the hard limit goes back as it was read.
            r.rlim_cur = rlim_t(files);
            setrlimit(RLIMIT_NOFILE, &r);
        };
    }
    ltsupport::EndWithTest(m_daemon, std::move(limit));
    m_daemon.start(LT_TIDEMONITOR, {});
    if (!m_daemon.waitForStarted(10000)) {
        m_failure = "TideMonitor did not start: " + m_daemon.errorString();
        return false;
    }

    if (!StartMain(common)) return false;
    // The main program registers, the daemon reads its settings and listens.
    if (!Until([&] { return Listening() || m_daemon.state() != QProcess::Running; }, 60000) || !Listening()) {
        // The wait also ends early when the daemon exits, so Listening() is asked once more to
        // tell success from that; a timeout ends here too.
        m_failure =
            QStringLiteral("TideMonitor is not listening on %1; it said: %2\nthe main program said: %3")
                .arg(m_port)
                .arg(Output().right(2000), MainOutput().right(2000));
        return false;
    }
    return true;
}

bool TideMonitorProcess::StartMain(const QProcessEnvironment& common) {
    QProcessEnvironment main = common;
    main.insert("LUMENTIDE_HOME", m_mainHome);
    if (RealMain()) {
        if (!WriteUserFile()) {
            m_failure = "cannot write the user file";
            return false;
        }
        m_locks = m_root.filePath("locks");
        QDir().mkpath(m_locks);
        main.insert("LUMENTIDE_LOCK_DIR", m_locks + "/lumentide");
        const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
        for (const char* key : {"DISPLAY", "XAUTHORITY"})
            if (outer.contains(key)) main.insert(key, outer.value(key));
        // The GL driver, unloaded before the leak check, leaves frames no
        // suppression can name.
        main.insert("ASAN_OPTIONS", "detect_leaks=0");
        main.insert("LC_ALL", "C.UTF-8");
        m_main.setStandardOutputFile(QProcess::nullDevice());
        m_main.setStandardErrorFile(m_root.filePath("program.log"));
    } else {
        main.insert("LT_FAKE_MAIN_LOG", m_log);
        main.insert("LT_FAKE_MAIN_CONTROL", m_control);
        main.insert("LT_FAKE_MAIN_USERS", m_options.users.join(','));
        if (!m_options.commandResult.isEmpty())
            main.insert("LT_FAKE_MAIN_COMMAND_RESULT", m_options.commandResult);
        m_main.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    m_main.setProcessEnvironment(main);
    ltsupport::EndWithTest(m_main);
    m_main.start(RealMain() ? m_options.mainProgram : QStringLiteral(LT_FAKE_MAIN), {});
    if (!m_main.waitForStarted(10000)) {
        m_failure = "the main program did not start: " + m_main.errorString();
        return false;
    }
    return true;
}

// Plain-form records under the header of no login at start; the program
// stores each hashed at its first match.
bool TideMonitorProcess::WriteUserFile() const {
    QByteArray file = QByteArray::fromHex("710c3a5da6b4e927");
    for (const QString& entry : m_options.users) {
        // Name and password are UTF-16 at offsets 0 and 32. The cuts to 14 and 15 units keep them
        // within 28 and 30 bytes, so zeros from the fill end both. "admin:a:b" gives the name
        // "admin" in bytes 0 to 9 and the password "a:b" in bytes 32 to 37.
        QByteArray record(140, '\0');
        const QString name = entry.section(':', 0, 0).left(14), password = entry.section(':', 1).left(15);
        std::memcpy(record.data(), name.utf16(), size_t(name.size()) * 2);
        std::memcpy(record.data() + 32, password.utf16(), size_t(password.size()) * 2);
        record[128] = 0;  // an administrator
        file += record;
    }
    QDir().mkpath(m_mainHome + "/data");
    QFile out(m_mainHome + "/data/lang.dat");
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

// Writes the whole of m_options' service settings into the main program's home, not the daemon's.
// A running program has to be told of the change by an order. With live false the port is still
// stored, so the service comes back on the same one.
bool TideMonitorProcess::WriteSettings(bool live) {
    CZk4Config config;
    config.Init(m_mainHome + "/LUMENTIDE.cfg");
    config.SetEnableLive(live);
    config.SetLivePort(m_port);
    const TideMonitorOptions& o = m_options;
    config.SetEnalbleFtpManager(o.ftp ? 1 : 0);
    config.SetFtpServer(o.ftpServer);
    config.SetFtpPort(o.ftpPort);
    config.SetFtpUserName(o.ftpUser);
    config.SetFtpPsw(o.ftpPassword);
    config.SetVncPsw(o.vncPassword);
    config.SetFtpLedName(o.ftpLedName);
    config.SetCmdUpdateTime(o.ftpCommandInterval);
    config.SetPrgUpdateTime(o.ftpProgramInterval);
    // A real program that fails the test is not started again behind its back.
    if (RealMain()) config.SetIsRebootOnException(0);
    return config.Save() == S_OK;
}

bool TideMonitorProcess::Listening() const {
    if (m_daemon.state() != QProcess::Running) return false;
    for (const SSocket& s : SocketsOf(m_daemon.processId()))
        if (s.localPort == m_port && s.state == 0x0A) return true;
    return false;
}

int TideMonitorProcess::Connections() const {
    if (m_daemon.state() != QProcess::Running) return 0;
    int n = 0;
    // Adds 1 for a socket on the service port that is not the listening one. A connection the peer
    // has closed still counts while the daemon holds its descriptor.
    for (const SSocket& s : SocketsOf(m_daemon.processId())) n += s.localPort == m_port && s.state != 0x0A;
    return n;
}

int TideMonitorProcess::Descriptors() const {
    if (m_daemon.state() != QProcess::Running) return -1;
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(m_daemon.processId()))
                   .entryList(QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

long TideMonitorProcess::ResidentKb() const {
    QFile status(QStringLiteral("/proc/%1/status").arg(m_daemon.processId()));
    if (m_daemon.state() != QProcess::Running || !status.open(QIODevice::ReadOnly)) return -1;
    // "VmRSS:    5120 kB" gives 5120: the label is cut off, the blanks trimmed and the unit
    // dropped.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void TideMonitorProcess::CloseConnections() {
    const qsizetype reloads = MainLog("did kind4").size();
    EXPECT_TRUE(WriteSettings(false));
    Order("kind4");
    EXPECT_TRUE(Until([&] { return !Listening() && MainLog("did kind4").size() > reloads; }))
        << "the live service did not stop";
    EXPECT_TRUE(WriteSettings(true));
    Order("kind4");
    EXPECT_TRUE(Until([&] { return Listening(); })) << "the live service did not start again";
}

// The change stays in m_options for later rewrites. Users, limits and environment are handed over
// at start, so altering them here has no effect on the running programs. Returns false if the file
// cannot be written or no new reload shows up in the log in time.
bool TideMonitorProcess::Reconfigure(const std::function<void(TideMonitorOptions&)>& change) {
    change(m_options);
    const qsizetype reloads = MainLog("did kind4").size();
    if (!WriteSettings(true)) return false;
    Order("kind4");
    return Until([&] { return MainLog("did kind4").size() > reloads; });
}

QStringList TideMonitorProcess::MainLog(const QString& event) const {
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // The first word of a log line is dropped before the prefix match, so "17 did kind4" is
        // found as "did kind4". A log that does not exist yet gives an empty list, which serves as
        // a count of zero.
        const QString rest = line.section(' ', 1);
        if (rest.startsWith(event)) out << rest;
    }
    return out;
}

void TideMonitorProcess::Order(const QString& order) {
    const qint64 pid = m_main.processId();
    QFile file(m_control + '/' + QString::number(pid));
    // The control file is named after the main program's process id. Appending keeps orders that
    // have not been read yet, and the newline separates them.
    if (!file.open(QIODevice::Append)) {
        ADD_FAILURE() << "cannot order the main program";
        return;
    }
    file.write((order + '\n').toUtf8());
}

bool TideMonitorProcess::Until(const std::function<bool()>& done, int ms) {
    return lt::test::WaitFor(done, ms);
}

QString TideMonitorProcess::Output() {
    // readAll empties the process's buffer, so the text is gathered in m_output; otherwise a
    // second call would lose what the first returned.
    m_output += QString::fromLocal8Bit(m_daemon.readAll());
    return m_output;
}

QString TideMonitorProcess::MainOutput() const {
    QFile file(m_root.filePath("program.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TideMonitorProcess::Stop() {
    // A real program still serving refuses its close box: the test did not
    // end it, so the daemon stays as for a crashed program and is ended too.
    if (RealMain() && m_main.state() != QProcess::NotRunning) {
        m_main.kill();
        m_main.waitForFinished(5000);
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
        return;
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        bool ended = false;
        if (RealMain()) {
            ended = m_daemon.waitForFinished(30000);  // the program's close said "close=TRUE"
        } else if (m_main.state() == QProcess::Running) {
            Order("send close=TRUE");
            ended = m_daemon.waitForFinished(30000);
        }
        if (!ended) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
            ADD_FAILURE() << "TideMonitor did not end when asked; its output:\n" << Output().toStdString();
        } else if (m_daemon.exitStatus() != QProcess::NormalExit || m_daemon.exitCode() != 0) {
            ADD_FAILURE() << "TideMonitor ended with "
                          << (m_daemon.exitStatus() == QProcess::NormalExit
                                  ? "status " + std::to_string(m_daemon.exitCode())
                                  : std::string("a crash"))
                          << "; its output:\n"
                          << Output().toStdString();
        }
    } else if (m_daemon.exitStatus() != QProcess::NormalExit || m_daemon.exitCode() != 0) {
        // The daemon ended before anyone asked it to. If Start gave up before launching it, its
        // exit still reads as normal with code 0 and nothing is reported.
        ADD_FAILURE() << "TideMonitor ended early; its output:\n" << Output().toStdString();
    }
    // The main program goes last because the daemon's orderly end above depends on it. It gets 5 s
    // to obey before it is killed.
    if (m_main.state() != QProcess::NotRunning) {
        Order("exit");
        if (!m_main.waitForFinished(5000)) {
            m_main.kill();
            m_main.waitForFinished(5000);
        }
    }
}

}  // namespace ltsupport
