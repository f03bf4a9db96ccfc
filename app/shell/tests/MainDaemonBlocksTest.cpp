// What the daemon relays to the main window, on the real window, offscreen:
// each block posted as its message, the answers recorded by an endpoint
// standing in for the daemon in a runtime folder of the test's own; and
// one block taken the whole way from the daemon's endpoint.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <zlib.h>

#include "Commands.h"
#include "DaemonLink.h"
#include "FakeScreenSetup.h"
#include "MainDaemonBlocks.h"
#include "MainDialog.h"
#include "MainDialogRemote.h"
#include "MainTimers.h"
#include "ProgramObjects.h"
#include "RecentFiles.h"
#include "ShellTestEnv.h"
#include "UserFile.h"
#include "lt/endian.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TimingCmdDialogs.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

namespace blocks = lt::daemon;

constexpr GUID kController = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
// Results for this controller are not sent back, so tests use it to check for silence. A logon is
// the exception: it is answered even here.
constexpr GUID kNoReply = {0x7C003C9D, 0x6097, 0x4C8B, {0x9C, 0x00, 0xD7, 0xDC, 0xD1, 0x73, 0xDB, 0xA5}};

// The bytes are copied, so the vector may be a temporary.
QByteArray ToBytes(const std::vector<uint8_t>& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// A compressed block of kind 5, 10 or 12 holding bytes; stated overrides
// the uncompressed length it announces.
QByteArray Compressed(const GUID& controller, const QByteArray& bytes, int64_t stated = -1) {
    // compressBound gives the worst case for the stream. n goes into compress as the room
    // available and comes back as the length used, and only that many bytes are announced and
    // written.
    std::vector<uint8_t> stream(compressBound(uLong(bytes.size())));
    uLongf n = uLongf(stream.size());
    EXPECT_EQ(
        compress(stream.data(), &n, reinterpret_cast<const Bytef*>(bytes.constData()), uLong(bytes.size())),
        Z_OK);
    // Any negative value means the true length. That is why stated has 64 bits: 0xFFFFFFFF stays a
    // positive number and can be announced, where in 32 bits it would turn into the default -1.
    return ToBytes(blocks::WriteCompressed(
        controller, uint32_t(n), stated < 0 ? uint32_t(bytes.size()) : uint32_t(stated), stream.data()));
}

struct SAnswer {
    uint32_t kind;
    QByteArray block;
};

// The fixture plays both ends: it posts blocks to the window as messages and collects what the
// window sends to the daemon's endpoint in answers. Tests that post several blocks clear answers
// in between.
class MainDaemonBlocks : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(m_runtime.isValid());
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Set before the endpoint opens and before the window is built, so that both use the
        // test's folder and not that of a daemon running on the machine.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // The daemon's endpoint: it takes the registration and records blocks.
        ASSERT_EQ(m_daemon.Open(lt::copydata::kDaemonEndpoint,
                                [this](const lt::copydata::SIncoming& in) -> int64_t {
                                    // Text blocks are accepted but not recorded. Otherwise they
                                    // would count as answers and the checks for silence would
                                    // fail.
                                    if (in.kind != blocks::kText)
                                        answers.push_back(
                                            {in.kind, QByteArray(reinterpret_cast<const char*>(in.data),
                                                                 qsizetype(in.size))});
                                    return 1;
                                }),
                  S_OK);
        // Done here and again in TearDown, so that the recent files of one test do not reach the
        // next.
        InitMruList();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetPlayMode(1);
        m_config.SetScreenCount(1);
        m_config.SetScreenRect(0, RECT{0, 0, 64, 32});
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    }
    void TearDown() override {
        m_main.reset();
        // The hooks outlive the window, and tests fill them with lambdas that capture locals by
        // reference. Left in place, a later call would reach variables that are gone.
        MainHooks().daemonCommandBlock = {};
        MainHooks().executeCommand = {};
        MainHooks().replaceTimedTable = {};
        m_daemon.Close();
        InitMruList();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        ShellTest::TearDown();
    }
    intptr_t Post(uint32_t message, const QByteArray& block) {
        // The message carries a pointer to the byte array, not the bytes. Send returns the
        // handler's status only after the handler has run, so a temporary passed as block lives
        // long enough.
        return lt::MessageBus::Send(m_main.get(), message, reinterpret_cast<uintptr_t>(&block), 0);
    }
    // The result answer of kind: the controller and the status.
    int32_t ResultOf(uint32_t kind, const GUID& controller = kController) {
        // The first answer of the kind counts, so older ones have to be cleared beforehand. A
        // result block has 22 bytes: 2 at the front, 16 of controller GUID, then the status at
        // offset 18.
        for (const SAnswer& a : answers) {
            if (a.kind != kind) continue;
            EXPECT_EQ(a.block.size(), 22);
            const auto* p = reinterpret_cast<const uint8_t*>(a.block.constData());
            EXPECT_EQ(blocks::BlockGuid(p), controller);
            return int32_t(lt::ReadLE32(p + 18));
        }
        ADD_FAILURE() << "no answer of kind " << kind;
        // A value that is neither success nor one of the failure codes the tests expect, so the
        // caller's comparison fails as well.
        return 1;
    }
    QString Saved(const QString& name) {
        ComPtr<IProject> project;
        EXPECT_EQ(Prj_CreateProject(project.Put()), S_OK);
        ComPtr<IProgram> program;
        EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(64);
        program->SetHeight(32);
        project->AddProgram(program.Get());
        const QString path = Home(name);
        EXPECT_EQ(SaveProject(project.Get(), path, 0), S_OK);
        return path;
    }

    // A controller's table of one record, its switch as given (-1: none).
    QByteArray TimedTable(int32_t enable, const QString& type) {
        // Made in a folder of its own, so that building a table to send does not touch the
        // player's "action.dat".
        const QString path = Home(QStringLiteral("made/action.dat"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        CTimingCmdTable made;
        // Save() takes no path; it is Load that tells the table where its file is.
        made.Load(path);
        // Two flags make three cases. With -1 the switch is not written at all; with 0 or 1 it is
        // written with that value. The receiver can thus tell "off" from "not stated".
        made.SetWriteEnableFlag(enable >= 0 ? 1 : 0);
        made.SetEnableFlag(enable >= 0 ? enable : 0);
        auto r = std::make_unique<TimeData>();
        r->command.SetType(type);
        made.Add(std::move(r));
        EXPECT_EQ(made.Save(), S_OK);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_runtime;
    QByteArray m_oldRuntime;
    lt::copydata::CEndpoint m_daemon;
    std::vector<SAnswer> answers;
    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainDaemonBlocks, ATimedTableGoesToTheTableOrToItsFile) {
    const QByteArray table = QByteArray("timed table ").repeated(100);
    std::vector<QByteArray> replaced;
    // The odd return value makes the route visible: the same number must come back as the
    // message's result and in the answer block.
    MainHooks().replaceTimedTable = [&](const QByteArray& bytes) {
        replaced.push_back(bytes);
        return int32_t(0x00012345);
    };
    EXPECT_EQ(Post(kMsgDaemonTimedTable, Compressed(kController, table)), 0x00012345);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0], table) << "only the bytes zlib produced";
    EXPECT_EQ(ResultOf(blocks::kFileAnswer), 0x00012345);

    struct Case {
        const char* name;
        QByteArray block;
        int32_t status;
    };
    QByteArray corrupt = Compressed(kController, table);
    // XOR with a nonzero value is certain to change the byte, whatever the compressed data holds
    // there.
    corrupt[30] = char(corrupt[30] ^ 0x5A);
    // Each block breaks in another way: damaged data, an announced length far too large, one a
    // byte too small (1199 for the 1200 bytes of the table), and a block cut at 40 bytes that
    // still announces its full stream.
    const Case bad[] = {
        {"corrupt", corrupt, E_FAIL},
        {"stated length 0xFFFFFFFF", Compressed(kController, table, 0xFFFFFFFFll), E_FAIL},
        {"stated length short", Compressed(kController, table, table.size() - 1), E_FAIL},
        {"data past the block", Compressed(kController, table).left(40), E_FAIL},
    };
    // A bad block is still answered: the controller gets the same failure that the message
    // returns.
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        answers.clear();
        EXPECT_EQ(Post(kMsgDaemonTimedTable, c.block), c.status);
        EXPECT_EQ(ResultOf(blocks::kFileAnswer), c.status);
    }
    EXPECT_EQ(replaced.size(), 1u) << "nothing reaches the table from a bad block";

    // Without the table's hook the bytes become "action.dat"; the no-reply
    // controller gets no answer.
    MainHooks().replaceTimedTable = {};
    answers.clear();
    EXPECT_EQ(Post(kMsgDaemonTimedTable, Compressed(kNoReply, table)), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("action.dat")), table);
    EXPECT_TRUE(answers.empty());
    // The second table is far shorter than the first. Reading back exactly "short" shows that the
    // file is replaced whole, with no tail of the old 1200 bytes.
    EXPECT_EQ(Post(kMsgDaemonTimedTable, Compressed(kController, QByteArray("short"))), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("action.dat")), QByteArray("short"));
    EXPECT_EQ(ResultOf(blocks::kFileAnswer), 0);
}

