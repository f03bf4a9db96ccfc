// Playback into a screen window on an X server of its own, with the sending
// engine on a veth pair and a fake receiving card behind it: every picture
// goes out with its parameter and brightness frames and the window's pixels,
// at the frame rate, and nothing once playback stops; the storage recorder's
// callback over the same playback; the LED test and card-map shows.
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
#include "zk4common/HWParamReceiver.h"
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

// One picture of this screen is a parameter frame, a brightness frame and kH row frames: 2 + 32 =
// 34 frames. The frame counts awaited below are built from this.
constexpr int kW = 64, kH = 32;
constexpr uint8_t kParamFrame = 0x01, kBrightnessFrame = 0x0A, kRowFrame = 0x55;

// Fixture that brings up the whole chain: settings, a project with one program, its window, the
// playback control and the sender on one end of the veth pair, with the fake card listening on the
// other. SetUp leaves the sender running but no engine; a test starts that itself with PlayNode,
// PlayProject or a show. The derived fixtures add a second screen on top and therefore call this
// SetUp first and this TearDown last.
class Playback : public lt::test::NetnsTest {
protected:
    // Runs once for each suite built on this fixture, so an application that already exists is
    // kept. Without a display it creates none, and SetUp then skips the test.
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        // QGuiApplication keeps references to argc and argv for its whole life, so they must be
        // static rather than locals of this function.
        static int argc = 1;
        static char name[] = "PlaybackTest";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        NetnsTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        // The sender is driven through free functions and not through an object of the fixture, so
        // it is stopped and emptied before the test as well as after it.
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
        // Nothing else is put on the page, so this colour fills the window. The tests compare
        // without the top byte and expect 0x2050A0.
        page->SetBgColor(0xFF2050A0);
        page->SetLoopType(0);
        page->SetAppointDuration(3600000);
        program->AddPage(page.Get());
        m_project->AddProgram(program.Get());

