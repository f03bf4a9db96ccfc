// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_region --benchmark_counters_tabular=true
// Switch/ratio: render-thread time (PrepareFrame and Render) of a frame on
// which the region switches to its next item, over an ordinary frame of the
// same region, measured in the same run. The items are renderers that fill
// their texture with one colour, so the ratio shows what the switch itself
// costs the render thread: the retired record, the new item's first frame.
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "D3D.h"
#include "OnePageProgram.h"
#include "PlaybackDevice.h"
#include "TestRender.h"
#include "render/IRegionRender.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int W = 1280, H = 720;
constexpr int kItemFrames = 25;  // 1,000 ms at 40 ms

void Switch(benchmark::State& state) {
    lt::testing::TestRenderRows rows;
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, W, H)) return;
    const ComPtr<IRegion> region = lt::bench::WholeRegion(W, H);
    for (uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), 2);
        item->SetDuration(kItemFrames * 40);
        item->SetBackColor(colour);
        region->AddItem(item.Get());
    }
    IRegionRender* render = nullptr;
    if (LT_FAILED(
            CreateRegionRender(&render, region.Get(), &d3d, nullptr, 40.0f, 0, 1, nullptr, 1, nullptr))) {
        state.SkipWithError("region render not made");
        return;
    }
    render->Play();
    double switchSeconds = 0, ordinarySeconds = 0;
    int64_t switches = 0, ordinary = 0, frame = 0;
    for (auto _ : state) {
        render->RefreshContent();  // the interface thread's tick, not timed
        lt::testing::CallLog::Instance().Clear();
        const auto t0 = Clock::now();
        render->PrepareFrame();
        render->Render(0);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (frame > 0 && frame % kItemFrames == 0) {
            switchSeconds += s;
            ++switches;
        } else {
            ordinarySeconds += s;
            ++ordinary;
        }
        ++frame;
    }
    render->Release();
    if (switches && ordinary) {
        const double sw = switchSeconds / double(switches), ord = ordinarySeconds / double(ordinary);
        state.counters["switch_ms"] = sw * 1e3;
        state.counters["ordinary_ms"] = ord * 1e3;
        state.counters["ratio"] = ord > 0 ? sw / ord : 0;
    }
}
BENCHMARK(Switch)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