TEST_F(MainDaemonBlocks, CommandBlocksAndControllersGoneReachTheirHooks) {
    std::vector<QByteArray> commands;
    std::vector<QString> executed;
    // Unset, both do nothing.
    const QByteArray command =
        ToBytes(blocks::WriteCommand(kController, kController, reinterpret_cast<const uint8_t*>("<x/>"), 4));
    EXPECT_EQ(Post(kMsgDaemonCommand, command), 0);
    // Only the departure of this controller runs a command. kController, used below as the
    // counterexample, goes without one.
    const GUID hueTune = {0x585C58E3, 0x8B77, 0x451C, {0x8C, 0x89, 0x93, 0xC9, 0x47, 0xAB, 0x3D, 0xFF}};
    EXPECT_EQ(Post(kMsgDaemonControllerGone, ToBytes(blocks::WriteControllerGone(hueTune))), 0);

    MainHooks().daemonCommandBlock = [&](const QByteArray& block, CMainDialog& window) {
        EXPECT_EQ(&window, m_main.get());
        commands.push_back(block);
    };
    MainHooks().executeCommand = [&](const CTdnCommand& c, CMainDialog&) {
        executed.push_back(c.GetType());
        EXPECT_EQ(c.GetParam(), nullptr);
        return int32_t(0);
    };
    // The hook gets the block as it came, GUIDs included; taking it apart is left to the hook.
    EXPECT_EQ(Post(kMsgDaemonCommand, command), 0);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], command);
    EXPECT_EQ(Post(kMsgDaemonControllerGone, ToBytes(blocks::WriteControllerGone(kController))), 0);
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(Post(kMsgDaemonControllerGone, ToBytes(blocks::WriteControllerGone(hueTune))), 0);
    EXPECT_EQ(executed, std::vector<QString>{QStringLiteral("TideCmd_DisableHueTuneMode")});
    EXPECT_TRUE(answers.empty());
}