        // Windows and programs are matched by index: window 0 belongs to the program added first,
        // and SetProject gets the windows in the same order.
        m_window = std::make_unique<CScreenWnd>(m_project.Get(), 0);
        ASSERT_EQ(m_window->Create(QRect(0, 0, kW, kH), true, false), S_OK);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_playback = std::make_unique<CPlaybackControl>(m_config, nullptr, true);
        ASSERT_EQ(m_playback->SetProject(m_project.Get(), {m_window.get()}), S_OK);
        ASSERT_EQ(m_playback->RestartSender(), S_OK);
        // The answer is an HRESULT, not a truth value: S_OK is 0 and means running.
        ASSERT_EQ(Zk4IsSenderRunning(ZK4_LINK_ETHERNET), S_OK);
    }
    // gtest calls this even after SetUp skipped or failed halfway, hence the null check on
    // m_playback. Playback stops and its control goes before the window, because SetProject was
    // given a raw pointer to that window.
    void TearDown() override {
        if (m_playback) m_playback->StopPlayback();
        m_playback.reset();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        m_window.reset();
        m_card.Close();
        NetnsTest::TearDown();
    }
    // Reads the picture from the X server rather than from the window object. It grabs at the
    // screen's origin, where SetUp places the window, so nothing may cover that corner. The top
    // byte is cleared to match the 24-bit pixels taken from the cards. The checks are EXPECT
    // because gtest's ASSERT cannot be used in a function that returns a value.
    std::vector<uint32_t> GrabWindow() {
        lt::xwin::ScreenGrab grab;
        EXPECT_EQ(grab.Open(), S_OK);
        std::vector<uint32_t> px(size_t(kW * kH));
        EXPECT_EQ(grab.Grab(0, 0, kW, kH, px.data(), kW * 4), S_OK);
        for (auto& p : px) p &= 0xFFFFFF;
        return px;
    }

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the settings and the project outlive the window
    // and the playback control built on them.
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
    // Clearing may fall in the middle of a picture. Two pictures' worth, 2 * 34 = 68 frames, still
    // holds a whole one: if 10 frames of a cut picture are left, the next starts at index 10 and
    // ends at 43.
    ASSERT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH), 3000));
    auto frames = m_card.HostFrames();
    // Skips the rest of a cut picture; the parameter frame opens a new one.
    auto first = std::find_if(frames.begin(), frames.end(), [](auto& f) { return f.Type() == kParamFrame; });
    ASSERT_NE(first, frames.end());
    // Guards the indexing below, which reaches first[2 + 31].
    ASSERT_GE(std::distance(first, frames.end()), std::ptrdiff_t(2 + kH));
    EXPECT_EQ(first->bytes.size(), 112u);
    EXPECT_EQ(first->bytes[13], 1);
    EXPECT_EQ(first[1].Type(), kBrightnessFrame);
    EXPECT_EQ(first[1].bytes.size(), 77u);
    for (int r = 0; r < kH; ++r) EXPECT_EQ(first[2 + r].Type(), kRowFrame) << r;
    std::vector<uint32_t> shown;
    std::string why;
    // The row addresses of screen 0 start at 0; those of screen i start at i * 4096.
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
    const std::vector<uint32_t> onScreen = GrabWindow();
    EXPECT_EQ(shown, onScreen);
    // The comparison above would also pass with two black pictures, so the page's colour is
    // checked by value.
    EXPECT_EQ(onScreen[0], 0x2050A0u);

    // 25 pictures a second, counted by their arrival times.
    m_card.ClearFrames();
    // The count starts 0.2 s after the first arrival and spans 10 s, so it needs 10.2 s of frames;
    // waiting 11 s leaves a margin.
    QTest::qWait(11000);
    frames = m_card.HostFrames();
    std::vector<int64_t> times;
    for (const auto& f : frames)
        if (f.Type() == kParamFrame) times.push_back(f.timeNs);
    // Must come before times.front(), which is undefined on an empty vector.
    ASSERT_GT(times.size(), 10u);
    const int64_t from = times.front() + 200'000'000;  // past the clearing's edge
    const auto inWindow = std::count_if(times.begin(), times.end(),
                                        [&](int64_t t) { return t >= from && t < from + 10'000'000'000; });
    // 10 s at one picture in 40 ms gives 250; two either way allow for pictures at the edges of
    // the span.
    EXPECT_NEAR(double(inWindow), 250.0, 2.0);

    // After the stop nothing more arrives.
    ASSERT_EQ(m_playback->StopPlayback(), S_OK);
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr);
    EXPECT_TRUE(m_window->IsOwnPicture());
    // Frames already on their way get 200 ms to arrive and are then thrown away. In the 500 ms
    // after that, a sender still running would deliver about 12 pictures.
    QTest::qWait(200);
    m_card.ClearFrames();
    QTest::qWait(500);
    EXPECT_TRUE(m_card.HostFrames().empty()) << m_card.HostFrames().size();
}

TEST_F(Playback, PlayingTheProjectTakesTheCompactViewAndPauseTogglesTheEngine) {
    // Counts hook calls, which shows that only the call that really starts the project switches
    // the view.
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
    // Reads through the raw engine pointer taken above, so it may only be called until
    // StopPlayback, after which the manager has no engine.
    auto stateNow = [&] {
        engine->GetState(&state);
        return state;
    };
    EXPECT_EQ(stateNow(), kEnginePlaying);
    m_playback->PlayProject();
    EXPECT_EQ(compact, 1) << "the project already plays";
    // The same pointer means that the second call neither stopped nor rebuilt the engine.
    EXPECT_EQ(m_playback->RenderManager().Engine(), engine);
    m_playback->Pause();
    EXPECT_EQ(stateNow(), kEngineStopped);
    m_playback->Pause();
    EXPECT_EQ(stateNow(), kEnginePlaying) << "twice plays on";
    ASSERT_EQ(m_playback->StopPlayback(), S_OK);
    // Pausing after a stop must not bring an engine back.
    m_playback->Pause();
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr);
}

}  // namespace

