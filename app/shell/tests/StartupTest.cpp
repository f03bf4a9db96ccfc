// Start-up and shut-down of the real program, each case with its own module
// folder and lock folder, under the suite's X server. The program reports
// its messages and what its main window shows on its diagnostics categories,
// which these tests switch on; keys reach it through the X server.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <tuple>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <functional>
#include <memory>

#include "ltplatform/copydata/copydata.h"
#include "ltsupport/LoopbackPort.h"
#include "ltsupport/NonRegularFiles.h"
#include "ltsupport/StalledFile.h"
#include "zk4common/Zk4Config.h"

namespace {

// The path is compiled in by the build; the sample project and the daemon are looked for beside
// the program.
const QString kProgram = QStringLiteral(LT_PROGRAM);
const QString kSample = QFileInfo(kProgram).absolutePath() + QStringLiteral("/samples/sample.tdn");

bool HaveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Blocks until the tool ends or the time is up. A failed start, a timeout or no match can all give
// an empty string, which callers take as nothing found.
QString Xdotool(const QStringList& args, int timeoutMs = 5000) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(timeoutMs)) p.kill();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Window ids of visible windows whose name matches.
QString FindWindow(const QString& name, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // The name is a regular expression, so a part of the title is enough and "^Login$" asks
        // for the whole of it.
        const QString ids = Xdotool(
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
        // With several matches the last id listed is used.
        if (!ids.isEmpty()) return ids.split(u'\n').back();
        QThread::msleep(100);
    }
    return {};
}

// The key command names no window and so goes to whichever has the focus; --sync waits until the
// focus has really moved, or the keys could land elsewhere.
void Keys(const QString& window, const QStringList& keys) {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
}

