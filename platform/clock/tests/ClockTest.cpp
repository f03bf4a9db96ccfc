#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ltplatform/clock/Clock.h"

TEST(Clock, TickIsMonotonicMillisecondsTruncatedTo32Bits) {
    const int64_t ms = lt::MonotonicMs();
    const uint32_t tick = lt::GetTickCount32();
    EXPECT_LE(uint32_t(tick - uint32_t(uint64_t(ms))), 5u);
    lt::SleepMs(20);
    EXPECT_GE(lt::GetTickCount32() - tick, 20u);
}

// A slow callback must not slide the schedule: calls due meanwhile follow at
// once, so the n-th call stays near start + n ms.
TEST(Clock, PacingTimerKeepsAbsoluteDeadlinesAfterALateCall) {
    lt::CPacingTimer timer;
    std::vector<int64_t> calls;
    calls.reserve(400);
    const int64_t start = lt::MonotonicNs();
    ASSERT_TRUE(timer.Start(1, [&] {
        if (calls.size() == 20) lt::SleepMs(30);
        if (calls.size() < 300) calls.push_back(lt::MonotonicNs());
    }));
    EXPECT_FALSE(timer.Start(1, [] {}));
    while (true) {
        lt::SleepMs(10);
        if (lt::MonotonicNs() - start > 600'000'000) break;
    }
    timer.Stop();
    ASSERT_EQ(calls.size(), 300u);
    // Calls 21 to 49 fell due during the 30 ms stall: they follow at once
    // instead of 28 ms apart.
    EXPECT_LT(double(calls[49] - calls[21]) / 1e6, 10.0);
    // Later calls keep to the original schedule: call n near n + 1 ms.
    EXPECT_GE(double(calls[299] - start) / 1e6, 299.0);
}
