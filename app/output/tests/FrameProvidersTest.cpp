// The desktop-copy thread on an X server of its own and a veth pair: what
// lies over a screen window's rectangle reaches the cards; one picture per
// window of its own size; idle without an Ethernet sender. The picture-source
// thread feeds the receiver and its window.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <mutex>
#include <vector>

#include "ltapp/output/FrameProviders.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "showmodel/ShowModel.h"
#include "zk4sender/Zk4Sender.h"

#ifdef LT_COUNT_ALLOCATIONS
#include "AllocCounter.h"
#endif

using namespace lt::output;
using lt::ComPtr;

namespace {

// Records what arrives without allocating on the feeding thread.
class CRecordingReceiver final : public IScrnBufReciever {
public:
    // The slots are part of the object, so recording a frame needs no heap; the allocation test
    // relies on this.
    static constexpr int kMax = 4096;
    struct SCall {
        int32_t index, bytes;
        uint32_t firstPixel;
    };
    // Tells the test thread how many slots are ready: entries below count are completely written
    // and are not touched again.
    std::atomic<int> count{0};
    SCall calls[kMax];

    // The receivers live on the tests' stacks, so reference counting does nothing and each test
    // must end its feeding thread before its receiver goes out of scope.
    HRESULT QueryInterface(REFIID, void**) override { return lt::E_NOIMPLEMENT; }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override { return lt::E_NOIMPLEMENT; }
    HRESULT OnEnd() override { return lt::E_NOIMPLEMENT; }
    // Frames beyond kMax are dropped and count stays at 4096. A frame without pixels or shorter
    // than four bytes is recorded with a first pixel of 0.
    HRESULT OnFrame(int32_t i, const uint8_t* px, int32_t bytes, int32_t, int32_t) override {
        const int n = count.load();
        if (n < kMax) {
            uint32_t first = 0;
            if (px && bytes >= 4) std::memcpy(&first, px, 4);
            calls[n] = {i, bytes, first};
            // Raised after the slot is filled; the other way round, a reader could see a slot
            // before its contents.
            count = n + 1;
        }
        return S_OK;
    }
};

// Sets up two screen windows that do not overlap, with a matching engine screen for each, and a
// fake card on the far end of the link. The sender is left stopped, so a test chooses with
// StartSender whether pictures can go out.
class FrameProviders : public lt::test::NetnsTest {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "FrameProvidersTest";
        static char* argv[] = {name, nullptr};
        // Made once for the process and never deleted, since Qt allows one application object at a
        // time; a later suite would find it and reuse it.
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Engine, screens and playback values are global to the process, so whatever an earlier
        // test left is cleared first.
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        PlaybackValues().useRcvParam = true;
        // Far from both windows, so that no pointer is drawn into the pictures compared below.
        PlaybackValues().SetPointer(QPoint(-5000, -5000));
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        const QRect rects[2] = {QRect(0, 0, 64, 32), QRect(200, 100, 48, 40)};
        for (int i = 0; i < 2; ++i) {
            ComPtr<IProgram> program;
            Prj_CreateProgram(program.Put());
            program->SetName(QStringLiteral("LED%1").arg(i + 1));
            program->SetWidth(rects[i].width());
            program->SetHeight(rects[i].height());
            m_project->AddProgram(program.Get());
            m_windows.push_back(std::make_unique<CScreenWnd>(m_project.Get(), i));
            ASSERT_EQ(m_windows.back()->Create(rects[i], true, false), S_OK);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_windows.back().get()));
            m_windows.back()->SetOwnPicture(true);
            // Engine screens are numbered from 1 while windows count from 0: window 0 feeds screen
            // 1.
            ASSERT_EQ(Zk4CreateScreen(i + 1, rects[i].width(), rects[i].height(), 0, 0, 0), S_OK);
        }
        std::string error;
        ASSERT_TRUE(m_card.Open(m_netns->CardEnd(), error)) << error;
    }
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        // A client left running would keep covering the second window in the next test.
        if (m_client.state() != QProcess::NotRunning) {
            m_client.kill();
            m_client.waitForFinished(5000);
        }
        m_card.Close();
        m_windows.clear();
        NetnsTest::TearDown();
    }
    void StartSender() {
        // A local copy, because the engine takes a writable character pointer.
        std::string device = m_netns->EngineEnd();
        ASSERT_EQ(Zk4SenderStart(1, device.data()), S_OK);
    }
    std::vector<CScreenWnd*> Windows() {
        std::vector<CScreenWnd*> out;
        for (auto& w : m_windows) out.push_back(w.get());
        return out;
    }
    // Another program's window painted in quadrants over rect, on top.
    void ShowClientOver(const QRect& r) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LT_XCLIENT_GEOMETRY",
                   QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()));
        env.insert("LT_XCLIENT_COLOUR", "quadrants");
        m_client.setProcessEnvironment(env);
        m_client.start(LT_XCLIENT_PATH, {});
        ASSERT_TRUE(m_client.waitForStarted(5000));
        lt::xwin::ScreenGrab grab;
        ASSERT_EQ(grab.Open(), S_OK);
        uint32_t px[4] = {};
        // Started does not mean painted, so the screen itself is polled for up to about five
        // seconds. Red in the first corner and white in the last show that the whole window is
        // there. QRect's right and bottom are the last pixels inside: 247 and 139 for a 48 by 40
        // window at (200, 100).
        for (int i = 0; i < 100; ++i) {
            grab.Grab(r.x(), r.y(), 1, 1, &px[0], 4);
            grab.Grab(r.right(), r.bottom(), 1, 1, &px[1], 4);
            if (px[0] == 0xFFFF0000u && px[1] == 0xFFFFFFFFu) return;
            QTest::qWait(50);
        }
        FAIL() << "the client's window never showed: " << std::hex << px[0] << " " << px[1];
    }
    // The expected picture, with the fourth byte 0 as the card's picture has it. At 48 by 40, red
    // starts at (0, 0), green at (24, 0), blue at (0, 20) and white at (24, 20).
    static std::vector<uint32_t> Quadrants(int w, int h) {
        std::vector<uint32_t> px(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y * w + x)] =
                    y < h / 2 ? (x < w / 2 ? 0xFF0000 : 0x00FF00) : (x < w / 2 ? 0x0000FF : 0xFFFFFF);
        return px;
    }

    ComPtr<IProject> m_project;
    std::vector<std::unique_ptr<CScreenWnd>> m_windows;
    lt::test::CFakeReceivingCard m_card;
    QProcess m_client;
};

