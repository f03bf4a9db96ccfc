/*
 * Checks the start-up helpers in process: emptying the Temp folder, deleting generated pictures,
 * the instance locks, command-line parsing and the uptime clock. The fixture gives each of its
 * cases a fresh module folder with a lock folder inside it, both named by environment variables,
 * so a running instance or another case cannot disturb the result. Several lock objects stand for
 * several program instances; this works within one process because a flock lock belongs to the
 * open file description, not to the process. The order of the steps matters in those cases, as a
 * lock lives as long as the object that holds it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>

#include "MainDialog.h"
#include "ShellTestEnv.h"
#include "SingleInstance.h"
#include "StartupChecks.h"

namespace lt::shell::test {
namespace {

class Startup : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Only named here, not created; the lock code makes the folder when it first needs it.
        qputenv("LUMENTIDE_LOCK_DIR", QFile::encodeName(Home(QStringLiteral("locks"))));
    }
    void TearDown() override {
        qunsetenv("LUMENTIDE_LOCK_DIR");
        ShellTest::TearDown();
    }
    // Growing a file with resize writes no data, so a 2 GiB file costs almost no space or time
    // where the file system supports holes.
    void Sparse(const QString& rel, qint64 size) {
        QFile f(Home(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }
};

TEST_F(Startup, TempIsEmptiedAtTwoGiBButALinkedFileOutsideSurvives) {
    QDir(Home(QString())).mkpath(QStringLiteral("Temp/sub"));
    QDir(Home(QString())).mkpath(QStringLiteral("outside"));
    WriteFile(QStringLiteral("outside/keep.txt"), "keep");
    WriteFile(QStringLiteral("Temp/sub/small.bin"), "x");
    ASSERT_TRUE(QFile::link(Home(QStringLiteral("outside")), Home(QStringLiteral("Temp/dirlink"))));
    ASSERT_TRUE(QFile::link(Home(QStringLiteral("outside/keep.txt")), Home(QStringLiteral("Temp/filelink"))));
    const QString folder = Home(QString()) + u'/';

    CleanTempFolder(folder);
    EXPECT_TRUE(QFile::exists(Home(QStringLiteral("Temp/sub/small.bin")))) << "a small Temp stays";
    // Just the "x" in small.bin counts; following either link would add the 4 bytes of keep.txt.
    EXPECT_EQ(GetFolderSize(Home(QStringLiteral("Temp"))), 1) << "links are not counted";

    // The qint64 is needed: 2 << 30 is 2147483648, one more than an int can hold.
    Sparse(QStringLiteral("Temp/sub/big.bin"), qint64(2) << 30);
    EXPECT_EQ(GetFolderSize(Home(QStringLiteral("Temp"))), (qint64(2) << 30) + 1);
    CleanTempFolder(folder);
    // Hidden and System make leftover dot files and dangling links count as content too.
    EXPECT_TRUE(QDir(Home(QStringLiteral("Temp")))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(ReadFile(QStringLiteral("outside/keep.txt")), "keep");

    CleanTempFolder(QString());  // no program folder: nothing, nowhere
}

TEST_F(Startup, PicturesOfTextItemsAndTablesAreDeletedOthersStay) {
    QDir(Home(QString())).mkpath(QStringLiteral("Temp"));
    for (const char* name : {"a.mtxtbmp", "b.stxtbmp", "c.tbs", "d.png", "e.tbs.bak"})
        WriteFile(QStringLiteral("Temp/") + QLatin1String(name), "1");
    // The ending decides: "e.tbs.bak" contains ".tbs" but does not end in it, so it stays.
    DeleteTempPictureFiles(Home(QStringLiteral("Temp")));
    EXPECT_EQ(QDir(Home(QStringLiteral("Temp"))).entryList(QDir::Files), (QStringList{"d.png", "e.tbs.bak"}));
}

TEST_F(Startup, SingleInstanceByFolderUnlessMultiAppThenBySameFolderOnly) {
    const QString a = QStringLiteral("/opt/a/LUMENTIDE.exe"), b = QStringLiteral("/opt/b/LUMENTIDE.exe");
    {
        InstanceLocks first;
        ASSERT_TRUE(first.CheckSingleInstance(false, a));
        InstanceLocks second;
        EXPECT_FALSE(second.CheckSingleInstance(false, b)) << "one per PC";
        // The refused object is still alive here, so this also shows that a refusal leaves no lock
        // on folder b behind.
        InstanceLocks multi;
        EXPECT_TRUE(multi.CheckSingleInstance(true, b)) << "another folder with multi-app";
        InstanceLocks same;
        EXPECT_FALSE(same.CheckSingleInstance(true, a)) << "never twice from one folder";
    }
    InstanceLocks after;
    EXPECT_TRUE(after.CheckSingleInstance(false, a)) << "the locks went with their holders";
}

TEST_F(Startup, ALockFileOfAnotherOwnerStillServes) {
    const QString path = QStringLiteral("/opt/a/LUMENTIDE.exe");
    {
        InstanceLocks first;
        ASSERT_TRUE(first.CheckSingleInstance(false, path));
    }
    // As another user would find them: owned by someone else, not writable.
    for (const QString& name : {QStringLiteral("Lucenta.exe"), QStringLiteral("LUMENTIDE.exe"), path})
        ASSERT_EQ(::chmod(QFile::encodeName(LockFileOf(name)).constData(), 0444), 0);
    // flock needs an open descriptor but no write access, so files that can only be read still
    // serve as locks.
    InstanceLocks again;
    EXPECT_TRUE(again.CheckSingleInstance(false, path));
    InstanceLocks second;
    EXPECT_FALSE(second.CheckSingleInstance(false, path));
}

TEST_F(Startup, DeferredLocksAreTakenOnceTheOldInstanceLetsGo) {
    const QString path = QStringLiteral("/opt/a/LUMENTIDE.exe");
    auto old = std::make_unique<InstanceLocks>();
    ASSERT_TRUE(old->CheckSingleInstance(false, path));
    InstanceLocks restarted;
    restarted.DeferAll(path);
    // The return value is the number of locks still missing: the two fixed names and the program
    // path.
    EXPECT_EQ(restarted.TakePending(), 3);
    old.reset();
    EXPECT_EQ(restarted.TakePending(), 0);
    InstanceLocks third;
    EXPECT_FALSE(third.CheckSingleInstance(false, path));
}

TEST_F(Startup, LockNamesFlattenSlashesAndHashLongPaths) {
    EXPECT_EQ(QFileInfo(LockFileOf(QStringLiteral("/opt/x/LUMENTIDE.exe"))).fileName(),
              u"-opt-x-LUMENTIDE.exe");
    // 415 characters, well over the 255 a file name may have.
    const QString longPath = u'/' + QString(400, u'd') + QStringLiteral("/LUMENTIDE.exe");
    const QString file = QFileInfo(LockFileOf(longPath)).fileName();
    EXPECT_LE(file.size(), 255);
    // Paths that differ only at the very end must not share a lock, so cutting the name short
    // would not do.
    EXPECT_NE(file, QFileInfo(LockFileOf(longPath + u'x')).fileName());
    StartMutex mutex;
    EXPECT_TRUE(mutex.Held());
    // A second open has its own lock state and so conflicts with the mutex although both are in
    // this process.
    const int fd =
        ::open(QFile::encodeName(LockFileOf(QStringLiteral("LUMENTIDE"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the mutex is held";
    mutex.Release();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

struct CommandLineCase {
    QStringList args;
    QString file;
    bool quiet, help, noRecover;
};

TEST(CommandLine, FlagsFileAndNoRecover) {
    // The first element is the program name and is skipped. The first plain argument becomes the
    // file, later ones are ignored, and norecover counts anywhere in an argument, so
    // "xnorecoverx.tdn" sets both the file and the flag.
    const CommandLineCase cases[] = {
        {{"x", "-s", "/p/show.tdn"}, "/p/show.tdn", true, false, false},
        {{"x", "/S"}, "", true, false, false},
        {{"x", "-?"}, "", false, true, false},
        {{"x", "show.tdn", "other.tdn"}, "show.tdn", false, false, false},
        {{"x", "-norecover"}, "", false, false, true},
        {{"x", "xnorecoverx.tdn"}, "xnorecoverx.tdn", false, false, true},
        {{"x", "-silent"}, "", true, false, false},
    };
    for (const CommandLineCase& c : cases) {
        const MainDialogOptions o = ParseCommandLine(c.args);
        EXPECT_EQ(o.file, c.file) << c.args.join(u' ').toStdString();
        EXPECT_EQ(o.noMessageBoxes, c.quiet) << c.args.join(u' ').toStdString();
        EXPECT_EQ(o.help, c.help) << c.args.join(u' ').toStdString();
        EXPECT_EQ(o.noRecover, c.noRecover) << c.args.join(u' ').toStdString();
    }
}

TEST(Uptime, BootClockAndItsTestStandIn) {
    // A value inherited from the environment would replace the real clock.
    qunsetenv("LUMENTIDE_UPTIME_MS");
    EXPECT_GT(UptimeMs(), 0);
    qputenv("LUMENTIDE_UPTIME_MS", "5000");
    EXPECT_EQ(UptimeMs(), 5000);
    qunsetenv("LUMENTIDE_UPTIME_MS");
}

}  // namespace
}  // namespace lt::shell::test
