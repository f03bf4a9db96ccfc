// The engine with a link of the test's own in place of the adapter: screens,
// pools, the queue's limits and drop rule, exclusive flags and sections.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "NetAdapters.h"
#include "Nic.h"
#include "SenderState.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/diag/Diag.h"
#include "ltplatform/iconv/CodePage.h"
#include "ltsupport/LogCapture.h"
#include "ltsupport/WaitFor.h"
#include "zk4sender/Zk4Sender.h"

namespace {

// A link that records what it is given, and can be stalled in the middle of
// a transmission as a slow or refusing adapter stalls.
class CRecordingLink final : public lt::CUnknownImpl<CRecordingLink, CLinkWithoutSendingCard> {
public:
    std::mutex lock;
    std::vector<uint32_t> pictureFirstPixels;
    std::vector<size_t> controlLengths;

    void Stall() {
        std::lock_guard<std::mutex> g(m_gateLock);
        m_stalled = true;
    }
    void Unstall() {
        {
            std::lock_guard<std::mutex> g(m_gateLock);
            m_stalled = false;
        }
        m_gate.notify_all();
    }
    // True once a send waits inside the stalled link.
    bool WaitUntilStalled() {
        std::unique_lock<std::mutex> g(m_gateLock);
        return m_gate.wait_for(g, std::chrono::seconds(5), [this] { return m_inside > 0; });
    }

    HRESULT Open(const void*) override { return S_OK; }
    HRESULT Close() override { return S_OK; }
    HRESULT SendPicture(CSendBuf& entry, int) override {
        {
            std::lock_guard<std::mutex> g(lock);
            uint32_t first = 0;
            if (entry.m_framesType == 0x55) {
                // Built with the buffer (perhaps straight from the caller's
                // pixels): the first pixel as the first row frame carries it.
                entry.WaitBuilt();
                const uint8_t* p = entry.m_frames.get() + zk4::kRowHeaderBytes;
                if (entry.BuiltFrames() > 0)
                    first = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            } else if (entry.m_pixelBytes >= 4) {
                std::memcpy(&first, entry.m_pixels.get(), 4);
            }
            pictureFirstPixels.push_back(first);
        }
        Gate();  // part of the picture is out
        return S_OK;
    }
    HRESULT SendCorrectCoef(CSendBuf&) override { return S_OK; }
    HRESULT SendControl(const CSendControl& e, int) override {
        Gate();
        std::lock_guard<std::mutex> g(lock);
        controlLengths.push_back(e.Length());
        return S_OK;
    }
    HRESULT SendDelayPacket(const CDelayPacket&) override { return S_OK; }
    HRESULT Receive(const uint8_t**, int*, int) override { return lt::E_NONICDATA; }
    HRESULT WaitAnswer(const uint8_t**, int*, uint8_t, uint32_t, int) override {
        return lt::E_NICREADTIMEOUT;
    }
    HRESULT SendAndWait(const CSendControl&, const uint8_t**, int*) override { return lt::E_NICREADTIMEOUT; }

private:
    void Gate() {
        std::unique_lock<std::mutex> g(m_gateLock);
        ++m_inside;
        m_gate.notify_all();
        m_gate.wait(g, [this] { return !m_stalled; });
        --m_inside;
    }

    std::mutex m_gateLock;
    std::condition_variable m_gate;
    bool m_stalled = false;
    int m_inside = 0;
};

CRecordingLink* g_link = nullptr;

HRESULT RecordingFactory(SSenderState&, lt::ComPtr<ICommunicator>& out) {
    out = lt::ComPtr<ICommunicator>(g_link);
    return S_OK;
}

struct Event {
    int code;
    intptr_t value;
};
std::mutex g_eventsLock;
std::vector<Event> g_events;
void Record(int code, intptr_t value, intptr_t) {
    std::lock_guard<std::mutex> g(g_eventsLock);
    g_events.push_back({code, value});
}

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4SetBlockFlags(0);
        {
            std::lock_guard<std::mutex> g(g_eventsLock);
            g_events.clear();
        }
        Zk4SetCallBackFun(&Record);
        m_link = lt::ComPtr<CRecordingLink>::Adopt(new CRecordingLink);
        g_link = m_link.Get();
        for (int k = 0; k < 3; ++k) m_savedFactories[k] = SenderState().linkFactories[k];
        SenderState().linkFactories[1] = &RecordingFactory;
        SenderState().linkFactories[2] = &RecordingFactory;
    }
    void TearDown() override {
        m_link->Unstall();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4SetBlockFlags(0);
        Zk4SetCallBackFun(nullptr);
        for (int k = 0; k < 3; ++k) SenderState().linkFactories[k] = m_savedFactories[k];
    }
    static std::vector<Event> Events() {
        std::lock_guard<std::mutex> g(g_eventsLock);
        return g_events;
    }
    // A picture entry of screen `number` whose first pixel is `mark`.
    static std::unique_ptr<CSendBuf> Picture(int number, uint32_t mark) {
        CScreen* s = SenderState().FindScreen(number);
        auto b = s->m_pool->Take();
        std::memcpy(b->m_pixels.get(), &mark, 4);
        return b;
    }
    lt::ComPtr<CRecordingLink> m_link;
    LinkFactory m_savedFactories[3] = {};
};

}  // namespace

