// One keystroke of the project search box: CACListWnd::FindString over
// 10,000 tree paths (match, sort, placement of the list) as a share of one
// 60 Hz display frame ("of_display_frame", goal below 1). Offscreen unless a
// platform is named.
#include <benchmark/benchmark.h>

#include <QDialog>
#include <QLineEdit>
#include <chrono>

#include "ltplatform/controlkit/ACEdit.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

void FindString(benchmark::State& state) {
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    dialog.resize(300, 60);
    dialog.show();
    CACEdit ac(edit);
    ac.Init({});
    ac.SetMode(0x21);
    for (int program = 0; program < 100; ++program)
        for (int page = 0; page < 100; ++page)
            ac.AddSearchString(QStringLiteral("Program %1\\Page %2").arg(program).arg(page),
                               uint32_t(program * 100 + page));
    // Keystrokes as typed: each one a longer text, a narrower match.
    const QString typed[] = {QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("page"),
                             QStringLiteral("page 4"), QStringLiteral("page 42")};
    size_t k = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ac.List()->FindString(typed[k++ % 5]);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(ac.List()->ShownCount());
    }
    state.counters["of_display_frame"] = seconds / double(state.iterations()) / kFrameSeconds;
}
BENCHMARK(FindString)->Unit(benchmark::kMillisecond);

}  // namespace
