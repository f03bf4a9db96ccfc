// The files that hold a user's work, across the libraries that read and write
// them: every loader refuses at once a path that is no regular file, and a
// save killed at any moment leaves the old or the new file, never a broken
// one, and no temporary after the next save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <random>

#include "FileHelpers.h"
#include "ltplatform/profile/profile.h"
#include "showmodel/PrjExports.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"

namespace {

using smtest::Ptr;

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

struct SLoader {
    const char* name;
    // True when the loader reported its failure for the path.
    std::function<bool(const QString&)> fails;
};

const std::vector<SLoader>& Loaders() {
    static const std::vector<SLoader> loaders = {
        {"settings",
         [](const QString& path) {
             CZk4Config config;
             config.Init(path);  // defaults, and the save of them refused
             return config.Load() == E_POINTER && config.GetScreenCount() == 1;
         }},
        {"project",
         [](const QString& path) { return LoadProject(smtest::MakeProject().Get(), path) == E_POINTER; }},
        {"region",
         [](const QString& path) {
             return LoadRegionFromFile(path, smtest::MakeRegion().Get()) == E_POINTER;
         }},
        {"notice",
         [](const QString& path) {
             Ptr<INotifyData> notice;
             return Prj_CreateNotifyData(notice.Put()) == S_OK && LoadNotify(notice.Get(), path) == E_POINTER;
         }},
        {"score",
         [](const QString& path) {
             Ptr<IScoreData> score;
             return Prj_CreateScoreData(score.Put()) == S_OK && LoadScoreData(score.Get(), path) == E_POINTER;
         }},
        {"parameter file",
         [](const QString& path) { return CHWParamReceiver().LoadFromFile(path, 255) == lt::E_OPENFILE; }},
        {"profile",
         [](const QString& path) {
             return lt::profile::GetString("Config", "Key", "fallback", 260, path) == "fallback" &&
                    lt::profile::WriteString("Config", "Key", "value", path) < 0;
         }},
    };
    return loaders;
}

// A pipe would block the open, /dev/zero never end, a folder or a dangling
// link is no document: each loader fails within a second, creates nothing
// and leaves the path as it was.
TEST(UserFiles, LoadersRefuseWhatIsNoRegularFile) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.cfg"), folder = dir.filePath("folder.cfg"),
                  dangling = dir.filePath("dangling.cfg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(dir.filePath("absent.cfg"), dangling));
    const QStringList before = Entries(dir.path());

    for (const SLoader& loader : Loaders()) {
        for (const QString& path : {fifo, folder, dangling, QStringLiteral("/dev/zero")}) {
            SCOPED_TRACE(std::string(loader.name) + " on " + path.toStdString());
            auto done = std::async(std::launch::async, loader.fails, path);
            if (done.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
                ADD_FAILURE() << "blocked";
                std::_Exit(1);  // the loader's thread cannot be joined
            }
            EXPECT_TRUE(done.get());
            EXPECT_EQ(Entries(dir.path()), before);
            EXPECT_TRUE(Entries(folder).isEmpty());
            struct stat st {};
            ASSERT_EQ(stat("/dev/zero", &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            for (const char* beside : {"/dev/zero.bak", "/dev/zero.ini"})
                EXPECT_FALSE(QFileInfo::exists(beside)) << beside;
        }
    }
}

// saveVersion(v) writes version v of the file; loadedVersion() reads it back
// (-1 when it does not load). A child saves versions 1 and 2 in turn until it
// is killed at a random moment; the file then loads as one of 0, 1 and 2, and
// the parent's next save leaves the file alone in its folder.
void KillWhileSaving(const QString& path, const std::function<void(int)>& saveVersion,
                     const std::function<int()>& loadedVersion) {
    const QString folder = QFileInfo(path).absolutePath(), name = QFileInfo(path).fileName();
    saveVersion(0);
    std::mt19937 random(13);
    for (int round = 0; round < 100; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int v = 1;; v = 3 - v) saveVersion(v);
        }
        usleep(useconds_t(random() % 3000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const int v = loadedVersion();
        EXPECT_TRUE(v >= 0 && v <= 2) << "round " << round << ": loaded as " << v;
        saveVersion(0);
        EXPECT_EQ(Entries(folder), QStringList{name}) << "round " << round;
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(UserFiles, SettingsSurviveAKillDuringTheSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LUMENTIDE.cfg");
    CZk4Config config;
    config.Init(path);
    KillWhileSaving(
        path, [&](int v) { config.SetLanguage(QStringLiteral("language %1").arg(v)); },
        [&] {
            CZk4Config again;
            again.Init(path);  // keeps a file it cannot load as .bak
            if (QFileInfo::exists(path + ".bak")) return -1;
            const QString language = again.GetLanguage();
            return language.startsWith("language ") ? language.mid(9).toInt() : -1;
        });
}

TEST(UserFiles, ProjectSurvivesAKillDuringTheSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("show.tdn");
    Ptr<IProject> project = smtest::ProjectWith({smtest::MakeItem(ITEM_PICTURE)});
    KillWhileSaving(
        path,
        [&](int v) {
            project->SetFrameTime(40.0f + float(v));
            SaveProject(project.Get(), path, 0);
        },
        [&] {
            Ptr<IProject> loaded = smtest::MakeProject();
            if (LoadProject(loaded.Get(), path) != S_OK || loaded->GetProgramCount() != 1) return -1;
            return int(loaded->GetFrameTime()) - 40;
        });
}

TEST(UserFiles, ParameterFileSurvivesAKillDuringTheSave) {
    QTemporaryDir dir;
    const QString path = dir.filePath("screen.rcvp");
    CHWParamReceiver set;
    KillWhileSaving(
        path,
        [&](int v) {
            set.GetParamGeneral()->SetGamma(2.0f + float(v));
            set.SaveToFile(path, 255);
        },
        [&] {
            CHWParamReceiver loaded;
            if (loaded.LoadFromFile(path, 255) != S_OK) return -1;
            return int(loaded.GetParamGeneral()->GetGamma()) - 2;
        });
}

}  // namespace
