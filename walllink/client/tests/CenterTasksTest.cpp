// Transfer tasks of the clients centre, with scripted tasks in place of the
// file transfer and a host that records the packing's progress.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "FileHelpers.h"
#include "LoopbackPeer.h"
#include "ScriptedTask.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/HostPrompter.h"

using namespace lttest;
using ltsupport::FakePlayerDaemon;

namespace {

// The host's side of a progress display: which mask was asked for, what the
// packing reported and whether the display was handed back.
class ProgressHost final : public IHostPrompter, public IProgressWatcher {
public:
    // The display calls in this class record what they are given; the two prompt calls only
    // satisfy the interface.
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    IProgressWatcher* OpenProgress(int32_t watchMask) override {
        masks.push_back(watchMask);
        // The host returns itself as the watcher, so one object records both roles and the pointer
        // handed back in CloseProgress can be compared with &host.
        return this;
    }
    void CloseProgress(IProgressWatcher* watcher) override { closed.push_back(watcher); }
    HRESULT Begin() override {
        events += 'B';
        return S_OK;
    }
    HRESULT Progress(float fraction, int32_t kind) override {
        events += 'P';
        last = fraction;
        // Kinds are ORed together, so a test can tell that a kind was reported at some point, but
        // not how often or in which call.
        kinds |= kind;
        return S_OK;
    }
    HRESULT End(HRESULT result) override {
        events += 'E';
        ended = result;
        return S_OK;
    }

    std::vector<int32_t> masks;
    std::vector<IProgressWatcher*> closed;
    std::string events;
    float last = -1;
    int32_t kinds = 0;
    // Starts as a failure, so S_OK can only come from a call to End.
    HRESULT ended = E_FAIL;
};

// Gives each test its own home folder, a project of two pictures (3000 and 2000 bytes) and a
// centre that lists one player but has not connected it. Tests call LogOn first when they need
// transfers to start.
class CentreTasks : public testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        // Set before the centre is created; the packed program is later looked for in the Temp
        // folder below this path.
        qputenv("LUMENTIDE_HOME", home.path().toUtf8());
        a = media.filePath("a.jpg");
        b = media.filePath("b.jpg");
        smtest::WriteAll(a, QByteArray(3000, 'a'));
        smtest::WriteAll(b, QByteArray(2000, 'b'));
        project = media.filePath("show.tdn");
        ASSERT_EQ(SaveProject(smtest::ProjectWith({Picture(a), Picture(b)}).Get(), project, 0), S_OK);

        centre = CreateClientsCenter();
        player.guid = lt::NewRandomGuid();
        player.host = "127.0.0.1";
        player.port = daemon.Port();
        player.user = "Admin";
        ASSERT_EQ(centre->AddClient(&player), S_OK);
    }
    // gtest runs this before the fixture's members are destroyed, so the centre goes while the
    // daemon and the scripted tasks still exist.
    void TearDown() override {
        DestoryClientsCenter();
        qunsetenv("LUMENTIDE_HOME");
    }
    static smtest::Ptr<IItem> Picture(const QString& path) {
        smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
        smtest::SourceOf(item)->SetFilePath(path);
        return item;
    }
    bool State(int32_t want, int ms = 5000) {
        return PumpUntil(
            [&] {
                // Starts at -1, which no test waits for, and a failed call counts as not there
                // yet.
                int32_t s = -1;
                return centre->GetClientState(&player.guid, &s) == S_OK && s == want;
            },
            ms);
    }
    void LogOn() {
        ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
        ASSERT_TRUE(State(3));
    }
    // Asks the centre again at each call, so a caller that wants to see progress must call it
    // again instead of reading an earlier result.
    STranTask Task(const GUID& g) {
        STranTask t;
        EXPECT_EQ(centre->GetTask(&player.guid, &g, &t), S_OK);
        return t;
    }
    // Reads little-endian UTF-16 units up to the first zero unit or the end of the body. The bound
    // i + 1 keeps an odd last byte from being read as half a unit.
    static std::u16string PathOf(const ltsupport::DaemonFrame& f) {
        std::u16string s;
        for (size_t i = 0; i + 1 < f.BodySize(); i += 2) {
            const char16_t c = lt::ReadLE16(f.Body() + i);
            if (!c) break;
            s += c;
        }
        return s;
    }

    QTemporaryDir home, media;
    QString a, b, project;
    FakePlayerDaemon daemon;
    ScriptedTasks tasks;
    IClientsCenter* centre = nullptr;
    SLiveClient player;
};

