// Placing a 1024 x 1024 card's raw rows (32 x 16 modules at scan 32: 1 MB)
// into its part of the pixel map, against one memcpy of the same 1 MB timed
// in the same run: "copies" is one placement in units of that copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "PixelDetect.h"
#include "zk4common/HWParamReceiver.h"

namespace {

constexpr int kSide = 1024;

// Mean time of one copy, from as many as fit in about 100 ms, so a single slow copy hardly shows.
// The destination must already hold at least from.size() bytes, as nothing here resizes it.
double CopySeconds(const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so repeated identical copies are not
        // dropped.
        benchmark::ClobberMemory();
        ++calls;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void BM_PlaceRawRows(benchmark::State& state) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 32;
    m.height = 16;
    g.SetModuleInfo(m);
    g.SetScanMode(32);
    // One entry for each of the module's 32 x 16 pixels, in plain row order: i = 33 gives {1, 1}.
    for (int i = 0; i < 512; ++i) g.SetPixelSequence(i, SPixelSequence{uint8_t(i % 32), uint16_t(i / 32)});
    zk4::SPixelGeometry geo;
    // Takes g as set up above, so the module size and scan mode have to be in place first.
    geo.From(g, kSide, kSide);
    const int rowBytes = geo.C * geo.L;
    std::vector<uint8_t> raw(size_t(geo.R) * size_t(geo.scan) * size_t(rowBytes));
    // Cycles through 0, 7, 6, 5, 4, 3, 2, 1, so the values stay within 0 to 7.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7 % 8);
    std::vector<uint8_t> part(size_t(kSide) * kSide), copy(raw.size());
    const double copySeconds = CopySeconds(raw, copy);

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        zk4::PlaceRawRows(g, geo, raw.data(), rowBytes, geo.C, 0, false, kSide, part.data());
        benchmark::DoNotOptimize(part.data());
        benchmark::ClobberMemory();
    }
    const double perCall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(state.iterations());
    state.counters["raw_bytes"] = double(raw.size());
    state.counters["copy_us"] = copySeconds * 1e6;
    state.counters["ours_us"] = perCall * 1e6;
    // A 200 us placement against a 50 us copy gives 4.
    state.counters["copies"] = perCall / copySeconds;
}
BENCHMARK(BM_PlaceRawRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