// The whole way: the daemon's endpoint sends a block to the window's, the
// window answers the daemon's.
TEST_F(MainDaemonBlocks, ABlockFromTheDaemonIsAnsweredToIt) {
    ASSERT_NE(m_main->DaemonWindow(), 0u);
    const QByteArray table = TimedTable(1, QStringLiteral("TideCmd_Stop"));
    // answers is emptied first, so the wait cannot be satisfied by the answer to an earlier block.
    // The wait is needed because the block and its answer travel between endpoints. A failing
    // ASSERT leaves only the lambda, not the test.
    auto send = [&](const QByteArray& bytes) {
        answers.clear();
        const QByteArray block = Compressed(kController, bytes);
        int64_t taken = 0;
        ASSERT_EQ(lt::copydata::Send(lt::copydata::WindowEndpointName(m_main->DaemonWindow()), 0,
                                     blocks::kCompressedFile, block.constData(), uint32_t(block.size()), true,
                                     &taken),
                  S_OK);
        EXPECT_EQ(taken, 1);
        ASSERT_TRUE(lt::test::WaitFor([&] { return !answers.empty(); }));
    };
    send(table);
    EXPECT_EQ(ResultOf(blocks::kFileAnswer), 0);
    EXPECT_EQ(ReadFile(QStringLiteral("action.dat")), table);
    ASSERT_EQ(LocalTimingTable().Count(), 1);
    EXPECT_EQ(LocalTimingTable().At(0)->command.GetType(), "TideCmd_Stop");
    EXPECT_EQ(m_config.IsTimeCmd(), 1) << "the switch follows the table's";

    // A table that does not load changes neither the file nor the records.
    send(QByteArray("table"));
    EXPECT_EQ(ResultOf(blocks::kFileAnswer), E_FAIL);
    EXPECT_EQ(ReadFile(QStringLiteral("action.dat")), table);
    EXPECT_EQ(LocalTimingTable().Count(), 1);

    // The switch follows only a table that carries one; without one the
    // player's own stays, whatever the table had before.
    struct Case {
        int32_t before, enable, after;
    };
    // Read as before, carried, after. {1, 0, 0}: the table says off, so the switch goes from 1 to
    // 0. {1, -1, 1}: the table says nothing, so 1 stays. The other two do the same starting from
    // 0.
    for (const Case& c : {Case{1, 0, 0}, Case{1, -1, 1}, Case{0, 1, 1}, Case{0, -1, 0}}) {
        SCOPED_TRACE(c.enable);
        m_config.SetIsTimeCmd(c.before);
        send(TimedTable(c.enable, QStringLiteral("TideCmd_Play")));
        EXPECT_EQ(ResultOf(blocks::kFileAnswer), 0);
        EXPECT_EQ(m_config.IsTimeCmd(), c.after);
    }
}