namespace {

// Test patterns of the administration library, as a picture source.
class CPatternSource final : public IShowSource {
public:
    // LockFrame lends out this buffer without copying, so the source has to outlive the show that
    // reads it.
    std::vector<uint32_t> pixels;
    CPatternSource() : pixels(size_t(kW * kH)) {
        // The factor is odd, so the low 24 bits differ for all 2048 pixels and a shifted or
        // swapped pixel shows up. From i = 85 on the product runs into the top byte (85 * 0x030507
        // = 0x0100AB53), but the OR keeps that byte at 0xFF, giving 0xFF00AB53.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507u);
    }
    int32_t GetWidth() override { return kW; }
    int32_t GetHeight() override { return kH; }
    HRESULT LockFrame(const uint8_t** out) override {
        *out = reinterpret_cast<const uint8_t*>(pixels.data());
        return S_OK;
    }
    HRESULT UnlockFrame() override { return S_OK; }
    // The show only needs to read a finished picture, so the drawing calls of the interface are
    // declined.
    HRESULT CreateFrame(int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    int32_t GetShowState() override { return 0; }
    HRESULT FillRect(uint32_t, int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    HRESULT DrawPicture(int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
};

TEST_F(Playback, ATestPatternShowBorrowsTheScreenAndGivesItBack) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    QTest::qWait(500);
    CPatternSource source;
    // Colour temperature, half brightness and screen off are all set before the show begins. The
    // checks below expect the raw pattern at full brightness, so none of them may leak into it.
    m_config.SetUseColorTempture(1);
    m_config.SetColorTempture(3000);
    m_playback->PublishSettings();
    PlaybackValues().brightness = 0.5f;
    PlaybackValues().screenOff = true;
    // The show borrows the current screen, so the choice comes before Begin.
    m_playback->SetCurrentScreen(0);
    ASSERT_EQ(m_playback->BeginAdminPictureShow(&source), S_OK);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowAdminPictures);
    // The engine is not torn down for this show, unlike the LED test: NoOutput keeps it from
    // feeding the screen and is cleared again at the end.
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
            // Bytes 13 to 15 carry the brightness here; 255 in all three shows that the 0.5 set
            // above is not applied.
            EXPECT_EQ(Bytes(f.bytes.begin() + 13, f.bytes.begin() + 16), (Bytes{255, 255, 255}));
        }
    }
    // 500 ms at 25 a second is about 12 pictures. A second feeder would bring about 25, well over
    // the upper limit.
    EXPECT_GE(pictures, 8);
    EXPECT_LE(pictures, 16);
    // The window shows the pattern too.
    int32_t w = 0, h = 0;
    const auto back = m_window->CopyBackBuffer(&w, &h);
    ASSERT_EQ(back.size(), source.pixels.size() * 4);
    // Compares all four bytes of each pixel, so the 0xFF top byte must survive in the window,
    // unlike in the masked comparison with the cards.
    EXPECT_EQ(std::memcmp(back.data(), source.pixels.data(), back.size()), 0);

    m_playback->EndCalibrationShow();
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_EQ(m_playback->PictureSourceThread(), nullptr);
    EXPECT_FALSE(m_playback->RenderManager().Flags() & RenderFlags::NoOutput);
    EXPECT_FALSE(m_window->IsOwnPicture());
    // PlaybackValues is shared by the whole process, so the defaults go back for the tests that
    // follow.
    PlaybackValues().screenOff = false;
    PlaybackValues().brightness = 1.f;
}

}  // namespace

