// Playback into a screen window on an X server of its own, with the sending
// engine on a veth pair and a fake receiving card behind it: every picture
// goes out with its parameter and brightness frames and the window's pixels,
// at the frame rate, and nothing once playback stops; the storage recorder's
// callback over the same playback.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <vector>

#include "MainDialogPlayback.h"
#include "StorageCallbacker.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/serial/SerialPort.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "showmodel/ShowModel.h"
#include "zk4common/RcvCardsInfo.h"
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

TEST_F(Playback, PlayingTheProjectTakesTheCompactViewAndPauseTogglesTheEngine) {
    int compact = 0;
    CPlaybackControl::SHooks hooks;
    hooks.compactView = [&] { ++compact; };
    m_playback->SetHooks(hooks);
    m_playback->Pause();
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr) << "no engine: nothing";
    m_playback->PlayProject();
    IRenderEngine* engine = m_playback->RenderManager().Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(compact, 1);
    int32_t state = 0;
    auto stateNow = [&] {
        engine->GetState(&state);
        return state;
    };
    EXPECT_EQ(stateNow(), kEnginePlaying);
    m_playback->PlayProject();
    EXPECT_EQ(compact, 1) << "the project already plays";
    EXPECT_EQ(m_playback->RenderManager().Engine(), engine);
    m_playback->Pause();
    EXPECT_EQ(stateNow(), kEngineStopped);
    m_playback->Pause();
    EXPECT_EQ(stateNow(), kEnginePlaying) << "twice plays on";
    ASSERT_EQ(m_playback->StopPlayback(), S_OK);
    m_playback->Pause();
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr);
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
    HRESULT DrawPicture(int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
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

// The storage recorder's callback over the same playback, with a second
// screen and its window.
class StorageRecording : public Playback {
protected:
    void SetUp() override {
        Playback::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetName("LED2");
        program->SetWidth(kW);
        program->SetHeight(kH);
        m_project->AddProgram(program.Get());
        m_second = std::make_unique<CScreenWnd>(m_project.Get(), 1);
        ASSERT_EQ(m_second->Create(QRect(kW, 0, kW, kH), true, false), S_OK);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_second.get()));
        ASSERT_EQ(m_playback->SetProject(m_project.Get(), {m_window.get(), m_second.get()}), S_OK);
        ASSERT_EQ(m_playback->RestartSender(), S_OK);
        CZk4StorageCallbacker::SHost host;
        host.screenWnd = [this](int32_t i) -> CScreenWnd* {
            return i == 0 ? m_window.get() : i == 1 ? m_second.get() : nullptr;
        };
        host.project = [this] { return m_project.Get(); };
        m_storage = std::make_unique<CZk4StorageCallbacker>(m_config, *m_playback, std::move(host));
    }
    void TearDown() override {
        m_storage.reset();
        if (m_playback) m_playback->StopPlayback();
        m_second.reset();
        Playback::TearDown();
    }
    uint32_t Refs(IProgram* p) {
        p->AddRef();
        return p->Release();
    }

    std::unique_ptr<CScreenWnd> m_second;
    std::unique_ptr<CZk4StorageCallbacker> m_storage;
};

TEST_F(StorageRecording, RecordModeIsEnteredOnceAndLeftOnlyWhenRecording) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    EXPECT_EQ(m_storage->LeaveRecordMode(), 1);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_NE(m_playback->RenderManager().Engine(), nullptr);

    EXPECT_EQ(m_storage->EnterRecordMode(), 0);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowStorage);
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr);
    EXPECT_EQ(m_storage->EnterRecordMode(), 1);

    EXPECT_EQ(m_storage->LeaveRecordMode(), 0);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_NE(m_playback->RenderManager().Engine(), nullptr);
}