// The clock source is a plain function and cannot hold a time of its own, so the tests set this
// variable and Wall() reports it.
int64_t g_now = 0;
int64_t Wall() {
    return g_now;
}

int64_t At(int h, int mi, int s) {
    // The time is taken in the local zone, so this gives the intended second only after the
    // fixture has set TZ.
    return QDateTime(QDate(2024, 3, 4), QTime(h, mi, s)).toSecsSinceEpoch();
}

// The local table on the window's own clock and timer: the start-up loads
// it, timer 1002 runs what is due through the window's executor.
class MainTimedTable : public MainDaemonBlocks {
protected:
    void SetUp() override {
        // In the POSIX form the sign counts westward, so "XST-5" lies five hours east of UTC:
        // 07:00 here is 02:00 UTC. The zone comes first, then the time computed in it, then the
        // clock, and only then the base fixture, which builds the window on that clock.
        setenv("TZ", "XST-5", 1);
        tzset();
        g_now = At(7, 0, 0);
        lt::SetClockSource({nullptr, &Wall});
        MainDaemonBlocks::SetUp();
        m_config.SetIsTimeCmd(1);
    }
    void TearDown() override {
        // The window goes first, so it does not see the clock jump from the test's time to the
        // real one.
        MainDaemonBlocks::TearDown();
        lt::SetClockSource({});
    }
    // A new window over the files there are now; its timer 1002 ticks when
    // the test says.
    void Restart() {
        // Reset on its own line, because make_unique would otherwise build the new window while
        // the old one still exists.
        m_main.reset();
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        // Stopped so that only Tick() runs the table. A real tick in between would add a try or
        // play a record early.
        m_main->Timers()->Timer(kTimerTimedCmds)->stop();
    }
    void Tick(int h, int mi, int s) {
        // The clock moves before the handler runs, since the handler decides by the current time
        // what is due.
        g_now = At(h, mi, s);
        m_main->Timers()->OnTimer(kTimerTimedCmds);
    }
    static std::unique_ptr<TimeData> Play(const QString& file, int h, int mi, int s) {
        auto r = std::make_unique<TimeData>();
        r->command.SetType(QStringLiteral("TideCmd_PlayProgram"));
        auto p = std::make_unique<CTdnCmdParamSingle<QString>>();
        p->value = file;
        r->command.SetParam(std::move(p));
        // The date lies years before the test's clock, yet the records run at 08:00 on the test's
        // day: only the time of day matters.
        r->executeTime = QDateTime(QDate(1999, 1, 1), QTime(h, mi, s)).toSecsSinceEpoch();
        return r;
    }
    // Runs fill on the table dialog that the command opens, then closes it.
    void OnTableDialog(std::function<void(lt::remote::CAction&)> fill) {
        // The dialog is modal and holds Dispatch until it closes, so the work is queued first and
        // runs in the dialog's event loop. Closing with reject() does not undo an edit: a row
        // deleted by fill is still saved.
        QTimer::singleShot(0, [fill] {
            auto* dialog = dynamic_cast<lt::remote::CAction*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            fill(*dialog);
            dialog->reject();
        });
        m_main->Tables().commands.Dispatch(33010);
    }
};