// The pause of 30 ms between characters gives the dialog time to take each one.
void Type(const QString& window, const QString& text) {
    Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

// One module folder: settings, user file, Temp.
class Home {
public:
    // A temporary folder is open to its owner alone. The widened mode lets the cases that run the
    // program as user 65534 read and write in it.
    Home() {
        EXPECT_TRUE(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0777);
    }
    QString Path(const QString& rel = {}) const { return rel.isEmpty() ? m_dir.path() : m_dir.filePath(rel); }
    // Written through CZk4Config and not as hand-made XML, while Setting reads the saved text back
    // without that class, so a check sees what is really on disk.
    void Settings(const std::function<void(CZk4Config&)>& change) {
        CZk4Config c;
        c.Init(Path(QStringLiteral("LUMENTIDE.cfg")));
        change(c);
        c.Save();
    }
    // Gives the first element of that name as a number, or -1 when the file or the element is
    // missing. For <IsRebooting>0</IsRebooting> the 12 characters after the tag are
    // "0</IsRebooti", cut at '<' to "0". Text that is no number gives 0.
    int Setting(const char* element) const {
        QFile f(Path(QStringLiteral("LUMENTIDE.cfg")));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray xml = f.readAll();
        const QByteArray open = QByteArray("<") + element + ">";
        const qsizetype at = xml.indexOf(open);
        return at < 0 ? -1 : xml.mid(at + open.size(), 12).split('<').front().toInt();
    }
    // Creates the folders on the way and replaces an old file. The file is closed on return, so a
    // program started next reads all of it.
    void Write(const QString& rel, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
        QFile f(Path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private:
    // The folder is deleted with the object, so a Home is declared before the runs that use it:
    // the runs are destroyed first and no process is left working in a deleted folder.
    QTemporaryDir m_dir;
};

// One run of the program.
class ProgramRun {
public:
    ProgramRun(const Home& home, const QString& locks, QStringList args = {}, QStringList wrapper = {},
               QStringList extraEnv = {}) {
        // Starts from the test's own environment, which carries DISPLAY, and then overrides single
        // variables.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMENTIDE_HOME"), home.Path());
        env.insert(QStringLiteral("LUMENTIDE_LOCK_DIR"), locks);
        // The window and message lines are info output of these categories; without the rule
        // WaitFor, Report and Messages would have nothing to find.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lt.shell.*.info=true"));
        // The shell's own code is leak-checked in process by its gui tests;
        // here the GL driver, unloaded before the check, leaves frames no
        // suppression can name.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Split at the first '=' only, so a value may itself contain one. Coming last, these
        // entries win over the ones set above.
        for (const QString& kv : extraEnv) env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        // Only standard error goes into the log; what the program prints on standard output stays
        // apart from the diagnostics lines.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        if (wrapper.isEmpty()) {
            m_process.start(kProgram, args);
        } else {
            // The wrapper's own arguments come first, then the program and its arguments. The
            // wrappers used here, setpriv and a shell with exec, replace themselves by the
            // program, so the process id and the signals are the program's own.
            m_process.start(wrapper.front(), wrapper.mid(1) + QStringList{kProgram} + args);
        }
        m_started.start();
        EXPECT_TRUE(m_process.waitForStarted(5000));
    }
    // A run left over by a failed check is killed outright, so none of the program's closing work
    // happens: its settings and Temp stay as they were at that moment.
    ~ProgramRun() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Waits for a diagnostics line holding text; false on timeout or end.
    bool WaitFor(const QString& text, int timeoutMs = 30000) {
        // The log is kept from the start of the run, so a text reported earlier is found at once.
        // That also means a second occurrence of the same text cannot be waited for this way.
        QElapsedTimer t;
        t.start();
        while (!m_log.contains(text)) {
            if (t.elapsed() > timeoutMs) return false;
            // The last lines may still be in the pipe when the end is noticed, so they are fetched
            // before the answer is given.
            if (m_process.state() == QProcess::NotRunning) {
                m_log += QString::fromUtf8(m_process.readAllStandardError());
                return m_log.contains(text);
            }
            // Short waits keep both the time limit and the end of the process in view; they also
            // drive QProcess, as no event loop runs here.
            m_process.waitForReadyRead(100);
            m_log += QString::fromUtf8(m_process.readAllStandardError());
        }
        return true;
    }
    bool Ended(int timeoutMs = 30000) {
        // waitForFinished returns false for a process already known to have ended, so the state is
        // asked first.
        const bool done = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return done;
    }
    // For a run not yet seen to have ended: afterwards processId() is 0, and a signal to 0 goes to
    // the test's own process group.
    void Signal(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    // True once the process has ended (a zombie or reaped), looked up in
    // /proc so that no pipe a child of it still holds delays the answer; its
    // output is read meanwhile.
    bool GoneWithin(int ms) {
        const QString stat = QStringLiteral("/proc/%1/stat").arg(m_process.processId());
        QElapsedTimer t;
        t.start();
        for (;;) {
            m_log += QString::fromUtf8(m_process.readAllStandardError());
            QFile f(stat);
            if (!f.open(QIODevice::ReadOnly)) return true;
            const QByteArray line = f.readAll();
            // The line looks like "123 (Lumentide) S 1 ...". The name may itself contain a
            // bracket, so the last ')' counts and the state letter stands two places after it.
            // Without any ')' the result is 1, which the next check rejects.
            const qsizetype state = line.lastIndexOf(')') + 2;
            if (state >= 2 && state < line.size() && line[state] == 'Z') return true;
            if (t.elapsed() > ms) return false;
            QThread::msleep(10);
        }
    }
    qint64 Pid() const { return m_process.processId(); }
    // -1 stands for an end by a signal, so a test expecting 0 after SIGTERM also shows that the
    // program handled the signal and closed by itself.
    int ExitCode() const {
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    const QString& Log() const { return m_log; }
    qint64 ElapsedMs() const { return m_started.elapsed(); }
    // The value after "window <key>=" on the window report.
    QString Report(const QString& key) const {
        const QString mark = QStringLiteral("window ") + key + u'=';
        const qsizetype at = m_log.indexOf(mark);
        return at < 0 ? QString() : m_log.mid(at + mark.size()).section(u'\n', 0, 0).section(u' ', 0, 0);
    }
    // Keeps the whole rest of the line where Report stops at the first blank: for "window
    // toolbars=1,1 enabled2=0" this gives "1,1 enabled2=0" and Report gives "1,1". Both read the
    // first line with that key, not a later one.
    QString ReportLine(const QString& key) const {
        const QString mark = QStringLiteral("window ") + key + u'=';
        const qsizetype at = m_log.indexOf(mark);
        return at < 0 ? QString() : m_log.mid(at + mark.size()).section(u'\n', 0, 0);
    }
    // The keys of the messages in the order shown. In "lt.shell.message: message IDS_KEY_WRONG"
    // the key is the third word, field 2 counted from 0.
    QStringList Messages() const {
        QStringList keys;
        for (const QString& line : m_log.split(u'\n'))
            if (line.startsWith(QLatin1String("lt.shell.message: message ")))
                keys << line.section(u' ', 2, 2);
        return keys;
    }

private:
    QProcess m_process;
    QString m_log;
    QElapsedTimer m_started;
};

// Gives each case a lock folder of its own and skips it where no X server or no xdotool is at
// hand. A skip in SetUp keeps the test body from running.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "needs an X server (DISPLAY)";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "needs xdotool";
        // Static because Qt keeps a reference to argc for the life of the application. The
        // application itself is needed for grabbing the window's picture and is shared by the
        // cases.
        static int argc = 0;
        if (!QGuiApplication::instance()) new QGuiApplication(argc, nullptr);
        ASSERT_TRUE(m_locks.isValid());
        // As /run/lock: open to all, and the programs make their folder in it.
        ::chmod(QFile::encodeName(m_locks.path()).constData(), 01777);
    }
    // The subfolder is left for the program to create, so that its owner and mode are the
    // program's choice and can be checked.
    QString Locks() const { return m_locks.path() + QStringLiteral("/lumentide"); }
    QTemporaryDir m_locks;
};

TEST_F(StartupTest, SampleReachesTheMainWindowAndANormalCloseCleansUp) {
    Home home;
    ProgramRun run(home, Locks(), {kSample});
    ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
    EXPECT_EQ(run.ReportLine(QStringLiteral("title")), u"Lumentide LED Player - sample.tdn");
    EXPECT_EQ(run.ReportLine(QStringLiteral("menus")),
              u"&File|&Control|&Tools|&Language|&Settings|&Debug|&Help");
    EXPECT_EQ(run.Report(QStringLiteral("toolbars")), u"1,1");
    EXPECT_EQ(run.Report(QStringLiteral("notfound")), u"0");
    EXPECT_TRUE(run.Log().contains(u"window panes tree=1 treeEnabled=1 nodes=4 property=1"))
        << run.Log().toStdString();
    // This setting is the mark of an abnormal end: set while the program runs and cleared by an
    // orderly close, it survives a crash or a kill, and the next start finds it.
    EXPECT_EQ(home.Setting("IsExitOnException"), 1) << "on while the program runs";

    // What the X server shows of the window: a picture, not an empty frame.
    const WId id = WId(run.Report(QStringLiteral("shown id")).toULongLong());
    // The window is reported before everything in it need be painted; without the pause the
    // picture could still be blank.
    QThread::msleep(500);
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(id).toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 600);
    QSet<QRgb> colours;
    // Every third pixel in both directions is a ninth of the picture, enough to tell a painted
    // window from a blank one, which would give very few colours.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << "menus, tool bar pictures and panes";
    // Left in the temporary folder for a person to look at.
    shot.save(QDir::temp().filePath(QStringLiteral("lumentide-main-window.png")));

    // Written only now, with the window up, so that their removal is the work of the close and not
    // of the start.
    for (const char* name : {"a.mtxtbmp", "b.stxtbmp", "c.tbs", "keep.png"})
        home.Write(QStringLiteral("Temp/") + QLatin1String(name), "1");
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.ExitCode(), 0) << run.Log().toStdString();
    EXPECT_EQ(home.Setting("IsExitOnException"), 0);
    EXPECT_EQ(QDir(home.Path(QStringLiteral("Temp"))).entryList(QDir::Files),
              QStringList{QStringLiteral("keep.png")});
}

