// The one-program and one-region engines: one-pass runs, real-time pacing,
// flags and receivers, under Xvfb.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "EngineSupport.h"
#include "TestRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"

// Runs whole render engines on a 32 x 16 window and checks what reaches a receiver. A test builds
// a small program or region in memory, hands it to one of the two engine factories, connects the
// frame log as receiver and calls Play. It then pumps the event loop until the log holds the
// events it waits for: 'B' at the beginning of a pass, 'F' for a frame, 'E' at the end. In the
// factory calls the two integers that follow the period and its null pointer choose looping (1) or
// one pass (0), then real-time pacing (1) or none (0).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this hook by its exact name, hence the C linkage and the default
    // visibility; leaks whose stack does not touch the library are still reported.
    return "leak:libfontconfig.so\n";
}

using lt::ComPtr;
using lt::test::Pump;
using lt::test::WaitFor;
using lt::testing::CFrameLog;

namespace {

constexpr int W = 32, H = 16;
// Written as 0xAARRGGBB, so in memory its bytes are FF 00 00 FF: blue, green, red, alpha.
constexpr uint32_t kBlue = 0xFF0000FF;

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        LT_REQUIRE_GL();
        m_window = lt::testing::MakeWindow(0, 0, W, H, false);
    }
    // The engine draws on the window and may still send its end event to the log, so it goes
    // first, while both exist.
    void TearDown() override {
        m_engine.Reset();
        m_window.reset();
    }
    // One page of ms with one picture item of that length.
    ComPtr<IProgram> MakeProgram(int ms) {
        ComPtr<IProgram> program;
        EXPECT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(W);
        program->SetHeight(H);
        ComPtr<IPage> page;
        EXPECT_EQ(Prj_CreatePage(page.Put()), S_OK);
        page->SetAppointDuration(ms);
        page->SetLoopType(0);
        page->SetVisible(1);
        program->AddPage(page.Get());
        // The region's ComPtr is a temporary that lets go at the end of this statement; from then
        // on the page alone keeps the region.
        page->AddRegion(MakeRegion(ms).Get(), 1);
        return program;
    }
    // The region covers the whole window, so every pixel of a frame shows the item's colour. The
    // region tests hand it to an engine without a page.
    ComPtr<IRegion> MakeRegion(int ms) {
        ComPtr<IRegion> region;
        EXPECT_EQ(Prj_CreateRegion(region.Put()), S_OK);
        region->SetRect(0, 0, W, H);
        region->SetRegionType(1);
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
        item->SetDuration(ms);
        item->SetBackColor(kBlue);
        // Without effects the picture stands still, which the pixel check and the one-frame region
        // test count on.
        item->ClearEffects();
        region->AddItem(item.Get());
        return region;
    }
    // The engine gets a plain pointer to m_log, so the log has to outlive it. Call this before
    // Play, so that the log sees the first events. A failed ASSERT leaves this helper but not the
    // calling test.
    void SetReceiver(IRenderEngine* engine) {
        ComPtr<IScrnBufProvider> provider;
        ASSERT_EQ(engine->QueryInterface(IID_IScrnBufProvider, reinterpret_cast<void**>(provider.Put())),
                  S_OK);
        provider->SetReceiver(&m_log);
    }
    // The position counts frames. It starts at -1, so a call that writes nothing cannot pass for
    // frame 0.
    int32_t Position() {
        ComPtr<ISeeking> seek;
        EXPECT_EQ(m_engine->QueryInterface(IID_ISeeking, reinterpret_cast<void**>(seek.Put())), S_OK);
        int32_t pos = -1;
        seek->GetPosition(&pos);
        return pos;
    }

    lt::testing::TestRenderRows m_rows;
    std::unique_ptr<QWindow> m_window;
    CFrameLog m_log;
    // Declared last and so destroyed first, ahead of the log and the window, even if TearDown did
    // not release it.
    ComPtr<IRenderEngine> m_engine;
};

