// The searches the receiving-card dialogs run on every edit, measured against
// the 16 ms a dialog may spend before the user notices. The counter
// "of_16ms_budget" is the time of one call as a share of that budget: below 1
// keeps the dialog interactive.
#include <benchmark/benchmark.h>

#include <chrono>

#include "zk4common/HWParamReceiver.h"
#include "zk4common/ScanCalculator.h"

namespace {

constexpr double kBudgetSeconds = 0.016;

// Wall time of the loop per call, over the budget.
class BudgetClock {
public:
    explicit BudgetClock(benchmark::State& state)
        : m_state(state), m_start(std::chrono::steady_clock::now()) {}
    ~BudgetClock() {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_start;
        const double perCall = m_state.iterations() ? spent.count() / double(m_state.iterations()) : 0;
        m_state.counters["of_16ms_budget"] = perCall / kBudgetSeconds;
    }

private:
    benchmark::State& m_state;
    std::chrono::steady_clock::time_point m_start;
};

// A demanding high-refresh set: 16 fields, 16 grey bits, more-bright placement.
void HighRefreshSet(CHWParamReceiver& set) {
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod(0xF1);
    g.SetGrayLevel(16);
    g.HR_SetHighRefreshStyle(0x12);
    g.HR_SetBaseRefresh(3840);
}

void BM_CalMinOEForRefresh(benchmark::State& state) {
    CScanCalculator calc;
    const int style = int(state.range(0));
    {
        BudgetClock clock(state);
        for (auto _ : state)
            benchmark::DoNotOptimize(calc.CalMinOEForRefresh(3840, 16, style, 16, 128, 8, 0, 16));
    }
}
BENCHMARK(BM_CalMinOEForRefresh)->Arg(0x00)->Arg(0x12)->ArgName("style");

void BM_CalSuitableLightInc(benchmark::State& state) {
    CHWParamReceiver set;
    // An ordinary-chip set on the frame-time path walks down from 1536.
    set.GetParamGeneral()->SetChipType(40);
    {
        BudgetClock clock(state);
        for (auto _ : state) benchmark::DoNotOptimize(set.CalSuitableLightInc(1536));
    }
}
BENCHMARK(BM_CalSuitableLightInc);

void BM_FullScanTable(benchmark::State& state) {
    CHWParamReceiver set;
    HighRefreshSet(set);
    SScanTable table;
    {
        BudgetClock clock(state);
        for (auto _ : state) {
            set.CalScanTalbeDefault(table);
            benchmark::DoNotOptimize(table);
        }
    }
}
BENCHMARK(BM_FullScanTable);

void BM_MaxMinOEFromSegmentAndRefresh(benchmark::State& state) {
    CHWParamReceiver set;
    HighRefreshSet(set);
    {
        BudgetClock clock(state);
        for (auto _ : state) benchmark::DoNotOptimize(set.HR_GetMaxMinOEFromSegmentAndRefresh());
    }
}
BENCHMARK(BM_MaxMinOEFromSegmentAndRefresh);

}  // namespace

BENCHMARK_MAIN();
