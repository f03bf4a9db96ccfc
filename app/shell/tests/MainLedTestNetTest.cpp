// The main window's LED test show with the sending engine on a veth pair and
// a fake receiving card: the Debug rows open it on the chosen page, a screen
// window's arrow key changes the pattern on the wire, and the stop row, the
// window's Escape, a change of play mode, playback and the card map end it.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainMessages.h"
#include "ShellNetEnv.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/ledtestdlg/LedTest.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

constexpr int kW = 64, kH = 32;
constexpr uint8_t kRowFrame = 0x55;

class MainLedTestNet : public ShellNetTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetUpShell();
        if (HasFatalFailure()) return;
        lt::ledtest::TestPatternParams() = lt::ledtest::STestPatternParams{};
        InitConfig(kW, kH);
        m_config.SetUseRcvParam(1);
        Zk4SetCallBackFun(&output::OnSenderEvent);
        ScreenSetupEntryPoint() = nullptr;
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);
    }
    void TearDown() override {
        m_main.reset();
        Zk4SetCallBackFun(nullptr);
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        TearDownShell();
        CardLinkTest::TearDown();
    }
    CPlaybackControl& Playback() { return *m_main->Playback(); }
    // The picture the cards show now.
    std::vector<uint32_t> OnTheWire() {
        QTest::qWait(150);
        m_card.ClearFrames();
        EXPECT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH), 3000));
        std::vector<uint32_t> shown;
        std::string why;
        EXPECT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
        return shown;
    }
    void ExpectEnded() {
        EXPECT_EQ(Playback().LedTestThread(), nullptr);
        EXPECT_EQ(m_main->LedTestWindow(), nullptr);
        EXPECT_EQ(Playback().ShowMode(), output::kShowPlayback);
    }

    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainLedTestNet, TheDebugRowsOpenTheShowAndItsKeysReachTheWire) {
    m_main->Tables().commands.Dispatch(32894);
    EXPECT_EQ(Playback().ShowMode(), output::kShowLedTest);
    lt::ledtestdlg::CLedTest* window = m_main->LedTestWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Page(), nullptr);
    EXPECT_EQ(window->Page()->TestType(), 2);
    EXPECT_TRUE(lt::ledtest::TestPatternParams().grayAutoIncrease);
    auto* autoIncrease = dynamic_cast<QAbstractButton*>(window->Page()->Control(1006));
    ASSERT_NE(autoIncrease, nullptr);
    EXPECT_TRUE(autoIncrease->isChecked());

    // The second grey test steps by hand: the up arrow on a screen window
    // takes 128 to 129 on the wire.
    m_main->Tables().commands.Dispatch(32897);
    EXPECT_EQ(m_main->LedTestWindow(), window) << "the open window is kept";
    EXPECT_FALSE(autoIncrease->isChecked());
    lt::ledtest::TestPatternParams().grayLevel = 128;
    Playback().LedTestThread()->RedrawAll();
    EXPECT_EQ(OnTheWire()[0], 0x800000u);
    output::CScreenWnd* screen = m_main->ScreenWnd(0);
    ASSERT_NE(screen, nullptr);
    lt::MessageBus::Send(m_main.get(), output::kMsgTestPatternKey, 0, 65536 + lt::ledtest::kVkUp);
    EXPECT_EQ(lt::ledtest::TestPatternParams().grayLevel, 129);
    EXPECT_EQ(OnTheWire()[0], 0x810000u);

    // Another row keeps the show and changes the page.
    m_main->Tables().commands.Dispatch(32955);
    EXPECT_EQ(m_main->LedTestWindow()->Page()->TestType(), 4);
    EXPECT_NE(dynamic_cast<lt::ledtest::CDrawerBand*>(Playback().LedTestThread()->Drawer()), nullptr);

    // The stop row ends it; nothing more of it arrives.
    m_main->Tables().commands.Dispatch(32896);
    ExpectEnded();
    m_card.ClearFrames();
    QTest::qWait(300);
    for (const auto& f : m_card.HostFrames()) EXPECT_NE(f.Type(), kRowFrame);
}

TEST_F(MainLedTestNet, TheWindowsEscapeAndPlaybackEndTheShow) {
    // 1424 opens the window without choosing a pattern.
    lt::MessageBus::Send(m_main.get(), 1424, 0, 0);
    EXPECT_EQ(Playback().ShowMode(), output::kShowLedTest);
    ASSERT_NE(m_main->LedTestWindow(), nullptr);
    QTest::keyClick(m_main->LedTestWindow(), Qt::Key_Escape);
    QTest::qWait(50);
    ExpectEnded();

    // A change of play mode ends it.
    m_main->Tables().commands.Dispatch(32898);
    ASSERT_NE(Playback().LedTestThread(), nullptr);
    m_main->Tables().messages.Dispatch(kMsgPlayModeChanged, 0, 0);
    ExpectEnded();

    m_main->Tables().commands.Dispatch(33001);
    ASSERT_NE(Playback().LedTestThread(), nullptr);
    // Whether the engine starts depends on the graphics; the test ends first.
    Playback().StartPlayback(false);
    ExpectEnded();

    // A card map ends a running test and gives the screen back at its end.
    m_main->Tables().commands.Dispatch(33393);
    ASSERT_EQ(m_main->BeginCardMapShow(nullptr), S_OK);
    EXPECT_EQ(Playback().LedTestThread(), nullptr);
    EXPECT_EQ(m_main->LedTestWindow(), nullptr);
    EXPECT_EQ(Playback().ShowMode(), output::kShowCardMap);
    EXPECT_NE(Playback().CardMapThread(), nullptr);
    EXPECT_EQ(m_main->EndCardMapShow(), S_OK);
    EXPECT_EQ(Playback().ShowMode(), output::kShowPlayback);
    EXPECT_EQ(Playback().CardMapThread(), nullptr);
}

TEST_F(MainLedTestNet, ScreenWindowsMadeAnewEndTheShowsThatDrawIntoThem) {
    m_main->Tables().commands.Dispatch(32898);
    ASSERT_NE(Playback().LedTestThread(), nullptr);
    ASSERT_EQ(m_main->SetScreenCount(2), S_OK);
    ExpectEnded();
    ASSERT_EQ(m_main->BeginCardMapShow(nullptr), S_OK);
    ASSERT_NE(Playback().CardMapThread(), nullptr);
    ASSERT_EQ(m_main->SetScreenCount(1), S_OK);
    EXPECT_EQ(Playback().CardMapThread(), nullptr);
    EXPECT_EQ(Playback().ShowMode(), output::kShowPlayback);
    // The new windows' frames are nobody's but playback's.
    QTest::qWait(100);
}

}  // namespace
}  // namespace lt::shell::test
