/*
 * Runs the daemon's frame inside the test process and lets separate fake main programs talk to it.
 * SetUp publishes the test's folders through environment variables before it creates the frame,
 * since child processes inherit them. A test steers a fake by appending lines to a control file
 * named after its pid, and sees its reactions in one shared log, which Log, LogOf and Started read
 * afresh on every call. The recording services only note calls as text and keep the two flags that
 * the frame can ask for.
 */
#include "DaemonFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

HRESULT CRecordingServices::StartRemoteService(const SLiveServiceSettings& s) {
    calls << QStringLiteral("start-live %1 %2").arg(s.port).arg(s.receiveFolder);
    m_manager = m_live = true;
    return S_OK;
}
// Noted only while live, so a repeated stop adds no entry. The manager flag stays set.
HRESULT CRecordingServices::StopRemoteService() {
    if (m_live) calls << QStringLiteral("stop-live");
    m_live = false;
    return S_OK;
}
HRESULT CRecordingServices::StartFtpService(const SFtpPollSettings& s) {
    // The last two values go in with one arg call, so a "%4" inside the LED name is not taken for
    // a place marker.
    calls << QStringLiteral("start-ftp %1 %2 %3 %4")
                 .arg(s.server)
                 .arg(s.commandIntervalS)
                 .arg(s.ledName, s.localFolder);
    m_manager = true;
    return S_OK;
}
void CRecordingServices::StopFtpService() {
    calls << QStringLiteral("stop-ftp");
}
void CRecordingServices::OnPlayerAnswer(uint32_t kind, const uint8_t*, uint32_t bytes) {
    calls << QStringLiteral("answer %1 %2").arg(kind).arg(bytes);
}

// A zombie counts as ended, because a killed child keeps its /proc entry until its parent reaps
// it. The state letter stands two places after the last ')'; searching from the end copes with a
// program name that itself contains ')'.
bool ProcessRuns(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line[close + 2] != 'Z';
}

void DaemonTest::SetUp() {
    ASSERT_TRUE(m_root.isValid());
    m_daemonHome = m_root.filePath("daemon");
    m_runtime = m_root.filePath("run");
    m_control = m_root.filePath("control");
    m_log = m_root.filePath("events.log");
    for (const QString& d : {m_daemonHome, m_runtime, m_control}) QDir().mkpath(d);
    chmod(m_runtime.toLocal8Bit().constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit());
    qputenv("LUMENTIDE_HOME", m_daemonHome.toLocal8Bit());
    // Programs the daemon starts inherit these.
    qputenv("LT_FAKE_MAIN_LOG", m_log.toLocal8Bit());
    qputenv("LT_FAKE_MAIN_CONTROL", m_control.toLocal8Bit());
    // The environment outlives a single test, so switches set by an earlier one are cleared here.
    qunsetenv("LT_FAKE_MAIN_SINGLE");
    qunsetenv("LT_FAKE_MAIN_KEEP_ON_QUIT");
    qunsetenv("LT_FAKE_MAIN_REBOOT");
    // The main program beside the daemon, for the scheduled starts.
    QFile::link(LT_FAKE_MAIN, m_daemonHome + "/Lumentide");
    m_frame = std::make_unique<CMainFrame>(&m_services, &m_clock, &m_queue);
    ASSERT_EQ(m_frame->Create(), S_OK);
}

void DaemonTest::TearDown() {
    // The frame goes first, or its watchdog could start replacements for the programs killed
    // below.
    m_frame.reset();
    // Also the programs the daemon started on its own.
    // Only pids that still run the fake: an ended one's pid may be another's by now.
    for (qint64 pid : Started()) KillPlayerProcess(int32_t(pid), QFileInfo(LT_FAKE_MAIN).canonicalFilePath());
    for (auto& p : m_processes) p->waitForFinished(2000);
    m_processes.clear();
}

void DaemonTest::WriteSettings(const QString& folder, const SFakeSettings& s) {
    QDir().mkpath(folder);
    CZk4Config config;
    config.Init(folder + "/LUMENTIDE.cfg");
    config.SetEnableLive(s.enLive);
    config.SetEnalbleFtpManager(s.enFtp);
    config.SetLivePort(s.livePort);
    config.SetCmdUpdateTime(s.cmdUpdateTime);
    auto at = [](const QTime& t) {
        SYSTEMTIME st;
        st.wYear = 2026, st.wMonth = 12, st.wDay = 27;
        st.wHour = uint16_t(t.hour()), st.wMinute = uint16_t(t.minute()), st.wSecond = uint16_t(t.second());
        return st;
    };
    config.SetIsMonitorStart(s.monitorStart);
    config.SetIsMonitorEnd(s.monitorEnd);
    // A default QTime is invalid and leaves the config's own time untouched.
    if (s.startTime.isValid()) config.SetMonitorStartTime(at(s.startTime));
    if (s.endTime.isValid()) config.SetMonitorEndtTime(at(s.endTime));
    ASSERT_EQ(config.Save(), S_OK);
}

qint64 DaemonTest::StartFakeMain(const QString& home, const QStringList& env) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LUMENTIDE_HOME", home);
    // Only the first '=' separates: "A=b=c" sets A to "b=c". These entries come after
    // LUMENTIDE_HOME and can override it.
    for (const QString& e : env) environment.insert(e.section('=', 0, 0), e.section('=', 1));
    process->setProcessEnvironment(environment);
    process->setProgram(LT_FAKE_MAIN);
    process->start();
    if (!process->waitForStarted(5000)) return -1;
    const qint64 pid = process->processId();
    // Kept until TearDown, because destroying a QProcess kills its program.
    m_processes.push_back(std::move(process));
    return pid;
}

// The frame owns the returned record, so the pointer is good only while the frame keeps it. Null
// after the time-out.
_tagAppMonitored* DaemonTest::WaitRegistered(qint64 pid) {
    _tagAppMonitored* found = nullptr;
    Until([&] {
        for (const auto& r : m_frame->Records())
            if (r->processId == pid && !r->programPath.isEmpty() && CMainFrame::IsLiveWindow(r->window))
                found = r.get();
        return found != nullptr;
    });
    return found;
}

void DaemonTest::Order(qint64 pid, const QString& order) {
    QFile file(m_control + '/' + QString::number(pid));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write((order + '\n').toUtf8());
}

QStringList DaemonTest::Log() const {
    QFile file(m_log);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Matches by prefix: for pid 42 and "block", the line "42 block 629 274" yields "block 629 274".
// The space after the pid keeps out the lines of pid 421.
QStringList DaemonTest::LogOf(qint64 pid, const QString& event) const {
    QStringList out;
    const QString prefix = QString::number(pid) + ' ' + event;
    for (const QString& line : Log())
        if (line.startsWith(prefix)) out << line.mid(QString::number(pid).size() + 1);
    return out;
}

// Programs that have ended since stay in the list.
QList<qint64> DaemonTest::Started() const {
    QList<qint64> pids;
    for (const QString& line : Log())
        if (line.section(' ', 1, 1) == "start") pids << line.section(' ', 0, 0).toLongLong();
    return pids;
}

bool DaemonTest::Until(const std::function<bool()>& done, int timeoutMs) {
    return lt::test::WaitFor(done, timeoutMs);
}

void DaemonTest::Spin(int ms) {
    lt::test::Pump(ms);
}
