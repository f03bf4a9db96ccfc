// Remote commands on the real main window, offscreen: the daemon's command
// blocks reach the window's executor host and are answered on a
// daemon endpoint of the test's own runtime folder; the sending card is the
// simulator on a pseudo-terminal pair.
#include <zlib.h>

#include <QTemporaryDir>
#include <vector>

#include "Commands.h"
#include "DaemonAnswers.h"
#include "DaemonLink.h"
#include "FakeScreenSetup.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainDialogRemote.h"
#include "MainTimers.h"
#include "ProgramObjects.h"
#include "SendingCardSimulator.h"
#include "ShellTestEnv.h"
#include "SocatPtyPair.h"
#include "TimingRecords.h"
#include "lt/endian.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TideCommandExecutor.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

// Each test sends a command block through Block() and inspects what reached the daemon's endpoint.
// The engine, the parameter set, the calibration switch and the playback values belong to the
// process, so SetUp and TearDown bring them to a known state.
class MainDialogRemote : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_answers.Open();
        // A fatal failure inside Open() only leaves Open(), so it has to be asked for here before
        // the window is built.
        if (HasFatalFailure()) return;
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        FakeSetup() = &m_setup;
        // The fake is in place before the window exists, so the window does not meet the real
        // screen setup.
        ScreenSetupEntryPoint() = &FakeEntry;
        Zk4SenderStop();
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        // Stopped so that its ticks do not run in the middle of a test.
        m_main->Timers()->Timer(kTimerCards)->stop();
        output::PlaybackValues().brightness = 1.f;
        output::PlaybackValues().screenOff = false;
    }
    void TearDown() override {
        // The window goes before the engine is stopped and the fake is taken away, as it may use
        // both while it lives.
        m_main.reset();
        Zk4SenderStop();
        ReceiverParams() = CHWParamReceiver();
        output::HwCalibrationSwitch().on = 0;
        output::HwCalibrationSwitch().next = 0;
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        FakeSetup() = nullptr;
        m_answers.Close();
        ShellTest::TearDown();
    }

    std::vector<SReceived> Block(const QByteArray& block) { return m_answers.Block(*m_main, block); }

    CDaemonAnswers m_answers;
    // Another name for the vector inside m_answers, so it must be declared after it.
    std::vector<SReceived>& received = m_answers.received;
    CFakeScreenSetup m_setup;
    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainDialogRemote, StopIsAnsweredToTheDaemonWithTheRequestsGuids) {
    const std::vector<SReceived> answers = Block(CommandBlock(Doc("TideCmd_Stop")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, 3u);
    EXPECT_EQ(answers[0].wParam, m_main->DaemonWindow());
    // 2 bytes, then the controller at offset 2, the command's GUID at 18 and the status in the
    // last 4 bytes: 2 + 16 + 16 + 4 = 38.
    ASSERT_EQ(answers[0].block.size(), 38);
    const auto* b = reinterpret_cast<const uint8_t*>(answers[0].block.constData());
    EXPECT_EQ(lt::ReadLE16(b), 0);
    EXPECT_EQ(lt::GuidFromBytes(b + 2), kController);
    EXPECT_EQ(lt::GuidFromBytes(b + 18), kCommandId);
    EXPECT_EQ(ResultOf(answers[0]), 0);

    // Nothing goes back for what came from the FTP server.
    EXPECT_TRUE(Block(CommandBlock(Doc("TideCmd_Stop"), lt::daemon::kNoReplyController)).empty());
    EXPECT_TRUE(
        Block(CommandBlock(Doc("TideCmd_Net_GetRcvParamFromPc"), lt::daemon::kNoReplyController)).empty());
    // Nor for a block whose text runs past it.
    QByteArray cut = CommandBlock(Doc("TideCmd_Stop"));
    // Offset 34 holds the length of the text. Set to the size of the whole block, it makes the
    // text end past the block, because the text starts well behind the front.
    lt::WriteLE32(reinterpret_cast<uint8_t*>(cut.data()) + 34, uint32_t(cut.size()));
    EXPECT_TRUE(Block(cut).empty());
}

// The window's own row for a block the daemon posted, and for a controller
// gone, which runs the executor itself.
TEST_F(MainDialogRemote, TheDaemonsRowsReachTheExecutor) {
    const QByteArray block = CommandBlock(Doc("TideCmd_HidePlayWindow"));
    // Emptied by hand, since this block goes through the window's message and not through Block().
    // The pump afterwards gives the answer time to arrive.
    received.clear();
    lt::MessageBus::Send(m_main.get(), kMsgDaemonCommand, reinterpret_cast<uintptr_t>(&block), 0);
    lt::test::Pump(50);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(ResultOf(received[0]), 0);

    // Building the window has set this hook. Command names are matched without regard to case, and
    // an unknown name fails.
    ASSERT_TRUE(MainHooks().executeCommand);
    EXPECT_EQ(MainHooks().executeCommand(CTdnCommand(QStringLiteral("tidecmd_showplaywindow")), *m_main), 0);
    EXPECT_EQ(MainHooks().executeCommand(CTdnCommand(QStringLiteral("Foo")), *m_main), E_FAIL);
}

TEST_F(MainDialogRemote, BrightnessAndTheCalibrationSwitch) {
    std::vector<SReceived> answers = Block(CommandBlock(Doc("TideCmd_SetBright", "<Params>40</Params>")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FLOAT_EQ(output::PlaybackValues().brightness.load(), 0.4f);
    // 101 is over the top of the percent range: the command is refused and the 0.4 from before
    // stays.
    answers = Block(CommandBlock(Doc("TideCmd_SetBright", "<Params>101</Params>")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(ResultOf(answers[0]), lt::E_PARAM);
    EXPECT_FLOAT_EQ(output::PlaybackValues().brightness.load(), 0.4f);

    ReceiverParams().SetModified(0);
    // A nonzero start value, so that its return to 0 is the command's doing.
    output::HwCalibrationSwitch().next = 5;
    answers = Block(CommandBlock(Doc("TideCmd_EnableCalibration")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(ResultOf(answers[0]), 0);
    EXPECT_EQ(output::HwCalibrationSwitch().on.load(), 1);
    EXPECT_EQ(output::HwCalibrationSwitch().next.load(), 0);
    EXPECT_EQ(ReceiverParams().IsModified(), 1);

    // The timed table's road: the record starts with its command.
    CTdnCommand timed(QStringLiteral("TideCmd_SetBright"));
    auto level = std::make_unique<CTdnCmdParamSingle<int32_t>>();
    level->value = 50;
    timed.SetParam(std::move(level));
    EXPECT_EQ(lt::MessageBus::Send(m_main.get(), kMsgTimedCommand, reinterpret_cast<uintptr_t>(&timed), 0),
              0);
    EXPECT_FLOAT_EQ(output::PlaybackValues().brightness.load(), 0.5f);
}

// A controller's timed table: one that does not load leaves the local
// table's switch as it was; one sent without the switch keeps the settings'.
TEST_F(MainDialogRemote, AControllersTimedTableSetsTheSwitchOnlyWhenItLoads) {
    ASSERT_TRUE(MainHooks().replaceTimedTable);
    CTimingCmdTable& table = LocalTimingTable();
    // The table's switch and the settings' differ on purpose. After the failed load both must be
    // as they were; after the good one, which carries no switch, the table takes the 0 of the
    // settings.
    table.SetEnableFlag(1);
    m_config.SetIsTimeCmd(0);
    EXPECT_EQ(MainHooks().replaceTimedTable(QByteArray("garbage")), E_FAIL);
    EXPECT_EQ(table.EnableFlag(), 1);
    EXPECT_EQ(m_config.IsTimeCmd(), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CTimingCmdTable sent;
    // The file does not exist yet; Load is called to give the table the path that Save() writes
    // to.
    sent.Load(dir.filePath("sent.dat"));
    sent.Add(timing_test::Record(QStringLiteral("TideCmd_ShowOnLEDScreen"), 8, 0, 0));
    ASSERT_EQ(sent.Save(), S_OK);
    EXPECT_EQ(MainHooks().replaceTimedTable(timing_test::ReadText(sent.Path())), S_OK);
    EXPECT_EQ(table.EnableFlag(), 0);
    EXPECT_EQ(table.Count(), 1);
}

TEST_F(MainDialogRemote, ScreenPowerWithTheEngineStoppedKeepsTheRelays) {
    const std::vector<SReceived> answers = Block(CommandBlock(Doc("TideCmd_PowerOnLEDScreen")));
    ASSERT_EQ(answers.size(), 1u);
    // The command reports failure because SetUp stopped the engine, yet the relay bytes below are
    // set and stay in the block.
    EXPECT_EQ(ResultOf(answers[0]), E_FAIL);
    const auto block = output::FunCardConfig();
    EXPECT_EQ(block[526], 0x80);  // relay 7 on at once
    EXPECT_EQ(block[520], 0x83);  // relay 4 on after three steps
    EXPECT_EQ(block[765], 0xF0);
}

TEST_F(MainDialogRemote, ShowOffReachesTheSendingCard) {
    // Without a sending card only the switch changes.
    std::vector<SReceived> answers = Block(CommandBlock(Doc("TideCmd_ShowOffLEDScreen")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(ResultOf(answers[0]), 0);
    EXPECT_TRUE(output::PlaybackValues().screenOff.load());

    lt::test::CSocatPtyPair pair;
    // The part above needs no card and has been checked by now; only the rest is skipped where no
    // pair can be made.
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    lt::test::CSendingCardSimulator sim;
    ASSERT_TRUE(sim.Start(pair.CardPath()));
    // Names the host's end of the pair, and has to be set before RestartSender() so that the
    // engine opens this device.
    qputenv("LUMENTIDE_COM_DEVICE", QByteArray::fromStdString(pair.HostPattern()));
    m_config.SetIsUseSendCard(1);
    uint8_t record[114] = {};
    record[36] = 1;
    lt::MessageBus::Send(m_main.get(), output::kMsgSendingCardResult, 1, reinterpret_cast<intptr_t>(record));
    ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);
    // The first half left the screen off, so the switch is turned back to see the second command
    // act. The frames are cleared after the restart, so that Frames()[0] belongs to the command.
    output::PlaybackValues().screenOff = false;
    sim.ClearFrames();
    answers = Block(CommandBlock(Doc("TideCmd_ShowOffLEDScreen")));
    ASSERT_TRUE(sim.WaitForFrames(1, std::chrono::seconds(2)));
    EXPECT_EQ(sim.Frames()[0].bytes, (std::vector<uint8_t>{0x81, 0x11, 0x22, 0x33, 0x44, 0, 0, 0}));
    EXPECT_TRUE(output::PlaybackValues().screenOff.load());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(ResultOf(answers[0]), 0);
    // The pair and the simulator end with this test, so the engine is stopped and the port and
    // device name are forgotten before another test could use them.
    Zk4SenderStop();
    output::SendingCardState().port = 0;
    qunsetenv("LUMENTIDE_COM_DEVICE");
}

TEST_F(MainDialogRemote, TheProgramsParametersGoBackCompressed) {
    // Changes one value, so that the image sent back can be told from that of an untouched set.
    ReceiverParams().GetParamGeneral()->SetDutyRatioHighStart(2345);
    std::vector<uint8_t> image(size_t(ReceiverParams().GetFileLength(255)));
    ASSERT_EQ(ReceiverParams().SaveToBuffer(image.data(), uint32_t(image.size()), 255), S_OK);

    const std::vector<SReceived> answers = Block(CommandBlock(Doc("TideCmd_Net_GetRcvParamFromPc")));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, 14u);
    const auto* b = reinterpret_cast<const uint8_t*>(answers[0].block.constData());
    // The fields read below reach up to offset 46, so the size is checked first.
    ASSERT_GE(answers[0].block.size(), 46);
    EXPECT_EQ(lt::GuidFromBytes(b + 18), kCommandId);
    EXPECT_EQ(int32_t(lt::ReadLE32(b + 34)), 0);
    // The compressed length is at 38, the uncompressed one at 42 and the stream starts at 46. The
    // block must end exactly with the stream.
    const uint32_t count = lt::ReadLE32(b + 38), raw = lt::ReadLE32(b + 42);
    ASSERT_EQ(qsizetype(46 + count), answers[0].block.size());
    std::vector<uint8_t> out(raw);
    uLongf n = raw;
    ASSERT_EQ(uncompress(out.data(), &n, b + 46, count), Z_OK);
    EXPECT_EQ(out, image);
}

}  // namespace
}  // namespace lt::shell::test