TEST_F(MainTimedTable, TheStartLoadsTheTableAndTheTimerRunsItOnce) {
    const QString show = Saved(QStringLiteral("show.tdn"));
    {
        // The inner scope ends this table before the restart; the window gets the records only
        // through the file.
        CTimingCmdTable table;
        table.Load(Home(QStringLiteral("action.dat")));
        // This file does not exist. It stands first so that the test can see whether a failing
        // record holds up the one behind it.
        table.Add(Play(Home(QStringLiteral("gone.tdn")), 8, 0, 0));
        table.Add(Play(show, 8, 0, 0));
        ASSERT_EQ(table.Save(), S_OK);
    }
    // Beside "action.dat", the old table is not imported.
    WriteFile(QStringLiteral("action.ini"),
              "[Setting]\nTimingCommand=1\n[TimingCommand-0]\nIDS_TIMING_COMMAND=07\n"
              "IDS_TIMING_EXEFILENAME=\nIDS_TIMING_EXETIME=28800\n");
    // The window from SetUp started before these files existed, so only a new one can load them.
    Restart();
    // Two records can only come from "action.dat", as the old table holds one.
    ASSERT_EQ(LocalTimingTable().Count(), 2);

    // Both are due: the first in table order goes first, and fails.
    Tick(8, 0, 3);
    // A tick tries one record. At 08:00:03 that is the missing file, which leaves no project open
    // and one try counted; at 08:00:06 the second record gets its turn.
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    EXPECT_EQ(LocalTimingTable().At(0)->tries, 1);
    Tick(8, 0, 6);
    EXPECT_EQ(m_main->ProjectPath(), show);

    // A restart inside the window does not play it again.
    Restart();
    // Three ticks would be enough to reach the second record again. It stays unplayed because its
    // done mark was written to the file and read back by the new window.
    for (int s : {9, 12, 15}) Tick(8, 0, s);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    EXPECT_EQ(LocalTimingTable().At(1)->done, 1);
}

TEST_F(MainTimedTable, TheOldTableIsImportedAndTheEditorSavesOnlyAChange) {
    // 28800 seconds is 8 * 3600, that is 08:00:00. Without an "action.dat" beside it this file is
    // imported, and its command 07 becomes a stop command.
    WriteFile(QStringLiteral("action.ini"),
              "[Setting]\nTimingCommand=1\n[TimingCommand-0]\nIDS_TIMING_COMMAND=07\n"
              "IDS_TIMING_EXEFILENAME=\nIDS_TIMING_EXETIME=28800\n");
    Restart();
    ASSERT_EQ(LocalTimingTable().Count(), 1);
    EXPECT_EQ(LocalTimingTable().At(0)->command.GetType(), "TideCmd_Stop");

    // Opened and closed without an edit. The import lives in memory only, so no "action.dat" may
    // appear after this.
    OnTableDialog([](lt::remote::CAction& dialog) {
        EXPECT_EQ(dialog.List()->rowCount(), 1);
        EXPECT_TRUE(dialog.Control<QPushButton>(1)->isHidden()) << "the local table is not sent";
    });
    EXPECT_FALSE(QFile::exists(Home(QStringLiteral("action.dat"))));

    OnTableDialog([](lt::remote::CAction& dialog) {
        dialog.List()->selectRow(0);
        dialog.OnDelete();
    });
    // The deletion leaves an empty table, and that too is written. The file must exist and load,
    // otherwise the next start would import the old table again.
    CTimingCmdTable back;
    ASSERT_EQ(back.Load(Home(QStringLiteral("action.dat"))), S_OK);
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(LocalTimingTable().Path(), Home(QStringLiteral("action.dat")));
}

