// The frame receiver's capture hook on a render thread for a 1920 x 1080
// screen: completing a pending capture (the frame copied into the answer and
// its send queued) and passing with none pending, each against a plain copy
// of the same frame in the same run, in rounds taking turns.
//
// Counters:
//  pending_vs_copy  a completed capture / memcpy of the frame
//  idle_vs_copy     a frame with no capture pending / memcpy of the frame
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "MainDialog.h"
#include "Rounds.h"
#include "ShellHome.h"
#include "zk4common/LQdClient.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRounds = 15;

using lt::bench::Median;

// Nanoseconds of f run once on a thread of its own.
template <typename F>
double OnRenderThread(const F& f) {
    double ns = 0;
    std::thread render([&] {
        QElapsedTimer t;
        t.start();
        f();
        ns = double(t.nsecsElapsed());
    });
    render.join();
    return ns;
}

void BM_AgentCapture(benchmark::State& state) {
    QTemporaryDir home;
    const QString configFile = lt::bench::PrepareShellHome(home);
    CZk4Config config;
    config.Init(configFile);
    config.SetIsUseSendCard(0);
    config.SetUseNetCard(0);
    config.SetScreenCount(1);
    config.SetScreenRect(0, RECT{0, 0, kWidth, kHeight});
    auto main = std::make_unique<lt::shell::CMainDialog>(config, lt::shell::MainDialogOptions{});
    // Not connected: the queued send ends at the connection.
    CLQdClient agent;
    QByteArray request = CLQdBase::MakeMessage(1, 5, QByteArray(44, 0));

    const std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0xFF336699u);
    std::vector<uint32_t> copy(frame.size());
    const auto* pixels = reinterpret_cast<const uint8_t*>(frame.data());
    const int32_t bytes = int32_t(frame.size() * 4);
    std::vector<double> pending, idle, plain;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            main->OnAgentMessage(agent, reinterpret_cast<const uint8_t*>(request.constData()));
            pending.push_back(OnRenderThread([&] { main->ServeAgentCapture(0, pixels, bytes); }));
            idle.push_back(OnRenderThread([&] { main->ServeAgentCapture(0, pixels, bytes); }));
            plain.push_back(
                OnRenderThread([&] { std::memcpy(copy.data(), frame.data(), frame.size() * 4); }));
            benchmark::DoNotOptimize(copy.data());
            // The queued sends run here, on the connection's thread.
            QCoreApplication::processEvents();
        }
    }
    const double copyNs = Median(plain);
    state.counters["pending_vs_copy"] = Median(pending) / copyNs;
    state.counters["idle_vs_copy"] = Median(idle) / copyNs;
    state.counters["copy_us"] = copyNs / 1000.0;
    main->ForgetAgent(&agent);
    main.reset();
}
BENCHMARK(BM_AgentCapture)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