TEST_F(StorageRecording, ScreenWindowProgramAndRecord) {
    QWindow* window = m_window.get();
    CScrnInfo screen;
    screen.SetIndex(5);
    m_storage->SetScreenInfo(screen);
    EXPECT_EQ(m_storage->GetScreenWnd(&window), S_OK);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(m_storage->GetScreenWnd(nullptr), lt::E_PARAM);
    EXPECT_EQ(m_storage->GetProgram(nullptr), lt::E_PARAM);
    EXPECT_EQ(m_storage->GetScreenInfo(nullptr), lt::E_PARAM);

    ComPtr<IProgram> second;
    ASSERT_EQ(m_project->GetProgram(second.Put(), 1), S_OK);
    const uint32_t before = Refs(second.Get());
    screen.SetIndex(1);
    screen.AddRcvCardInfo(new CRcvCardInfo);
    m_storage->SetScreenInfo(screen);
    EXPECT_EQ(Refs(second.Get()), before + 1);
    ComPtr<IProgram> got;
    EXPECT_EQ(m_storage->GetProgram(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), second.Get());
    got.Reset();
    EXPECT_EQ(m_storage->GetScreenWnd(&window), S_OK);
    EXPECT_EQ(window, m_second.get());
    CScrnInfo* info = nullptr;
    EXPECT_EQ(m_storage->GetScreenInfo(&info), S_OK);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetIndex(), 1);
    EXPECT_EQ(m_storage->HasRcvCards(), 1);

    // The next screen's record lets the program go; one without a program
    // holds none.
    screen.SetIndex(0);
    screen.ClearAllCardInfo();
    m_storage->SetScreenInfo(screen);
    EXPECT_EQ(Refs(second.Get()), before);
    EXPECT_EQ(m_storage->HasRcvCards(), 0);
    screen.SetIndex(7);
    m_storage->SetScreenInfo(screen);
    EXPECT_EQ(m_storage->GetProgram(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), nullptr);

    EXPECT_EQ(m_storage->GetRecordFlag(), 255);
    EXPECT_EQ(m_storage->GetConfig(), &m_config);
    PlaybackValues().framePeriodMs = 25.f;
    EXPECT_EQ(m_storage->GetFrameInterval(), 25.f);
    PlaybackValues().framePeriodMs = 40.f;

    // The port creator hands out the program's one COM port.
    CSerialPortCreator creator;
    ISerialPort* port = nullptr;
    EXPECT_EQ(creator.CreateSerialPort(nullptr), lt::E_PARAM);
    ASSERT_EQ(creator.CreateSerialPort(&port), S_OK);
    EXPECT_EQ(port, lt::serial::GetNormalSerialPort());
    EXPECT_EQ(port->IsComPort(), 1);
}

TEST_F(StorageRecording, AFrameOfAnotherScreenReachesTheCardsAndItsWindow) {
    CScrnInfo screen;
    screen.SetIndex(0);
    m_storage->SetScreenInfo(screen);
    ASSERT_EQ(m_storage->EnterRecordMode(), 0);
    QTest::qWait(300);
    std::vector<uint32_t> picture(size_t(kW * kH), 0x00336699);
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture.data());
    const int32_t size = int32_t(picture.size() * 4);
    const std::vector<uint8_t> firstBefore = m_window->CopyBackBuffer(nullptr, nullptr);

    m_card.ClearFrames();
    EXPECT_EQ(m_storage->ShowScreenFrame(1, bytes, size, 0, 40), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(kH, 3000)) << m_card.HostFrames().size();
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 4096, kW, kH, shown, why)) << why;
    EXPECT_EQ(shown, picture);
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> second = m_second->CopyBackBuffer(&w, &h);
    ASSERT_EQ(second.size(), size_t(size));
    EXPECT_EQ(std::memcmp(second.data(), bytes, second.size()), 0);
    // The recorded screen's own window is the recorder's to draw.
    EXPECT_EQ(m_window->CopyBackBuffer(nullptr, nullptr), firstBefore);

    // A frame of a screen the sender has not, or with a negative size,
    // draws nothing.
    EXPECT_EQ(m_storage->ShowScreenFrame(4, bytes, size, 0, 40), S_FALSE);
    EXPECT_EQ(m_storage->ShowScreenFrame(1, bytes, -4, 0, 40), lt::E_PARAM);
    EXPECT_EQ(m_storage->LeaveRecordMode(), 0);
}
