// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_engine --benchmark_counters_tabular=true
// Pass/period: the pacing thread's time for one frame pass of the
// multi-program render (PrepareFrame and Render) playing two 1920 x 1080
// programs with every frame read back to a receiver, over the 40 ms frame
// period the pass must fit in. Below 1 the engine keeps up at 25 frames a
// second; the items are renderers that fill their texture with one colour,
// so the figure is the pass itself: drawing, presenting and read-back.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "BenchReceiver.h"
#include "D3D.h"
#include "OnePageProgram.h"
#include "PlaybackDevice.h"
#include "TestRender.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {
double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

constexpr int W = 1920, H = 1080;
constexpr double kPeriodMs = 40.0;

// Copies each frame, as the card sender's receiver does.
class CCopyReceiver final : public lt::bench::CBenchReceiver {
public:
    HRESULT OnFrame(int32_t, const uint8_t* pixels, int32_t bytes, int32_t, int32_t) override {
        if (pixels && bytes > 0) {
            m_copy.resize(size_t(bytes));
            std::memcpy(m_copy.data(), pixels, size_t(bytes));
            ++frames;
        }
        return S_OK;
    }
    int64_t frames = 0;

private:
    std::vector<uint8_t> m_copy;
};

ComPtr<IProgram> Program(uint32_t colour) {
    const auto [program, page, region] = lt::bench::OnePageProgram(W, H, 1000000);
    ComPtr<IItem> item;
    Prj_CreateItem(item.Put(), 2);
    item->SetDuration(1000000);
    item->SetBackColor(colour);
    item->ClearEffects();
    region->AddItem(item.Get());
    page->AddRegion(region.Get(), 1);
    return program;
}

void TwoProgramsPass(benchmark::State& state) {
    lt::testing::TestRenderRows rows;
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, W, H)) return;
    ComPtr<IProgram> a = Program(0xFF0000FF), b = Program(0xFFFF0000);
    SProgramRenderInfo infos[2];
    infos[0].index = 0;
    infos[0].program = a.Get();
    infos[1].index = 1;
    infos[1].program = b.Get();
    ComPtr<IProgramsRender> render;
    if (LT_FAILED(CreateProgramsRender(render.Put(), &d3d, nullptr, 2, infos, float(kPeriodMs), 0, 1, nullptr,
                                       1, nullptr))) {
        state.SkipWithError("programs render not made");
        return;
    }
    CCopyReceiver receiver;
    ComPtr<IScrnBufProvider> provider;
    render->QueryInterface(IID_IScrnBufProvider, reinterpret_cast<void**>(provider.Put()));
    provider->SetReceiver(&receiver);
    render->Play();
    for (int i = 0; i < 5; ++i) {  // first pages built, surfaces made
        render->RefreshContent();
        render->PrepareFrame();
        render->Render(0);
    }
    double seconds = 0, cpuSeconds = 0;
    int64_t passes = 0;
    for (auto _ : state) {
        render->RefreshContent();  // the interface thread's tick, not timed
        const double c0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        render->PrepareFrame();
        render->Render(0);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        cpuSeconds += ProcessCpuSeconds() - c0;
        ++passes;
    }
    provider->SetReceiver(nullptr);
    if (passes && receiver.frames >= 2 * passes) {
        const double ms = seconds / double(passes) * 1e3;
        state.counters["pass_ms"] = ms;
        state.counters["ratio"] = ms / kPeriodMs;
        // Every thread of the process during the passes (the renderer's
        // helpers and the GL driver's), so a fast pass bought with busy cores
        // shows: cpu_cores is that time over the wall time.
        state.counters["cpu_ms"] = cpuSeconds / double(passes) * 1e3;
        state.counters["cpu_cores"] = seconds > 0 ? cpuSeconds / seconds : 0;
    } else {
        state.SkipWithError("frames were not read back");
    }
}
BENCHMARK(TwoProgramsPass)->Iterations(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
