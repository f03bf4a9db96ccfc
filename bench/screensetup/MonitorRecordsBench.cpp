// AddMonitorRecord of one receiving card's answer into a list of 4 x 2,048
// records (the host's call from its timer: port index, 4 ports, 2,048 cards)
// against the least such a call must do: a linear search of the same list
// for the same port code and card, and one 114-byte copy.
//
// Counters:
//  ours_ns   one AddMonitorRecord
//  peer_ns   the search and the copy
//  vs_peer   ours_ns / peer_ns
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "LibraryState.h"
#include "MonitorRecords.h"
#include "zk4common/Zk4Config.h"

namespace {

using namespace lt::screensetup;

constexpr int kPorts = 4;
constexpr int kCards = 2048;

std::vector<std::vector<uint8_t>> Answers() {
    std::vector<std::vector<uint8_t>> out;
    for (int port = 0; port < kPorts; ++port)
        for (int card = 0; card < kCards; ++card) {
            std::vector<uint8_t> a(114, 0);
            a[4] = uint8_t(20 + card % 60);  // some warn
            a[84] = uint8_t(card >> 8);
            a[85] = uint8_t(card);
            a[86] = uint8_t(MonitorPortCode(port, 2));
            a[87] = 0x08;
            a[96] = 0x04;
            a[97] = 0x40;
            out.push_back(std::move(a));
        }
    return out;
}

// The peer: what any list must do to update one record in place.
ScreenRCVStateInfo* Find(int portCode, int card) {
    for (const auto& r : RcvStateList)
        if (r->PortCode() == portCode && r->CardIndex() == card) return r.get();
    return nullptr;
}

void BM_AddMonitorRecord(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> answers = Answers();
    CZk4Config config;
    RcvStateList.clear();
    uint32_t level = 0;
    for (int i = 0; i < kPorts * kCards; ++i)
        AddMonitorRecord(&config, answers[size_t(i)].data(), 114, i / kCards, kPorts, kCards, &level);
    if (RcvStateList.size() != size_t(kPorts * kCards)) {
        state.SkipWithError("the list did not fill");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double ours = 0, peer = 0;
    int64_t calls = 0;
    // A stride through the list so neither side walks it in order.
    size_t next = 0;
    for (auto _ : state) {
        constexpr int kBatch = 256;
        size_t picks[kBatch];
        for (size_t& p : picks) p = next = (next + 2053) % answers.size();
        auto t0 = Clock::now();
        for (size_t p : picks)
            AddMonitorRecord(&config, answers[p].data(), 114, int(p) / kCards, kPorts, kCards, &level);
        auto t1 = Clock::now();
        for (size_t p : picks) {
            const std::vector<uint8_t>& a = answers[p];
            ScreenRCVStateInfo* r = Find(a[86], a[84] << 8 | a[85]);
            if (r) std::memcpy(r->answer, a.data(), 114);
            benchmark::DoNotOptimize(r);
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(level);
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        peer += std::chrono::duration<double, std::nano>(t2 - t1).count();
        calls += kBatch;
    }
    state.counters["ours_ns"] = ours / double(calls);
    state.counters["peer_ns"] = peer / double(calls);
    state.counters["vs_peer"] = peer > 0 ? ours / peer : 0;
    RcvStateList.clear();
}
BENCHMARK(BM_AddMonitorRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
