// Remote-desktop data from a player to a viewer thread: 64 KiB desktop-data
// blocks from the scripted daemon, queued by the clients centre and read
// through its transport 4096 bytes at a time, against the player
// connection's own payload rate for blocks of the same size (data blocks
// told to a watcher) in the same run. "vs_connection" near 1.0 means the
// queue and the blocking reads cost nothing above the connection.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "LoopbackPeer.h"
#include "Rounds.h"
#include "ViewerApp.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "walllink/ClientsCenter.h"
#include "walllink/Viewer.h"

using namespace lttest;

namespace {

constexpr size_t kBlock = 64 * 1024;
constexpr int kBlocks = 400;
constexpr uint16_t kDesktopData = 1025;
constexpr size_t kDataBlockHead = 28;

using lt::bench::Median;

// Counts the data blocks the connection delivers.
struct Counter : IClientsCenterWatcher {
    std::atomic<int> blocks{0};
    HRESULT OnConnectionChanged(const GUID*) override { return S_OK; }
    HRESULT OnLoggedOn(const GUID*, int32_t, const int32_t*) override { return S_OK; }
    HRESULT OnStatusRecord(const GUID*, const GUID*, uint32_t) override { return S_OK; }
    HRESULT OnDataBlock(const GUID*, const uint8_t*) override {
        ++blocks;
        return S_OK;
    }
    HRESULT OnBlockResult(const GUID*, int32_t) override { return S_OK; }
    HRESULT OnFileResult(const GUID*, int32_t) override { return S_OK; }
    HRESULT OnPlayerValues(const GUID*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT OnFtpConnectionChanged(const GUID*) override { return S_OK; }
    HRESULT OnFtpEvent(const GUID*) override { return S_OK; }
};

struct Rig {
    ltsupport::FakePlayerDaemon daemon;
    IClientsCenter* centre = CreateClientsCenter();
    SLiveClient player = LoopbackPlayer(daemon.Port());
    Counter counter;
    Rig() {
        centre->AddClient(&player);
        centre->AddWatcher(&counter);
        centre->ConnectClient(&player.guid);
        PumpUntil([&] {
            int32_t s = -1;
            return centre->GetClientState(&player.guid, &s) == S_OK && s == 3;
        });
    }
    ~Rig() { DestoryClientsCenter(); }
};

using lt::bench::Seconds;

// Bytes per second read by a viewer-side thread.
double DesktopRate(Rig& rig) {
    IVNCNetClient* net = walllink::VncTransport();
    const std::vector<uint8_t> block(kBlock, 0x5A);
    const size_t total = kBlock * kBlocks;
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        std::vector<uint8_t> buffer(4096);
        size_t got = 0;
        while (got < total) {
            const HRESULT n = net->Read(&rig.player.guid, buffer.data(), int32_t(buffer.size()));
            if (n <= 0) break;
            got += size_t(n);
        }
    });
    for (int i = 0; i < kBlocks; ++i) rig.daemon.SendTyped(kDesktopData, block);
    reader.join();
    return double(total) / Seconds(start);
}

// Bytes per second of data blocks of the same size told to a watcher.
double ConnectionRate(Rig& rig) {
    const std::vector<uint8_t> bytes(kBlock - kDataBlockHead, 0x5A);
    rig.counter.blocks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocks; ++i) rig.daemon.SendDataBlock(1, GUID{}, 0, bytes);
    while (rig.counter.blocks < kBlocks) std::this_thread::sleep_for(std::chrono::microseconds(50));
    return double(kBlock) * kBlocks / Seconds(start);
}

void DesktopRead(benchmark::State& state) {
    App();
    Rig rig;
    std::vector<double> desktop, connection;
    for (auto _ : state) {
        desktop.push_back(DesktopRate(rig));
        connection.push_back(ConnectionRate(rig));
    }
    const double d = Median(desktop), c = Median(connection);
    state.counters["MB_per_s"] = d / 1e6;
    state.counters["connection_MB_per_s"] = c / 1e6;
    state.counters["vs_connection"] = d / c;
}
BENCHMARK(DesktopRead)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
