// The 3-second step over 10,000 records, the last of them due: the pick
// walks every record and the occurrence states are written before and after
// the command, all on the main window's thread. Measured against a 16 ms UI
// frame.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "ltapp/remote/TimingCmdTable.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kRecords = 10000;
constexpr double kFrameMs = 16.0;

int64_t g_now = 0;
int64_t Wall() {
    return g_now;
}

void StepOverTenThousand(benchmark::State& st) {
    setenv("TZ", "UTC", 1);
    tzset();
    lt::SetClockSource({nullptr, &Wall});
    QTemporaryDir dir;
    CTimingCmdTable table;
    table.SetStatePath(dir.filePath("action.state"));
    for (int i = 0; i < kRecords; ++i) {
        auto r = std::make_unique<TimeData>();
        r->command.SetType(QStringLiteral("TideCmd_Stop"));
        // Every record but the last lies outside the window of 08:00:00.
        const int second = i + 1 == kRecords ? 8 * 3600 : (9 * 3600 + i) % 86400;
        r->executeTime = QDateTime(QDate(1999, 1, 1), QTime(0, 0)).addSecs(second).toSecsSinceEpoch();
        table.Add(std::move(r));
    }
    // The records' keys are made once, as a load matching saved states does.
    table.SaveState();
    CZk4Config config;
    config.SetIsTimeCmd(1);
    g_now = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1)).toSecsSinceEpoch();
    int ran = 0;
    double totalMs = 0;
    for (auto _ : st) {
        // A new day each time: the last record is due again.
        g_now += 86400;
        const auto start = std::chrono::steady_clock::now();
        const bool idle = ExecuteDueTimingCmd(table, config, [](const TimeData&) { return S_OK; });
        totalMs +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!idle) ++ran;
    }
    if (ran != int(st.iterations())) st.SkipWithError("the due record did not run each time");
    st.counters["of_16ms_frame"] = totalMs / double(st.iterations()) / kFrameMs;
    lt::SetClockSource({});
}
BENCHMARK(StepOverTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