TEST_F(StartupTest, OneInstancePerPcOrPerFolderAndLocksDieWithTheirProcess) {
    Home a, b;
    // Both folders allow several instances at first; the second half of the test switches this off
    // again.
    for (Home* h : {&a, &b}) h->Settings([](CZk4Config& c) { c.SetAllowMultiApp(1); });
    auto first = std::make_unique<ProgramRun>(a, Locks());
    ASSERT_TRUE(first->WaitFor(QStringLiteral("window shown")));
    // A file of the kind that is deleted at start-up and close. It shows whether the refused
    // second start touched the folder: the locks must be checked before any cleaning.
    a.Write(QStringLiteral("Temp/busy.tbs"), "1");
    {
        ProgramRun second(a, Locks());
        ASSERT_TRUE(second.Ended(2000)) << "a second start from the same folder ends at once";
        EXPECT_LT(second.ElapsedMs(), 2000);
        EXPECT_FALSE(second.Log().contains(u"window shown"));
        EXPECT_TRUE(second.Messages().isEmpty()) << "without a message";
        EXPECT_TRUE(QFile::exists(a.Path(QStringLiteral("Temp/busy.tbs"))))
            << "the running instance's Temp stays";
    }
    {
        ProgramRun beside(b, Locks());
        EXPECT_TRUE(beside.WaitFor(QStringLiteral("window shown"))) << "multi-app: another folder runs";
    }
    // A killed program cannot release anything itself; the kernel drops its flock locks when the
    // process ends, so no stale lock file can block the next start.
    first->Signal(SIGKILL);
    ASSERT_TRUE(first->Ended());
    first.reset();
    for (Home* h : {&a, &b}) h->Settings([](CZk4Config& c) { c.SetAllowMultiApp(0); });
    ProgramRun after(a, Locks());
    EXPECT_TRUE(after.WaitFor(QStringLiteral("window shown"))) << "the killed instance's locks are gone";
    // The run before it is still alive and holds the lock for the whole PC, so even another folder
    // is refused.
    ProgramRun other(b, Locks());
    EXPECT_TRUE(other.Ended(2000)) << "without multi-app only one per PC";
}

TEST_F(StartupTest, SelfRestartRunsBesideTheOldInstanceThenHoldsTheLocks) {
    Home home;
    auto old = std::make_unique<ProgramRun>(home, Locks());
    ASSERT_TRUE(old->WaitFor(QStringLiteral("window shown")));
    // Set while the old instance still runs and holds its locks, as a program restarting itself
    // does. The next start is let past the instance test because of it.
    home.Settings([](CZk4Config& c) { c.SetIsRebooting(1); });
    ProgramRun restarted(home, Locks());
    ASSERT_TRUE(restarted.WaitFor(QStringLiteral("window shown"))) << restarted.Log().toStdString();
    // Were the mark to stay, every later start would get past the instance test as well.
    EXPECT_EQ(home.Setting("IsRebooting"), 0) << "cleared by the start it let through";
    old->Signal(SIGKILL);
    ASSERT_TRUE(old->Ended());
    old.reset();
    // Three polling intervals, so the locks have been taken before the next start tries them.
    QThread::msleep(1500);  // the restarted instance polls for the locks twice a second
    ProgramRun further(home, Locks());
    // Refused although the first instance is gone, which shows that the restarted one really took
    // the locks over.
    EXPECT_TRUE(further.Ended(2000)) << "the restarted instance now holds the locks";
    EXPECT_FALSE(further.Log().contains(u"window shown"));
}

TEST_F(StartupTest, RootOrTheSystemGroupOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    Home home;
    {
        // User 65534 with no extra groups is outside the allowed group, which LUMENTIDE_GROUP sets
        // to root here. HOME points to a folder this user can write to.
        ProgramRun outsider(home, Locks(), {},
                            {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                             QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")},
                            {QStringLiteral("LUMENTIDE_GROUP=root"), QStringLiteral("HOME=/tmp")});
        ASSERT_TRUE(outsider.WaitFor(QStringLiteral("message IDS_RUNASADMIN")))
            << outsider.Log().toStdString();
        outsider.Signal(SIGTERM);  // the message box
        EXPECT_TRUE(outsider.Ended());
        EXPECT_FALSE(outsider.Log().contains(u"window shown"));
    }
    // The same user with group 0 added as a supplementary group: membership is enough, the user
    // need not be root.
    ProgramRun member(home, Locks(), {},
                      {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                       QStringLiteral("--regid=65534"), QStringLiteral("--groups=0")},
                      {QStringLiteral("LUMENTIDE_GROUP=root"), QStringLiteral("HOME=/tmp")});
    EXPECT_TRUE(member.WaitFor(QStringLiteral("window shown"))) << member.Log().toStdString();
}

TEST_F(StartupTest, ALockOfAnotherUserIsSaidAndOutsidersCannotOpenTheLocks) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hold a lock as another user";
    Home home;
    // The lock files as an instance of the group (root here) leaves them.
    const QStringList group{QStringLiteral("LUMENTIDE_GROUP=root")};
    {
        // A complete run creates the lock folder and files with the program's own modes; they stay
        // after it ends, and the checks below look at them.
        ProgramRun first(home, Locks(), {}, {}, group);
        ASSERT_TRUE(first.WaitFor(QStringLiteral("window shown"))) << first.Log().toStdString();
        first.Signal(SIGTERM);
        ASSERT_TRUE(first.Ended());
    }
    const QString file = Locks() + QStringLiteral("/LUMENTIDE.exe");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // Owner and group may open the file, others may not.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, 0u);
    ASSERT_EQ(::stat(QFile::encodeName(Locks()).constData(), &st), 0);
    // The leading 2 is the set-group-id bit: files made in the folder inherit its group, so every
    // member can open the locks whichever member created them.
    EXPECT_EQ(st.st_mode & 07777, 02770u);

    // Outside the group: not even opened.
    {
        // The flock tool runs as the outsider. The folder gives others no access, so the tool
        // fails at opening the file and never gets to the lock.
        QProcess outsider;
        outsider.setProcessChannelMode(QProcess::MergedChannels);
        outsider.start(QStringLiteral("setpriv"),
                       {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral("flock"), QStringLiteral("-n"), file,
                        QStringLiteral("true")});
        ASSERT_TRUE(outsider.waitForFinished(10000));
        EXPECT_NE(outsider.exitCode(), 0);
        EXPECT_TRUE(outsider.readAll().contains("Permission denied"));
    }
    // A member holds it: the start is refused, and says by whom.
    QProcess holder;
    // The tool takes the lock as a member of the group and keeps it while its sleep runs, standing
    // in for an instance of another user.
    holder.start(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--groups=0"),
         QStringLiteral("flock"), QStringLiteral("-n"), file, QStringLiteral("sleep"), QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted(5000));
    // Finds out by trying: if the lock can be had, it is taken for a moment and given back by the
    // close. A file that cannot be opened counts as not held.
    auto heldElsewhere = [&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) ::close(fd);
        return held;
    };
    // A started process is only setpriv at first; the lock comes a little later. Starting the
    // program before that would let it in.
    QElapsedTimer waited;
    waited.start();
    while (!heldElsewhere() && waited.elapsed() < 5000) QThread::msleep(20);
    ASSERT_TRUE(heldElsewhere());
    {
        ProgramRun refused(home, Locks(), {}, {}, group);
        ASSERT_TRUE(refused.Ended(5000));
        // "nobody" is the name of user 65534 in the system's user list.
        EXPECT_TRUE(refused.Log().contains(u"already running on this PC for the user nobody"))
            << refused.Log().toStdString();
        EXPECT_FALSE(refused.Log().contains(u"window shown"));
    }
    holder.kill();
    holder.waitForFinished(5000);
}