TEST_F(CentreTasks, ProgramIsPackedIntoTempAndItsFilesListed) {
    LogOn();
    const GUID g = lt::NewRandomGuid();
    // The packing reports to the host's display, which it hands back after.
    ProgressHost host;
    SetHostPrompter(&host);
    const HRESULT sent = centre->SendProgram(&player.guid, &g, project, " sub ", 1);
    // Reset before the first ASSERT, which may leave the test early; host is a local and must not
    // stay registered after that.
    SetHostPrompter(nullptr);
    ASSERT_EQ(sent, S_OK);
    EXPECT_EQ(host.masks, std::vector<int32_t>{1});
    EXPECT_EQ(host.closed, std::vector<IProgressWatcher*>{&host});
    // The shortest accepted run is B, P, E; find('P') == 1 below means that the first report
    // follows Begin directly.
    ASSERT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.front(), 'B');
    EXPECT_EQ(host.events.back(), 'E');
    EXPECT_EQ(host.events.find('P'), 1u);
    EXPECT_EQ(host.last, 1.0f);
    EXPECT_TRUE(host.kinds & 1);
    EXPECT_EQ(host.ended, S_OK);
    const QString packed = home.filePath("Temp/" + QString::fromStdString(lt::GuidToString(g)) + ".tdn");
    EXPECT_TRUE(QFileInfo(packed).isFile());
    const auto started = tasks.Started();
    ASSERT_EQ(started.size(), 1u);
    const STransferTaskStart& s = started[0]->start;
    EXPECT_EQ(s.kind, 3);
    EXPECT_EQ(s.task, g);
    EXPECT_EQ(s.target, " sub ");
    // The media files come first in project order and the packed program last. Its local name is
    // the task GUID, but its target name is the project's own file name.
    ASSERT_EQ(s.packed.size(), 3u);
    EXPECT_EQ(s.packed[0].localPath, a);
    EXPECT_EQ(s.packed[1].localPath, b);
    EXPECT_EQ(s.packed[2].localPath, packed);
    EXPECT_EQ(s.packed[2].targetPath, ".\\show.tdn");
    int64_t sum = 0;
    for (const auto& f : s.packed) {
        EXPECT_EQ(f.size, QFileInfo(f.localPath).size());
        EXPECT_TRUE(f.fingerprint.isEmpty());
        sum += f.size;
    }
    STranTask t = Task(g);
    EXPECT_EQ(t.kind, 3u);
    EXPECT_EQ(t.state, 0u);
    EXPECT_EQ(t.text, QStringLiteral("发送节目"));
    EXPECT_EQ(t.source, project);
    EXPECT_EQ(t.owner, player.guid);
    // The total covers 3000 + 2000 bytes of pictures plus the packed program itself.
    EXPECT_EQ(t.totalSize, sum);
    EXPECT_EQ(t.play, 1u);

    // Half way, then finished: the program is played from the target folder.
    ASSERT_TRUE(tasks.Report(g, 0, 0.5f));
    // 0.5 has an exact float value, so comparing with == is reliable here.
    ASSERT_TRUE(PumpUntil([&] { return Task(g).fraction == 0.5f; }));
    ASSERT_TRUE(tasks.Report(g, 1, 1.0f));
    ASSERT_TRUE(daemon.WaitForType(1040, 1));
    const auto play = daemon.FramesOfType(1040)[0];
    // 520 bytes hold 260 UTF-16 units; the path takes 14 of them and a zero unit ends it.
    EXPECT_EQ(play.BodySize(), 520u);
    // The task was started with " sub " unchanged, but the play path has the spaces trimmed.
    EXPECT_EQ(PathOf(play), u".\\sub\\show.tdn");
    t = Task(g);
    EXPECT_EQ(t.state, 3u);
    EXPECT_EQ(t.finished, 1u);

    // A zero task GUID: the task gets a new one, the pack keeps the zero name.
    const GUID zero{};
    ASSERT_EQ(centre->SendProgram(&player.guid, &zero, project, "", 1), S_OK);
    EXPECT_TRUE(QFileInfo(home.filePath("Temp/00000000-0000-0000-0000-000000000000.tdn")).isFile());
    const GUID second = tasks.Started().at(1)->start.task;
    EXPECT_FALSE(second.IsNull());
    ASSERT_TRUE(tasks.Report(second, 1, 1.0f));
    ASSERT_TRUE(daemon.WaitForType(1040, 2));
    EXPECT_EQ(PathOf(daemon.FramesOfType(1040)[1]), u".\\show.tdn");

    std::vector<STranTask*> list;
    EXPECT_EQ(centre->GetTasks(&player.guid, list), S_OK);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->task, g);
    // GetTasks fills the list with pointers that the caller deletes.
    for (STranTask* p : list) delete p;
}

