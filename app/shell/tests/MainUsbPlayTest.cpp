// Playback from USB drives on the real window, offscreen: the mount table
// read, drive folders of the test's own handed to the window, and, as root,
// real mounts in a mount namespace of the test's own.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "MainDialog.h"
#include "RecentFiles.h"
#include "ShellTestEnv.h"
#include "UsbDrives.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// Checks how removable drives are picked from the mount table and what the window plays when one
// arrives or leaves. Most window tests let a plain folder stand for the drive, save a project and
// a PlayConfig.ini in it, and call PlayFromUsbDrive or OnUsbDriveRemoved themselves. The test with
// real mounts makes neither call: it moves a tmpfs into place and waits for the window to notice.
// The result is read from ProjectPath, which is empty while no project file is open.
TEST(UsbDrives, RemovableMountsOfTheTable) {
    // Rows in the form of Linux's mountinfo: the third field is the device as major:minor, the
    // fifth the mount point, with a space written as \040. The row without fields and the one with
    // x:1 as its device have to be passed over without ending the read.
    const QByteArray table =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "40 22 8:17 / /media/user/STICK\\040ONE rw,nosuid shared:20 - vfat /dev/sdb1 rw\n"
        "41 22 0:45 / /run/user/1000 rw shared:21 - tmpfs tmpfs rw\n"
        "42 22 0:46 / /mnt/named rw shared:22 - tmpfs tmpfs rw\n"
        "bad line\n"
        "43 22 x:1 / /mnt/bad rw - ext4 /dev/x rw\n"
        "44 22 8:33 / /media/card rw - vfat /dev/sdc1 rw\n";
    // Mount points named here count as removable whatever their device: /mnt/named is a tmpfs on
    // 0:46, which the function below refuses. /media/none isn't in the table and so adds nothing.
    qputenv("LUMENTIDE_REMOVABLE_MOUNTS", "/mnt/named:/media/none");
    // Stands in for asking the system about a device: 8:17 and 8:33 are removable, 8:2 is not.
    const QStringList found =
        RemovableMounts(table, [](uint32_t major, uint32_t minor) { return major == 8 && minor >= 16; });
    qunsetenv("LUMENTIDE_REMOVABLE_MOUNTS");
    // The result keeps the table's order, turns \040 back into a space and ends each path with a
    // slash.
    EXPECT_EQ(found, (QStringList{"/media/user/STICK ONE/", "/mnt/named/", "/media/card/"}));
    // With the variable unset and no function to ask, no mount counts as removable.
    EXPECT_TRUE(RemovableMounts(table, {}).isEmpty());
}

