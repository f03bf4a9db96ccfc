// One tick of the main window's 200 ms timer (card-state detector, sending-
// card watch with no card answering, the poll count) on the real window
// with the administration library, against the timer's own period.
//
// Counters:
//  tick_us    the median tick
//  of_period  tick_us / 200 ms
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "MainDialog.h"
#include "MainTimers.h"
#include "ShellHome.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kTicks = 200;
constexpr double kPeriodUs = 200000.0;

void BM_CardsTick(benchmark::State& state) {
    QTemporaryDir home;
    const QString configFile = lt::bench::PrepareShellHome(home);
    CZk4Config config;
    config.Init(configFile);
    config.SetIsUseSendCard(1);
    auto main = std::make_unique<lt::shell::CMainDialog>(config, lt::shell::MainDialogOptions{});
    lt::shell::CMainTimers* timers = main->Timers();
    // Only the measured ticks run.
    for (int id : {lt::shell::kTimerCards, lt::shell::kTimerBackup, lt::shell::kTimerTimedCmds,
                   lt::shell::kTimerClients, lt::shell::kTimerRunTime})
        timers->Timer(id)->stop();

    std::vector<double> us;
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            QElapsedTimer t;
            t.start();
            timers->OnTimer(lt::shell::kTimerCards);
            us.push_back(double(t.nsecsElapsed()) / 1000.0);
            // The worker's results come back on this thread between ticks.
            QCoreApplication::processEvents();
        }
    }
    std::sort(us.begin(), us.end());
    const double median = us[us.size() / 2];
    state.counters["tick_us"] = median;
    state.counters["of_period"] = median / kPeriodUs;
    main.reset();
}
BENCHMARK(BM_CardsTick)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