// The sample with its picture item, and a video item in a second region, both
// naming path.
QString SampleWithMediaAt(const QString& path) {
    QFile sample(kSample);
    if (!sample.open(QIODevice::ReadOnly)) return {};
    const QString xml = QString::fromUtf8(sample.readAll());
    // The 9 is the length of "</Region>", so the slice holds the whole element including its end
    // tag.
    const qsizetype from = xml.indexOf(u"<Region>"), to = xml.indexOf(u"</Region>") + 9;
    if (from <= 0) return {};
    // The copied region becomes the video one by changing its item type from 2 to 3.
    QString video =
        xml.mid(from, to - from).replace(QStringLiteral("<Type>2</Type>"), QStringLiteral("<Type>3</Type>"));
    // The copy must not share ids with its source, so the last digit of each becomes F: an id
    // ending in A1 ends in AF.
    video.replace(QRegularExpression(QStringLiteral("<Id>([0-9A-F-]+)[0-9A-F]</Id>")),
                  QStringLiteral("<Id>\\1F</Id>"));
    QString project = xml.left(to) + video + xml.mid(to);
    // The path put in below is absolute, so the items must no longer count as relative to the
    // project.
    project.replace(QStringLiteral("<IsRelative>1</IsRelative>"),
                    QStringLiteral("<IsRelative>0</IsRelative>"));
    // Escaped because the path goes into XML, where a character such as '&' would break the
    // project.
    project.replace(QStringLiteral(".\\sample.files\\back.bmp"), path.toHtmlEscaped());
    // Both items must name the path. Any other count means the sample no longer has the expected
    // form, and the empty result makes the caller fail instead of testing the wrong project.
    return project.count(path.toHtmlEscaped()) == 2 ? project : QString();
}

// Media naming a pipe, a device, a folder or a dangling link: the window shows
// (the renderers refuse the path instead of blocking in its open) and SIGTERM
// ends the program.
TEST_F(StartupTest, MediaThatNamesNoRegularFileNeitherHoldsTheWindowNorTheEnd) {
    Home home;
    for (const auto& [what, path] : lt::testsupport::NonRegularFiles(home.Path())) {
        SCOPED_TRACE(what);
        const QString project = SampleWithMediaAt(path);
        ASSERT_FALSE(project.isEmpty());
        home.Write(QStringLiteral("special.tdn"), project.toUtf8());
        ProgramRun run(home, Locks(), {home.Path(QStringLiteral("special.tdn"))});
        ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
        run.Signal(SIGTERM);
        // A reader stuck in opening a pipe would hold the process beyond this limit.
        EXPECT_TRUE(run.Ended(10000)) << run.Log().toStdString();
    }
}

// A regular picture on a mount that stalls: the command-line project's media
// open off the window thread, so the window shows and answers while the open
// waits, and the project plays once the file comes through.
TEST_F(StartupTest, AStalledMediaFileHoldsNeitherTheWindowNorTheEnd) {
    Home home;
    QFile back(QFileInfo(kSample).absolutePath() + QStringLiteral("/sample.files/back.bmp"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray picture = back.readAll();
    // In the first round the file comes through and the project has to play; in the second it
    // never does, and the end must not wait for the open that is still pending.
    for (const bool release : {true, false}) {
        SCOPED_TRACE(release ? "released" : "stopped while stalled");
        lt::testsupport::StalledFile stalled(home.Path(QStringLiteral("slow.bmp")), picture);
        // The stall needs a privilege the test may not have. Without it the file would open
        // normally and the test would prove nothing.
        if (!stalled.Stalls()) GTEST_SKIP() << "needs CAP_SYS_ADMIN for a fanotify permission mark";
        home.Write(QStringLiteral("slow.tdn"), SampleWithMediaAt(stalled.Path()).toUtf8());
        ProgramRun run(home, Locks(), {home.Path(QStringLiteral("slow.tdn"))});
        ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"), 10000)) << run.Log().toStdString();
        if (release) {
            stalled.Release();
            EXPECT_TRUE(run.WaitFor(QStringLiteral("window playing=1"), 10000)) << run.Log().toStdString();
        }
        run.Signal(SIGTERM);
        // Measured on the process itself, before Ended, which can also be kept waiting by a child
        // that still holds the output pipe.
        EXPECT_TRUE(run.GoneWithin(5000)) << run.Log().toStdString();
        EXPECT_TRUE(run.Ended(10000));
    }
}

// The condition is tried before the clock is looked at, so it is checked at least once. The limit
// is only noticed between two tries; a slow condition adds its own time.
bool Until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(50);
    }
    return true;
}

