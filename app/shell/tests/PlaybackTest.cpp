// Playback into a screen window on an X server of its own, with the sending
// engine on a veth pair and a fake receiving card behind it: every picture
// goes out with its parameter and brightness frames and the window's pixels,
// at the frame rate, and nothing once playback stops.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

#include "MainDialogPlayback.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::shell;
using lt::ComPtr;
using lt::output::CScreenWnd;
using lt::output::PlaybackValues;
using lt::test::CFakeReceivingCard;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr int kW = 64, kH = 32;
constexpr uint8_t kParamFrame = 0x01, kBrightnessFrame = 0x0A, kRowFrame = 0x55;

class Playback : public lt::test::NetnsTest {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        static int argc = 1;
        static char name[] = "PlaybackTest";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        m_config.Init(m_dir.filePath("LUMENTIDE.cfg"));
        m_config.SetIsUseSendCard(0);
        m_config.SetUseNetCard(1);
        m_config.SetNicName(QString::fromStdString(m_netns->EngineEnd()));
        m_config.SetUseRcvParam(1);
        m_config.SetPlayMode(1);
        // The pointer stays in the middle of the screen, away from the window.
        std::string error;
        ASSERT_TRUE(m_card.Open(m_netns->CardEnd(), error)) << error;

        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetName("LED1");
        program->SetWidth(kW);
        program->SetHeight(kH);
        ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        page->SetBgColor(0xFF2050A0);
        page->SetLoopType(0);
        page->SetAppointDuration(3600000);
        program->AddPage(page.Get());
        m_project->AddProgram(program.Get());

        m_window = std::make_unique<CScreenWnd>(m_project.Get(), 0);
        ASSERT_EQ(m_window->Create(QRect(0, 0, kW, kH), true, false), S_OK);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_playback = std::make_unique<CPlaybackControl>(m_config, nullptr, true);
        ASSERT_EQ(m_playback->SetProject(m_project.Get(), {m_window.get()}), S_OK);
        ASSERT_EQ(m_playback->RestartSender(), S_OK);
        ASSERT_EQ(Zk4IsSenderRunning(ZK4_LINK_ETHERNET), S_OK);
    }
    void TearDown() override {
        if (m_playback) m_playback->StopPlayback();
        m_playback.reset();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        m_window.reset();
        m_card.Close();
        NetnsTest::TearDown();
    }
    std::vector<uint32_t> GrabWindow() {
        lt::xwin::ScreenGrab grab;
        EXPECT_EQ(grab.Open(), S_OK);
        std::vector<uint32_t> px(size_t(kW * kH));
        EXPECT_EQ(grab.Grab(0, 0, kW, kH, px.data(), kW * 4), S_OK);
        for (auto& p : px) p &= 0xFFFFFF;
        return px;
    }

    QTemporaryDir m_dir;
    CZk4Config m_config;
    CFakeReceivingCard m_card;
    ComPtr<IProject> m_project;
    std::unique_ptr<CScreenWnd> m_window;
    std::unique_ptr<CPlaybackControl> m_playback;
};

