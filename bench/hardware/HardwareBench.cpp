// The searches the receiving-card dialogs run on every edit, each against
// one evaluation of the formula it searches over, timed in the same run:
// "evaluations" is one search in units of that evaluation, so a search that
// starts taking more steps shows whatever the machine. "of_16ms_budget"
// keeps the limit beside it: one call as a share of the 16 ms a dialog may
// spend before the user notices.
#include <benchmark/benchmark.h>

#include <chrono>

#include "zk4common/HWParamReceiver.h"
#include "zk4common/ScanCalculator.h"

namespace {

constexpr double kBudgetSeconds = 0.016;

template <class F>
double SecondsPerCall(F&& f) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        f();
        ++calls;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(50));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Wall time of the loop per call, against the peer's time per call and the
// budget.
class PeerClock {
public:
    PeerClock(benchmark::State& state, double peerSeconds)
        : m_state(state), m_peer(peerSeconds), m_start(std::chrono::steady_clock::now()) {}
    ~PeerClock() {
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - m_start;
        const double perCall = m_state.iterations() ? spent.count() / double(m_state.iterations()) : 0;
        m_state.counters["ours_us"] = perCall * 1e6;
        m_state.counters["one_evaluation_us"] = m_peer * 1e6;
        m_state.counters["evaluations"] = m_peer > 0 ? perCall / m_peer : 0;
        m_state.counters["of_16ms_budget"] = perCall / kBudgetSeconds;
    }

private:
    benchmark::State& m_state;
    double m_peer;
    std::chrono::steady_clock::time_point m_start;
};

// One refresh computation of the set as it stands.
double RefreshOf(CHWParamReceiver& set) {
    return SecondsPerCall([&] { benchmark::DoNotOptimize(set.CalRefreshFreq(nullptr)); });
}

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
    const double peer = SecondsPerCall([&] {
        benchmark::DoNotOptimize(
            calc.CalFrameTimeByFieldTable(16, 16, 100.0f, 128, 8, 0, 16, style, nullptr));
    });
    {
        PeerClock clock(state, peer);
        for (auto _ : state)
            benchmark::DoNotOptimize(calc.CalMinOEForRefresh(3840, 16, style, 16, 128, 8, 0, 16));
    }
}
BENCHMARK(BM_CalMinOEForRefresh)->Arg(0x00)->Arg(0x12)->ArgName("style");

void BM_CalSuitableLightInc(benchmark::State& state) {
    CHWParamReceiver set;
    // An ordinary-chip set on the frame-time path walks down from 1536.
    set.GetParamGeneral()->SetChipType(40);
    const double peer = RefreshOf(set);
    {
        PeerClock clock(state, peer);
        for (auto _ : state) benchmark::DoNotOptimize(set.CalSuitableLightInc(1536));
    }
}
BENCHMARK(BM_CalSuitableLightInc);

void BM_FullScanTable(benchmark::State& state) {
    CHWParamReceiver set;
    HighRefreshSet(set);
    SScanTable table;
    const double peer = RefreshOf(set);
    {
        PeerClock clock(state, peer);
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
    const double peer = RefreshOf(set);
    {
        PeerClock clock(state, peer);
        for (auto _ : state) benchmark::DoNotOptimize(set.HR_GetMaxMinOEFromSegmentAndRefresh());
    }
}
BENCHMARK(BM_MaxMinOEFromSegmentAndRefresh);

}  // namespace

BENCHMARK_MAIN();
