#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "ltplatform/clock/Clock.h"
#include "ltplatform/sync/Sync.h"
#include "zk4common/UserThread.h"

namespace {

// Whether a thread of this process may take the given nice value: a value
// below the process's own needs CAP_SYS_NICE, which a niced or unprivileged
// run lacks even as root in some sandboxes.
bool ThreadMayTakeNice(int nice) {
    bool ok = false;
    std::thread probe([&] { ok = setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice) == 0; });
    probe.join();
    return ok;
}

class CountingThread : public CUserThread {
public:
    std::atomic<int> runs{0};
    std::atomic<int> tid{0};
    uint32_t ThreadProc() override {
        tid = int(syscall(SYS_gettid));
        ++runs;
        StopEvent()->Wait();
        return 7;
    }
};

// Records what the pacing thread asked for, with the backlog at that moment.
class Recorder : public IRenderInnerCall {
public:
    struct Call {
        bool draw;
        uint32_t backlog;
        int64_t timeNs;
    };
    CThrdRender* thread = nullptr;
    uint32_t drawMs = 0;
    std::mutex lock;
    std::vector<Call> calls;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT DrawFrame() override {
        Note(true);
        if (drawMs) lt::SleepMs(drawMs);
        return S_OK;
    }
    HRESULT SkipFrame() override {
        Note(false);
        return S_OK;
    }
    HRESULT UiTick() override { return lt::E_NOIMPLEMENT; }
    void Note(bool draw) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back({draw, thread ? thread->Backlog() : 0, lt::MonotonicNs()});
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
};

// Exposes one frame step so the drop rule can be walked without a clock.
class SteppedRender : public CThrdRender {
public:
    using CThrdRender::CThrdRender;
    using CThrdRender::DueNs;
    using CThrdRender::FrameStep;
    using CThrdRender::PreparePulses;
};

class NoClockRender : public CThrdRender {
public:
    using CThrdRender::CThrdRender;
    bool QueryTimerTick(uint32_t&) override { return false; }
};

}  // namespace

TEST(UserThread, BeginTwiceKeepsTheRunningThreadAndEndIsSafeWhenNeverBegun) {
    CountingThread never;
    never.End();

    CountingThread t;
    EXPECT_EQ(t.Begin(0), S_OK);
    EXPECT_EQ(t.Begin(1), S_FALSE);
    EXPECT_EQ(t.ComFlag(), 0);
    t.End();
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_EQ(t.ExitCode(), 7u);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.Begin(0), S_OK);  // may begin again after End
    t.End();
    EXPECT_EQ(t.runs.load(), 2);
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_NORMAL), 0);
}

TEST(UserThread, SetPriorityWeightsTheRunningThread) {
    CountingThread t;
    ASSERT_EQ(t.Begin(0), S_OK);
    // At once, as the engine raises its send thread's priority.
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_BELOW_NORMAL), ThreadMayTakeNice(5) ? 1 : 0);
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_ABOVE_NORMAL), ThreadMayTakeNice(-5) ? 1 : 0);
    t.End();
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_NORMAL), 0);
}

// A process started at another nice value keeps its raised thread above its
// other threads: the levels count from the process's own priority.
TEST(UserThread, PriorityLevelsCountFromTheProcessesOwnPriority) {
    const id_t process = id_t(getpid());
    const int own = getpriority(PRIO_PROCESS, process);
    if (own - 8 < -20 || !ThreadMayTakeNice(own - 8)) GTEST_SKIP() << "no nice value below the process's";
    ASSERT_EQ(setpriority(PRIO_PROCESS, process, own - 3), 0);
    CountingThread t;
    ASSERT_EQ(t.Begin(0), S_OK);
    while (t.tid.load() == 0) std::this_thread::yield();
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_ABOVE_NORMAL), 1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(t.tid.load())), own - 8);
    EXPECT_EQ(t.SetPriority(THREAD_PRIORITY_BELOW_NORMAL), 1);
    EXPECT_EQ(getpriority(PRIO_PROCESS, id_t(t.tid.load())), own + 2);
    t.End();
    setpriority(PRIO_PROCESS, process, own);
}

TEST(ThrdRender, NeedDropLowersTheDivisorToTwelveAndRelaxesAfterEightSteps) {
    Recorder rec;
    SteppedRender r(&rec);
    EXPECT_EQ(r.DropDivisor(), CThrdRender::kNoDrop);
    r.NeedDrop(0);
    EXPECT_EQ(r.DropDivisor(), CThrdRender::kNoDrop);
    const int32_t expected[] = {200, 192, 184, 177, 170};
    for (int32_t d : expected) {
        r.NeedDrop(1);
        EXPECT_EQ(r.DropDivisor(), d);
    }
    for (int i = 0; i < 200; ++i) r.NeedDrop(1);
    EXPECT_EQ(r.DropDivisor(), 12);
    for (int i = 0; i < 7; ++i) r.FrameStep(true);
    EXPECT_EQ(r.DropDivisor(), 12);
    r.FrameStep(true);
    EXPECT_EQ(r.DropDivisor(), 13);
}