// Makes a real connection to the loopback address and closes it at once; it succeeds only if a
// process is listening on the port.
bool Listening(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The main program whose window endpoint is in the runtime folder; 0 when
// none is there.
qint64 MainProgramOf(const QString& runtime) {
    // Sockets are listed under the System filter; without it the endpoints would not appear.
    for (const QString& name : QDir(runtime + QStringLiteral("/lumentide")).entryList(QDir::System)) {
        lt::copydata::SPeer peer;
        // A killed program can leave its socket file behind, so the name alone proves nothing: the
        // endpoint has to be live, must not be the daemon's, and its process must run the main
        // program.
        if (name != QLatin1String(lt::copydata::kDaemonEndpoint) &&
            lt::copydata::IsLive(name.toStdString(), &peer) &&
            QFileInfo(QString::fromStdString(lt::copydata::ExecutableOf(peer.pid))).fileName() ==
                u"Lumentide")
            return peer.pid;
    }
    return 0;
}

// The daemon under the test's runtime folder; 0 when none is there.
qint64 DaemonPid() {
    // Looks in the runtime folder of this test process, so a test has to put XDG_RUNTIME_DIR into
    // its own environment as well as into the program's.
    lt::copydata::SPeer peer;
    return lt::copydata::IsLive(lt::copydata::kDaemonEndpoint, &peer) ? qint64(peer.pid) : 0;
}

// The main program and its daemon as the run command starts them, with the
// protocol server on: the program starts its daemon and registers once the
// daemon's endpoint is there, so the port opens at every start; a frozen
// program is ended and started again by the watchdog; a daemon killed and
// started by hand is registered with again.
TEST_F(StartupTest, TheDaemonServesAndWatchesWhicheverStartsFirst) {
    Home home;
    // A port found free for this run keeps the test clear of a real server on the machine.
    const uint16_t port = ltsupport::FreeLoopbackPort();
    home.Settings([&](CZk4Config& c) {
        c.SetEnableLive(1);
        c.SetLivePort(port);
        c.SetIsMonitorStart(0);
        c.SetIsRebootOnException(1);
    });
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    // For the test's own lookups of the daemon; the list below passes the same folder to the
    // programs started.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QStringList env{QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()};
    auto daemonPid = DaemonPid;
    // Each daemon that serves is ended: a program started anew starts one of
    // its own, which takes over when the one before goes.
    auto endDaemon = [&] {
        // Kills whatever daemon is live at each try, since another may take over from the one just
        // killed. The port has to be closed too, or the next round could find the old server still
        // listening and pass wrongly.
        return Until(
            [&] {
                if (const qint64 pid = daemonPid()) ::kill(pid_t(pid), SIGKILL);
                return daemonPid() == 0 && !Listening(port);
            },
            10000);
    };

    // Repeated because program and daemon start side by side and either may be ready first; a
    // registration sent too early would show as a port that stays closed in some rounds.
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE(start);
        ProgramRun run(home, Locks(), {kSample}, {}, env);
        ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
        EXPECT_TRUE(Until([&] { return Listening(port); }, 10000)) << "the protocol port";
        // Closing while serving asks first: the test ends it outright.
        run.Signal(SIGKILL);
        ASSERT_TRUE(run.Ended());
        ASSERT_TRUE(endDaemon());
    }

    // The daemon first, by hand (its output, which the programs it starts
    // inherit, outlives the test's pipes): a frozen program is ended and
    // started anew by the watchdog, after 50 silent steps of 300 ms.
    auto startDaemon = [&](QProcess& daemon) {
        QProcessEnvironment daemonEnv = QProcessEnvironment::systemEnvironment();
        // As the main program's own: the programs it starts get the same.
        daemonEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        daemonEnv.insert(QStringLiteral("LUMENTIDE_HOME"), home.Path());
        daemonEnv.insert(QStringLiteral("LUMENTIDE_LOCK_DIR"), Locks());
        daemonEnv.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        daemon.setProcessEnvironment(daemonEnv);
        daemon.setStandardOutputFile(QProcess::nullDevice());
        daemon.setStandardErrorFile(QProcess::nullDevice());
        daemon.start(QFileInfo(kProgram).absolutePath() + QStringLiteral("/TideMonitor"), {});
        // Being started is not enough: the endpoint must be live and belong to this very process,
        // not to a daemon left from before.
        return daemon.waitForStarted(5000) && Until([&] { return daemonPid() == daemon.processId(); }, 10000);
    };
    QProcess first;
    ASSERT_TRUE(startDaemon(first));
    // No new daemon is needed here, so this covers the order opposite to the loop above.
    auto frozen = std::make_unique<ProgramRun>(home, Locks(), QStringList{kSample}, QStringList{}, env);
    ASSERT_TRUE(frozen->WaitFor(QStringLiteral("window shown")));
    ASSERT_TRUE(Until([&] { return Listening(port); }, 10000)) << "the daemon that was there first";
    // Kept now because the process id is no longer available once the end has been seen.
    const qint64 stopped = frozen->Pid();
    // A stopped process still exists and keeps its sockets and locks but does nothing more, which
    // is what a hang looks like from outside.
    frozen->Signal(SIGSTOP);
    // 50 steps of 300 ms are 15 s of silence; the limit of 60 s leaves room for a loaded machine.
    EXPECT_TRUE(frozen->Ended(60000)) << "the watchdog ends the frozen program";
    qint64 restarted = 0;
    // The id must differ from the frozen one, whose endpoint may otherwise still be taken for a
    // live program.
    EXPECT_TRUE(Until(
        [&] { return (restarted = MainProgramOf(runtime.path())) != 0 && restarted != stopped; }, 60000))
        << "and starts it again";
    frozen.reset();

    // The daemon killed and started by hand: the program registers with it
    // again, so its settings open the port once more.
    ASSERT_TRUE(endDaemon());
    QProcess byHand;
    ASSERT_TRUE(startDaemon(byHand));
    EXPECT_TRUE(Until([&] { return Listening(port); }, 10000)) << "a registration reached the new daemon";

    // The daemon started this program, so no QProcess here owns it and it has to be ended by its
    // id.
    if (restarted > 0) ::kill(pid_t(restarted), SIGKILL);
    for (QProcess* daemon : {&first, &byHand}) {
        daemon->kill();
        daemon->waitForFinished(5000);
    }
    // The folder goes with this test; later ones must not look for endpoints in it.
    qunsetenv("XDG_RUNTIME_DIR");
}

