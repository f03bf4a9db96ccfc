// The cost of a receiving-card answer (event 2, type 8) on the engine's
// receive thread, delivered to the main window by the event function, against
// a bare queued call with a copy of the same 1,026 bytes; both delivered on
// the window's thread, in rounds taking turns.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Rounds.h"
#include "ltapp/output/SenderEvents.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace {

constexpr int kEvents = 20000;
constexpr int kRounds = 9;

using lt::bench::Median;

// Nanoseconds per call of send on a thread of its own, the deliveries then
// served on this one until all arrived.
template <typename F>
double PerEvent(const F& send, std::atomic<int>& arrived) {
    arrived = 0;
    QElapsedTimer t;
    std::thread sender([&] {
        t.start();
        for (int i = 0; i < kEvents; ++i) send();
    });
    sender.join();
    const double ns = double(t.nsecsElapsed()) / kEvents;
    while (arrived.load() < kEvents) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return ns;
}

void BM_AnswerEvent(benchmark::State& state) {
    QObject window;
    std::atomic<int> arrived{0};
    uint64_t sum = 0;
    lt::MessageBus::Listen(&window, [&](uint32_t, uintptr_t w, intptr_t) {
        sum += reinterpret_cast<const uint8_t*>(w)[100];
        ++arrived;
        return intptr_t(0);
    });
    lt::output::SetSenderMainWindow(&window);
    lt::output::SetSenderNotifyWindow(&window);
    std::vector<uint8_t> frame(lt::output::kAnswerFrameBytes, 0x5A);
    frame[lt::output::kAnswerTypeOffset] = 8;
    const Zk4AnswerFrame answer{frame.data(), int(frame.size())};

    lt::bench::SRoundFigures figures;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double a = PerEvent(
                [&] { lt::output::OnSenderEvent(2, reinterpret_cast<intptr_t>(&answer), 0); }, arrived);
            const double b = PerEvent(
                [&] {
                    auto copy = std::make_shared<const std::vector<uint8_t>>(frame.begin() + 13, frame.end());
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [&window, copy] {
                            lt::MessageBus::Send(&window, lt::output::kMsgRcvCardAnswer,
                                                 uintptr_t(copy->data()), 0);
                        },
                        Qt::QueuedConnection);
                },
                arrived);
            figures.Add(a, b);
        }
    }
    benchmark::DoNotOptimize(sum);
    lt::output::SetSenderMainWindow(nullptr);
    lt::output::SetSenderNotifyWindow(nullptr);
    state.counters["ns_per_event"] = Median(figures.ours);
    state.counters["peer_ns_per_event"] = Median(figures.peer);
    state.counters["vs_bare_queued"] = Median(figures.ratios);
}
BENCHMARK(BM_AnswerEvent)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