TEST(ThrdRender, OneDropRequestDropsFramesAtHalfAndEndOfTheDivisor) {
    Recorder rec;
    SteppedRender r(&rec);
    r.Init(40.0f, 1);
    // Frames 0..95 before the request; the request lasts eight steps (96..103).
    for (int i = 0; i < 96; ++i) r.FrameStep(true);
    r.NeedDrop(1);
    for (int i = 0; i < 8; ++i) r.FrameStep(true);
    EXPECT_EQ(r.DropDivisor(), CThrdRender::kNoDrop);  // 200 relaxed past 200
    for (int i = 0; i < 200; ++i) r.FrameStep(true);
    auto calls = rec.Calls();
    ASSERT_EQ(calls.size(), 304u);
    for (size_t n = 0; n < calls.size(); ++n) EXPECT_EQ(calls[n].draw, n != 100) << "frame " << n;

    // Free running never skips.
    Recorder freeRec;
    SteppedRender f(&freeRec);
    f.Init(40.0f, 0);
    f.NeedDrop(1);
    for (int i = 0; i < 8; ++i) f.FrameStep(false);
    for (const auto& c : freeRec.Calls()) EXPECT_TRUE(c.draw);
}

// Frame n is due (n + 1) x period after the start, to the nanosecond, and a
// period changed on the way counts from the same start.
TEST(ThrdRender, ReleasesFramesAtMultiplesOfTheFractionalPeriod) {
    struct Case {
        float period;
        std::vector<int64_t> dueUs;  // after the start, for frames 1, 2, ...
    } cases[] = {{40.0f, {80'000, 120'000, 160'000}}, {33.3f, {66'600, 99'900, 133'200, 166'500}}};
    constexpr int64_t kStart = 5'000'000'000;
    for (const Case& c : cases) {
        Recorder rec;
        SteppedRender r(&rec);
        r.Init(c.period, 1);
        r.OnTimerPulse();  // before the thread prepared its semaphore: nothing
        EXPECT_EQ(r.ReleasedCount(), 0u);
        ASSERT_TRUE(r.PreparePulses(kStart));
        EXPECT_NEAR(double(r.DueNs(0) - kStart), double(c.period) * 1e6, 1.0);
        std::vector<int64_t> due;
        for (size_t k = 0; k < c.dueUs.size(); ++k) due.push_back((r.OnTimerPulse() - kStart + 500) / 1000);
        EXPECT_EQ(due, c.dueUs) << "period " << c.period;
        EXPECT_EQ(r.ReleasedCount(), c.dueUs.size());
        // Nobody took the frames: the backlog is the count before the last release.
        EXPECT_EQ(r.Backlog(), uint32_t(c.dueUs.size() - 1));
    }
    Recorder rec;
    SteppedRender r(&rec);
    r.Init(40.0f, 1);
    ASSERT_TRUE(r.PreparePulses(kStart));
    r.OnTimerPulse();
    r.Init(20.0f, 1);
    EXPECT_EQ(r.OnTimerPulse() - kStart, 60'000'000);  // frame 2 of a 20 ms period
}

TEST(ThrdRender, PacesOnAbsoluteDeadlinesWithoutDriftOverAMinute) {
    Recorder rec;
    CThrdRender r(&rec);
    rec.thread = &r;
    r.Init(40.0f, 1);
    const int64_t start = lt::MonotonicNs();
    ASSERT_EQ(r.Begin(0), S_OK);
    lt::SleepMs(60'000 + 100);
    r.End();
    auto calls = rec.Calls();
    ASSERT_GE(calls.size(), 1495u);
    // Frame n is due at (n + 1) x 40 ms after the start; the late frames must
    // be no later against that schedule than the early ones.
    auto lateness = [&](size_t n) { return double(calls[n].timeNs - start) / 1e6 - 40.0 * double(n + 1); };
    double early = 0, late = 0;
    for (size_t n = 10; n < 60; ++n) early += lateness(n) / 50;
    for (size_t n = 1440; n < 1490; ++n) late += lateness(n) / 50;
    EXPECT_LT(late - early, 3.0) << "early " << early << " ms, late " << late << " ms";
    EXPECT_GT(late, -1.0);
    EXPECT_NEAR(double(calls.size()), 1500.0, 5.0);
}

TEST(ThrdRender, ASlowDrawIsFollowedBySkipsUntilTheBacklogIsTwoOrLess) {
    Recorder rec;
    rec.drawMs = 150;
    CThrdRender r(&rec);
    rec.thread = &r;
    r.Init(40.0f, 1);
    ASSERT_EQ(r.Begin(0), S_OK);
    lt::SleepMs(2000);
    r.End();
    auto calls = rec.Calls();
    ASSERT_GT(calls.size(), 10u);
    int skips = 0, draws = 0, drawsAtThree = 0;
    for (size_t i = 1; i < calls.size(); ++i) {
        // The backlog is sampled inside the callback, a moment after the step
        // decided: a pulse landing in that gap can add one, never more.
        if (calls[i].draw) {
            EXPECT_LE(calls[i].backlog, 3u) << "call " << i;
            if (calls[i].backlog == 3) ++drawsAtThree;
            ++draws;
        } else {
            ++skips;
        }
    }
    // Only that race may show a draw at 3, and not twice in one run.
    EXPECT_LE(drawsAtThree, 1);
    EXPECT_GT(skips, draws);
    EXPECT_GE(draws, 5);
}

TEST(ThrdRender, AThreadWithoutTimerEndsAtOnceAndEndReturns) {
    Recorder rec;
    NoClockRender r(&rec);
    r.Init(40.0f, 1);
    ASSERT_EQ(r.Begin(0), S_OK);
    lt::SleepMs(50);
    r.End();
    EXPECT_TRUE(rec.Calls().empty());
}
