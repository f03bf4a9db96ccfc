// bench_huetune_module_blocks --benchmark_counters_tabular=true
// ratio: building the module blocks of a 1920 x 1080 chroma set cut into
// 32 x 16 modules (4,020 blocks: 60 columns x 67 rows, on two cards of
// 960 x 1080) over one copy of the whole set, both measured in one run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

#include "MoudleTable.h"
#include "Rounds.h"
#include "zk4common/CoefMaps.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lt::huetune;

std::unique_ptr<RcvMoudleIndexInfo> Card(int x, int w, int h) {
    std::array<uint8_t, RcvMoudleIndexInfo::kAnswerBytes> a{};
    const int v[4] = {x, 0, x + w, h};
    for (int i = 0; i < 4; ++i) {
        a[size_t(17 + 2 * i)] = uint8_t(v[i] >> 8);
        a[size_t(18 + 2 * i)] = uint8_t(v[i]);
    }
    return RcvMoudleIndexInfo::FromAnswer(a.data(), a.size(), 32, 16, 1);
}

void BM_ModuleBlocks(benchmark::State& state) {
    CChromaCorrectCoef set;
    set.ChangeWidthHeight(1920, 1080);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x) set.SetParamComponent(4, x, y, float((x + y) % 100) / 100.0f);
    MoudleTable table;
    table.push_back(Card(0, 960, 1080));
    table.push_back(Card(960, 960, 1080));
    // Line direction 2 addresses every module of a card of up to 32 columns.
    CalcModuleAddress(table, 2, 0);
    lt::bench::SPartTimes times;
    int64_t blocks = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        blocks = 0;
        for (const auto& card : table)
            for (const UMoudleInfo& m : card->modules) {
                CChromaCorrectCoef block;
                if (ChromaModuleBlock(set, m, block)) ++blocks;
                benchmark::DoNotOptimize(block.GetParamBuf(0, 0));
            }
        const auto t1 = Clock::now();
        CChromaCorrectCoef copy(set);
        benchmark::DoNotOptimize(copy.GetParamBuf(0, 0));
        const auto t2 = Clock::now();
        times.Add(t0, t1, t2);
    }
    state.counters["blocks"] = double(blocks);
    lt::bench::ReportPartTimes(state, times, "blocks_ms", "copy_ms");
}
BENCHMARK(BM_ModuleBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
