/*
 * Checks reset behaviour, counting limits, the order of precedence and waking across threads for
 * the events and semaphores. Most waits use a zero timeout, which turns them into a plain look at
 * the state.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ltplatform/clock/Clock.h"
#include "ltplatform/sync/Sync.h"

TEST(Sync, ManualEventStaysSetUntilReset) {
    lt::CEvent e(true, false);
    EXPECT_FALSE(e.Wait(0));
    e.Set();
    // Two sets do not add up: the single Reset below clears both.
    e.Set();
    EXPECT_TRUE(e.Wait(0));
    EXPECT_TRUE(e.Wait(0));
    e.Reset();
    EXPECT_FALSE(e.IsSet());
    EXPECT_FALSE(e.Wait(20));
}

TEST(Sync, AutoEventReleasesOneWait) {
    lt::CEvent e(false, true);
    EXPECT_TRUE(e.Wait(0));
    EXPECT_FALSE(e.Wait(0));
}

TEST(Sync, SemaphoreCountsAndRefusesPastMaximum) {
    lt::CSemaphore s(0, 2);
    // A value no call here would report, so the check proves that Release wrote it.
    uint32_t before = 99;
    EXPECT_TRUE(s.Release(&before));
    EXPECT_EQ(before, 0u);
    EXPECT_TRUE(s.Release(&before));
    EXPECT_EQ(before, 1u);
    EXPECT_FALSE(s.Release(&before));
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_TRUE(s.Wait(0));
    EXPECT_TRUE(s.Wait(0));
    EXPECT_FALSE(s.Wait(0));
    EXPECT_EQ(s.Count(), 0u);
}

TEST(Sync, WaitAnyPrefersTheFirstSignalledInOrder) {
    lt::CEvent a(true, true), b(true, true);
    EXPECT_EQ(lt::WaitAny({&a, &b}, 0), 0);
    // Same events, swapped: the index follows the argument order, not the object.
    EXPECT_EQ(lt::WaitAny({&b, &a}, 0), 0);
    a.Reset();
    EXPECT_EQ(lt::WaitAny({&a, &b}, 0), 1);
    b.Reset();
    EXPECT_EQ(lt::WaitAny({&a, &b}, 30), lt::kWaitTimeout);
    EXPECT_EQ(lt::WaitAny({}, 0), lt::kWaitFailed);
}

TEST(Sync, WaitAnyWakesWhenAnotherThreadSignals) {
    lt::CEvent stop(true, false);
    lt::CSemaphore frames(0, 10);
    std::thread t([&] {
        lt::SleepMs(30);
        frames.Release();
    });
    const int64_t start = lt::MonotonicMs();
    EXPECT_EQ(lt::WaitAny({&stop, &frames}, 2000), 1);
    EXPECT_LT(lt::MonotonicMs() - start, 1000);
    // The winning wait also took the one count that was released.
    EXPECT_EQ(frames.Count(), 0u);
    t.join();
}
