// Runs as root: the link is a veth pair in a namespace of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "Nic.h"
#include "SenderState.h"
#include "ltplatform/Clock.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4sender/Zk4Sender.h"

namespace {

// A full 1512-byte frame takes 1536 bytes of wire time (preamble, checksum, gap).
constexpr double kGigabitFramesPerSecond = 1e9 / 8 / 1536;                 // 81,380
constexpr double kGigabitPixelsPerSecond = kGigabitFramesPerSecond * 497;  // 40.4 M

lt::test::CNetnsVeth* Network(std::string& failure) {
    static std::unique_ptr<lt::test::CNetnsVeth> ns = [&] {
        auto n = lt::test::CNetnsVeth::Create(failure);
        if (n && !n->Enter()) n.reset();
        return n;
    }();
    return ns.get();
}

double MemcpyBytesPerSecond(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    const auto start = std::chrono::steady_clock::now();
    int reps = 0;
    do {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        ++reps;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(bytes) * reps / s;
}

uint64_t FramesPerPicture(int w, int h) {
    const int n = std::max(w, 16);
    return uint64_t(h) * uint64_t(n / 497 + 1);
}

void BM_SendPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    std::string failure;
    if (!Network(failure)) {
        st.SkipWithError(failure.c_str());
        return;
    }
    SSenderState state;
    state.screens.push_back(std::make_unique<CScreen>(1, w, h, 0, 0));
    auto link = lt::ComPtr<CNIC>::Adopt(new CNIC(state));
    std::string device = "lteng0";
    if (LT_FAILED(link->Open(device.c_str()))) {
        st.SkipWithError("cannot open lteng0");
        return;
    }
    CScreen& screen = *state.screens[0];
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    auto buffer = screen.m_pool->Take();
    screen.FillBuffer(*buffer, pixels.data());

    const uint64_t allocationsBefore = lt::bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) link->SendPicture(*buffer, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double allocations = double(lt::bench::AllocCount() - allocationsBefore);

    const double pictures = double(st.iterations());
    const double frames = pictures * double(FramesPerPicture(w, h));
    st.counters["pictures_per_s"] = pictures / seconds;
    st.counters["frames_per_s"] = frames / seconds;
    // Rates divided by the gigabit wire's: 1.0 fills the wire.
    st.counters["frames_vs_gigabit"] = frames / seconds / kGigabitFramesPerSecond;
    st.counters["pixels_vs_gigabit"] = pictures * w * h / seconds / kGigabitPixelsPerSecond;
    st.counters["allocations_per_picture"] = allocations / std::max(pictures, 1.0);
    st.counters["lost_frames"] = double(link->FailedFrames());
    link->Close();
}

// The whole road of a picture: the export copies it into a pooled buffer and
// queues it, the send thread writes it to the wire and gives the buffer back.
void BM_QueuedPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    std::string failure;
    if (!Network(failure)) {
        st.SkipWithError(failure.c_str());
        return;
    }
    Zk4DestroyAllScreen();
    Zk4CreateScreen(1, w, h, 0, 0, 0);
    char device[] = "lteng0";
    if (LT_FAILED(Zk4SenderStart(1, device))) {
        st.SkipWithError("cannot start on lteng0");
        return;
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    SSenderState& state = SenderState();
    auto drained = [&] {
        while (state.queue.Size() > 0) lt::SleepMs(0);
    };
    // Warm the pool and the queue up before counting.
    for (int i = 0; i < 4; ++i) Zk4SendScreenPicture(1, pixels.data());
    drained();
    lt::SleepMs(20);
    const uint64_t allocationsBefore = lt::bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        Zk4SendScreenPicture(1, pixels.data());
        // One waits at most: the producer runs at the link's pace.
        while (state.queue.Size() > 1) lt::YieldThread();
    }
    drained();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double allocations = double(lt::bench::AllocCount() - allocationsBefore);
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    const double pictures = double(st.iterations());
    st.counters["pictures_per_s"] = pictures / seconds;
    st.counters["pixels_vs_gigabit"] = pictures * w * h / seconds / kGigabitPixelsPerSecond;
    st.counters["allocations_per_picture"] = allocations / std::max(pictures, 1.0);
}

// The per-picture copy into a pooled buffer, against memcpy of the same bytes.
void BM_CopyPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    CScreen screen(1, w, h, 0, 0);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    auto buffer = screen.m_pool->Take();
    const size_t bytes = pixels.size() * 4;
    const double memcpyRate = MemcpyBytesPerSecond(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        screen.FillBuffer(*buffer, pixels.data());
        benchmark::DoNotOptimize(buffer->m_pixels.get());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double copyRate = double(st.iterations()) * double(bytes) / seconds;
    st.counters["copy_bytes_per_s"] = copyRate;
    // 1.0: the copy by connection style costs what a plain memcpy costs.
    st.counters["copy_vs_memcpy"] = copyRate / memcpyRate;
}

// Hollow processing of a picture (64 bands of 8 runs, half the row lit),
// against a plain copy of the same picture measured in the same run.
void BM_HollowPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    constexpr int kBands = 64, kRuns = 8;
    CScreen screen(1, w, h, 0, 0);
    screen.m_hollowFlag = 1;
    for (int b = 0; b < kBands; ++b) {
        const int y = b * h / kBands, next = (b + 1) * h / kBands;
        SLine line{y, next - y, {}};
        for (int r = 0; r < kRuns; ++r) line.points.push_back(SPoint{r * w / kRuns, w / kRuns / 2});
        screen.m_hollowLines.push_back(line);
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    auto buffer = screen.m_pool->Take();
    screen.FillBuffer(*buffer, pixels.data());
    const size_t bytes = pixels.size() * 4;
    const double memcpyRate = MemcpyBytesPerSecond(bytes);
    const uint64_t allocationsBefore = lt::bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        screen.ApplyHollow(*buffer);
        benchmark::DoNotOptimize(buffer->m_pixels.get());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double pictures = double(st.iterations());
    // 1.0: packing a picture costs what copying it once costs.
    st.counters["hollow_vs_copy"] = (seconds / pictures) / (double(bytes) / memcpyRate);
    st.counters["allocations_per_picture"] = double(lt::bench::AllocCount() - allocationsBefore) / pictures;
}

#define SIZES Args({512, 256})->Args({1280, 512})->Args({1920, 1080})
BENCHMARK(BM_SendPicture)->SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueuedPicture)->SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPicture)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HollowPicture)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
