// Payloads through the framing on loopback TCP: a CBaseSocket sending to a
// CBaseSocket, both on one thread's event loop, against the same bytes sent
// with plain blocking send() and read with recv() on two threads in the same
// run, one send() per frame. "vs_raw" is the framing's payloads per second
// over raw TCP's (1.0: no cost above the socket). BacklogSend times one 8 KiB
// send queued behind 10 MiB and behind 50 MiB that a peer does not read (the
// socket's own buffer full both times): "cost_50MiB_vs_10MiB" near 1.0 means a
// send does not copy the backlog.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BaseSocket.h"
#include "LoopbackPeer.h"

using namespace lttest;

namespace {

struct Counting : CBaseSocket {
    int64_t payloads = 0;
    void OnMessage(const uint8_t*, int32_t) override { ++payloads; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Payloads per second through the framing.
double Framed(size_t size, int count) {
    Listener listener;
    CBaseSocket sender;
    Counting receiver;
    sender.Connect("127.0.0.1", listener.Port());
    receiver.Attach(listener.Accept());
    PumpUntil([&] { return sender.IsOpen() && sender.UnsentCount() == 0; }, 1000);
    Pump(5);
    const std::vector<uint8_t> payload(size, 0x42);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        sender.SendFrame(payload.data(), int32_t(size));
        if (sender.UnsentCount() > (4 << 20)) QCoreApplication::processEvents();
    }
    PumpUntil([&] { return receiver.payloads == count; }, 60000);
    return count / Seconds(start);
}

// The same bytes over plain sockets.
double Raw(size_t size, int count) {
    Listener listener;
    const int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(listener.Port());
    ::connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(out, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int in = listener.Accept();
    const std::vector<uint8_t> frame = Frame(std::vector<uint8_t>(size, 0x42));
    const size_t total = frame.size() * size_t(count);
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        std::vector<uint8_t> buffer(64 * 1024);
        size_t got = 0;
        while (got < total) {
            const ssize_t n = ::recv(in, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got += size_t(n);
        }
    });
    for (int i = 0; i < count; ++i) WriteAll(out, frame.data(), frame.size());
    reader.join();
    const double rate = count / Seconds(start);
    ::close(out);
    ::close(in);
    return rate;
}

void Throughput(benchmark::State& state) {
    App();
    const size_t size = size_t(state.range(0));
    const int count = size <= 64 ? 200000 : 4000;
    double framed = 0, raw = 0;
    for (auto _ : state) {
        framed = Framed(size, count);
        raw = Raw(size, count);
    }
    state.counters["payloads_per_s"] = framed;
    state.counters["MB_per_s"] = framed * double(size) / 1e6;
    state.counters["raw_payloads_per_s"] = raw;
    state.counters["vs_raw"] = framed / raw;
}
BENCHMARK(Throughput)->Arg(64)->Arg(64 * 1024)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BacklogSend(benchmark::State& state) {
    App();
    constexpr int kSends = 200;
    constexpr int32_t kPayload = 8192;
    double empty = 0, full = 0;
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
        empty = timeSends();
        while (sender.UnsentCount() < (50 << 20)) sender.SendFrame(payload.data(), kPayload);
        full = timeSends();
        ::close(peer);
    }
    state.counters["send_us_10MiB"] = empty * 1e6;
    state.counters["send_us_50MiB"] = full * 1e6;
    state.counters["cost_50MiB_vs_10MiB"] = full / empty;
}
BENCHMARK(BacklogSend)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