TEST_F(FrameProviders, AWindowOverAScreenReachesTheCards) {
    StartSender();
    ShowClientOver(QRect(200, 100, 48, 40));
    CFrameReceiver receiver;
    // The same origins as the window rectangles in SetUp, in window order.
    receiver.SetScreenOrigins({QPoint(0, 0), QPoint(200, 100)});
    CThrdCopyScrn copy;
    ASSERT_EQ(copy.Start(Windows(), &receiver, 40.f), S_OK);
    lt::SleepMs(300);
    copy.End();
    // Gives rows already handed to the engine time to reach the card before its picture is put
    // together.
    lt::SleepMs(200);
    std::vector<uint32_t> shown;
    std::string why;
    // The second screen's rows are numbered from 4096, which tells them apart from those of the
    // first.
    ASSERT_TRUE(m_card.AssemblePicture(0x55, 4096, 48, 40, shown, why)) << why;
    EXPECT_EQ(shown, Quadrants(48, 40));
}

TEST_F(FrameProviders, OnePictureOfItsOwnSizePerWindowInWindowOrder) {
    StartSender();
    CRecordingReceiver receiver;
    CThrdCopyScrn copy;
    ASSERT_EQ(copy.Start(Windows(), &receiver, 20.f), S_OK);
    // Waits up to about two seconds for ten pictures, which is five rounds of the two windows.
    for (int i = 0; i < 100 && receiver.count < 10; ++i) lt::SleepMs(20);
    copy.End();
    const int n = receiver.count;
    ASSERT_GE(n, 10);
    // Calls come in pairs, window 0 then window 1: 8192 bytes, then 7680. With an odd count the
    // last call has no partner and is left out.
    for (int k = 0; k + 1 < n; k += 2) {
        EXPECT_EQ(receiver.calls[k].index, 0);
        EXPECT_EQ(receiver.calls[k].bytes, 64 * 32 * 4);
        EXPECT_EQ(receiver.calls[k + 1].index, 1);
        EXPECT_EQ(receiver.calls[k + 1].bytes, 48 * 40 * 4);
    }
    // The window's own picture (black) with the fourth byte opaque.
    EXPECT_EQ(receiver.calls[0].firstPixel, 0xFF000000u);
}

TEST_F(FrameProviders, IdleWithoutAnEthernetSenderOrWhileDisabled) {
    CRecordingReceiver receiver;
    CThrdCopyScrn copy;
    ASSERT_EQ(copy.Start(Windows(), &receiver, 10.f), S_OK);
    lt::SleepMs(200);
    // The rate is a period in milliseconds: 10 allows about 20 ticks in this time, and 5 leaves
    // room for a slow machine.
    EXPECT_GE(copy.Pacer().ReleasedCount(), 5u);  // it ticks
    EXPECT_EQ(receiver.count, 0);

    copy.SetEnabled(false);
    StartSender();
    lt::SleepMs(50);  // a copy under way when it changed is still delivered
    // Both counts are taken after the pause, so a round caught by the change is already included
    // and any later delivery is an error.
    const uint64_t before = copy.Pacer().ReleasedCount();
    const int delivered = receiver.count;
    lt::SleepMs(200);
    EXPECT_GT(copy.Pacer().ReleasedCount(), before);
    EXPECT_EQ(receiver.count, delivered);
    // At most the one round under way, a picture for each of the two windows.
    EXPECT_LE(delivered, 2);
    // Enabling takes effect on the running thread; no new Start is needed.
    copy.SetEnabled(true);
    for (int i = 0; i < 100 && receiver.count < 2; ++i) lt::SleepMs(10);
    EXPECT_GE(receiver.count, 2);
    copy.End();
}