// The storage recorder's callback over the same playback, with a second
// screen and its window.
class StorageRecording : public Playback {
protected:
    // The program is added after the base SetUp has already handed over the project, so SetProject
    // and RestartSender run again to take in the second screen.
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
        // Indexes other than 0 and 1 give null, which the tests use for screens that do not exist.
        host.screenWnd = [this](int32_t i) -> CScreenWnd* {
            return i == 0 ? m_window.get() : i == 1 ? m_second.get() : nullptr;
        };
        host.project = [this] { return m_project.Get(); };
        m_storage = std::make_unique<CZk4StorageCallbacker>(m_config, *m_playback, std::move(host));
    }
    // The recorder refers to the playback control and goes first. Playback then stops before the
    // second window is destroyed, since it was given a raw pointer to it; the base class stops it
    // once more.
    void TearDown() override {
        m_storage.reset();
        if (m_playback) m_playback->StopPlayback();
        m_second.reset();
        Playback::TearDown();
    }
    // The count can only be read from what Release returns. With 2 references, AddRef makes 3 and
    // Release brings back and returns 2.
    uint32_t Refs(IProgram* p) {
        p->AddRef();
        return p->Release();
    }

    std::unique_ptr<CScreenWnd> m_second;
    std::unique_ptr<CZk4StorageCallbacker> m_storage;
};

// Both calls return 0 when they changed the mode and 1 when there was nothing to change. Entering
// stops the engine, and leaving starts playback again.
TEST_F(StorageRecording, RecordModeIsEnteredOnceAndLeftOnlyWhenRecording) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    // Leaving without having entered must not disturb the running engine.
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
    // Starts as a valid pointer, so the null expected below can only come from GetScreenWnd
    // itself. An unknown screen is thus a success with a null window, while a null argument is an
    // error.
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
    // Counts are compared with this value, not with fixed numbers, since the project and the
    // pointer here hold references too.
    const uint32_t before = Refs(second.Get());
    screen.SetIndex(1);
    screen.AddRcvCardInfo(new CRcvCardInfo);
    m_storage->SetScreenInfo(screen);
    // SetScreenInfo looks up the program by the screen's index and keeps one reference to it.
    EXPECT_EQ(Refs(second.Get()), before + 1);
    ComPtr<IProgram> got;
    EXPECT_EQ(m_storage->GetProgram(got.Put()), S_OK);
    EXPECT_EQ(got.Get(), second.Get());
    // Drops the test's extra reference; otherwise the count checked after the next SetScreenInfo
    // would be one too high.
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
    // A value other than the usual 40 shows that the interval is read live from the shared
    // playback values. It is put back afterwards because other tests count on 25 pictures a
    // second.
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
    // Screen 0 is the one being recorded; the frame shown below is for screen 1.
    m_storage->SetScreenInfo(screen);
    ASSERT_EQ(m_storage->EnterRecordMode(), 0);
    QTest::qWait(300);
    // The top byte is 0, so this picture can be compared with the cards' pixels without masking.
    std::vector<uint32_t> picture(size_t(kW * kH), 0x00336699);
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture.data());
    // The size is in bytes: 64 * 32 * 4 = 8192.
    const int32_t size = int32_t(picture.size() * 4);
    const std::vector<uint8_t> firstBefore = m_window->CopyBackBuffer(nullptr, nullptr);

    m_card.ClearFrames();
    EXPECT_EQ(m_storage->ShowScreenFrame(1, bytes, size, 0, 40), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(kH, 3000)) << m_card.HostFrames().size();
    std::vector<uint32_t> shown;
    std::string why;
    // Screen 1's rows start at address 1 * 4096.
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