TEST_F(MainDaemonBlocks, APlayPathOpensAnExistingFile) {
    EXPECT_EQ(Post(kMsgDaemonPlayPath, ToBytes(blocks::WritePlayPath(QString()))), lt::E_FILENOTEXIST);
    // A folder exists but is not a file, so it gets the same status as an empty path or a missing
    // file.
    EXPECT_EQ(Post(kMsgDaemonPlayPath, ToBytes(blocks::WritePlayPath(m_runtime.path()))), lt::E_FILENOTEXIST);
    EXPECT_EQ(Post(kMsgDaemonPlayPath, ToBytes(blocks::WritePlayPath(Home(QStringLiteral("none.tdn"))))),
              lt::E_FILENOTEXIST);
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    const QString path = Saved(QStringLiteral("remote.tdn"));
    EXPECT_EQ(Post(kMsgDaemonPlayPath, ToBytes(blocks::WritePlayPath(path))), 0);
    EXPECT_EQ(m_main->ProjectPath(), path);
    EXPECT_TRUE(shown.isEmpty()) << "opened without asking to save";
    // The status of a play path is only the message's result; no block goes back to the daemon.
    EXPECT_TRUE(answers.empty());
}

TEST_F(MainDaemonBlocks, PlayOpensTheMostRecentFileOnce) {
    // The blanks around the word are ignored: the same text opens the file further down, once
    // there is a recent one.
    OnDaemonText(*m_main, QStringLiteral("  play  "));
    EXPECT_TRUE(m_main->ProjectPath().isEmpty()) << "no recent file";
    const QString path = Saved(QStringLiteral("recent.tdn"));
    AddToMruList(path);
    OnDaemonText(*m_main, QStringLiteral("stop"));
    EXPECT_TRUE(m_main->ProjectPath().isEmpty());
    OnDaemonText(*m_main, QStringLiteral("  play  "));
    EXPECT_EQ(m_main->ProjectPath(), path);
    // Open already: played, not opened again (a reopening clears the flag).
    lt::MessageBus::Send(m_main.get(), 1266, 0, 0);
    // Confirms that the message before it raised the flag. Without that, the check after "playing"
    // would prove nothing.
    ASSERT_TRUE(m_main->IsModified());
    OnDaemonText(*m_main, QStringLiteral("playing"));
    EXPECT_TRUE(m_main->IsModified());
    EXPECT_EQ(m_main->ProjectPath(), path);
}

