// One refresh of the transfer task list with 500 tasks of one player (the
// centre's copies fetched, the rows rewritten), against the one-second
// period of the timer that refreshes it. The tasks wait on the fake player
// daemon, as tasks of a slow link do.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>

#include "lt/quuid.h"
#include "ltapp/remote/TranTaskInfo.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kTasks = 500;

void RefreshFiveHundred(benchmark::State& st) {
    QTemporaryDir home;
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    const QString file = home.filePath("clip.mp4");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'v'));
    }
    ltsupport::FakePlayerDaemon daemon;
    IClientsCenter* centre = CreateClientsCenter();
    SLiveClient player;
    player.guid = lt::NewRandomGuid();
    player.host = "127.0.0.1";
    player.port = daemon.Port();
    player.user = "Admin";
    centre->AddClient(&player);
    centre->ConnectClient(&player.guid);
    const bool loggedOn = lt::test::WaitFor([&] {
        int32_t s = -1;
        return centre->GetClientState(&player.guid, &s) == S_OK && s == 3;
    });
    int started = 0;
    for (int i = 0; loggedOn && i < kTasks; ++i) {
        const GUID task = lt::NewRandomGuid();
        if (centre->SendFiles(&player.guid, &task, {file}, QStringLiteral("media")) == S_OK) ++started;
    }
    CZk4Config config;
    config.Init(home.filePath("LUMENTIDE.cfg"));
    config.DeleteAllRemoteConfig();
    auto* entry = new CRemoteConfig;
    entry->SetID(player.guid);
    entry->SetPort(daemon.Port());
    config.AddRemoteConfig(entry);
    {
        lt::remote::CDlgTranTaskInfo dialog(config, centre);
        dialog.shown = player.guid;
        dialog.show();
        double totalMs = 0;
        for (auto _ : st) {
            const auto start = std::chrono::steady_clock::now();
            dialog.Refresh();
            totalMs +=
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        if (started != kTasks || dialog.Tasks()->rowCount() != kTasks)
            st.SkipWithError("the 500 tasks were not listed");
        st.counters["of_timer_period"] =
            totalMs / double(st.iterations()) / double(lt::remote::CDlgTranTaskInfo::kRefreshPeriodMs);
    }
    DestoryClientsCenter();
    qunsetenv("LUMENTIDE_HOME");
}
BENCHMARK(RefreshFiveHundred)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