#ifdef LT_COUNT_ALLOCATIONS
// Xlib books each reply on the heap: the peer is the same number of grabs of
// one pixel through a connection of the test's own, with a segment made ahead.
TEST_F(FrameProviders, CopyingAllocatesNoMoreThanTheXRoundTripsItMakes) {
    StartSender();
    CRecordingReceiver receiver;
    CThrdCopyScrn copy;
    ASSERT_EQ(copy.Start(Windows(), &receiver, 10.f), S_OK);
    // Two full rounds first, so that buffers made on first use are not counted.
    for (int i = 0; i < 100 && receiver.count < 4; ++i) lt::SleepMs(10);
    const uint64_t before = lt::bench::AllocCount();
    const int first = receiver.count;
    lt::SleepMs(300);
    const uint64_t made = lt::bench::AllocCount() - before;
    const int grabs = receiver.count - first;
    copy.End();
    // About 60 window copies fit into 300 ms at a 10 ms period with two windows; fewer than 20
    // would be too few to compare.
    ASSERT_GE(grabs, 20);

    lt::xwin::ScreenGrab peer;
    ASSERT_EQ(peer.Open(), S_OK);
    ASSERT_EQ(peer.Prepare(1, 1), S_OK);
    uint32_t pixel = 0;
    // One uncounted grab, so that the peer's first-use costs stay out of its figure as well.
    peer.Grab(0, 0, 1, 1, &pixel, 4);
    const uint64_t peerBefore = lt::bench::AllocCount();
    for (int i = 0; i < grabs; ++i) peer.Grab(i % 64, 0, 1, 1, &pixel, 4);
    const uint64_t peerMade = lt::bench::AllocCount() - peerBefore;
    // A tenth plus ten allocations of slack: if the peer makes 120, the copy thread may make up to
    // 142.
    EXPECT_LE(double(made), double(peerMade) * 1.1 + 10)
        << made << " allocations in " << grabs << " window copies; the round trips alone make " << peerMade;
}
#endif

// A picture source of fixed pixels; can be told to refuse its frame.
class CFixedSource final : public IShowSource {
public:
    // Exactly the size of the first window, so its back buffer can be compared byte for byte.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(64 * 32, 0xFF336699u);
    std::atomic<bool> refuse{false};
    std::atomic<int> locks{0}, unlocks{0};
    int32_t GetWidth() override { return 64; }
    int32_t GetHeight() override { return 32; }
    // Counts attempts, refused ones included, while UnlockFrame counts releases; the two agree as
    // long as no frame was refused. A refusal leaves the caller's pointer unset.
    HRESULT LockFrame(const uint8_t** out) override {
        ++locks;
        if (refuse) return lt::E_NULLPOINT;
        *out = reinterpret_cast<const uint8_t*>(pixels.data());
        return S_OK;
    }
    HRESULT UnlockFrame() override { return ++unlocks, S_OK; }
    HRESULT CreateFrame(int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    int32_t GetShowState() override { return 0; }
    HRESULT FillRect(uint32_t, int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
    HRESULT DrawPicture(int32_t, int32_t, int32_t, int32_t) override { return lt::E_NOIMPLEMENT; }
};

TEST_F(FrameProviders, APictureSourceFeedsTheReceiverAndItsWindow) {
    CFixedSource source;
    CRecordingReceiver receiver;
    {
        // The index 1 is simply handed on to the receiver; the window drawn into is the first one.
        // The block ends the provider before the checks, so the counts no longer move.
        CThrdIsPicProvider provider(&receiver, &source, 1, m_windows[0].get());
        ASSERT_EQ(provider.BeginPacing(10.f), S_OK);
        for (int i = 0; i < 100 && receiver.count < 3; ++i) lt::SleepMs(10);
    }
    ASSERT_GE(receiver.count, 3);
    EXPECT_EQ(receiver.calls[0].index, 1);
    EXPECT_EQ(receiver.calls[0].bytes, 64 * 32 * 4);
    EXPECT_EQ(receiver.calls[0].firstPixel, 0xFF336699u);
    // Each frame locked was given back, including the last one before the provider ended.
    EXPECT_EQ(source.locks, source.unlocks);
    int32_t w = 0, h = 0;
    const auto back = m_windows[0]->CopyBackBuffer(&w, &h);
    ASSERT_EQ(back.size(), size_t(64 * 32 * 4));
    EXPECT_EQ(std::memcmp(back.data(), source.pixels.data(), back.size()), 0);

    // Without a window it still feeds; a refused frame is skipped, not unlocked.
    CRecordingReceiver second;
    source.refuse = true;
    // Never paced: DrawFrame is called on the test's own thread, so its result and the counts can
    // be checked at once, without waiting.
    CThrdIsPicProvider alone(&second, &source, 0, nullptr);
    EXPECT_EQ(alone.DrawFrame(), lt::E_NULLPOINT);
    EXPECT_EQ(second.count, 0);
    source.refuse = false;
    // The paced run above used the same source, so the check is on the difference, not on the
    // total.
    const int unlocks = source.unlocks;
    EXPECT_EQ(alone.DrawFrame(), S_OK);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(source.unlocks, unlocks + 1);
}

}  // namespace