namespace {

// The LED test and card-map shows on two screens of different sizes.
class LedTestShow : public Playback {
protected:
    // Half the first screen's size in both directions, so mixing up the two screens' pictures or
    // sizes fails the comparison.
    static constexpr int kW2 = 32, kH2 = 16;
    void SetUp() override {
        Playback::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The pattern parameters are shared by the process and changed by the tests, so each test
        // starts from the defaults.
        lt::ledtest::TestPatternParams() = lt::ledtest::STestPatternParams{};
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetName("LED2");
        program->SetWidth(kW2);
        program->SetHeight(kH2);
        m_project->AddProgram(program.Get());
        m_second = std::make_unique<CScreenWnd>(m_project.Get(), 1);
        ASSERT_EQ(m_second->Create(QRect(kW + 16, 0, kW2, kH2), true, false), S_OK);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_second.get()));
        ASSERT_EQ(m_playback->SetProject(m_project.Get(), {m_window.get(), m_second.get()}), S_OK);
        ASSERT_EQ(m_playback->RestartSender(), S_OK);
        // Instead of opening a window, the hooks note the type asked for and count the closings.
        CPlaybackControl::SHooks hooks;
        hooks.showLedTestWindow = [this](int32_t type) { m_shown.push_back(type); };
        hooks.closeLedTestWindow = [this] { ++m_closed; };
        m_playback->SetHooks(hooks);
    }
    void TearDown() override {
        if (m_playback) m_playback->StopPlayback();
        m_second.reset();
        Playback::TearDown();
    }
    // Screen i's picture as the cards got it and as its test source holds it.
    void ExpectCardsGetTheSource(size_t i, int w, int h) {
        SCOPED_TRACE(i);
        std::vector<uint32_t> shown;
        std::string why;
        ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, uint16_t(i * 4096), w, h, shown, why)) << why;
        lt::ledtest::CTestShowSource& s = *m_playback->LedTestThread()->Source(i);
        // The pixels are read through GetPixels, so no pointer is asked for; the call is there to
        // bracket the copy with UnlockFrame.
        s.LockFrame(nullptr);
        std::vector<uint32_t> source(s.GetPixels(), s.GetPixels() + size_t(w * h));
        s.UnlockFrame();
        for (auto& p : source) p &= 0xFFFFFF;
        EXPECT_EQ(shown, source);
    }

    std::unique_ptr<CScreenWnd> m_second;
    std::vector<int32_t> m_shown;
    int m_closed = 0;
};