// The daily restart as real processes: the running program starts its own
// executable again and ends with 0; the new one, let past the single-instance
// test once, opens its window. Both write their diagnostics to one file:
// the new one outlives the old one's pipe.
TEST_F(StartupTest, TheDailyRestartStartsTheProgramAgainAndTheOldOneEndsWithZero) {
    Home home;
    // Far enough ahead for the program to be up and waiting when the moment comes.
    const QTime at = QTime::currentTime().addSecs(10);
    // QTime wraps round at midnight: 23:59:55 plus 10 s is 00:00:05, which is earlier than now.
    if (at < QTime::currentTime()) GTEST_SKIP() << "too close to midnight";
    home.Settings([&](CZk4Config& c) {
        c.SetIsMonitorReboot(1);
        SYSTEMTIME t{};
        // A fixed valid date; only the time of day below depends on when the test runs.
        t.wYear = 2026;
        t.wMonth = 1;
        t.wDay = 1;
        t.wHour = uint16_t(at.hour());
        t.wMinute = uint16_t(at.minute());
        t.wSecond = uint16_t(at.second());
        c.SetMonitorRebootTime(t);
    });
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString log = home.Path() + QStringLiteral("/both.log");
    auto text = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Counts over both programs: 1 once the old window is up, 2 once the new one is.
    auto shown = [&] { return text().count("window shown"); };
    qint64 restarted = 0;
    {
        // ProgramRun puts the program after the wrapper, where the shell sees it as $0. exec keeps
        // the process id, and the append mode lets both programs write to the file without
        // overwriting each other. The run's own log stays empty, so the file is read instead of
        // using WaitFor.
        ProgramRun old(
            home, Locks(), {},
            {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exec \"$0\" 2>>'%1'").arg(log)},
            {QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()});
        ASSERT_TRUE(Until([&] { return shown() == 1; }, 30000));
        ASSERT_TRUE(old.Ended(60000)) << "the old one ends at the restart time\n" << text().toStdString();
        // The restart is an orderly close, not a crash, so a supervisor sees success.
        EXPECT_EQ(old.ExitCode(), 0);
        EXPECT_TRUE(Until([&] { return shown() == 2; }, 60000)) << "the new one opens its window\n"
                                                                << text().toStdString();
        restarted = MainProgramOf(runtime.path());
        EXPECT_NE(restarted, 0);
        EXPECT_NE(restarted, old.Pid());
    }
    EXPECT_EQ(home.Setting("IsRebooting"), 0) << "cleared by the start it let through";
    // The restarted program is no child of this test and would outlive it.
    if (restarted > 0) ::kill(pid_t(restarted), SIGKILL);
    if (const qint64 daemon = DaemonPid()) ::kill(pid_t(daemon), SIGKILL);
    qunsetenv("XDG_RUNTIME_DIR");
}

// While serving, the close box refuses or asks; a stop signal still closes
// in that order first (its message shows) and ends the program within 5 s.
TEST_F(StartupTest, AStopSignalEndsTheProgramWithinFiveSecondsWhileServing) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QStringList env{QStringLiteral("XDG_RUNTIME_DIR=") + runtime.path()};
    const uint16_t port = ltsupport::FreeLoopbackPort();
    // With 0 the close box refuses to quit the service, with 1 it warns and asks; the message
    // expected in the log tells the two apart.
    for (const auto& [allowQuit, message] :
         {std::pair{0, "LumentideCloseInfo_QuitSerive"}, std::pair{1, "LumentideCloseInfo_WarnConnection"}}) {
        SCOPED_TRACE(message);
        Home home;
        // The value is copied under a new name because capturing a structured binding directly is
        // not allowed by every language standard.
        home.Settings([&, allow = allowQuit](CZk4Config& c) {
            c.SetEnableLive(1);
            c.SetLivePort(port);
            c.SetIsMonitorStart(0);
            c.SetAllowQuitService(allow);
        });
        ProgramRun run(home, Locks(), {}, {}, env);
        ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
        run.Signal(SIGTERM);
        // Looks at the process itself: the daemon it started may still hold the output pipe, and
        // waiting for that would distort the five seconds.
        EXPECT_TRUE(run.GoneWithin(5000)) << run.Log().toStdString();
        EXPECT_TRUE(run.Ended(10000));
        EXPECT_TRUE(run.Log().contains(QStringLiteral("message ") + QLatin1String(message)))
            << "the orderly close came first: " << run.Log().toStdString();
        // The next round uses the same port and should start its own daemon, so this one has to be
        // gone first.
        if (const qint64 daemon = DaemonPid()) ::kill(pid_t(daemon), SIGKILL);
        EXPECT_TRUE(Until([] { return DaemonPid() == 0; }, 10000));
    }
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST_F(StartupTest, StartDelayCountsDownAndEscapeEndsIt) {
    Home home;
    home.Settings([](CZk4Config& c) { c.SetIsWait30s(1); });
    // An uptime of 5 s makes the machine look freshly booted, whatever its real uptime, so the
    // start delay applies.
    ProgramRun run(home, Locks(), {}, {}, {QStringLiteral("LUMENTIDE_UPTIME_MS=5000")});
    const QString at30 = FindWindow(QStringLiteral("starts in 30 s"), 20000);
    ASSERT_FALSE(at30.isEmpty()) << run.Log().toStdString();
    // The title is where the countdown shows; seeing 30 and then 29 proves that it runs.
    const QString at29 = FindWindow(QStringLiteral("starts in 29 s"), 5000);
    ASSERT_FALSE(at29.isEmpty());
    EXPECT_FALSE(run.Log().contains(u"window shown"));
    Keys(at29, {QStringLiteral("Escape")});
    EXPECT_TRUE(run.WaitFor(QStringLiteral("window shown"), 10000)) << "Escape ends the wait";
    // Counted from the start of the process and well under the 30 s of the full wait, so the key
    // must have ended it.
    EXPECT_LT(run.ElapsedMs(), 25000);
}