TEST_F(Playback, EveryPictureOfTheWindowReachesTheCardsAtTheFrameRate) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    ASSERT_NE(m_playback->RenderManager().Engine(), nullptr);
    QTest::qWait(1500);

    // One picture: parameter frame, brightness frame and the rows, whose
    // pixels are the window's on the X server.
    m_card.ClearFrames();
    ASSERT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH), 3000));
    auto frames = m_card.HostFrames();
    auto first = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.Type() == kParamFrame; });
    ASSERT_NE(first, frames.end());
    ASSERT_GE(std::distance(first, frames.end()), std::ptrdiff_t(2 + kH));
    EXPECT_EQ(first->bytes.size(), 112u);
    EXPECT_EQ(first->bytes[13], 1);
    EXPECT_EQ(first[1].Type(), kBrightnessFrame);
    EXPECT_EQ(first[1].bytes.size(), 77u);
    for (int r = 0; r < kH; ++r) EXPECT_EQ(first[2 + r].Type(), kRowFrame) << r;
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
    const std::vector<uint32_t> onScreen = GrabWindow();
    EXPECT_EQ(shown, onScreen);
    EXPECT_EQ(onScreen[0], 0x2050A0u);

    // 25 pictures a second, counted by their arrival times.
    m_card.ClearFrames();
    QTest::qWait(11000);
    frames = m_card.HostFrames();
    std::vector<int64_t> times;
    for (const auto& f : frames)
        if (f.Type() == kParamFrame) times.push_back(f.timeNs);
    ASSERT_GT(times.size(), 10u);
    const int64_t from = times.front() + 200'000'000;  // past the clearing's edge
    const auto inWindow = std::count_if(times.begin(), times.end(),
                                        [&](int64_t t) { return t >= from && t < from + 10'000'000'000; });
    EXPECT_NEAR(double(inWindow), 250.0, 2.0);

    // After the stop nothing more arrives.
    ASSERT_EQ(m_playback->StopPlayback(), S_OK);
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr);
    EXPECT_TRUE(m_window->IsOwnPicture());
    QTest::qWait(200);
    m_card.ClearFrames();
    QTest::qWait(500);
    EXPECT_TRUE(m_card.HostFrames().empty()) << m_card.HostFrames().size();
}

}  // namespace

namespace {

// Test patterns of the administration library, as a picture source.
class CPatternSource final : public IShowSource {
public:
    std::vector<uint32_t> pixels;
    CPatternSource() : pixels(size_t(kW * kH)) {
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507u);
    }
    int32_t GetWidth() override { return kW; }
    int32_t GetHeight() override { return kH; }
    HRESULT LockFrame(const uint8_t** out) override {
        *out = reinterpret_cast<const uint8_t*>(pixels.data());
        return S_OK;
    }
    HRESULT UnlockFrame() override { return S_OK; }
    HRESULT CreateFrame(int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    int32_t GetShowState() override { return 0; }
    HRESULT FillRect(uint32_t, int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    HRESULT DrawPicture(const uint8_t*, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
};

TEST_F(Playback, ATestPatternShowBorrowsTheScreenAndGivesItBack) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    QTest::qWait(500);
    CPatternSource source;
    m_config.SetUseColorTempture(1);
    m_config.SetColorTempture(3000);
    m_playback->PublishSettings();
    PlaybackValues().brightness = 0.5f;
    PlaybackValues().screenOff = true;
    m_playback->SetCurrentScreen(0);
    ASSERT_EQ(m_playback->BeginAdminPictureShow(&source), S_OK);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowAdminPictures);
    EXPECT_TRUE(m_playback->RenderManager().Flags() & RenderFlags::NoOutput);
    EXPECT_TRUE(m_window->IsOwnPicture());
    QTest::qWait(300);
    m_card.ClearFrames();
    QTest::qWait(500);
    auto frames = m_card.HostFrames();
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
    std::vector<uint32_t> expected = source.pixels;
    for (auto& p : expected) p &= 0xFFFFFF;
    EXPECT_EQ(shown, expected);  // screen off does not hide test patterns
    // Only the source feeds the screen (the held engine would double the
    // pictures of the half second), at full brightness.
    int pictures = 0;
    for (const auto& f : frames) {
        if (f.Type() == kParamFrame) ++pictures;
        if (f.Type() == kBrightnessFrame) {
            EXPECT_EQ(Bytes(f.bytes.begin() + 13, f.bytes.begin() + 16), (Bytes{255, 255, 255}));
        }
    }
    EXPECT_GE(pictures, 8);
    EXPECT_LE(pictures, 16);
    // The window shows the pattern too.
    int32_t w = 0, h = 0;
    const auto back = m_window->CopyBackBuffer(&w, &h);
    ASSERT_EQ(back.size(), source.pixels.size() * 4);
    EXPECT_EQ(std::memcmp(back.data(), source.pixels.data(), back.size()), 0);

    m_playback->EndCalibrationShow();
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_EQ(m_playback->PictureSourceThread(), nullptr);
    EXPECT_FALSE(m_playback->RenderManager().Flags() & RenderFlags::NoOutput);
    EXPECT_FALSE(m_window->IsOwnPicture());
    PlaybackValues().screenOff = false;
    PlaybackValues().brightness = 1.f;
}

}  // namespace