TEST_F(LedTestShow, EachPatternReachesTheCardsAtTheFrameRateUntilPlaybackStarts) {
    ASSERT_EQ(m_playback->PlayNode(m_project.Get()), S_OK);
    ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(lt::ledtest::ETestType::Gray), 1), S_OK);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowLedTest);
    // Opening the grey test with 1 as second argument turns automatic stepping on; with 0, as in
    // the loop below, it is off.
    EXPECT_TRUE(lt::ledtest::TestPatternParams().grayAutoIncrease);
    EXPECT_EQ(m_playback->RenderManager().Engine(), nullptr) << "playback stopped";
    EXPECT_TRUE(m_window->IsOwnPicture());
    EXPECT_EQ(m_shown, (std::vector<int32_t>{2}));
    lt::ledtest::CThrdTesting* thread = m_playback->LedTestThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(thread->SourceCount(), 2u);

    // Every pattern byte for byte on both screens.
    auto& p = lt::ledtest::TestPatternParams();
    p.gridSpacing = p.agingSpacing = 4;
    p.gridVertical = p.gridHorizontal = true;
    p.gridColors[0] = 0x00FF00;
    p.gridShowColor[0] = true;
    p.bandShow[0] = p.bandShow[2] = true;
    p.bandHeight = 4;
    // Grey comes last because the checks after the loop work on the grey pattern.
    for (auto type :
         {lt::ledtest::ETestType::Grid, lt::ledtest::ETestType::Band, lt::ledtest::ETestType::DotGrid,
          lt::ledtest::ETestType::AgingLine, lt::ledtest::ETestType::Gray}) {
        SCOPED_TRACE(int(type));
        ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(type), 0), S_OK);
        EXPECT_EQ(m_playback->LedTestThread(), thread) << "the open show is kept";
        // At 40 ms a picture, this lets the last pictures of the previous pattern pass before the
        // frames are cleared.
        QTest::qWait(150);
        m_card.ClearFrames();
        // A round of both screens is 34 + 18 = 52 frames. Two rounds, 104, hold a whole picture of
        // each even when the clearing cut one.
        ASSERT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH + 2 + kH2), 3000));
        ExpectCardsGetTheSource(0, kW, kH);
        ExpectCardsGetTheSource(1, kW2, kH2);
    }
    EXPECT_FALSE(p.grayAutoIncrease) << "the second grey test steps by hand";

    // The up arrow on a screen window: grey 128 goes out as 129.
    p.grayLevel = 128;
    thread->RedrawAll();
    thread->Drawer()->OnKeyDown(lt::ledtest::kVkUp, 0, 0);
    thread->RedrawAll();
    QTest::qWait(150);
    m_card.ClearFrames();
    ASSERT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH + 2 + kH2), 3000));
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
    // 129 is 0x81, and at the first pixel it stands in the highest colour byte alone.
    EXPECT_EQ(shown[0], 0x810000u);

    // 25 pictures a second on each screen.
    m_card.ClearFrames();
    QTest::qWait(10500);
    std::vector<int64_t> times[2];
    for (const auto& f : m_card.HostFrames()) {
        // Each picture's first row: row address 0 on screen 1, 4096 on screen 2.
        const int row = f.bytes.size() > 20 ? f.bytes[13] << 8 | f.bytes[14] : -1;
        // Dividing by 4096 turns the two accepted addresses into the indexes 0 and 1, so each
        // picture is counted once for its own screen.
        if (f.Type() == kRowFrame && (row == 0 || row == 4096)) times[row / 4096].push_back(f.timeNs);
    }
    for (auto& t : times) {
        ASSERT_GT(t.size(), 10u);
        const int64_t from = t.front() + 200'000'000;
        EXPECT_NEAR(
            double(std::count_if(t.begin(), t.end(),
                                 [&](int64_t at) { return at >= from && at < from + 10'000'000'000; })),
            250.0, 2.0);
    }

    // Playback ends the test: thread and window gone, nothing more of it.
    const int closed = m_closed;
    ASSERT_EQ(m_playback->StartPlayback(false), S_OK);
    EXPECT_EQ(m_playback->LedTestThread(), nullptr);
    EXPECT_GT(m_closed, closed);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_FALSE(m_window->IsOwnPicture());
    EXPECT_FALSE(m_playback->EndLedTestShow()) << "no show runs";
}

// EndLedTestShow returns true when no engine ran as the show opened, but restarts playback either
// way. The second show therefore opens over the engine left by the first end, and the same call
// returns false.
TEST_F(LedTestShow, EndingTheShowRestartsPlaybackAndTellsWhetherAnEngineRanBefore) {
    // Opened without an engine: the end asks the caller to stop.
    ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(lt::ledtest::ETestType::DotGrid), 0), S_OK);
    EXPECT_TRUE(m_playback->EndLedTestShow());
    EXPECT_EQ(m_playback->LedTestThread(), nullptr);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    EXPECT_NE(m_playback->RenderManager().Engine(), nullptr) << "playback started again";
    ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(lt::ledtest::ETestType::DotGrid), 0), S_OK);
    EXPECT_FALSE(m_playback->EndLedTestShow());
    // Stopping ends a show as well, and nothing of it arrives afterwards.
    ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(lt::ledtest::ETestType::Gray), 0), S_OK);
    // This path ends the show without EndLedTestShow, so the thread must be gone as soon as the
    // call returns.
    ASSERT_EQ(m_playback->StopPlayback(), S_OK);
    EXPECT_EQ(m_playback->LedTestThread(), nullptr);
    QTest::qWait(200);
    m_card.ClearFrames();
    QTest::qWait(500);
    EXPECT_TRUE(m_card.HostFrames().empty()) << m_card.HostFrames().size();
}

