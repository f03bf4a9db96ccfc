// The per-picture parameter build of a 300-card screen (image load with its
// CRC, every pack, the frames) against copying the same bytes (the image
// read and every frame written) with memcpy in the same run: "ratio_to_memcpy"
// is one build over that copy. "of_60fps_frame" keeps the limit beside it:
// one build as a share of the 16.7 ms frame period. "allocs_per_packet" is
// the heap allocations of one build, counted process-wide, per frame it hands
// on (at most 1: nothing but per-packet work may allocate).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "AllocCounter.h"
#include "RealTimeParam.h"
#include "zk4common/HWParamReceiver.h"

namespace {

std::vector<uint8_t> ScreenOf300Cards() {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(30, 10);
    SRcvRegionData r;
    l.GetRcvRegion(0, r);
    r.width = 128;
    r.height = 64;
    for (int k = 0; k < 300; ++k) {
        l.GetRcvRegion(k, r);
        r.width = 128;
        r.height = 64;
        l.SetRcvRegion(k, r);
    }
    l.ReCalSimpleTopLeft();
    SModuleInfo m = set.GetParamGeneral()->GetModuleInfo();
    m.width = 64;
    m.height = 32;
    set.GetParamGeneral()->SetModuleInfo(m);
    SVoidPointInfo v;
    v.mode = 1;
    set.GetParamGeneral()->SetVoidPointInfo(v);
    std::vector<uint8_t> image(size_t(set.GetFileLength()));
    set.SaveToBuffer(image.data(), uint32_t(image.size()));
    return image;
}

struct SSinkBuffer {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(1 << 20);
    size_t used = 0;
    uint64_t frames = 0;
    uint64_t frameBytes = 0;
};

HRESULT Sink(void* context, const uint8_t* frame, size_t length) {
    auto* s = static_cast<SSinkBuffer*>(context);
    if (s->used + length > s->bytes.size()) s->used = 0;
    std::memcpy(s->bytes.data() + s->used, frame, length);
    s->used += length;
    ++s->frames;
    s->frameBytes += length;
    return S_OK;
}

// Seconds per copy of the image and of the frames one build hands on.
double MemcpyOfSameBytes(const std::vector<uint8_t>& image, uint64_t frameBytes) {
    std::vector<uint8_t> into(image.size()), frames(frameBytes, 1), out(frameBytes);
    int reps = 0;
    const auto start = std::chrono::steady_clock::now();
    do {
        std::memcpy(into.data(), image.data(), image.size());
        std::memcpy(out.data(), frames.data(), frames.size());
        benchmark::DoNotOptimize(into.data());
        benchmark::DoNotOptimize(out.data());
        ++reps;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(100));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / reps;
}

void BM_FullParamSetOf300Cards(benchmark::State& state) {
    const std::vector<uint8_t> image = ScreenOf300Cards();
    const uint8_t triple[3] = {200, 180, 160};
    SSinkBuffer sink;
    // The first build makes the per-thread scratch; it is not per picture.
    zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &sink, &Sink);
    const uint64_t bytesPerBuild = sink.frameBytes;
    const double peer = MemcpyOfSameBytes(image, bytesPerBuild);
    sink.frames = 0;
    const uint64_t allocationsBefore = lt::bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HRESULT hr = zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &sink, &Sink);
        if (hr != S_OK) state.SkipWithError("the build failed");
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const uint64_t allocations = lt::bench::AllocCount() - allocationsBefore;
    const double builds = double(state.iterations());
    const double perBuild = builds ? spent.count() / builds : 0;
    state.counters["ours_us"] = perBuild * 1e6;
    state.counters["memcpy_us"] = peer * 1e6;
    state.counters["ratio_to_memcpy"] = peer > 0 ? perBuild / peer : 0;
    state.counters["of_60fps_frame"] = perBuild / (1.0 / 60.0);
    state.counters["allocs_per_packet"] = sink.frames ? double(allocations) / double(sink.frames) : 0;
    state.counters["packets"] = builds ? double(sink.frames) / builds : 0;
}
BENCHMARK(BM_FullParamSetOf300Cards)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
