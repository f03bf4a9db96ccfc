// One full repaint of a session's 1920 x 1080 copy into a 1280 x 720 view
// (scale 2/3): the area widened to multiples of num and stretched smoothly,
// as the view paints it. "ratio" is its time over the 40 ms frame period;
// "stretch_ms" the time itself.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <chrono>

#include "SessionFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFramePeriodSeconds = 0.040;

void BM_ScaledRepaint(benchmark::State& state) {
    QImage copy(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < copy.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            row[x] = 0xFF000000u | uint32_t(x * 7 ^ y * 13) * 2654435761u >> 8;
    }
    QImage view(1280, 720, QImage::Format_RGB32);
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        QPainter p(&view);
        walllink::PaintScaled(p, copy, view.rect(), QPoint(0, 0), 2, 3);
        p.end();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        benchmark::DoNotOptimize(view.constBits());
    }
    const double each = seconds / double(state.iterations());
    state.counters["stretch_ms"] = each * 1e3;
    state.counters["ratio"] = each / kFramePeriodSeconds;
}
BENCHMARK(BM_ScaledRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
