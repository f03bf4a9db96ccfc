// The main program's heartbeat ("is_alive=TRUE", kind 1, waiting for the
// daemon's result) over the copy-data layer, against the bare road under it:
// connect, one request of the same size, an 8-byte reply, close, on a server
// thread of its own. 15 rounds alternate between the two; "vs_peer" is the
// median of the rounds' ratios of round trips per second (1.0: no cost above
// the socket). "of_400ms_timer" is one heartbeat of four texts against the
// main window's 400 ms status timer.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "EventLoopThread.h"
#include "Rounds.h"
#include "ltplatform/copydata/copydata.h"

using namespace lt::copydata;

namespace {

constexpr int kRounds = 15;
constexpr int kTripsPerRound = 2000;
constexpr size_t kRequestBytes = 24 + 28;  // the layer's header and "is_alive=TRUE"

using lt::bench::Median;

// The daemon's end: an endpoint on a thread with its own event loop.
lt::bench::CEventLoopThread::Body DaemonEnd() {
    return [](const std::function<void()>& serve) {
        CEndpoint endpoint;
        endpoint.Open(kDaemonEndpoint, [](const SIncoming& in) { return int64_t(in.kind == 1); });
        serve();
    };
}

// The peer: a bare listener answering each connection's request.
class CBareServer {
public:
    explicit CBareServer(const std::string& path) : m_path(path) {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        listen(m_fd, SOMAXCONN);
        m_thread = std::thread([this] {
            uint8_t buffer[kRequestBytes];
            for (;;) {
                const int c = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;
                size_t got = 0;
                while (got < sizeof(buffer)) {
                    const ssize_t n = recv(c, buffer + got, sizeof(buffer) - got, 0);
                    if (n <= 0) break;
                    got += size_t(n);
                }
                const uint8_t reply[8] = {1};
                (void)send(c, reply, sizeof(reply), MSG_NOSIGNAL);
                close(c);
            }
        });
    }
    ~CBareServer() {
        shutdown(m_fd, SHUT_RDWR);
        close(m_fd);
        m_thread.join();
        unlink(m_path.c_str());
    }

private:
    std::string m_path;
    int m_fd = -1;
    std::thread m_thread;
};

void BareTrip(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    uint8_t request[kRequestBytes] = {};
    (void)send(fd, request, sizeof(request), MSG_NOSIGNAL);
    uint8_t reply[8];
    size_t got = 0;
    while (got < sizeof(reply)) {
        const ssize_t n = recv(fd, reply + got, sizeof(reply) - got, 0);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
}

void BM_HeartbeatVsBareSocket(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    std::string folder;
    RuntimeFolder(&folder);
    lt::bench::CEventLoopThread daemon(DaemonEnd());
    CBareServer bare(folder + "bare");
    const char16_t alive[] = u"is_alive=TRUE";
    lt::bench::SRoundFigures figures;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double a = lt::bench::CallsPerSecond(kTripsPerRound, [&] {
                int64_t result = 0;
                Send(kDaemonEndpoint, 0x1234, 1, alive, sizeof(alive), true, &result);
                benchmark::DoNotOptimize(result);
            });
            const double b = lt::bench::CallsPerSecond(kTripsPerRound, [&] { BareTrip(folder + "bare"); });
            figures.Add(a, b);
        }
    }
    state.counters["trips_per_s"] = Median(figures.ours);
    state.counters["peer_trips_per_s"] = Median(figures.peer);
    state.counters["vs_peer"] = Median(figures.ratios);
    state.counters["of_400ms_timer"] = 4.0 / Median(figures.ours) / 0.400;
}
BENCHMARK(BM_HeartbeatVsBareSocket)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
