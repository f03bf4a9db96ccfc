// Zk4WriteSendingFlash of 32 KB to the simulated sending card over a pty pair.
//
// Counters:
//  bytes_per_second   data bytes written per second of the whole command
//  vs_line_limit      against the best a 115200-baud line allows: every frame
//                     and acknowledgement on the wire at 10 bits a byte, plus
//                     the protocol's fixed waits (1 s before the erase is
//                     acknowledged, 20 ms before each page is)
//  vs_wait_bound      against the fixed waits alone (a pty has no line time,
//                     so this is the ceiling here; near 1 = no time lost)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "SendingCardSimulator.h"
#include "SerialWaits.h"
#include "SocatPtyPair.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace {

constexpr int kBytes = 32 * 1024;
constexpr double kLineBytesPerSecond = 115200.0 / 10.0;
constexpr int kFrameBytes = 262;
constexpr int kAckBytes = 5;  // what the simulated card answers a write or erase

void BM_SendingFlashWrite32K(benchmark::State& state) {
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) {
        state.SkipWithError(pair.Error().c_str());
        return;
    }
    setenv("LUMENTIDE_COM_DEVICE", pair.HostPattern().c_str(), 1);
    lt::test::CSendingCardSimulator card;
    if (!card.Start(pair.CardPath())) {
        state.SkipWithError("the card's end of the line cannot be opened");
        return;
    }
    zk4serial::SetWaitPercent(100);
    int com = 1;
    if (Zk4SenderStart(ZK4_LINK_SERIAL, &com) != 0) {
        state.SkipWithError("the serial engine does not start");
        return;
    }
    std::vector<uint8_t> data(kBytes);
    std::iota(data.begin(), data.end(), 0);
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int32_t hr = Zk4WriteSendingFlash(0x10000, data.data(), kBytes, 0, 0);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (hr != 0) {
            state.SkipWithError("the write failed");
            break;
        }
        card.ClearFrames();
    }
    Zk4SenderStop();
    card.Stop();
    unsetenv("LUMENTIDE_COM_DEVICE");

    const double iterations = double(state.iterations());
    const int sectors = (kBytes + 65535) / 65536;
    const int pages = (kBytes + 255) / 256;
    const double waits = sectors * 1.0 + pages * 0.020;
    const double line = (sectors + pages) * double(kFrameBytes + kAckBytes) / kLineBytesPerSecond;
    const double measured = iterations * kBytes / seconds;
    state.counters["bytes_per_second"] = measured;
    state.counters["vs_line_limit"] = measured / (kBytes / (waits + line));
    state.counters["vs_wait_bound"] = measured / (kBytes / waits);
}

BENCHMARK(BM_SendingFlashWrite32K)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
