// A 1920 x 1080 screen's coefficients: the cards' 4-byte form of a colour
// map, and the compressed 9-float file of a chroma map saved and loaded.
// Each benchmark times its peer beside it, round by round, and reports the
// median ratio:
//   card_form_vs_copy   Get4BytesCoef over a memcpy of the map's floats
//   save_vs_zlib        the file save over compress() of the same raw bytes
//   load_vs_zlib        the file load over uncompress() of the same stream
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "Rounds.h"
#include "zk4common/CoefMaps.h"

namespace {

constexpr int kW = 1920, kH = 1080;
using Clock = std::chrono::steady_clock;

using lt::bench::Seconds;

using lt::bench::Median;

// Measured coefficients vary smoothly with a little noise.
float Factor(int x, int y, int k) {
    return 0.8f + 0.0001f * float((x * 7 + y * 13 + k * 31) % 1999);
}

void BM_Get4BytesCoef(benchmark::State& st) {
    CHueTuneCoef map;
    map.ChangeWidthHeight(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            map.SetParam(x, y, S3FloatCoef{Factor(x, y, 0), Factor(x, y, 1), Factor(x, y, 2)});
    const size_t bytes = size_t(kW) * kH * sizeof(S3FloatCoef);
    std::vector<uint8_t> copy(bytes);
    std::vector<double> ratios;
    for (auto _ : st) {
        auto t = Clock::now();
        benchmark::DoNotOptimize(map.Get4BytesCoef());
        const double mine = Seconds(t);
        t = Clock::now();
        std::memcpy(copy.data(), map.GetParamBuf(0, 0), bytes);
        benchmark::ClobberMemory();
        ratios.push_back(mine / Seconds(t));
    }
    st.counters["card_form_vs_copy"] = Median(ratios);
}
BENCHMARK(BM_Get4BytesCoef)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Chroma9FloatFile(benchmark::State& st) {
    QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/coef-bench-XXXXXX")
                                                : QDir::tempPath() + "/coef-bench-XXXXXX");
    const std::string path = (dir.path() + "/screen.9fCoef").toStdString();
    CChromaCorrectCoef map;
    map.ChangeWidthHeight(kW, kH);
    SChroma* px = map.GetParamBuf(0, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int k = 0; k < 9; ++k)
                px[x + y * kW].c[k] = k % 4 == 0 ? Factor(x, y, k) : Factor(x, y, k) - 0.8f;
    std::vector<uint8_t> raw(size_t(kW) * kH * 36);
    std::memcpy(raw.data(), px, raw.size());
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    std::vector<double> save, load;
    for (auto _ : st) {
        auto t = Clock::now();
        if (map.CompressTo9FloatsLumiCoefFile(path.c_str()) != S_OK) st.SkipWithError("save failed");
        const double mineSave = Seconds(t);
        t = Clock::now();
        uLongf n = uLongf(packed.size());
        compress(packed.data(), &n, raw.data(), uLong(raw.size()));
        save.push_back(mineSave / Seconds(t));

        CChromaCorrectCoef back;
        t = Clock::now();
        if (back.LoadFromCompressed9FloatsLumiCoefFile(path.c_str()) != S_OK) st.SkipWithError("load failed");
        const double mineLoad = Seconds(t);
        t = Clock::now();
        uLongf out = uLongf(raw.size());
        uncompress(raw.data(), &out, packed.data(), n);
        load.push_back(mineLoad / Seconds(t));
    }
    st.counters["save_vs_zlib"] = Median(save);
    st.counters["load_vs_zlib"] = Median(load);
}
BENCHMARK(BM_Chroma9FloatFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
