// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_noise --benchmark_counters_tabular=true
// ratio: the reader thread's time for one reading of a 256 x 256 noise item
// with dial and texts (parse, redraw, keyed upload into the texture) over the
// 250 ms interval at which the renderer redraws; far below 1 leaves the
// reader free to keep up with the meter.
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>

#include "D3D.h"
#include "NoiseRender.h"
#include "PlaybackDevice.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kRedrawIntervalS = 0.250;
uint32_t g_tick = 0;

void Reading(benchmark::State& state) {
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, 256, 256)) return;
    SetItemPaintTick([] { return g_tick += 251; });
    ComPtr<IItem> item;
    Prj_CreateItem(item.Put(), ITEM_NOISE);
    ComPtr<INoise> noise;
    item->QueryInterface(IID_INoise, noise.PutVoid());
    LOGFONTW font;
    font.lfHeight = -20;
    noise->SetFont(font);
    noise->SetComNumt(QString());
    noise->SetBShowPic(1);
    noise->SetBShowText(1);
    noise->SetTextY(200);
    noise->SetBTransparent(1);
    IItemPaint* paint = nullptr;
    if (LT_FAILED(CreateItemPaint(&paint, item.Get(), &d3d, nullptr, QRect(0, 0, 256, 256), 40.0f, 0, 1,
                                  QString(), 0, nullptr))) {
        state.SkipWithError("noise renderer not made");
        return;
    }
    paint->Load();
    const QString texts[] = {QStringLiteral("AWAA 72.4dB "), QStringLiteral("AWAA 55.1dB ")};
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        CNoiseRender::OnSerialData(static_cast<CIRBase*>(paint), nullptr, texts[n % 2], 12);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++n;
    }
    paint->Close();
    paint->Release();
    SetItemPaintTick(nullptr);
    if (n) {
        state.counters["reading_ms"] = seconds / double(n) * 1e3;
        state.counters["ratio"] = seconds / double(n) / kRedrawIntervalS;
    }
}
BENCHMARK(Reading)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