TEST_F(MainDaemonBlocks, RemoteLogin) {
    // Ten screens are more than the answer has room for. It reports the count of 10 but carries
    // the sizes of the first eight only.
    m_config.SetScreenCount(10);
    // Each screen gets its own width and height, so a swapped or shifted entry in the answer shows
    // up.
    for (int i = 0; i < 10; ++i) m_config.SetScreenRect(i, RECT{0, 0, 100 + i, 50 + i});
    UserFileContent users;
    // Both users have the same password, so the viewer's refusal can only come from the kind of
    // user.
    for (auto [name, kind] : {std::pair{"admin", kAdmin}, std::pair{"viewer", kUserLimited}}) {
        user_info u;
        u.SetName(QString::fromLatin1(name));
        u.SetKind(kind);
        ASSERT_TRUE(u.SetPassword(QStringLiteral("secret")));
        users.users << u;
    }
    ASSERT_EQ(WriteUserFile(users), S_OK);
    struct Case {
        QString user, password;
        GUID controller;
        int32_t status, screens;
    };
    const Case cases[] = {
        {"admin", "secret", kController, 0, 10},
        {"admin", "secret", kNoReply, 0, 10},
        {"viewer", "secret", kController, E_FAIL, 0},
        {"admin", "wrong", kController, E_FAIL, 0},
        {"adminadminadmin1", "secret", kController, E_FAIL, 0},
        {"admin", "secretsecretsecret", kController, E_FAIL, 0},
        {"", "", kController, E_FAIL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + "/" + c.password.toStdString());
        answers.clear();
        Post(kMsgDaemonLogon, ToBytes(blocks::WriteLogon(c.controller, c.user, c.password)));
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].kind, blocks::kLogonAnswer);
        // 2 bytes at the front, 16 of GUID, 4 of status, 4 of screen count and eight pairs of
        // 4-byte sizes: 26 + 8 * 8 = 90. The length is the same for a refusal.
        ASSERT_EQ(answers[0].block.size(), 90);
        const auto* p = reinterpret_cast<const uint8_t*>(answers[0].block.constData());
        EXPECT_EQ(lt::ReadLE16(p), 1);
        EXPECT_EQ(blocks::BlockGuid(p), c.controller);
        EXPECT_EQ(int32_t(lt::ReadLE32(p + 18)), c.status);
        EXPECT_EQ(int32_t(lt::ReadLE32(p + 22)), c.screens);
        // The pair for i = 2 has its width at 26 + 16 = 42 and its height at 46. After a refusal
        // all eight pairs are zero.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(int32_t(lt::ReadLE32(p + 26 + 8 * i)), c.screens ? 100 + i : 0);
            EXPECT_EQ(int32_t(lt::ReadLE32(p + 30 + 8 * i)), c.screens ? 50 + i : 0);
        }
    }
}

// Turns a parameter set into the bytes of its file, so that two sets can be compared byte by byte.
// SaveToBuffer and GetFileLength are given the same 255, so that the length used for the cut
// belongs to the image written.
QByteArray ImageOf(CHWParamReceiver& params) {
    QByteArray image(65536, 0);
    EXPECT_EQ(params.SaveToBuffer(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), 255),
              S_OK);
    image.truncate(params.GetFileLength(255));
    return image;
}

TEST_F(MainDaemonBlocks, AParameterImageReplacesTheProgramsSetOnlyWhenItLoads) {
    CHWParamReceiver incoming;
    ASSERT_TRUE(MakeLayout(incoming, 3, 64, 32));
    const QByteArray image = ImageOf(incoming);
    ASSERT_GT(image.size(), 0);
    // Emptied and marked unmodified first, so that both the content and the flag checked below can
    // only come from the block.
    ReceiverParams() = CHWParamReceiver();
    ReceiverParams().SetModified(0);
    EXPECT_EQ(Post(kMsgDaemonRcvParam, Compressed(kController, image)), 0);
    EXPECT_EQ(ResultOf(blocks::kBlockAnswer), 0);
    EXPECT_EQ(ImageOf(ReceiverParams()), image);
    EXPECT_EQ(ReceiverParams().IsModified(), 1);

    // A bad image, or a block that does not decompress, leaves the set.
    ReceiverParams().SetModified(0);
    QByteArray bad = image;
    // Half an image, but packed with its true length: it decompresses well and fails only on
    // loading. The exact code is left open; it must be negative and equal to the one in the
    // answer.
    bad.truncate(bad.size() / 2);
    answers.clear();
    const int32_t status = int32_t(Post(kMsgDaemonRcvParam, Compressed(kController, bad)));
    EXPECT_LT(status, 0);
    EXPECT_EQ(ResultOf(blocks::kBlockAnswer), status);
    answers.clear();
    // The length announced is 262145, one byte over 256 KiB. The message still returns the
    // failure, while the controller that wants no reply gets nothing.
    EXPECT_EQ(Post(kMsgDaemonRcvParam, Compressed(kNoReply, image, 256 * 1024 + 1)), E_FAIL);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(ImageOf(ReceiverParams()), image);
    EXPECT_EQ(ReceiverParams().IsModified(), 0);
    // The set is shared by the whole process, so the layout must not stay behind for other tests.
    ReceiverParams() = CHWParamReceiver();
}

}  // namespace
}  // namespace lt::shell::test