TEST_F(StartupTest, TempOfTwoGiBIsEmptiedAndALinkOutsideIsNotFollowed) {
    Home home, outside;
    outside.Write(QStringLiteral("keep.txt"), "keep");
    QDir().mkpath(home.Path(QStringLiteral("Temp")));
    {
        // The size comes from resize and takes hardly any real space; the block closes the file
        // before the program starts.
        QFile big(home.Path(QStringLiteral("Temp/big.bin")));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(qint64(2) << 30));
    }
    ASSERT_TRUE(
        QFile::link(outside.Path(QStringLiteral("keep.txt")), home.Path(QStringLiteral("Temp/link.txt"))));
    ASSERT_TRUE(QFile::link(outside.Path(), home.Path(QStringLiteral("Temp/linkdir"))));
    ProgramRun run(home, Locks());
    ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown")));
    // The cleaning belongs to the start and is over when the window is reported, so the folder can
    // be checked while the program still runs.
    EXPECT_TRUE(QDir(home.Path(QStringLiteral("Temp")))
                    .isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside.Path(QStringLiteral("keep.txt"))));
}

TEST_F(StartupTest, LittleFreeSpaceEmptiesTemp) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    Home home;
    const QByteArray temp = QFile::encodeName(home.Path(QStringLiteral("Temp")));
    QDir().mkpath(home.Path(QStringLiteral("Temp")));
    // A file system of 16 MB has little free space however large the real disk is.
    ASSERT_EQ(::mount("tmpfs", temp.constData(), "tmpfs", 0, "size=16m"), 0) << strerror(errno);
    // Written after mounting, as an earlier file would be hidden under the mount. It is one byte
    // long, so the size limit for Temp cannot be what removes it.
    home.Write(QStringLiteral("Temp/page.bin"), "x");
    {
        ProgramRun run(home, Locks());
        EXPECT_TRUE(run.WaitFor(QStringLiteral("window shown")));
        EXPECT_FALSE(QFile::exists(home.Path(QStringLiteral("Temp/page.bin"))));
    }
    ::umount2(temp.constData(), MNT_DETACH);
}

TEST_F(StartupTest, MissingFileWithSilentFlagEndsWithoutAMessage) {
    Home home;
    ProgramRun quiet(home, Locks(), {QStringLiteral("-s"), home.Path(QStringLiteral("missing.tdn"))});
    ASSERT_TRUE(quiet.Ended());
    // The missing file is no failure in the exit code either; silent means a plain end.
    EXPECT_EQ(quiet.ExitCode(), 0);
    EXPECT_TRUE(quiet.Messages().isEmpty()) << quiet.Log().toStdString();
}

TEST_F(StartupTest, RecoveryIsOfferedAfterAnAbnormalEndUnlessNoRecover) {
    Home home;
    // The mark a crashed run would leave, set by hand together with a backup file; the two make
    // the next start offer the recovery.
    home.Settings([](CZk4Config& c) { c.SetIsExitOnException(1); });
    home.Write(QStringLiteral("bwv_files/backup.tdn"), "<Programs/>");
    {
        ProgramRun run(home, Locks(), {QStringLiteral("-xnorecoverx")});
        EXPECT_TRUE(run.WaitFor(QStringLiteral("window shown")));
        EXPECT_TRUE(run.Messages().isEmpty()) << "norecover inside a longer word";
    }
    // Set up anew, since the run above may have changed the mark or the backup.
    home.Settings([](CZk4Config& c) { c.SetIsExitOnException(1); });
    home.Write(QStringLiteral("bwv_files/backup.tdn"), "<Programs/>");
    ProgramRun run(home, Locks());
    ASSERT_TRUE(run.WaitFor(QStringLiteral("message IDS_CMainDailog2_RecoverProgram")))
        << run.Log().toStdString();
    run.Signal(SIGTERM);  // "No": a new project
    EXPECT_TRUE(run.WaitFor(QStringLiteral("window shown")));
    // Declining throws the backup away, so the next start does not offer it again.
    EXPECT_FALSE(QFile::exists(home.Path(QStringLiteral("bwv_files/backup.tdn"))));
}