struct SPassCase {
    float period;
    int ms;
    int frames;
    std::vector<int> firstTimes;
    int duration;
};

TEST_F(Engine, OnePassRunDeliversEachFrameOnceWithItsTime) {
    const SPassCase cases[] = {
        {40.0f, 1000, 25, {0, 40, 80, 120}, 40},
        {40.0f, 1020, 26, {0, 40, 80, 120}, 40},
        {33.3f, 1000, 30, {0, 33, 66, 99}, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.period << " ms, " << c.ms << " ms");
        // The rows share one log; events of the row before would spoil the exact count below.
        m_log.Clear();
        ComPtr<IProgram> program = MakeProgram(c.ms);
        ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0,
                                            c.period, nullptr, 0, 0, nullptr, nullptr),
                  S_OK);
        SetReceiver(m_engine.Get());
        ASSERT_EQ(m_engine->Play(), S_OK);
        ASSERT_TRUE(WaitFor([&] { return m_log.Count('E') > 0; }, 60000));
        Pump(200);  // nothing comes after the end
        const auto events = m_log.Events();
        // The two extra events are the 'B' before the frames and the 'E' after them, which is also
        // why frame i stands at i + 1.
        ASSERT_EQ(events.size(), size_t(c.frames + 2));
        EXPECT_EQ(events.front().kind, 'B');
        EXPECT_EQ(events.back().kind, 'E');
        for (int i = 0; i < c.frames; ++i) {
            const auto& e = events[size_t(i) + 1];
            ASSERT_EQ(e.kind, 'F');
            EXPECT_EQ(e.index, 0);
            EXPECT_TRUE(e.pixels);
            EXPECT_EQ(e.bytes, W * H * 4);
            // The time is the product cut to whole ms, not a sum of cut durations: at 33.3 ms
            // frame 5 comes at 166 (166.5 cut), where five durations of 33 would give 165.
            EXPECT_EQ(e.timeMs, int(float(i) * c.period));
            EXPECT_EQ(e.durationMs, c.duration);
            // The written-out times check the formula itself against fixed numbers for the first
            // four frames.
            if (size_t(i) < c.firstTimes.size()) {
                EXPECT_EQ(e.timeMs, c.firstTimes[size_t(i)]);
            }
        }
        // Destroying after the end gives no second OnEnd.
        m_engine.Reset();
        EXPECT_EQ(m_log.Count('E'), 1u);
    }
}

TEST_F(Engine, ReadBackFramesAreTheProgramsPixels) {
    ComPtr<IProgram> program = MakeProgram(1000);
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 0, 0, nullptr, nullptr),
              S_OK);
    SetReceiver(m_engine.Get());
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') >= 3; }, 20000));
    const auto px = m_log.Last(0);
    // The size must be right before the loop reads four bytes at a time, up to px[i + 3].
    ASSERT_EQ(px.size(), size_t(W * H * 4));
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 0xFF);      // blue
        ASSERT_EQ(px[i + 1], 0x00);  // green
        ASSERT_EQ(px[i + 2], 0x00);  // red
        ASSERT_EQ(px[i + 3], 0xFF);  // fourth byte of a read-back frame
    }
}

TEST_F(Engine, DestroyingDuringAOnePassRunEndsItAtTheReceiver) {
    // 100000 ms are 2500 frames at 40 ms, far more than the few waited for here, so the run should
    // still be under way when the engine goes.
    ComPtr<IProgram> program = MakeProgram(100000);
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 0, 0, nullptr, nullptr),
              S_OK);
    SetReceiver(m_engine.Get());
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') >= 5; }, 20000));
    // At real-time 0 Stop is refused and the run goes on.
    EXPECT_EQ(m_engine->Stop(), LtCode(0xE0830004));
    int32_t state = 0;
    m_engine->GetState(&state);
    EXPECT_EQ(state, kEnginePlaying);
    // Counted after the refused Stop. More than three further frames cannot be just the one that
    // was under way at that moment.
    const size_t before = m_log.Count('F');
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') > before + 3; }, 20000));
    m_engine.Reset();
    // Copied directly after Reset, without pumping: the end event has to arrive before the release
    // returns.
    const auto events = m_log.Events();
    EXPECT_EQ(m_log.Count('E'), 1u);
    EXPECT_EQ(events.back().kind, 'E');
    // Gives anything still queued a chance to arrive; the log must not grow.
    Pump(100);
    EXPECT_EQ(m_log.Events().size(), events.size());
}

