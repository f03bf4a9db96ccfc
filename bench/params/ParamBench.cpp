// The per-picture parameter build of a 300-card screen (image load with its
// CRC, every pack, the frames) against the 16.7 ms frame period at 60 fps.
// Counters: "of_60fps_frame" is one build as a share of the period, "of_1ms"
// the same against the 1 ms it must stay far below; "allocs_per_packet" the
// heap allocations of one build per frame it hands on (at most 1: nothing but
// per-packet work may allocate).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "RealTimeParam.h"
#include "zk4common/HWParamReceiver.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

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
};

HRESULT Sink(void* context, const uint8_t* frame, size_t length) {
    auto* s = static_cast<SSinkBuffer*>(context);
    if (s->used + length > s->bytes.size()) s->used = 0;
    std::memcpy(s->bytes.data() + s->used, frame, length);
    s->used += length;
    ++s->frames;
    return S_OK;
}

void BM_FullParamSetOf300Cards(benchmark::State& state) {
    const std::vector<uint8_t> image = ScreenOf300Cards();
    const uint8_t triple[3] = {200, 180, 160};
    SSinkBuffer sink;
    // The first build makes the per-thread scratch; it is not per picture.
    zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &sink, &Sink);
    sink.frames = 0;
    const uint64_t allocationsBefore = g_allocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HRESULT hr = zk4::BuildParamPacketSet(image.data(), image.size(), triple, false, true, &sink, &Sink);
        if (hr != S_OK) state.SkipWithError("the build failed");
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double builds = double(state.iterations());
    const double perBuild = builds ? spent.count() / builds : 0;
    state.counters["of_60fps_frame"] = perBuild / (1.0 / 60.0);
    state.counters["of_1ms"] = perBuild / 0.001;
    state.counters["allocs_per_packet"] =
        sink.frames ? double(g_allocations.load() - allocationsBefore) / double(sink.frames) : 0;
    state.counters["packets"] = builds ? double(sink.frames) / builds : 0;
}
BENCHMARK(BM_FullParamSetOf300Cards)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