// The program folder's timed table, on the system's clock: "action.ini"
// standing alone is imported, beside "action.dat" the latter is loaded. A
// record a few seconds ahead runs on a tick of timer 1002; what ran shows
// in the occurrence states beside the table.
TEST_F(StartupTest, TheTimedTableIsImportedOrLoadedAndItsRecordRuns) {
    for (const bool withDat : {false, true}) {
        SCOPED_TRACE(withDat ? "action.dat and action.ini" : "action.ini");
        Home home;
        home.Settings([](CZk4Config& c) { c.SetIsTimeCmd(1); });
        // Far enough ahead to be still to come once the program has loaded the table.
        const QTime at = QTime::currentTime().addSecs(6);
        // The ini form wants the second of the day: 01:02:03 would be 3723. The other table takes
        // the same moment as HH:mm:ss text.
        const int second = at.msecsSinceStartOfDay() / 1000;
        home.Write(QStringLiteral("action.ini"),
                   "[Setting]\nTimingCommand=1\n[TimingCommand-0]\nIDS_TIMING_COMMAND=07\n"
                   "IDS_TIMING_EXEFILENAME=\nIDS_TIMING_EXETIME=" +
                       QByteArray::number(second) + "\n");
        // The new table holds two records where the old one holds one: the
        // states tell which ran.
        auto record = [&](const char* type) {
            // The range and weekday switches are 0, so the dates, long past, do not keep the
            // record from running.
            return "<TimingCommand><TDN_Command><Type>" + QByteArray(type) +
                   "</Type></TDN_Command><Excute_Time>" + at.toString(QStringLiteral("HH:mm:ss")).toLatin1() +
                   "</Excute_Time><BeSetDateRange>0</BeSetDateRange><StartDate>2024-01-01</StartDate>"
                   "<EndDate>2024-01-01</EndDate><BeSelectDayOfWeek>0</BeSelectDayOfWeek>"
                   "<SelectedDay>1,1,1,1,1,1,1</SelectedDay></TimingCommand>";
        };
        if (withDat)
            home.Write(QStringLiteral("action.dat"),
                       "<Setting>" + record("TideCmd_Pause") + record("TideCmd_Play") + "</Setting>");
        ProgramRun run(home, Locks());
        ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
        auto state = [&] {
            QFile f(home.Path(QStringLiteral("action.state")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // Two done records can only come from action.dat, one only from action.ini, so the count
        // tells which table was used.
        const int records = withDat ? 2 : 1;
        QElapsedTimer waited;
        waited.start();
        while (state().count("<Done>1</Done>") < records && waited.elapsed() < 30000) QThread::msleep(200);
        // Each ran once, within its window.
        QThread::msleep(3500);
        // Read again after the pause: a record that ran twice or a second table merged in would
        // show in the counts.
        const QByteArray ran = state();
        EXPECT_EQ(ran.count("<Done>1</Done>"), records) << ran.toStdString();
        EXPECT_EQ(ran.count("<Record>"), records) << ran.toStdString();
        run.Signal(SIGTERM);
        EXPECT_TRUE(run.Ended());
    }
}

// A user file of a login-required header and the given plain-form users.
QByteArray UserFile(const QList<std::tuple<QString, QString, int>>& users) {
    // The header is 8 bytes, and a record of 140 bytes follows for each user.
    QByteArray file("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    for (const auto& [name, password, kind] : users) {
        // Within a record the name starts at byte 0, the password at 32 and the kind at 128. The
        // texts are UTF-16, so "Admin" takes 10 bytes, and the zero fill ends them. Lengths are
        // not checked: a name should stay within 15 characters to keep its closing zero.
        QByteArray rec(140, '\0');
        std::memcpy(rec.data(), name.utf16(), size_t(name.size()) * 2);
        std::memcpy(rec.data() + 32, password.utf16(), size_t(password.size()) * 2);
        rec[128] = char(kind);
        file += rec;
    }
    return file;
}

TEST_F(StartupTest, LoginGateRefusesAWrongPasswordAndCancelEnds) {
    Home home;
    home.Write(QStringLiteral("data/lang.dat"), UserFile({{"Admin", "adm", 0}}));
    ProgramRun run(home, Locks());
    const QString login = FindWindow(QStringLiteral("^Login$"), 20000);
    ASSERT_FALSE(login.isEmpty()) << run.Log().toStdString();
    Type(login, QStringLiteral("nope"));
    Keys(login, {QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitFor(QStringLiteral("message IDS_KEY_WRONG"), 10000)) << run.Log().toStdString();
    run.Signal(SIGTERM);  // the message box
    // Gives the message box time to close, so the second signal reaches the login dialog and is
    // not spent on the box.
    QThread::msleep(300);
    run.Signal(SIGTERM);  // the login dialog: cancelled
    ASSERT_TRUE(run.Ended());
    EXPECT_FALSE(run.Log().contains(u"window shown"));
}

TEST_F(StartupTest, PlainRecordLogsInIsStoredHashedAndALimitedUserGetsGreyedCommands) {
    Home home;
    // Only a password is typed below, so the login is for the user the dialog offers, here the
    // first record. Its kind 2 is the limited one; the second record is there to show that others
    // are left alone.
    home.Write(QStringLiteral("data/lang.dat"), UserFile({{"show", "pw", 2}, {"Admin", "adm", 0}}));
    ProgramRun run(home, Locks());
    const QString login = FindWindow(QStringLiteral("^Login$"), 20000);
    ASSERT_FALSE(login.isEmpty()) << run.Log().toStdString();
    Type(login, QStringLiteral("pw"));
    Keys(login, {QStringLiteral("Return")});
    ASSERT_TRUE(run.WaitFor(QStringLiteral("window shown"))) << run.Log().toStdString();
    // Split into whole numbers, so that one id cannot match as part of a longer one.
    QStringList greyed = run.Report(QStringLiteral("greyed")).split(u',');
    for (const char* c :
         {"32934", "33282", "33247", "33248", "33246", "33252", "33271", "33128", "33100", "33106", "33108"})
        EXPECT_TRUE(greyed.contains(QLatin1String(c))) << c;
    // The second tool bar is still shown but disabled for this user.
    EXPECT_EQ(run.ReportLine(QStringLiteral("toolbars")), u"1,1 enabled2=0");
    // The tree stays usable (selection, preview); only its menu is refused.
    EXPECT_TRUE(run.Log().contains(u"treeEnabled=1")) << run.Log().toStdString();

    QFile f(home.Path(QStringLiteral("data/lang.dat")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    const QString pw = QStringLiteral("pw");
    // Bytes 40 to 135 are the password field of the first record. The plain form of "pw" would be
    // the 4 bytes p, 0, w, 0, and they must not be anywhere in it.
    EXPECT_FALSE(after.mid(8 + 32, 96).contains(QByteArray(reinterpret_cast<const char*>(pw.utf16()), 4)));
    // The second record starts at 148 and its password at 180, where "adm" still stands in plain
    // UTF-16.
    EXPECT_EQ(after.mid(8 + 140 + 32, 6), QByteArray("a\0d\0m\0", 6)) << "the other record stays as it was";
    // 288 bytes: storing the hash changes a record in place and neither lengthens nor adds one.
    EXPECT_EQ(after.size(), 8 + 2 * 140);
}

TEST_F(StartupTest, MissingUserFileStopsTheStart) {
    Home home;
    QDir().mkpath(home.Path(QStringLiteral("data/lang.dat")));  // hides the shipped one too
    ProgramRun run(home, Locks());
    ASSERT_TRUE(run.WaitFor(QStringLiteral("message IDS_USERINFO_LOST"))) << run.Log().toStdString();
    // Closes the message box; after it the program has to end by itself without opening its
    // window.
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Ended());
    EXPECT_FALSE(run.Log().contains(u"window shown"));
}

}  // namespace
