/*
 * Exercises the backup state machine by calling its event functions and ticks directly, so no real
 * minute passes. The state is process-wide and outlives a test, which is why the tests begin with
 * InitAutoBackup. The fixture points LUMENTIDE_HOME at a temporary folder and builds a project
 * with one 64 by 32 program to save. Results are read from the countdown, the pending flag and
 * whether the recovery file exists.
 */
#include "ltapp/screentools/AutoBackup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

namespace lt::screentools {
namespace {

class AutoBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        // The recovery path lies in this subfolder, so it is made before a tick saves there.
        QDir(m_home.path()).mkpath(QStringLiteral("bwv_files"));
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        lt::ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetName("LED1");
        program->SetWidth(64);
        program->SetHeight(32);
        m_project->AddProgram(program.Get());
    }
    void TearDown() override { qunsetenv("LUMENTIDE_HOME"); }
    bool Saved() const { return QFileInfo::exists(GetAutoBackupPath()); }
    // Ticks until the recovery file appears; -1 when it does not within limit.
    int TicksToSave(int32_t interval, int limit = 10) {
        // An earlier file is removed first, so Saved() can report only a write made by the ticks
        // below.
        QFile::remove(GetAutoBackupPath());
        for (int i = 1; i <= limit; ++i) {
            AutoBackupTick(m_project.Get(), interval);
            if (Saved()) return i;
        }
        return -1;
    }

    QTemporaryDir m_home;
    lt::ComPtr<IProject> m_project;
};

TEST_F(AutoBackupTest, StartAndSettingRows) {
    InitAutoBackup(5);
    EXPECT_EQ(GetAutoBackupPath(), m_home.filePath(QStringLiteral("bwv_files/backup.tdn")));
    EXPECT_EQ(AutoBackupCountdown(), 5);
    EXPECT_FALSE(AutoBackupPending());
    BackupOnSetting(true, 5);
    EXPECT_TRUE(AutoBackupPending());
    EXPECT_EQ(AutoBackupCountdown(), 5);
    BackupOnSetting(false, 5);
    // Switching the setting off parks the countdown at the idle value, from which the next
    // switch-on takes its new interval.
    EXPECT_EQ(AutoBackupCountdown(), kBackupIdle);
    BackupOnSetting(true, 7);
    EXPECT_EQ(AutoBackupCountdown(), 7) << "idle takes the interval";
}

TEST_F(AutoBackupTest, SavesEveryIntervalWhileModified) {
    // An interval of 0 or less behaves as 1: the first tick already saves.
    for (int32_t interval : {1, 0, -3}) {
        SCOPED_TRACE(interval);
        InitAutoBackup(interval);
        BackupOnModified(interval);
        EXPECT_EQ(TicksToSave(interval), 1);
        // The second run shows that a backup leaves the flag set and restarts the countdown.
        EXPECT_EQ(TicksToSave(interval), 1);
    }
    InitAutoBackup(3);
    BackupOnModified(3);
    EXPECT_EQ(TicksToSave(3), 3);
    EXPECT_EQ(TicksToSave(3), 3) << "every interval until saved";

    // The recovery file loads as the project saved.
    lt::ComPtr<IProject> loaded;
    ASSERT_EQ(Prj_CreateProject(loaded.Put()), S_OK);
    ASSERT_EQ(LoadProject(loaded.Get(), GetAutoBackupPath()), S_OK);
    ASSERT_EQ(loaded->GetProgramCount(), 1);

    BackupOnSave(3);
    EXPECT_FALSE(Saved()) << "Save removes it";
    EXPECT_FALSE(AutoBackupPending());
    // The default limit of 10 ticks is well past the interval of 3, so -1 shows that a clear flag
    // stops the saving.
    EXPECT_EQ(TicksToSave(3), -1);

    // No project: nothing saved, nothing failed.
    InitAutoBackup(1);
    BackupOnModified(1);
    // The countdown of 1 runs out on this tick, so the null project is met at the point of saving.
    AutoBackupTick(nullptr, 1);
    EXPECT_FALSE(Saved());
}

TEST_F(AutoBackupTest, EventsRows) {
    InitAutoBackup(10);
    BackupOnModified(10);
    AutoBackupTick(m_project.Get(), 10);
    ASSERT_EQ(AutoBackupCountdown(), 9);
    // 4 is below the 9 minutes left and replaces them; 8 is above 4 and changes nothing.
    BackupOnSmallerInterval(4);
    EXPECT_EQ(AutoBackupCountdown(), 4);
    BackupOnSmallerInterval(8);
    EXPECT_EQ(AutoBackupCountdown(), 4) << "only lowered";

    // The countdown has not run out yet, so no recovery file exists; an empty one is enough for
    // the checks on its removal.
    QFile(GetAutoBackupPath()).open(QIODevice::WriteOnly);
    BackupOnOpen(GetAutoBackupPath(), 10);
    EXPECT_TRUE(Saved()) << "opening the recovery file keeps it";
    EXPECT_EQ(AutoBackupCountdown(), 4);
    BackupOnOpen(QString(), 10);
    EXPECT_FALSE(Saved());
    EXPECT_EQ(AutoBackupCountdown(), 10);
    EXPECT_TRUE(AutoBackupPending()) << "New keeps the flag";

    BackupOnSaveAs();
    EXPECT_EQ(AutoBackupCountdown(), kBackupIdle);
    EXPECT_FALSE(AutoBackupPending());
    // Sets the flag again, so that the play mode event has something to clear.
    BackupOnModified(10);
    BackupOnPlayMode2();
    EXPECT_FALSE(AutoBackupPending());
    EXPECT_EQ(AutoBackupCountdown(), kBackupIdle);
}

}  // namespace
}  // namespace lt::screentools
