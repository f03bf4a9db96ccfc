/*
 * Checks that event counters lose nothing under concurrent use and that the rate gate opens
 * exactly at the period.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ltplatform/diag/Diag.h"

using lt::diag::EEvent;

// Counts from many threads add up and stay apart by event.
TEST(Diag, CountsAddUpAcrossThreadsAndEventsStayApart) {
    // The counters are process-wide and not reset, so only differences from these starting values
    // are compared.
    const uint64_t refused = lt::diag::Counted(EEvent::FrameRefused);
    const uint64_t lost = lt::diag::Counted(EEvent::CardAnswerLost);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 10000; ++i) lt::diag::Count(EEvent::FrameRefused);
        });
    for (auto& t : threads) t.join();
    lt::diag::Count(EEvent::CardAnswerLost, 3);
    EXPECT_EQ(lt::diag::Counted(EEvent::FrameRefused) - refused, 40000u);
    EXPECT_EQ(lt::diag::Counted(EEvent::CardAnswerLost) - lost, 3u);
    lt::diag::Count(EEvent::kCount);  // no such event: ignored
    EXPECT_EQ(lt::diag::Counted(EEvent::kCount), 0u);
}

TEST(Diag, RateGatePassesOncePerPeriod) {
    lt::diag::CRateGate gate;
    const struct {
        int64_t now;
        bool passes;
    } steps[] = {{-5000, true}, {-4001, false}, {-4000, true}, {0, true},
                 {999, false},  {1000, true},   {1000, false}};
    // -4001 is 999 ms after the pass at -5000 and is refused; -4000 is 1000 ms after it and
    // passes, as a refusal does not restart the period.
    for (const auto& s : steps) EXPECT_EQ(gate.Pass(s.now), s.passes) << s.now;
}