TEST_F(Engine, DestroyingEndsARunWaitingForItsNextItem) {
    // Items of two frames: at real-time 0 the region's frames wait for each
    // next item, which the owner's tick builds, and the owner is the thread
    // that destroys the engine.
    ComPtr<IRegion> region = MakeRegion(80);
    for (int i = 0; i < 40; ++i) {
        ComPtr<IItem> item;
        ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
        item->SetDuration(80);
        // Each item gets its own colour, from 0xFF00FF00 to 0xFF00FF27, so no two neighbours are
        // the same picture.
        item->SetBackColor(0xFF00FF00u + uint32_t(i));
        item->ClearEffects();
        region->AddItem(item.Get());
    }
    ASSERT_EQ(CreateRegionRenderEngine(m_engine.Put(), region.Get(), m_window.get(), 0, 40.0f, nullptr, 1, 0,
                                       nullptr, nullptr),
              S_OK);
    SetReceiver(m_engine.Get());
    m_engine->Play();
    // Six frames are three items of two frames, so the run has already moved on to items built by
    // ticks.
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') >= 6; }, 20000));
    // Without ticks the frames use up the items built ahead and then wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QElapsedTimer t;
    t.start();
    m_engine.Reset();
    // A wide bound, since the point is that Reset returns at all: the frames wait for a tick that
    // this thread cannot give while it is destroying the engine.
    EXPECT_LT(t.elapsed(), 10000);
}

TEST_F(Engine, CreationSeedsTheRandomGeneratorWithTheFixedSeed) {
    ComPtr<IProgram> program = MakeProgram(1000);
    // Set around the creation alone, so that engines made by later tests do not find it.
    qputenv("LT_RENDER_SEED", "12345");
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 1, 1, nullptr, nullptr),
              S_OK);
    qunsetenv("LT_RENDER_SEED");
    // Both values are the first draw after seeding with 12345. Nothing may call rand() between the
    // creation and this line, or the two would differ.
    const int first = std::rand();
    std::srand(12345);
    EXPECT_EQ(first, std::rand());
}

TEST_F(Engine, ATreeThatCannotBeBuiltFailsAOnePassEngineAndPlaysBlackWhenLooping) {
    // A made-up address that is never followed. It shows that a failing factory leaves the out
    // pointer as it was; a ComPtr would try to release it.
    IRenderEngine* untouched = reinterpret_cast<IRenderEngine*>(uintptr_t(0x1234));
    EXPECT_EQ(CreateProgramRenderEngine(&untouched, nullptr, 0, nullptr, m_window.get(), 0, 40.0f, nullptr, 0,
                                        0, nullptr, nullptr),
              LtCode(0xE0830002));
    EXPECT_EQ(untouched, reinterpret_cast<IRenderEngine*>(uintptr_t(0x1234)));

    // The same null program with looping on: creation succeeds, but there is no tree, so GetRender
    // fails and the frames are black.
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), nullptr, 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 1, 0, nullptr, nullptr),
              S_OK);
    ComPtr<IRender> root;
    EXPECT_EQ(m_engine->GetRender(root.Put()), LtCode(0xE0830001));
    SetReceiver(m_engine.Get());
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') >= 3; }, 20000));
    const auto px = m_log.Last(0);
    ASSERT_EQ(px.size(), size_t(W * H * 4));
    // The OR is 0 only if blue, green and red are all 0; the fourth byte is left out.
    EXPECT_EQ(px[0] | px[1] | px[2], 0);  // black
    EXPECT_EQ(m_log.Count('B'), 0u);
}

