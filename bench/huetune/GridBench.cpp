// QT_QPA_PLATFORM=offscreen bench_huetune_grid --benchmark_counters_tabular=true
// ratio: one full redraw of a 1920 x 1080 coefficient grid (cells, lines and
// the visible cells' texts) over one fill of the same off-screen picture,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>

#include "Rounds.h"
#include "dialogs/HueTuneWnd.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_GridRedraw(benchmark::State& state) {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
    lt::huetune::CHueTuneWnd grid;
    grid.Create(38, 20, 1920, 1080, 1920, 1080);
    float* values = grid.Data().GetColorDatas();
    for (int i = 0; i < 1920 * 1080; ++i) values[i] = float(i % 1000) / 1000.0f;
    grid.SetSelection(RECT{3, 3, 20, 30});
    QImage picture(grid.Picture()->size(), grid.Picture()->format());
    lt::bench::SPartTimes times;
    uint32_t colour = 0xFF000000;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        grid.Redraw();
        const auto t1 = Clock::now();
        picture.fill(colour++);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(picture.constBits());
        times.Add(t0, t1, t2);
    }
    lt::bench::ReportPartTimes(state, times, "redraw_ms", "fill_ms");
}
BENCHMARK(BM_GridRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