TEST_F(Engine, CreateScreenChecksItsArgumentsInOrder) {
    struct Case {
        int number, width, height, reserved, virtualType, style;
        HRESULT expected;
    } cases[] = {
        {0, -1, -1, 1, 9, 9, lt::E_INVALIDNUMBER},  // the number is looked at first
        {257, 10, 10, 0, 0, 0, lt::E_INVALIDNUMBER},
        {5, 10, 10, 0, 0, 4, lt::E_PARAM},
        {5, 10, 10, 0, 4, 0, lt::E_PARAM},
        {5, 10, 10, 1, 0, 0, lt::E_NOIMPLEMENT},
        {5, 0x100001, 10, 0, 0, 0, lt::E_PARAM},
        {5, 10, -1, 0, 0, 0, lt::E_PARAM},
        {5, 0x100000, 0x100000, 0, 0, 0, lt::E_PARAM},  // 2^40 pixels: refused, not allocated
        {5, 10, 10, 0, 0, 0, S_OK},
        {5, 20, 20, 0, 0, 0, lt::E_SCREENEXISTS},
        {6, 0, 7, 0, 3, 3, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zk4CreateScreen(c.number, c.width, c.height, c.reserved, c.virtualType, c.style),
                  c.expected)
            << "screen " << c.number << " " << c.width << "x" << c.height;
    int count = 0, number = 0, w = 0, h = 0, r = 9;
    EXPECT_EQ(Zk4GetScreenCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Zk4GetScreenNumber(1, &number), S_OK);
    EXPECT_EQ(number, 6);
    EXPECT_EQ(Zk4GetScreenNumber(-1, &number), lt::E_INVALIDINDEX);
    EXPECT_EQ(Zk4GetScreenNumber(2, &number), lt::E_INVALIDINDEX);
    EXPECT_EQ(Zk4GetScreenInfo(5, &w, &h, &r), S_OK);
    EXPECT_EQ(w * 100 + h * 10 + r, 1000 + 100);
    EXPECT_EQ(Zk4GetScreenInfo(7, &w, &h, &r), lt::E_INVALIDSCREEN);
    EXPECT_EQ(Zk4SetScreenConnectionStyle(5, 4), lt::E_PARAM);
    EXPECT_EQ(Zk4SetScreenVirtualType(9, 1), lt::E_INVALIDSCREEN);
    EXPECT_EQ(Zk4SetScreenConnectionStyle(5, 2), S_OK);
    EXPECT_EQ(Zk4SetScreenVirtualType(5, 3), S_OK);
    EXPECT_EQ(SenderState().FindScreen(5)->m_connectionStyle, 2);
    EXPECT_EQ(SenderState().FindScreen(5)->m_virtualType, 3);
    EXPECT_EQ(Zk4SendScreenBlackPicture(5), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4DestroyScreen(5), S_OK);
    EXPECT_EQ(Zk4DestroyScreen(5), lt::E_INVALIDSCREEN);
}

TEST_F(Engine, PicturesAreTurnedByConnectionStyle) {
    // Source rows (a b c), (d e f).
    const uint32_t src[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    struct Case {
        int style, width, height;
        std::vector<uint32_t> rows;
    } cases[] = {
        {0, 3, 2, {'a', 'b', 'c', 'd', 'e', 'f'}},
        {1, 3, 2, {'f', 'e', 'd', 'c', 'b', 'a'}},
        {2, 2, 3, {'d', 'a', 'e', 'b', 'f', 'c'}},
        {3, 2, 3, {'c', 'f', 'b', 'e', 'a', 'd'}},
    };
    for (const Case& c : cases) {
        CScreen screen(1, 3, 2, 0, c.style);
        auto b = screen.m_pool->Take();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->m_width, c.width);
        EXPECT_EQ(b->m_height, c.height);
        screen.FillBuffer(*b, src);
        std::vector<uint32_t> got(6);
        std::memcpy(got.data(), b->m_pixels.get(), 24);
        EXPECT_EQ(got, c.rows) << "style " << c.style;
    }
}

// Hollow processing works on the buffer as sent (after the turn), counts
// only the rows the mask holds, and a hollow screen without areas leaves each
// buffer's last mask.
TEST_F(Engine, HollowProcessingFollowsTheTurnedBufferAndTheMaskLimit) {
    CScreen turned(1, 3, 2, 0, 2);  // sent as 2 x 3: rows (d a), (e b), (f c)
    turned.m_hollowFlag = 1;
    turned.m_hollowLines = {{1, 1, {{0, 1}}}};
    const uint32_t src[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    auto b = turned.m_pool->Take();
    turned.FillBuffer(*b, src);
    std::vector<uint32_t> got(6);
    std::memcpy(got.data(), b->m_pixels.get(), 24);
    EXPECT_EQ(got, (std::vector<uint32_t>{'d', 'a', 0, 'e', 'f', 'c'}));
    EXPECT_EQ(b->m_hollowMark, 1);
    EXPECT_EQ(std::vector<uint16_t>(b->m_rowMask.get(), b->m_rowMask.get() + 3),
              (std::vector<uint16_t>{0, 1, 0}));

    turned.m_hollowLines.clear();
    turned.FillBuffer(*b, src);
    EXPECT_EQ(b->m_hollowMark, 1);
    EXPECT_EQ(b->m_rowMask[1], 1);
    turned.m_hollowFlag = 0;
    turned.FillBuffer(*b, src);
    EXPECT_EQ(b->m_hollowMark, 0);

    constexpr int kTall = CSendBuf::kRowMaskRows + 100;
    CScreen tall(2, 1, kTall, 0, 0);
    tall.m_hollowFlag = 1;
    tall.m_hollowLines = {{0, kTall, {{0, 1}}}};
    std::vector<uint32_t> column(kTall, 5);
    auto t = tall.m_pool->Take();
    tall.FillBuffer(*t, column.data());
    EXPECT_EQ(t->m_rowMask[CSendBuf::kRowMaskRows - 1], 1);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(t->m_pixels.get())[kTall - 1], 5u);
}

TEST_F(Engine, StartRefusesBadArgumentsAndLeavesTheEngineStopped) {
    int port = 1;
    EXPECT_EQ(Zk4SenderStart(3, &port), lt::E_PARAM);
    EXPECT_EQ(Zk4SenderStart(1, nullptr), lt::E_PARAM);
    EXPECT_EQ(Zk4SenderStart(1, (void*)"lteng0"), lt::E_NOSCREEN);
    EXPECT_EQ(Zk4IsSenderRunning(255), E_FAIL);
    EXPECT_EQ(Zk4SendControlPack("x", 1, 255), lt::E_SENDTHREADNOTSTART);
    EXPECT_EQ(Zk4SendScreenBlackPicture(1), lt::E_NICNOTINIT);

    // The serial kind on this test's link: the masks select by kind.
    ASSERT_EQ(Zk4SenderStart(2, &port), S_OK);
    EXPECT_EQ(Zk4IsSenderRunning(1), E_FAIL);
    EXPECT_EQ(Zk4IsSenderRunning(2), S_OK);
    EXPECT_EQ(Zk4IsSenderRunning(255), S_OK);
    EXPECT_EQ(Zk4SenderStop(), S_OK);
    for (int mask : {1, 2, 255}) EXPECT_EQ(Zk4IsSenderRunning(mask), E_FAIL);
}

// With 2 screens a picture is queued while at most 50 entries wait and given
// back to its pool once 51 wait; entries of every kind count.
TEST_F(Engine, TheQueueLimitCountsEntriesOfAnyKind) {
    ASSERT_EQ(Zk4CreateScreen(1, 4, 4, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(2, 4, 4, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    // The link stalls in its first transmission: everything after it waits.
    m_link->Stall();
    std::vector<uint32_t> pixels(16, 1);

    const uint8_t command[4] = {0x07, 0, 0, 0};
    ASSERT_EQ(Zk4SendControlPack(command, 4, 255), S_OK);
    ASSERT_TRUE(m_link->WaitUntilStalled());
    for (int i = 0; i < 30; ++i) ASSERT_EQ(Zk4SendControlPack(command, 4, 255), S_OK);
    for (int i = 0; i < 21; ++i) ASSERT_EQ(Zk4SendScreenPicture(2, pixels.data()), S_OK);
    EXPECT_EQ(SenderState().queue.Size(), 51u);
    CBufPool& pool = *SenderState().FindScreen(2)->m_pool;
    const size_t freeBefore = pool.FreeCount();
    EXPECT_EQ(Zk4SendScreenPicture(2, pixels.data()), S_OK);  // refused, still 0
    EXPECT_EQ(SenderState().queue.Size(), 51u);
    EXPECT_EQ(pool.FreeCount(), freeBefore + 1);

    m_link->Unstall();
    Zk4SenderStop();  // drains through the link
    EXPECT_EQ(m_link->controlLengths.size(), 31u);
    EXPECT_EQ(SenderState().queue.Size(), 0u);
}

// While the link stalls the queue stays full: every refused picture is
// counted for its screen and process-wide, and each screen logs it at most
// once a second.
TEST_F(Engine, AFullQueueCountsEveryRefusedPictureAndLogsOnceASecondPerScreen) {
    ASSERT_EQ(Zk4CreateScreen(1, 4, 4, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(2, 4, 4, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    m_link->Stall();
    const uint8_t command[4] = {0x07, 0, 0, 0};
    ASSERT_EQ(Zk4SendControlPack(command, 4, 255), S_OK);
    ASSERT_TRUE(m_link->WaitUntilStalled());
    for (int i = 0; i < 51; ++i) ASSERT_EQ(Zk4SendControlPack(command, 4, 255), S_OK);

    lt::test::CLogCapture log("lt.sender");
    const uint64_t before = lt::diag::Counted(lt::diag::EEvent::FrameRefused);
    std::vector<uint32_t> pixels(16, 1);
    uint64_t offered[2] = {0, 0};
    const int64_t start = lt::MonotonicMs();
    int64_t elapsed = 0;
    while ((elapsed = lt::MonotonicMs() - start) < 2300) {
        for (int screen : {1, 2}) {
            Zk4SendScreenPicture(screen, pixels.data());
            ++offered[screen - 1];
        }
        lt::SleepMs(1);
    }
    EXPECT_EQ(SenderState().queue.Size(), 51u) << "nothing was queued";
    EXPECT_EQ(SenderState().FindScreen(1)->m_refused.load(), offered[0]);
    EXPECT_EQ(SenderState().FindScreen(2)->m_refused.load(), offered[1]);
    EXPECT_EQ(lt::diag::Counted(lt::diag::EEvent::FrameRefused) - before, offered[0] + offered[1]);
    const QStringList warnings = log.Warnings();
    for (int screen : {1, 2}) {
        const QString prefix = QStringLiteral("screen %1: send queue full").arg(screen);
        const auto n = std::count_if(warnings.begin(), warnings.end(),
                                     [&](const QString& w) { return w.startsWith(prefix); });
        EXPECT_GE(n, 2) << screen;
        EXPECT_LE(n, elapsed / 1000 + 1) << screen;
    }
    m_link->Unstall();
}

// A queued picture whose frames are still being written leaves the queue
// without them (the queue cleared, or a link that takes it without sending
// its frames): its buffer is freed or back in its pool only once the build
// has ended.
TEST_F(Engine, APictureThatGoesWhileItsFramesAreBuiltGoesOnlyAfterTheBuild) {
    ASSERT_EQ(Zk4CreateScreen(1, 600, 40, 0, 0, 0), S_OK);
    SSenderState& state = SenderState();
    state.communicator = lt::ComPtr<ICommunicator>(m_link.Get());
    CScreen& screen = *state.FindScreen(1);
    const std::vector<uint32_t> pixels(600 * 40, 0x00102030);
    struct Case {
        const char* name;
        std::function<void()> leave;
        size_t pooled;
    } cases[] = {
        {"cleared", [] { Zk4ClearSendCache(); }, 0},
        {"taken by the link", [&] { EXPECT_TRUE(SendStep(state)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.m_pool->Empty();
        std::unique_ptr<CSendBuf> buffer = screen.m_pool->Take();
        screen.FillBuffer(*buffer, pixels.data());
        ASSERT_TRUE(zk4::PrepareRowFrames(*buffer));
        CSendBuf* building = buffer.get();
        zk4::BeginRowFrames(*building, 0x55);
        state.queue.Put(std::move(buffer));
        std::atomic<bool> gone{false};
        std::thread leave([&] {
            c.leave();
            gone = true;
        });
        lt::SleepMs(30);
        EXPECT_FALSE(gone.load());
        zk4::BuildRowFrames(*building);
        leave.join();
        EXPECT_EQ(state.queue.Size(), 0u);
        EXPECT_EQ(screen.m_pool->FreeCount(), c.pooled);
    }
}

TEST_F(Engine, TheSendStepDropsAnEighthOfTheWaitingPicturesFromTheFront) {
    ASSERT_EQ(Zk4CreateScreen(1, 4, 1, 0, 0, 0), S_OK);
    SSenderState& state = SenderState();
    state.communicator = lt::ComPtr<ICommunicator>(m_link.Get());
    struct Case {
        int behind;         // pictures queued behind the head
        bool controlThird;  // a control entry at position 2
        int drops;
        uint32_t sentMark;
    } cases[] = {
        {16, false, 2, 2},
        {5, false, 0, 0},
        {16, true, 2, 0},  // the head drops, the next two... stop at the control entry
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> g(g_eventsLock);
            g_events.clear();
        }
        m_link->pictureFirstPixels.clear();
        m_link->controlLengths.clear();
        state.queue.Put(Picture(1, 0));
        for (int i = 1; i <= c.behind; ++i) {
            if (c.controlThird && i == 1) {
                uint8_t cmd = 7;
                state.queue.Put(std::make_unique<CSendControl>(&cmd, 1));
            }
            state.queue.Put(Picture(1, uint32_t(i)));
        }
        ASSERT_TRUE(SendStep(state));
        auto ev = Events();
        int backlog = 0, dropped = 0;
        for (const Event& e : ev) {
            if (e.code == 1 && e.value == 1) ++backlog;
            if (e.code == 1 && e.value == 0) ++dropped;
        }
        EXPECT_EQ(backlog, 1) << c.behind;
        if (c.controlThird) {
            // Only the head was a picture in front of the control entry.
            EXPECT_EQ(dropped, 1);
            EXPECT_TRUE(m_link->pictureFirstPixels.empty());
            EXPECT_EQ(m_link->controlLengths.size(), 1u);
        } else {
            EXPECT_EQ(dropped, c.drops);
            ASSERT_EQ(m_link->pictureFirstPixels.size(), 1u);
            EXPECT_EQ(m_link->pictureFirstPixels[0], c.sentMark);
        }
        state.queue.Remove(-1);
    }
    state.communicator = nullptr;
}

TEST_F(Engine, BlockFlagsPurgeByTheFirstBitThatApplies) {
    ASSERT_EQ(Zk4CreateScreen(1, 4, 1, 0, 0, 0), S_OK);
    SSenderState& state = SenderState();
    struct Case {
        int flags;
        size_t pictures, controls, delays;
    } cases[] = {
        {0x01, 0, 2, 1}, {0x03, 0, 2, 1}, {0x02, 2, 0, 1}, {-1, 2, 2, 1}, {0x08, 2, 2, 1},
    };
    for (const Case& c : cases) {
        Zk4SetBlockFlags(0);
        uint8_t cmd = 7;
        for (int i = 0; i < 2; ++i) {
            state.queue.Put(Picture(1, 0));
            state.queue.Put(std::make_unique<CSendControl>(&cmd, 1));
        }
        state.queue.Put(std::make_unique<CDelayPacket>(10));
        EXPECT_EQ(Zk4SetBlockFlags(c.flags), S_OK);
        int got = 0;
        Zk4GetBlockFlags(&got);
        EXPECT_EQ(got, c.flags);
        auto left = state.queue.Remove(-1);
        size_t p = 0, k = 0, d = 0;
        for (auto& e : left) (e->m_kind == 0 ? p : e->m_kind == 2 ? k : d)++;
        EXPECT_EQ(p, c.pictures) << c.flags;
        EXPECT_EQ(k, c.controls) << c.flags;
        EXPECT_EQ(d, c.delays) << c.flags;
    }
    // The current value again does nothing: no purge.
    state.queue.Put(Picture(1, 0));
    Zk4SetBlockFlags(0x08);
    Zk4SetBlockFlags(0x08);
    EXPECT_EQ(state.queue.Size(), 1u);
    state.queue.Remove(-1);
}

TEST_F(Engine, OnlyTheLastExclusiveSectionClearsTheFlags) {
    {
        CExclusiveSection none(SenderState());
        EXPECT_EQ(none.Status(), lt::E_NICNOTINIT);
    }
    ASSERT_EQ(Zk4CreateScreen(1, 4, 1, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    int flags = 0;
    auto first = std::make_unique<CExclusiveSection>(SenderState());
    ASSERT_EQ(first->Status(), S_OK);
    {
        CExclusiveSection second(SenderState());
        Zk4GetBlockFlags(&flags);
        EXPECT_EQ(flags, -1);
        const uint32_t px[4] = {};
        EXPECT_EQ(Zk4SendScreenPicture(1, px), S_FALSE);
        EXPECT_EQ(Zk4SendControlPack("x", 1, 255), S_FALSE);
    }
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, -1);  // the first section still runs
    first.reset();
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(Engine, BlockedPicturesAreRefusedAndPoolsGrowInsteadOfFailing) {
    ASSERT_EQ(Zk4CreateScreen(1, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    EXPECT_EQ(Zk4SetRectSignal(1, 2, 3, 4), S_OK);
    EXPECT_EQ(Zk4SendScreenBlackPicture(9), lt::E_INVALIDSCREEN);
    CBufPool& pool = *SenderState().FindScreen(1)->m_pool;
    {
        std::vector<uint32_t> px(64, 5);
        // The first picture stalls in the link; the others wait in the queue.
        m_link->Stall();
        ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
        ASSERT_TRUE(m_link->WaitUntilStalled());
        for (int i = 0; i < 20; ++i) ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
        ASSERT_EQ(Zk4SendScreenBlackPicture(1), S_OK);
        EXPECT_EQ(Zk4SendScreenPicture(9, px.data()), lt::E_INVALIDSCREEN);
        EXPECT_EQ(SenderState().queue.Size(), 21u);
        EXPECT_EQ(pool.FreeCount(), 0u);
        Zk4SetBlockFlags(ZK4_BLOCK_PICTURES);  // purges the queued pictures
        EXPECT_EQ(Zk4SendScreenBlackPicture(1), S_FALSE);
        EXPECT_EQ(Zk4SendScreenPicture(1, px.data()), S_FALSE);
        EXPECT_EQ(SenderState().queue.Size(), 0u);
        Zk4SetBlockFlags(0);
        for (int i = 0; i < 4; ++i) ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
        m_link->Unstall();
    }
    Zk4SenderStop();
    // Stop empties the pools; the pictures went out first, the stalled one
    // (taken before the block) included.
    EXPECT_EQ(m_link->pictureFirstPixels.size(), 5u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    EXPECT_EQ(Zk4SendScreenPicture(1, nullptr), lt::E_PARAM);
    EXPECT_EQ(Zk4SendDelayPacket(-5, 1), lt::E_PARAM);
}

TEST_F(Engine, AStartWhileRunningStopsTheEngineFirst) {
    ASSERT_EQ(Zk4CreateScreen(1, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    std::vector<uint32_t> px(64, 5);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
    CBufPool& pool = *SenderState().FindScreen(1)->m_pool;
    for (int i = 0; i < 100 && pool.FreeCount() == 0; ++i) lt::SleepMs(5);
    EXPECT_GT(pool.FreeCount(), 0u);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    EXPECT_EQ(pool.FreeCount(), 0u);  // the stop emptied the pools
    EXPECT_EQ(Zk4IsSenderRunning(1), S_OK);
    int count = 0;
    EXPECT_EQ(Zk4GetScreenCount(&count), S_OK);
    EXPECT_EQ(count, 1);  // screens survive
}

// Callers are never held up by the wire: while the link is stalled in the
// middle of a picture, another screen's picture is queued, the callback is
// replaced and the engine answers whether it runs.
TEST_F(Engine, AStalledLinkHoldsUpNoCaller) {
    ASSERT_EQ(Zk4CreateScreen(1, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(2, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    std::vector<uint32_t> px(64, 1);
    m_link->Stall();
    ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
    ASSERT_TRUE(m_link->WaitUntilStalled());

    std::mutex lock;
    std::condition_variable changed;
    bool returned = false;
    std::thread caller([&] {
        const uint32_t mark = 2;
        std::vector<uint32_t> other(64, mark);
        EXPECT_EQ(Zk4SendScreenPicture(2, other.data()), S_OK);
        EXPECT_EQ(Zk4SetCallBackFun(&Record), S_OK);
        EXPECT_EQ(Zk4IsSenderRunning(1), S_OK);
        std::lock_guard<std::mutex> g(lock);
        returned = true;
        changed.notify_all();
    });
    {
        std::unique_lock<std::mutex> g(lock);
        EXPECT_TRUE(changed.wait_for(g, std::chrono::seconds(5), [&] { return returned; }))
            << "a caller waited for the stalled link";
    }
    EXPECT_EQ(SenderState().queue.Size(), 1u);
    m_link->Unstall();
    caller.join();
    Zk4SenderStop();
    EXPECT_EQ(m_link->pictureFirstPixels, (std::vector<uint32_t>{1, 2}));
}

// A picture's copy into its buffer takes no state lock, so the send step
// never waits for it; a screen destroyed meanwhile waits for the copy before
// its buffers go. The caller's pixels are pages that fault until the test
// hands them over, which holds the copy at its first byte.
TEST_F(Engine, APicturesCopyHoldsNoStateLockAndTheScreenOutlivesIt) {
    constexpr int kW = 512, kH = 512;
    const size_t bytes = size_t(kW) * kH * 4;
    // Turned, the picture is copied into its buffer under the screen's lock;
    // taken unchanged, its frames are built straight from the caller's
    // pixels, which needs nothing of the screen: it may go meanwhile.
    for (const int style : {1, 0}) {
        SCOPED_TRACE(style == 1 ? "copied" : "frames from the caller's pixels");
        const int uffd = int(syscall(SYS_userfaultfd, O_CLOEXEC));
        uffdio_api api{};
        api.api = UFFD_API;
        if (uffd < 0 || ioctl(uffd, UFFDIO_API, &api) != 0) GTEST_SKIP() << "no userfaultfd here";
        void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(pixels, MAP_FAILED);
        uffdio_register region{};
        region.range = {uint64_t(uintptr_t(pixels)), bytes};
        region.mode = UFFDIO_REGISTER_MODE_MISSING;
        ASSERT_EQ(ioctl(uffd, UFFDIO_REGISTER, &region), 0);

        ASSERT_EQ(Zk4CreateScreen(1, kW, kH, 0, 0, style), S_OK);
        ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
        std::thread producer([&] { EXPECT_EQ(Zk4SendScreenPicture(1, pixels), S_OK); });
        uffd_msg fault{};
        ASSERT_EQ(read(uffd, &fault, sizeof fault), ssize_t(sizeof fault));  // the copy has begun
        ASSERT_EQ(fault.event, UFFD_EVENT_PAGEFAULT);
        // The send step may hold it for a moment as it takes the picture;
        // the stalled copy must never.
        EXPECT_TRUE(lt::test::WaitFor(
            [] {
                return std::unique_lock<std::recursive_mutex>(SenderState().lock, std::try_to_lock)
                    .owns_lock();
            },
            1000))
            << "the copy holds the state lock";
        std::atomic<bool> destroyed{false};
        std::thread destroyer([&] {
            EXPECT_EQ(Zk4DestroyScreen(1), S_OK);
            destroyed = true;
        });
        lt::SleepMs(100);
        if (style == 1) {
            EXPECT_FALSE(destroyed.load()) << "the screen went while its picture was being copied";
        }
        uffdio_zeropage zero{};
        zero.range = region.range;
        EXPECT_EQ(ioctl(uffd, UFFDIO_ZEROPAGE, &zero), 0);
        producer.join();
        destroyer.join();
        EXPECT_TRUE(destroyed.load());
        Zk4SenderStop();
        std::lock_guard<std::mutex> g(m_link->lock);
        EXPECT_EQ(m_link->pictureFirstPixels, std::vector<uint32_t>{0}) << "the picture went out";
        m_link->pictureFirstPixels.clear();
        munmap(pixels, bytes);
        close(uffd);
    }
}

// A card command never talks to the link while a queued send taken before it
// is still going out.
TEST_F(Engine, AnExclusiveSectionWaitsForTheSendUnderWay) {
    ASSERT_EQ(Zk4CreateScreen(1, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    m_link->Stall();
    const uint8_t command[4] = {0x07, 0, 0, 0};
    ASSERT_EQ(Zk4SendControlPack(command, 4, 255), S_OK);
    ASSERT_TRUE(m_link->WaitUntilStalled());
    std::atomic<bool> entered{false};
    std::atomic<size_t> sentBefore{99};
    std::thread card([&] {
        CExclusiveSection section(SenderState());
        EXPECT_EQ(section.Status(), S_OK);
        std::lock_guard<std::mutex> g(m_link->lock);
        sentBefore = m_link->controlLengths.size();
        entered = true;
    });
    lt::SleepMs(100);
    EXPECT_FALSE(entered.load());
    m_link->Unstall();
    card.join();
    EXPECT_EQ(sentBefore.load(), 1u);  // the queued packet was out before the command began
}

namespace {
std::atomic<int> g_reentries{0};
std::atomic<int> g_reentryFailures{0};
// Calls back into the engine from the send thread's backlog event, a card
// command's exclusive section included.
void Reenter(int code, intptr_t, intptr_t) {
    if (code != 1 || g_reentries.exchange(1) != 0) return;
    const uint32_t px[64] = {};
    if (Zk4SendScreenPicture(2, px) != S_OK) ++g_reentryFailures;
    if (Zk4IsSenderRunning(255) != S_OK) ++g_reentryFailures;
    {
        CExclusiveSection section(SenderState());
        if (section.Status() != S_OK) ++g_reentryFailures;
    }
    if (Zk4SetCallBackFun(&Record) != S_OK) ++g_reentryFailures;  // replaces itself
    g_reentries = 2;
}
}  // namespace

TEST_F(Engine, ACallbackThatCallsBackIntoTheEngineDoesNotDeadlock) {
    ASSERT_EQ(Zk4CreateScreen(1, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(2, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    g_reentries = 0;
    g_reentryFailures = 0;
    Zk4SetCallBackFun(&Reenter);
    std::vector<uint32_t> px(64, 1);
    m_link->Stall();
    ASSERT_EQ(Zk4SendScreenPicture(1, px.data()), S_OK);
    ASSERT_TRUE(m_link->WaitUntilStalled());
    // Six behind the stalled one: the next step sees more than four waiting.
    for (int i = 0; i < 7; ++i) ASSERT_EQ(Zk4SendScreenPicture(2, px.data()), S_OK);
    m_link->Unstall();
    for (int i = 0; i < 500 && g_reentries.load() != 2; ++i) lt::SleepMs(10);
    EXPECT_EQ(g_reentries.load(), 2);
    EXPECT_EQ(g_reentryFailures.load(), 0);
    Zk4SenderStop();
    // The picture queued from inside the callback went out too.
    EXPECT_GE(m_link->pictureFirstPixels.size(), 2u);
    EXPECT_EQ(m_link->pictureFirstPixels.back(), 0u);
}

TEST_F(Engine, StopEndsEvenWhenProducersKeepSending) {
    ASSERT_EQ(Zk4CreateScreen(1, 64, 64, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4SenderStart(1, (void*)"test"), S_OK);
    std::atomic<bool> run{true};
    std::thread producer([&] {
        std::vector<uint32_t> px(64 * 64, 3);
        while (run) Zk4SendScreenPicture(1, px.data());
    });
    lt::SleepMs(50);
    const int64_t start = lt::MonotonicMs();
    EXPECT_EQ(Zk4SenderStop(), S_OK);
    EXPECT_LT(lt::MonotonicMs() - start, 5000);
    run = false;
    producer.join();
    EXPECT_EQ(Zk4IsSenderRunning(255), E_FAIL);
}

// A stop takes the send thread first and closes the link only after the drain:
// in between, no producer may add to the queue, or the drain need not end.
TEST_F(Engine, OnceStopHasBegunNoEntryJoinsTheQueue) {
    ASSERT_EQ(Zk4CreateScreen(1, 4, 1, 0, 0, 0), S_OK);
    SSenderState& state = SenderState();
    state.communicator = lt::ComPtr<ICommunicator>(m_link.Get());
    const uint32_t px[4] = {};
    const uint8_t command[4] = {0x07, 0, 0, 0};
    EXPECT_EQ(Zk4SendScreenPicture(1, px), S_OK);  // given back, as when over the limit
    EXPECT_EQ(Zk4SendScreenCorrectCoef(1, px), S_OK);
    EXPECT_EQ(Zk4SendScreenBlackPicture(1), S_OK);
    EXPECT_EQ(Zk4SendControlPack(command, 4, 255), lt::E_SENDTHREADNOTSTART);
    EXPECT_EQ(Zk4SendDelayPacket(100, 1), lt::E_SENDTHREADNOTSTART);
    EXPECT_EQ(state.queue.Size(), 0u);
    EXPECT_EQ(state.FindScreen(1)->m_pool->FreeCount(), 1u);
    state.communicator = nullptr;
}

// The Ethernet link answers for its two interfaces only and refuses the
// sending card's operations.
TEST(EthernetLink, AnswersForItsInterfacesAndRefusesSendingCardOperations) {
    lt::ComPtr<ICommunicator> link;
    ASSERT_EQ(CreateNicLink(SenderState(), link), S_OK);
    void* out = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_ICommunicator, &out), S_OK);
    EXPECT_EQ(out, link.Get());
    link->Release();
    ASSERT_EQ(link->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(link.Get()));
    link->Release();
    EXPECT_EQ(link->QueryInterface(IID_IRenderInnerCall, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    uint8_t data[4] = {};
    EXPECT_EQ(link->EraseSendingFlash(0, 0, 0), lt::E_UNSUPPORT);
    EXPECT_EQ(link->ReadSendingFlash(0, data, 4, 0, 0), lt::E_UNSUPPORT);
    EXPECT_EQ(link->SetSendingCardParam(nullptr, 0, data, 4), lt::E_UNSUPPORT);
}

// First in, first out across the ring's wrap and growth; a purge keeps the
// order of what stays.
TEST(SendQueue, KeepsOrderAcrossWrapGrowthAndPurge) {
    CSendQueue queue;
    auto delay = [](uint32_t n) { return std::make_unique<CDelayPacket>(n); };
    auto next = [&queue]() -> int64_t {
        auto e = queue.Take();
        return e ? int64_t(static_cast<CDelayPacket&>(*e).m_byteCount) : -1;
    };
    uint32_t put = 0;
    int64_t expected = 0;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) queue.Put(delay(put++));
        for (int i = 0; i < 40; ++i) ASSERT_EQ(next(), expected++);
    }
    for (int i = 0; i < 100; ++i) queue.Put(delay(put++));  // grows while wrapped
    EXPECT_EQ(queue.Size(), size_t(put - expected));
    uint8_t cmd = 7;
    queue.Put(std::make_unique<CSendControl>(&cmd, 1));
    queue.Put(delay(put++));
    EXPECT_TRUE(queue.NotEmpty().IsSet());
    EXPECT_EQ(queue.Remove(SEND_KIND_CONTROL).size(), 1u);
    while (expected < put) ASSERT_EQ(next(), expected++);
    EXPECT_EQ(next(), -1);
    EXPECT_FALSE(queue.NotEmpty().IsSet());
}

TEST(SendCapacity, CoversBothOrientationsOfAScreen) {
    // 1000 x 2: rows of 1000 pixels and, turned, 1000 rows of 16 (2 padded).
    const uint64_t row1000 = 2 * 1528 + 3 * 6 + 37;
    const uint64_t row16 = 3 * 16 + 37;
    EXPECT_EQ(zk4::SendCapacityFor(1000, 2),
              2 * std::max<uint64_t>(row1000 * 16 + 0x100000, (3 * 2 + 37) * 1000 + 0x100000));
    EXPECT_GE(zk4::SendCapacityFor(16, 16), 2 * (row16 * 16 + 0x100000));
    EXPECT_EQ(zk4::RowBase(1), 0u);
    EXPECT_EQ(zk4::RowBase(9), 8u * 4096);
    EXPECT_EQ(zk4::RowBase(10), 33088u);
}

// A batch never writes past its capacity: a frame that does not fit sends
// what is gathered first, in order.
TEST(SendCapacity, AFullBatchGoesOutBeforeTheNextFrame) {
    zk4::CFrameBatch batch;
    ASSERT_TRUE(batch.Allocate(100));
    std::vector<size_t> sent;
    auto transmit = [](void* ctx, const uint8_t*, size_t n) {
        static_cast<std::vector<size_t>*>(ctx)->push_back(n);
    };
    for (size_t n : {30, 30, 30}) ASSERT_NE(batch.Append(n, transmit, &sent), nullptr);
    EXPECT_EQ(sent, (std::vector<size_t>{30, 30}));
    EXPECT_EQ(batch.Append(85, transmit, &sent), nullptr);  // can never fit
    batch.Flush(transmit, &sent);
    EXPECT_EQ(sent, (std::vector<size_t>{30, 30, 30}));
}

// The vector repacks give the row frames of the scalar loop byte for byte,
// over row widths around the frame size and every connection style, and
// write nothing beyond a frame.
TEST(RowFrames, VectorRepacksMatchTheScalarLoopByteForByte) {
    const std::pair<const char*, zk4::RepackFn> forms[] = {
        {"ssse3", zk4::RepackSsse3()}, {"avx2", zk4::RepackAvx2()}, {"avx512vbmi", zk4::RepackVbmi()}};
    if (std::none_of(std::begin(forms), std::end(forms), [](const auto& f) { return f.second != nullptr; }))
        GTEST_SKIP() << "this processor has no vector repack";
    constexpr size_t kGuard = 64;
    struct SFrames {
        std::deque<std::vector<uint8_t>> frames;
    };
    auto room = [](void* context, size_t n) -> uint8_t* {
        auto& f = static_cast<SFrames*>(context)->frames;
        f.emplace_back(n + kGuard, uint8_t(0xCD));
        return f.back().data();
    };
    std::minstd_rand random(15);
    for (int width : {1, 496, 497, 994, 1000, 1920, 4096}) {
        for (int style = 0; style < 4; ++style) {
            SCOPED_TRACE(testing::Message() << "width " << width << " style " << style);
            // Rows of `width` pixels as sent: the turned styles swap the sides.
            constexpr int kRows = 3;
            CScreen screen(1, style >= 2 ? kRows : width, style >= 2 ? width : kRows, 0, style);
            auto buffer = screen.m_pool->Take();
            ASSERT_EQ(buffer->m_width, width);
            std::vector<uint32_t> source(size_t(width) * kRows);
            for (auto& p : source) p = uint32_t(random());
            screen.FillBuffer(*buffer, source.data());

            SFrames scalar;
            ASSERT_EQ(zk4::WriteRowFrames(*buffer, 0x55, &zk4::RepackScalar, &scalar, room), S_OK);
            ASSERT_EQ(scalar.frames.size(), size_t(kRows) * size_t(std::max(width, 16) / 497 + 1));
            for (const auto& [name, repack] : forms) {
                if (!repack) continue;
                SFrames vector;
                ASSERT_EQ(zk4::WriteRowFrames(*buffer, 0x55, repack, &vector, room), S_OK);
                ASSERT_EQ(vector.frames.size(), scalar.frames.size()) << name;
                for (size_t i = 0; i < scalar.frames.size(); ++i)
                    ASSERT_EQ(vector.frames[i], scalar.frames[i]) << name << " frame " << i;
            }
            for (const auto& f : scalar.frames)
                ASSERT_EQ(std::count(f.end() - kGuard, f.end(), 0xCD), ptrdiff_t(kGuard));
        }
    }
}

// A run of pixels that ends where readable memory ends: no form reads past
// its last pixel, whatever the length of the run's tail.
TEST(RowFrames, VectorRepacksReadNothingPastTheLastPixel) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    auto* bytes = static_cast<uint8_t*>(map);
    ASSERT_EQ(mprotect(bytes + page, page, PROT_NONE), 0);
    for (size_t i = 0; i < page; ++i) bytes[i] = uint8_t(i * 37 + 11);
    for (const zk4::RepackFn repack : {zk4::RepackSsse3(), zk4::RepackAvx2(), zk4::RepackVbmi()}) {
        if (!repack) continue;
        for (size_t pixels = 1; pixels <= 200; ++pixels) {
            const uint8_t* in = bytes + page - 4 * pixels;
            std::vector<uint8_t> expected(3 * pixels), got(3 * pixels);
            zk4::RepackScalar(expected.data(), in, pixels);
            repack(got.data(), in, pixels);
            ASSERT_EQ(got, expected) << pixels << " pixels";
        }
    }
    munmap(map, 2 * page);
}

// The row frames a picture's buffer gets built with it are the frames the
// link would build from its pixels, hollow rows left out alike; a buffer
// taken again from its pool has none until they are built again.
TEST(RowFrames, FramesBuiltWithTheBufferAreTheLinksFrames) {
    struct SFrames {
        std::deque<std::vector<uint8_t>> frames;
    };
    auto room = [](void* context, size_t n) -> uint8_t* {
        auto& f = static_cast<SFrames*>(context)->frames;
        f.emplace_back(n);
        return f.back().data();
    };
    std::minstd_rand random(7);
    for (const bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "hollow" : "whole rows");
        CScreen screen(12, 1000, 9, 0, 1);
        if (hollow) {
            screen.m_hollowFlag = 1;
            screen.m_hollowLines = {{0, 4, {{10, 600}}}, {6, 2, {{0, 1000}}}};
        }
        std::vector<uint32_t> source(1000 * 9);
        for (auto& p : source) p = uint32_t(random());
        auto buffer = screen.m_pool->Take();
        screen.FillBuffer(*buffer, source.data());
        ASSERT_TRUE(zk4::PrepareRowFrames(*buffer));
        zk4::BeginRowFrames(*buffer, 0x56);
        EXPECT_TRUE(buffer->Building());
        zk4::BuildRowFrames(*buffer);
        EXPECT_FALSE(buffer->Building());
        EXPECT_EQ(buffer->m_framesType, 0x56);
        SFrames expected;
        ASSERT_EQ(zk4::WriteRowFrames(*buffer, 0x56, &zk4::RepackScalar, &expected, room), S_OK);
        ASSERT_EQ(buffer->BuiltFrames(), expected.frames.size());
        EXPECT_EQ(expected.frames.size(), hollow ? 3u * 6u : 3u * 9u);
        for (size_t i = 0; i < expected.frames.size(); ++i) {
            const uint8_t* built = buffer->m_frames.get() + i * zk4::kSlotBytes;
            ASSERT_EQ(buffer->m_frameLengths[i], expected.frames[i].size()) << i;
            ASSERT_EQ(std::vector<uint8_t>(built, built + buffer->m_frameLengths[i]), expected.frames[i])
                << i;
        }
        screen.m_pool->GiveBack(std::move(buffer));
        EXPECT_EQ(screen.m_pool->Take()->m_framesType, 0);
    }
    // A picture whose frames would not stay in the cache gets none.
    const int rows = int(zk4::PrebuiltFramesLimit() / (2 * zk4::kSlotBytes)) + 1;
    CScreen wide(1, 600, rows, 0, 0);
    auto buffer = wide.m_pool->Take();
    EXPECT_FALSE(zk4::PrepareRowFrames(*buffer));
    EXPECT_EQ(buffer->m_framesType, 0);
}

TEST(Adapters, DescriptionsAreCutFilteredAndSorted) {
    auto names = [](std::vector<SNetCard> in) {
        std::vector<std::string> out;
        for (const auto& c : FilterAndSortAdapters(std::move(in)))
            out.push_back((c.description + "/" + c.name).toStdString());
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(names({{"a", "Gigabit Controller - Scheduler Miniport"}, {"b", " - starts with it"}}),
              (V{" - starts with it/b", "Gigabit Controller/a"}));
    EXPECT_EQ(names({{"a", "PCIe Family Controller"},
                     {"b", "802.11n Wireless Adapter"},
                     {"c", "my wireless"},
                     {"d", "Bluetooth PAN"},
                     {"e", "VPN Client"},
                     {"f", "WiFi"},
                     {"g", "wifi x"}}),
              (V{"PCIe Family Controller/a", "my wireless/c"}));
    EXPECT_EQ(names({{"1", "B"}, {"2", "A"}}), (V{"A/2", "B/1"}));
    // Equal descriptions do not always keep the system's order.
    EXPECT_EQ(names({{"first", "B"}, {"second", "B"}, {"x", "A"}}), (V{"A/x", "B/second", "B/first"}));
}

TEST(Adapters, TextsAreCutInsideTheBufferAndAlwaysTerminated) {
    char out[ZK4_ADAPTER_TEXT_BYTES + 8];
    std::memset(out, 'x', sizeof out);
    CopyAdapterText(QString(300, QLatin1Char('a')), out);
    EXPECT_EQ(std::strlen(out), size_t(ZK4_ADAPTER_TEXT_BYTES - 1));
    EXPECT_EQ(out[ZK4_ADAPTER_TEXT_BYTES], 'x');  // nothing written past the 260 bytes
    // A two-byte character that would straddle the end is left out whole.
    CopyAdapterText(QString(258, QLatin1Char('a')) + QChar(0xE9), out);
    EXPECT_EQ(std::strlen(out), 258u);
    // In a double-byte code page a character is never split either.
    const uint32_t saved = lt::codepage::AnsiCodePage();
    lt::codepage::SetAnsiCodePage(936);
    CopyAdapterText(QString(258, QLatin1Char('a')) + QChar(0x4E2D) + QChar(0x6587), out);
    EXPECT_EQ(std::strlen(out), 258u);
    CopyAdapterText(QString(257, QLatin1Char('a')) + QChar(0x4E2D), out);
    EXPECT_EQ(std::strlen(out), 259u);
    EXPECT_EQ(uint8_t(out[257]), 0xD6);  // GBK of U+4E2D
    lt::codepage::SetAnsiCodePage(saved);
    CopyAdapterText(QStringLiteral("eth0"), out);
    EXPECT_STREQ(out, "eth0");
    EXPECT_EQ(out[200], 0);
}

TEST(Adapters, AnIndexOutsideTheListIsRefused) {
    int count = 0;
    ASSERT_EQ(Zk4GetNetAdapterCount(&count), S_OK);
    char name[ZK4_ADAPTER_TEXT_BYTES], description[ZK4_ADAPTER_TEXT_BYTES];
    EXPECT_EQ(Zk4GetNetAdapterInfo(count, name, 0, description, 0), lt::E_ADAPTERNOTEXIST);
    EXPECT_EQ(Zk4GetNetAdapterInfo(-1, name, 0, description, 0), lt::E_ADAPTERNOTEXIST);
}