TEST_F(Engine, NoOutputFlagDrawsWithoutDeliveringUntilCleared) {
    ComPtr<IProgram> program = MakeProgram(100000);
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 1, 0, nullptr, nullptr),
              S_OK);
    SetReceiver(m_engine.Get());
    ASSERT_EQ(m_engine->Play(), S_OK);
    // A second Play while playing is accepted as well.
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('F') >= 2; }, 20000));
    // The first argument holds the flags to set, the second the flags to clear.
    ASSERT_EQ(m_engine->SetFlags(RenderFlags::NoOutput, 0), S_OK);
    Pump(50);  // a frame under way may still be delivered
    const size_t frozen = m_log.Count('F');
    const int32_t pos = Position();
    // The position must move on by more than five frames while the delivered count stands still,
    // so the flag stops the output and not the run.
    ASSERT_TRUE(WaitFor([&] { return Position() > pos + 5; }, 20000));  // the tree advances
    EXPECT_EQ(m_log.Count('F'), frozen);
    ASSERT_EQ(m_engine->SetFlags(0, RenderFlags::NoOutput), S_OK);
    EXPECT_TRUE(WaitFor([&] { return m_log.Count('F') > frozen; }, 20000));
}

TEST_F(Engine, RealTimeEngineAdvancesOneFramePerPeriod) {
    ComPtr<IProgram> program = MakeProgram(100000);
    ASSERT_EQ(CreateProgramRenderEngine(m_engine.Put(), program.Get(), 0, nullptr, m_window.get(), 0, 40.0f,
                                        nullptr, 1, 1, nullptr, nullptr),
              S_OK);
    // Pulse n comes n periods after the thread started: measure from the
    // start of an idle engine, whose position waits at 0.
    const auto start = std::chrono::steady_clock::now();
    Pump(5);
    ASSERT_EQ(m_engine->Play(), S_OK);
    ASSERT_EQ(m_engine->Play(), S_OK);
    const auto deadline = start + std::chrono::milliseconds(10000);
    // Slices of at most 5 ms keep the loop from running far past the deadline.
    while (std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const int32_t pos = Position();
    // Taken after the position was read, so it is never less than the real delay and can only
    // widen the upper bound.
    const auto late =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - deadline)
            .count();
    // Frames drawn or skipped; reading may come one period late.
    EXPECT_GE(pos, 249) << late << " ms late";
    // 10000 ms / 40 ms = 250 frames, with one to spare on either side. Reading 80 ms late would
    // allow 251 + 2 = 253.
    EXPECT_LE(pos, 251 + int(late / 40));
    // With real-time pacing Stop is accepted, and so is a second one.
    EXPECT_EQ(m_engine->Stop(), S_OK);
    EXPECT_EQ(m_engine->Stop(), S_OK);
}

TEST_F(Engine, RegionEngineDeliversAStillPictureOnceForItsWholeHold) {
    // 4040 ms are 101 periods, yet the log must hold just three events: 'B', one frame that lasts
    // the full 4040 ms, and 'E'. The program engine above sends a frame for every period instead.
    ComPtr<IRegion> region = MakeRegion(101 * 40);
    ASSERT_EQ(CreateRegionRenderEngine(m_engine.Put(), region.Get(), m_window.get(), 0, 40.0f, nullptr, 0, 0,
                                       nullptr, nullptr),
              S_OK);
    SetReceiver(m_engine.Get());
    m_engine->Play();
    ASSERT_TRUE(WaitFor([&] { return m_log.Count('E') > 0; }, 30000));
    const auto events = m_log.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, 'F');
    EXPECT_EQ(events[1].timeMs, 0);
    EXPECT_EQ(events[1].durationMs, 101 * 40);
}

}  // namespace
