// Payloads through the framing's send side on loopback TCP: a CBaseSocket on
// this thread's event loop sending to a plain reader thread, against a plain
// blocking sender with the same batching (each payload put behind its length
// into a batch of 64 frames or 64 KiB, one send() a batch) to the same reader
// in the same run. A large payload the framing sends from the caller's
// buffer, where the raw sender copies it into its batch. "vs_raw" is the framing's payloads per
// second over the raw sender's (1.0: no cost above the socket). BacklogSend
// times 8 KiB sends queued behind 10 MiB and behind 50 MiB that a peer does
// not read (the socket's own buffer full both times): "cost_50MiB_vs_10MiB"
// near 1.0 means a send costs the same whatever the backlog.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Loopback.h"
#include "LoopbackPeer.h"
#include "Rounds.h"
#include "walllink/BaseSocket.h"

using namespace lttest;

namespace {

using lt::bench::Median;

using lt::bench::Seconds;

// Reads and drops total bytes on its own thread.
struct Reader {
    std::thread thread;
    Reader(int fd, size_t total)
        : thread([fd, total] {
              std::vector<uint8_t> buffer(256 * 1024);
              size_t got = 0;
              while (got < total) {
                  const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                  if (n <= 0) break;
                  got += size_t(n);
              }
          }) {}
    void Join() { thread.join(); }
};

// Payloads per second through the framing.
double Framed(size_t size, int count) {
    Listener listener;
    CBaseSocket sender;
    sender.Connect("127.0.0.1", listener.Port());
    const int in = listener.Accept();
    PumpUntil([&] { return sender.IsOpen() && sender.UnsentCount() == 0; }, 1000);
    Pump(5);
    const std::vector<uint8_t> payload(size, 0x42);
    const auto start = std::chrono::steady_clock::now();
    Reader reader(in, (size + 4) * size_t(count));
    for (int i = 0; i < count; ++i) {
        sender.SendFrame(payload.data(), int32_t(size));
        // The network full: wait for it as the blocking sender does.
        if (sender.UnsentCount() > (1 << 20))
            while (sender.UnsentCount() > (256 << 10))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    while (sender.UnsentCount() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    reader.Join();
    const double rate = count / Seconds(start);
    ::close(in);
    return rate;
}

// The same bytes from a plain blocking socket, batched as the framing sends them.
double Raw(size_t size, int count) {
    Listener listener;
    const int out = lt::bench::ConnectToLoopback(listener.Port());
    const int one = 1;
    ::setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int in = listener.Accept();
    const std::vector<uint8_t> payload(size, 0x42);
    const size_t frame = size + 4;
    const int perBatch = int(std::clamp<size_t>(64 * 1024 / frame, 1, 64));
    std::vector<uint8_t> batch(frame * size_t(perBatch));
    const auto start = std::chrono::steady_clock::now();
    Reader reader(in, frame * size_t(count));
    // Each payload behind its length into the batch, one send() a batch.
    for (int i = 0; i < count;) {
        uint8_t* at = batch.data();
        for (int k = 0; k < perBatch && i < count; ++k, ++i) {
            const uint32_t n = uint32_t(size);
            std::memcpy(at, &n, 4);
            std::memcpy(at + 4, payload.data(), size);
            at += frame;
        }
        WriteAll(out, batch.data(), size_t(at - batch.data()));
    }
    reader.Join();
    const double rate = count / Seconds(start);
    ::close(out);
    ::close(in);
    return rate;
}

void Throughput(benchmark::State& state) {
    App();
    const size_t size = size_t(state.range(0));
    const int count = size <= 64 ? 2000000 : 20000;
    // Rounds take turns, each starting with the other side than the one
    // before; the median of the rounds' ratios stands.
    std::vector<double> framed, raw, ratio;
    for (auto _ : state) {
        if (framed.size() % 2 == 0) {
            framed.push_back(Framed(size, count));
            raw.push_back(Raw(size, count));
        } else {
            raw.push_back(Raw(size, count));
            framed.push_back(Framed(size, count));
        }
        ratio.push_back(framed.back() / raw.back());
    }
    const double f = Median(framed), r = Median(raw);
    state.counters["payloads_per_s"] = f;
    state.counters["MB_per_s"] = f * double(size) / 1e6;
    state.counters["raw_payloads_per_s"] = r;
    state.counters["vs_raw"] = Median(ratio);
}
BENCHMARK(Throughput)->Arg(64)->Arg(64 * 1024)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

void BacklogSend(benchmark::State& state) {
    App();
    constexpr int kSends = 640;
    constexpr int32_t kPayload = 8192;
    std::vector<double> empty, full, ratio;
    for (auto _ : state) {
        Listener listener;
        CBaseSocket sender;
        sender.Connect("127.0.0.1", listener.Port());
        const int peer = listener.Accept();  // never reads
        PumpUntil([&] { return sender.IsOpen(); }, 1000);
        Pump(5);
        const std::vector<uint8_t> payload(kPayload, 1);
        auto timeSends = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kSends; ++i) sender.SendFrame(payload.data(), kPayload);
            return Seconds(start) / kSends;
        };
        while (sender.UnsentCount() < (10 << 20)) sender.SendFrame(payload.data(), kPayload);
        empty.push_back(timeSends());
        while (sender.UnsentCount() < (50 << 20)) sender.SendFrame(payload.data(), kPayload);
        full.push_back(timeSends());
        ratio.push_back(full.back() / empty.back());
        ::close(peer);
    }
    state.counters["send_us_10MiB"] = Median(empty) * 1e6;
    state.counters["send_us_50MiB"] = Median(full) * 1e6;
    state.counters["cost_50MiB_vs_10MiB"] = Median(ratio);
}
BENCHMARK(BacklogSend)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
