#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "ltplatform/clock/Clock.h"
#include "ltplatform/clock/SettableClock.h"

TEST(Clock, TickIsMonotonicMillisecondsTruncatedTo32Bits) {
    const int64_t ms = lt::MonotonicMs();
    const uint32_t tick = lt::GetTickCount32();
    EXPECT_LE(uint32_t(tick - uint32_t(uint64_t(ms))), 5u);
    lt::SleepMs(20);
    EXPECT_GE(lt::GetTickCount32() - tick, 20u);
}

// A slow callback must not slide the schedule: calls due meanwhile follow at
// once, so the n-th call stays near start + n ms; none comes before its time.
TEST(Clock, PacingTimerKeepsAbsoluteDeadlinesAfterALateCall) {
    lt::CPacingTimer timer;
    std::vector<int64_t> calls, dues;
    calls.reserve(400);
    dues.reserve(400);
    const int64_t start = lt::MonotonicNs();
    int64_t due = start + 1'000'000;
    ASSERT_TRUE(timer.Start(due, [&] {
        if (calls.size() == 20) lt::SleepMs(30);
        if (calls.size() < 300) {
            calls.push_back(lt::MonotonicNs());
            dues.push_back(due);
        }
        return due += 1'000'000;
    }));
    EXPECT_FALSE(timer.Start(start, [] { return int64_t(0); }));
    while (true) {
        lt::SleepMs(10);
        if (lt::MonotonicNs() - start > 600'000'000) break;
    }
    timer.Stop();
    ASSERT_EQ(calls.size(), 300u);
    for (size_t n = 0; n < calls.size(); ++n) EXPECT_GE(calls[n], dues[n]) << "call " << n;
    // Calls 21 to 49 fell due during the 30 ms stall: they follow at once
    // instead of 28 ms apart.
    EXPECT_LT(double(calls[49] - calls[21]) / 1e6, 10.0);
    // Later calls keep to the original schedule: call n near n + 1 ms.
    EXPECT_GE(double(calls[299] - start) / 1e6, 299.0);
}

// Stop ends a wait for a call far ahead at once, and that call never comes.
TEST(Clock, PacingTimerStopsDuringALongWait) {
    lt::CPacingTimer timer;
    std::atomic<int> calls{0};
    const int64_t start = lt::MonotonicNs();
    ASSERT_TRUE(timer.Start(start + 60'000'000'000, [&] {
        ++calls;
        return lt::MonotonicNs();
    }));
    lt::SleepMs(20);
    timer.Stop();
    EXPECT_EQ(calls.load(), 0);
    EXPECT_LT(lt::MonotonicNs() - start, 30'000'000'000);
}

// The pulses keep time on a loaded machine: where a thread may take real-time
// priority, the timer's thread has it.
TEST(Clock, PacingTimerThreadRunsAtRealTimePriorityWhereAllowed) {
    bool allowed = false;
    std::thread probe([&] {
        sched_param p{};
        p.sched_priority = sched_get_priority_min(SCHED_FIFO);
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
    });
    probe.join();
    if (!allowed) GTEST_SKIP() << "this process may not take real-time priority";
    lt::CPacingTimer timer;
    std::atomic<int> policy{-1};
    ASSERT_TRUE(timer.Start(lt::MonotonicNs(), [&] {
        policy = sched_getscheduler(0);
        return lt::MonotonicNs() + 1'000'000;
    }));
    while (policy.load() == -1) lt::SleepMs(1);
    timer.Stop();
    EXPECT_EQ(policy.load(), SCHED_FIFO);
}

// A source put in place is what every reading gives, local time included;
// taking it away gives the system's clocks again.
TEST(SettableClock, SourceDrivesEveryReadingUntilRemoved) {
    static std::atomic<uint32_t> tick{0xFFFFFFF0u};
    setenv("TZ", "UTC-2", 1);  // two hours east of UTC
    tzset();
    lt::SetClockSource({[] { return tick.load(); }, [] { return int64_t(1700000000); }});
    EXPECT_EQ(lt::Tick(), 0xFFFFFFF0u);
    tick = 5;
    EXPECT_EQ(lt::Tick(), 5u);
    // 1700000000 is 2023-11-14 22:13:20 UTC, 00:13:20 two hours east.
    EXPECT_EQ(lt::WallSeconds(), 1700000000);
    EXPECT_EQ(lt::LocalMinutesOfDay(), 13);
    EXPECT_EQ(lt::LocalSecond(), 20);
    EXPECT_NE(lt::GetClockSource().wall, nullptr);

    lt::SetClockSource({});
    EXPECT_LE(lt::Tick() - lt::GetTickCount32(), 5u);
    EXPECT_LE(std::abs(lt::WallSeconds() - int64_t(std::time(nullptr))), 1);
    unsetenv("TZ");
    tzset();
}