TEST_F(CentreTasks, NothingStartsBeforeTheLogon) {
    // The scripted -1 refuses the logon, so the connection is open but the state stays at 2.
    daemon.ScriptLogonResults({-1});
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1005, 1));
    ASSERT_TRUE(State(2));
    const GUID g = lt::NewRandomGuid();
    EXPECT_EQ(centre->SendProgram(&player.guid, &g, project, "sub", 1), E_FAIL);
    EXPECT_EQ(centre->SendFiles(&player.guid, &g, {a}, "t"), E_FAIL);
    EXPECT_TRUE(tasks.Started().empty());
    // The list starts with one entry, so finding it empty shows that GetTasks clears what it is
    // given.
    std::vector<STranTask*> list{new STranTask};
    EXPECT_EQ(centre->GetTasks(&player.guid, list), S_OK);
    EXPECT_TRUE(list.empty());
    // A missing file gets its own error even without a logon, so the file check comes before the
    // logon check.
    EXPECT_EQ(centre->SendCalibrationData(&player.guid, &g, media.filePath("none.dat")), lt::E_FILENOTEXIST);
}

TEST_F(CentreTasks, LogonResumesOnlyRunningTasks) {
    LogOn();
    const GUID running = lt::NewRandomGuid(), paused = lt::NewRandomGuid();
    ASSERT_EQ(centre->SendFiles(&player.guid, &running, {a, b, media.filePath("none")}, "dest"), S_OK);
    ASSERT_EQ(centre->SendCalibrationData(&player.guid, &paused, a), S_OK);
    // 3000 + 2000: the file that does not exist adds nothing to the size, yet its path still
    // appears in the source text below.
    EXPECT_EQ(Task(running).totalSize, 5000);
    // Each path stands in its own quotes and nothing separates one from the next.
    EXPECT_EQ(Task(running).source, "\"" + a + "\"\"" + b + "\"\"" + media.filePath("none") + "\"");
    EXPECT_EQ(Task(paused).kind, 5u);
    EXPECT_EQ(Task(paused).target, "$InstallerPath$");
    EXPECT_EQ(tasks.Started()[1]->start.files, QStringList{a});
    ASSERT_EQ(centre->PauseTask(&player.guid, &paused), S_OK);
    EXPECT_EQ(Task(paused).state, 1u);

    daemon.CloseConnections();
    ASSERT_TRUE(State(1));
    ASSERT_EQ(centre->ReconnectIdleClients(), S_OK);
    ASSERT_TRUE(State(3));
    const auto started = tasks.Started();
    EXPECT_EQ(started[0]->resumes, 1);
    // The pause outlasts the lost connection: the second logon resumes the running task once and
    // leaves this one alone.
    EXPECT_EQ(started[1]->resumes, 0);

    ASSERT_EQ(centre->CancelTask(&player.guid, &running), S_OK);
    STranTask t;
    // Cancelling takes the task out of the centre's list, so asking for it now fails.
    EXPECT_EQ(centre->GetTask(&player.guid, &running, &t), E_FAIL);
    EXPECT_EQ(started[0]->cancels, 1);
    const GUID none = lt::NewRandomGuid();
    EXPECT_EQ(centre->PauseTask(&player.guid, &none), E_FAIL);
}

TEST_F(CentreTasks, DirectoryTaskCountsTheWholeTree) {
    LogOn();
    QTemporaryDir tree;
    smtest::WriteAll(tree.filePath("x.bin"), QByteArray(10, 'x'));
    QDir(tree.path()).mkpath("deep/er");
    smtest::WriteAll(tree.filePath("deep/er/y.bin"), QByteArray(32, 'y'));
    const GUID g = lt::NewRandomGuid();
    ASSERT_EQ(centre->SendDirectory(&player.guid, &g, tree.path(), "t"), S_OK);
    // 10 + 32 bytes; the second file lies two folders down, so the count must descend through the
    // tree.
    EXPECT_EQ(Task(g).totalSize, 42);
    EXPECT_EQ(Task(g).kind, 2u);
    EXPECT_EQ(tasks.Started()[0]->start.source, tree.path());
}

}  // namespace
