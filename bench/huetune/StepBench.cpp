// QT_QPA_PLATFORM=offscreen bench_huetune_step --benchmark_counters_tabular=true
// ratio: one 5 % step of the colour tool over a 1920 x 1080 selection (read,
// adjust and write every pixel's gain, the selection's cells and the redraw
// of the visible ones) over one plain clamped pass over the same floats,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>

#include "Rounds.h"
#include "TestCallbacker.h"
#include "dialogs/DlgManualCorrection.h"

namespace {

using Clock = std::chrono::steady_clock;
using lt::huetune::CCalibrationDlg;

void BM_FivePercentStep(benchmark::State& state) {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
    constexpr int kWidth = 1920, kHeight = 1080;
    lt::huetune::test::CTestCallbacker host;
    host.coef.ChangeWidthHeight(kWidth, kHeight);
    host.coef.SetRedParam(0, 0, kWidth, kHeight, 0.5f);
    lt::huetune::CDlgManualCorrection dialog(&host);
    if (!dialog.Create()) {
        state.SkipWithError("no dialog");
        return;
    }
    dialog.resize(1600, 900);
    dialog.show();
    QApplication::processEvents();
    dialog.Grid()->SetSelection(RECT{1, 1, kWidth + 1, kHeight + 1});
    S3FloatCoef* records = host.coef.GetParamBuf(0, 0);
    lt::bench::SPartTimes times;
    bool up = true;
    for (auto _ : state) {
        // Up and down in turn, so the values never settle at a bound.
        const int kind = up ? CCalibrationDlg::kUp : CCalibrationDlg::kDown;
        const float factor = up ? 1.05f : 0.95f;
        up = !up;
        const auto t0 = Clock::now();
        dialog.AdjustSelection(5.0f, kind);
        const auto t1 = Clock::now();
        for (int i = 0; i < kWidth * kHeight; ++i)
            records[i].green = std::clamp(records[i].green * factor, 0.0f, 1.0f);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(records);
        times.Add(t0, t1, t2);
    }
    lt::bench::ReportPartTimes(state, times, "step_ms", "pass_ms");
}
BENCHMARK(BM_FivePercentStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