TEST_F(LedTestShow, TheCardMapBorrowsTheCurrentScreenAndGivesItBack) {
    CHWParamReceiver params;
    CRcvLayout& layout = *params.GetRcvLayOut();
    layout.SetSimpleStyle(false);
    ASSERT_EQ(layout.ChangeTotalCount(2), 1);
    // Two 32 x 32 cards side by side fill the 64 x 32 screen. The same record is reused for the
    // second, which is moved to x = 32 and marked as not in use.
    SRcvRegionData card;
    card.width = 32;
    card.height = 32;
    layout.SetRcvRegionRaw(0, card);
    card.x = 32;
    card.flags = SRcvRegionData::kNoUse;
    layout.SetRcvRegionRaw(1, card);
    // The receiver is given the address of a local, so it is set back to null before the test
    // ends.
    m_playback->Receiver().SetReceiverParams(&params);

    // An LED test ends first and playback restarts, then is held.
    ASSERT_EQ(m_playback->BeginLedTestShow(int32_t(lt::ledtest::ETestType::Gray), 0), S_OK);
    m_playback->SetCurrentScreen(0);
    ASSERT_EQ(m_playback->BeginCardMapShow(nullptr), S_OK);
    EXPECT_EQ(m_playback->LedTestThread(), nullptr);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowCardMap);
    // No engine ran before the LED test, so this one comes from the restart made when that test
    // ended. It is kept for the time of the card map with its output off.
    EXPECT_NE(m_playback->RenderManager().Engine(), nullptr);
    EXPECT_TRUE(m_playback->RenderManager().Flags() & RenderFlags::NoOutput);
    ASSERT_NE(m_playback->CardMapThread(), nullptr);
    EXPECT_TRUE(m_window->IsOwnPicture());

    // The cards get what the window shows: the outline of the used card.
    QTest::qWait(300);
    m_card.ClearFrames();
    ASSERT_TRUE(m_card.WaitForHostFrames(2 * (2 + kH), 3000));
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(kRowFrame, 0, kW, kH, shown, why)) << why;
    int32_t w = 0, h = 0;
    const auto back = m_window->CopyBackBuffer(&w, &h);
    ASSERT_EQ(back.size(), size_t(kW * kH * 4));
    std::vector<uint32_t> onWindow(size_t(kW * kH));
    // The back buffer comes as bytes; copying it into 32-bit words lets it be masked and compared
    // like the cards' picture.
    std::memcpy(onWindow.data(), back.data(), back.size());
    for (auto& px : onWindow) px &= 0xFFFFFF;
    EXPECT_EQ(shown, onWindow);
    // Index 3 * 64 = 192 is the pixel at x = 0, y = 3, on the used card's left edge.
    EXPECT_EQ(shown[size_t(3 * kW)], 0xFFFFFFu) << "the left edge beside the card's number";
    // The unused card begins at x = 32; columns 32 and 33 are not checked. ASSERT stops at the
    // first wrong pixel instead of reporting up to 30 * 32 = 960 of them.
    for (int y = 0; y < kH; ++y)
        for (int x = 34; x < kW; ++x) ASSERT_EQ(shown[size_t(y * kW + x)], 0u) << "the unused card";

    ASSERT_EQ(m_playback->EndCardMapShow(), S_OK);
    EXPECT_EQ(m_playback->CardMapThread(), nullptr);
    EXPECT_EQ(m_playback->ShowMode(), lt::output::kShowPlayback);
    // The engine held during the show may feed the screen again, and the window goes back to
    // showing playback.
    EXPECT_FALSE(m_playback->RenderManager().Flags() & RenderFlags::NoOutput);
    EXPECT_FALSE(m_window->IsOwnPicture());
    m_playback->Receiver().SetReceiverParams(nullptr);
}

}  // namespace
