// Closing the main window while the sending engine runs on Ethernet (a veth
// pair with a fake receiving card): the wall gets black pictures twice, so it
// does not keep the last frame.
#include <QDir>
#include <QFile>
#include <memory>

#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ShellNetEnv.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

class MainCloseNet : public ShellNetTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetUpShell();
        if (HasFatalFailure()) return;
        InitConfig(128, 64);
        Zk4SetCallBackFun(&output::OnSenderEvent);
        ScreenSetupEntryPoint() = nullptr;
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    }
    void TearDown() override {
        m_main.reset();
        Zk4SetCallBackFun(nullptr);
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        TearDownShell();
        CardLinkTest::TearDown();
    }

    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(MainCloseNet, ClosingOnEthernetSendsBlackPicturesTwice) {
    ASSERT_EQ(m_main->Playback()->RestartSender(), S_OK);
    ASSERT_EQ(Zk4IsSenderRunning(ZK4_LINK_ETHERNET), 0);
    m_card.ClearFrames();
    EXPECT_TRUE(m_main->close());
    // One frame a row of 128 pixels, 64 rows a picture.
    ASSERT_TRUE(m_card.WaitForHostFrames(2 * 64, 5000));
    const auto rows = m_card.FramesOfType(0x55);
    EXPECT_EQ(rows.size(), 2u * 64u);
    std::vector<uint32_t> pixels;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(0x55, 0, 128, 64, pixels, why)) << why;
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }));
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace lt::shell::test
