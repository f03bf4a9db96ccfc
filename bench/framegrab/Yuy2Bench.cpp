// One 1920 x 1080 capture frame converted from YUY2 to 32-bit BGRA by the
// capture client's conversion and by libswscale in the same run:
//   bench_framegrab --benchmark_counters_tabular=true
// ratio_to_swscale below 1 means the client's conversion is the faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "Yuy2.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 2; ++x)
            frame[size_t(y) * kWidth * 2 + x] = uint8_t((x * 7 + y * 3) ^ (x >> 3));
    return frame;
}

void BM_Yuy2ToBgra(benchmark::State& st) {
    const std::vector<uint8_t> frame = Frame();
    std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 4), theirs(ours.size());
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) {
        st.SkipWithError("no swscale context");
        return;
    }
    double own = 0, peer = 0;
    for (auto _ : st) {
        auto t = Clock::now();
        lt::framegrab::Yuy2ToBgraBottomUp(frame.data(), kWidth, kHeight, ours.data());
        own += Seconds(t);
        benchmark::DoNotOptimize(ours.data());
        const uint8_t* src[1] = {frame.data()};
        const int srcStride[1] = {kWidth * 2};
        uint8_t* dst[1] = {theirs.data()};
        const int dstStride[1] = {kWidth * 4};
        t = Clock::now();
        sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
        peer += Seconds(t);
        benchmark::DoNotOptimize(theirs.data());
    }
    sws_freeContext(sws);
    st.counters["own_ms"] = own / double(st.iterations()) * 1e3;
    st.counters["swscale_ms"] = peer / double(st.iterations()) * 1e3;
    if (peer > 0) st.counters["ratio_to_swscale"] = own / peer;
}
BENCHMARK(BM_Yuy2ToBgra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