class MainUsbPlay : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(m_config_home.isValid());
        // Set before InitMruList, so that the recent files are looked up in the test's own folder
        // and not in the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config_home.path()));
        InitMruList();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetPlayMode(1);
        m_config.SetScreenCount(1);
        m_config.SetScreenRect(0, RECT{0, 0, 64, 32});
        m_config.SetIsUsbPlay(1);
        // Each test starts by playing straight from the drive; those about copying turn this on.
        m_config.SetIsCopyFirst(0);
    }
    void TearDown() override {
        m_main.reset();
        // Runs while XDG_CONFIG_HOME still names the test's folder, so the user's own list isn't
        // involved.
        InitMruList();
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("LUMENTIDE_REMOVABLE_MOUNTS");
        ShellTest::TearDown();
    }
    void Open() { m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{}); }
    // A project file at path, its one program of the screen's size.
    static void SaveShow(const QString& path, const QString& name = QStringLiteral("show")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ComPtr<IProject> project;
        ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
        project->SetName(name);
        ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        // The same 64 x 32 as the screen rectangle given in SetUp.
        program->SetWidth(64);
        program->SetHeight(32);
        // A page whose background lies beside the project.
        ComPtr<IPage> page;
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        ComPtr<IFileSource> background;
        page->GetBgFile(background.Put());
        ASSERT_TRUE(background);
        // Only the reference matters to these tests: no bg.png is ever written. It is relative so
        // that the copy test can see it turned into a full path.
        background->SetRelativePath(QStringLiteral(".\\media\\bg.png"));
        program->AddPage(page.Get());
        project->AddProgram(program.Get());
        ASSERT_EQ(SaveProject(project.Get(), path, 0), S_OK);
    }
    // The file references of a project file.
    static std::vector<std::pair<bool, QString>> References(const QString& path) {
        // Loads the file afresh instead of asking the window, so what is checked is what was
        // saved. Each pair holds whether the reference is relative, then its path.
        ComPtr<IProject> project;
        EXPECT_EQ(Prj_CreateProject(project.Put()), S_OK);
        EXPECT_EQ(LoadProject(project.Get(), path), S_OK);
        std::vector<std::pair<bool, QString>> out;
        ComPtr<IEnumPrjFile> files;
        if (LT_FAILED(CreateEnumPrjFile(project.Get(), files.Put()))) return out;
        ComPtr<IFileSource> file;
        int32_t fetched = 0;
        while (files->Next(1, file.Put(), &fetched) == S_OK && file) {
            out.emplace_back(file->IsRelative() != 0, file->GetFilePath());
            // Emptied after each round, so that Next fills an empty pointer each time and the
            // loop's test can't see the file before.
            file = {};
        }
        return out;
    }
    static void WriteIni(const QString& root, const QByteArray& file) {
        // Truncate lets a test write the file again for each case without leaving the end of a
        // longer name behind.
        QFile ini(root + QStringLiteral("PlayConfig.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Config]\r\nfile=" + file + "\r\n");
    }
    // A folder standing for a drive's root, ending in '/'.
    QString Drive(const QString& name) {
        const QString root = Home(name) + u'/';
        QDir().mkpath(root);
        // The folder has to exist by now, as canonicalFilePath gives an empty string otherwise.
        // Links are resolved because the tests compare these paths as text with the ones the
        // window reports.
        return QFileInfo(root).canonicalFilePath() + u'/';
    }

    QTemporaryDir m_config_home;
    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainUsbPlay, TheIniNamesAProjectOfTheDrive) {
    Open();
    const QString drive = Drive(QStringLiteral("drive"));
    SaveShow(drive + QStringLiteral("sub/show.tdn"));
    // A valid project that exists outside the drive, so the cases naming it fail because of where
    // it is and not because it can't be loaded.
    SaveShow(Home(QStringLiteral("outside.tdn")));
    ASSERT_EQ(::symlink(QFile::encodeName(Home(QStringLiteral("outside.tdn"))).constData(),
                        QFile::encodeName(drive + QStringLiteral("link.tdn")).constData()),
              0);
    struct Case {
        const char* value;
        bool plays;
    };
    // The first name climbs out of the drive and the second is a link that leads out of it. The
    // others are a missing file, a folder and an empty name. Only the last plays, with its
    // backslash read as a folder separator.
    const Case cases[] = {
        {"..\\outside.tdn", false},
        {"link.tdn", false},
        {"sub\\none.tdn", false},
        {"sub", false},
        {"", false},
        {"sub\\show.tdn", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Empties ProjectPath, so that a case can't pass on the path left by the one before.
        m_main->NewProject();
        WriteIni(drive, c.value);
        m_main->PlayFromUsbDrive(drive);
        EXPECT_EQ(m_main->ProjectPath(), c.plays ? drive + QStringLiteral("sub/show.tdn") : QString());
    }
    // With USB playback off, and for a drive without the file, nothing.
    m_main->NewProject();
    m_config.SetIsUsbPlay(0);
    m_main->PlayFromUsbDrive(drive);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    // Turned on again, so that the missing file is the only reason the next drive plays nothing.
    m_config.SetIsUsbPlay(1);
    m_main->PlayFromUsbDrive(Drive(QStringLiteral("empty")));
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
}

TEST_F(MainUsbPlay, ACopyNeverReplacesAFileAndPlaysWhatIsThere) {
    Open();
    const QString drive = Drive(QStringLiteral("drive"));
    // The name saved in the project differs from the file's, so the check on GetName below shows
    // that an opened project goes by its file name.
    SaveShow(drive + QStringLiteral("show.tdn"), QStringLiteral("from the drive"));
    WriteIni(drive, "show.tdn");
    const QString dest = Drive(QStringLiteral("copies"));
    m_config.SetIsCopyFirst(1);
    m_config.SetCopyDest(dest);

    m_main->PlayFromUsbDrive(drive);
    const QString copy = dest + QStringLiteral("show.tdn");
    // What plays is the copy, not the file on the drive.
    EXPECT_EQ(m_main->ProjectPath(), copy);
    EXPECT_EQ(m_main->Project()->GetName(), u"show.tdn");
    EXPECT_EQ(QDir(dest).entryList(QDir::Files), QStringList{"show.tdn"}) << "no temporary left";
    // The copy's media stay on the drive, named by their full paths.
    const auto references = References(copy);
    ASSERT_EQ(references.size(), 1u);
    // A relative reference would be looked up beside the copy, where there is no media folder, so
    // the copy has to hold the full path on the drive.
    EXPECT_FALSE(references[0].first);
    EXPECT_TRUE(references[0].second.startsWith(drive)) << references[0].second.toStdString();
    EXPECT_TRUE(references[0].second.endsWith(QLatin1String("bg.png")));
    // The paths are rewritten in the copy alone: the drive's file still has its relative
    // reference.
    EXPECT_TRUE(References(drive + QStringLiteral("show.tdn"))[0].first) << "the drive's own file unchanged";

    // Another project of the same name on the next drive: the copy there stays.
    const QByteArray before = [&] {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString other = Drive(QStringLiteral("other"));
    SaveShow(other + QStringLiteral("show.tdn"), QStringLiteral("another"));
    WriteIni(other, "show.tdn");
    m_main->NewProject();
    m_main->PlayFromUsbDrive(other);
    // The second drive's show.tdn meets a file of that name in the destination. The path is the
    // same and the bytes below are unchanged, so the first drive's project plays again.
    EXPECT_EQ(m_main->ProjectPath(), copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // A destination that is a file, or none: nothing plays.
    for (const QString& bad : {copy, QString()}) {
        // Without this the path of the copy played before would remain and hide that nothing was
        // opened.
        m_main->NewProject();
        m_config.SetCopyDest(bad);
        m_main->PlayFromUsbDrive(drive);
        EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    }
}

TEST_F(MainUsbPlay, RemovingTheDriveOfTheOpenProjectStopsIt) {
    Open();
    const QString drive = Drive(QStringLiteral("dr"));
    SaveShow(drive + QStringLiteral("show.tdn"));
    WriteIni(drive, "show.tdn");
    m_main->PlayFromUsbDrive(drive);
    ASSERT_EQ(m_main->ProjectPath(), drive + QStringLiteral("show.tdn"));
    // Whole components only: "dr" is not "drive".
    for (const QString& other : {Drive(QStringLiteral("drive")), Drive(QStringLiteral("d"))}) {
        // Compared as bare text, the path ending in "d" is a prefix of the one ending in "dr". The
        // slash at the end of each root keeps them apart.
        m_main->OnUsbDriveRemoved(other);
        EXPECT_EQ(m_main->ProjectPath(), drive + QStringLiteral("show.tdn"));
    }
    m_config.SetIsUsbPlay(0);
    // With USB playback off, a removal leaves the project open, even that of its own drive.
    m_main->OnUsbDriveRemoved(drive);
    EXPECT_EQ(m_main->ProjectPath(), drive + QStringLiteral("show.tdn"));
    m_config.SetIsUsbPlay(1);
    m_main->OnUsbDriveRemoved(drive);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    // Stopping doesn't leave the window without a project: an unsaved one with a single program
    // takes its place.
    EXPECT_EQ(m_main->Project()->GetProgramCount(), 1);
}

// Real mounts: a tmpfs prepared aside and moved to a mount point named
// removable arrives with its files; a copy onto a full tmpfs plays nothing.
TEST_F(MainUsbPlay, AMountedDrivePlaysAndItsUnmountStopsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    // The mounts made from here on are seen only in this namespace and not by the rest of the
    // system.
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << strerror(errno);
    // A new mount namespace may still share mount events with the old one. Making the whole tree
    // private stops that, and MS_MOVE needs it too, as it refuses a mount whose parent is shared.
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
    const QString aside = Drive(QStringLiteral("aside")), stick = Drive(QStringLiteral("stick"));
    const QString full = Drive(QStringLiteral("full")), aside2 = Drive(QStringLiteral("aside2"));
    const QString stick2 = Drive(QStringLiteral("stick2"));
    // A tmpfs has no block device to be recognised as removable, so both mount points are named
    // here, separated by a colon, before the window opens and anything is mounted.
    qputenv("LUMENTIDE_REMOVABLE_MOUNTS", QFile::encodeName(stick + u':' + stick2));
    Open();
    auto tmpfs = [](const QString& at, const char* options) {
        return ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, options) == 0;
    };
    auto move = [](const QString& from, const QString& to) {
        return ::mount(QFile::encodeName(from).constData(), QFile::encodeName(to).constData(), nullptr,
                       MS_MOVE, nullptr) == 0;
    };
    ASSERT_TRUE(tmpfs(aside, "size=1m"));
    SaveShow(aside + QStringLiteral("show.tdn"));
    WriteIni(aside, "show.tdn");
    // The files are written before the move, so the mount appears at stick complete. Mounted there
    // directly, it could be noticed before its PlayConfig.ini exists.
    ASSERT_TRUE(move(aside, stick)) << strerror(errno);
    ASSERT_TRUE(
        lt::test::WaitFor([&] { return m_main->ProjectPath() == stick + QStringLiteral("show.tdn"); }));

    // MNT_DETACH takes the mount out of the tree even while files on it are open; a plain unmount
    // would fail as busy.
    ASSERT_EQ(::umount2(QFile::encodeName(stick).constData(), MNT_DETACH), 0);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main->ProjectPath().isEmpty(); }));

    // The copy's destination is full: nothing reaches it, nothing plays.
    ASSERT_TRUE(tmpfs(full, "size=4k"));
    {
        QFile filler(full + QStringLiteral("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        // 64 KiB into a tmpfs of 4 KiB: the write can't complete, and what fits uses up the space.
        filler.write(QByteArray(64 * 1024, 'x'));
    }
    m_config.SetIsCopyFirst(1);
    m_config.SetCopyDest(full);
    ASSERT_TRUE(tmpfs(aside2, "size=1m"));
    SaveShow(aside2 + QStringLiteral("show.tdn"));
    WriteIni(aside2, "show.tdn");
    ASSERT_TRUE(move(aside2, stick2));
    // Gives the window time to notice the second drive and try the copy, since there is no change
    // to wait for when nothing plays.
    lt::test::Pump(500);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    // The filler alone remains, so the failed copy leaves neither a partial project nor a
    // temporary file.
    EXPECT_EQ(QDir(full).entryList(QDir::Files), QStringList{"filler"});
    ::umount2(QFile::encodeName(stick2).constData(), MNT_DETACH);
    ::umount2(QFile::encodeName(full).constData(), MNT_DETACH);
}

}  // namespace
}  // namespace lt::shell::test
