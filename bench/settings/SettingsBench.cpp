#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "zk4common/Zk4Config.h"

namespace {

constexpr double kTimerPeriodSeconds = 0.200;  // the main window's monitoring timer

// A settings file in a folder of its own, with its own machine key.
struct Fixture {
    QTemporaryDir dir;
    CZk4Config config;
    Fixture() {
        qputenv("LUMENTIDE_KEY_FILE", dir.filePath("machine.key").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", dir.filePath("xdg").toLocal8Bit());
        config.Init(dir.filePath("LUMENTIDE.cfg"));
    }
};

void ReportRatio(benchmark::State& st, double seconds) {
    st.counters["ratio_to_200ms_timer"] = seconds / double(st.iterations()) / kTimerPeriodSeconds;
}

void BM_SaveLargeFile(benchmark::State& st) {
    Fixture f;
    f.config.SetScreenCount(64);
    while (f.config.GetRemoteCount() < 64) {
        auto* player = new CRemoteConfig;
        player->SetPassword(QStringLiteral("player-password"));
        f.config.AddRemoteConfig(player);
    }
    double seconds = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        const HRESULT hr = f.config.Save();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (LT_FAILED(hr)) {
            st.SkipWithError("save failed");
            return;
        }
    }
    ReportRatio(st, seconds);
}
BENCHMARK(BM_SaveLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// One screen to 64: each new screen saves the file, then once more at the end.
void BM_SetScreenCount64(benchmark::State& st) {
    Fixture f;
    f.config.SetScreenCount(1);
    double seconds = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        f.config.SetScreenCount(64);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        st.PauseTiming();
        if (f.config.GetScreenCount() != 64) {
            st.SkipWithError("screen count not reached");
            return;
        }
        f.config.DeleteAllScrnConfig();
        f.config.AddScrnConfig(new CScrnConfig);
        st.ResumeTiming();
    }
    ReportRatio(st, seconds);
}
BENCHMARK(BM_SetScreenCount64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
