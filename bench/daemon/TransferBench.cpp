// 1 GiB from a transfer task to the daemon's receiver on loopback, in MB/s,
// with its two peers in the same run: the same bytes over raw loopback TCP
// (one thread sending, one receiving), and written sequentially to a file in
// the same folder the daemon receives into. "vs_raw_tcp" and "vs_disk" near
// 1.0: the transfer costs no more than the slower of the two.
// "fingerprint_of_transfer" is the receiver's check of the finished file
// against its announced fingerprint, timed on the received file, as a
// fraction of the transfer's time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "FileReceiver.h"
#include "LoopbackPeer.h"
#include "P2PClient.h"
#include "ServiceManager.h"
#include "lt/endian.h"
#include "lt/quuid.h"

using namespace lttest;

namespace {

constexpr int64_t kSize = int64_t(1) << 30;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class CNoRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t>) override {
        if (message == 1826) ++logons;
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done({}); }
    std::atomic<int> logons{0};
};

class CDoneSink : public IP2PClientNotify {
public:
    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        if (code == kP2PProgress && length == 24 && lt::ReadLE32(static_cast<const uint8_t*>(data) + 16) == 1)
            done = true;
        return S_OK;
    }
    std::atomic<bool> done{false};
};

void MakeSource(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < block.size(); ++i) block[i] = char(i * 13);
    for (int64_t at = 0; at < kSize; at += block.size()) {
        block[0] = char(at >> 20);
        f.write(block);
    }
}

// MB/s of one transfer task sending the file to a daemon on loopback.
double Transfer(const QString& source, const QString& receive, double* seconds = nullptr) {
    uint16_t port;
    {
        Listener l;
        port = l.Port();
    }
    CNoRelay relay;
    CCmdTransceiver queue;
    CServiceManager manager(&queue, &relay);
    manager.StartRemoteService({receive, port});
    const int logon = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    for (int i = 0; i < 200 && ::connect(logon, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<uint8_t> body(404, 0);
    lt::WriteLE16(body.data(), 1005);
    const auto frame = Frame(body);
    WriteAll(logon, frame.data(), frame.size());
    while (relay.logons == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    uint8_t kind8[90] = {1};
    manager.OnPlayerAnswer(8, kind8, sizeof kind8);
    std::vector<uint8_t> reply;
    ReadFrame(logon, reply);

    IP2PClient* client = nullptr;
    CreateP2PClient(&client);
    CDoneSink sink;
    client->Advise(&sink);
    uint32_t handle = 0;
    client->Connect("127.0.0.1", port, &handle);
    const auto start = std::chrono::steady_clock::now();
    client->SendFiles(handle, lt::NewRandomGuid(), {source}, "");
    while (!sink.done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const double took = Seconds(start);
    if (seconds) *seconds = took;
    client->Release();
    ::close(logon);
    manager.StopRemoteService();
    return double(kSize) / took / 1e6;
}

double RawTcp() {
    Listener listener;
    const int out = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(listener.Port());
    ::connect(out, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int in = listener.Accept();
    const std::vector<uint8_t> block(8192, 0x42);
    const auto start = std::chrono::steady_clock::now();
    std::thread reader([&] {
        std::vector<uint8_t> buffer(64 * 1024);
        int64_t got = 0;
        while (got < kSize) {
            const ssize_t n = ::recv(in, buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            got += n;
        }
    });
    for (int64_t at = 0; at < kSize; at += int64_t(block.size())) WriteAll(out, block.data(), block.size());
    reader.join();
    const double seconds = Seconds(start);
    ::close(out);
    ::close(in);
    return double(kSize) / seconds / 1e6;
}

// Sequential 8 KiB writes, as the receiver makes them, into the same folder.
double DiskWrite(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::vector<uint8_t> block(8192, 0x42);
    const auto start = std::chrono::steady_clock::now();
    for (int64_t at = 0; at < kSize; at += int64_t(block.size()))
        if (::write(fd, block.data(), block.size()) <= 0) break;
    const double seconds = Seconds(start);
    ::close(fd);
    QFile::remove(path);
    return double(kSize) / seconds / 1e6;
}

void TransferToDaemon(benchmark::State& state) {
    App();
    QTemporaryDir dir(QDir::currentPath() + "/daemon_bench_XXXXXX");
    const QString source = dir.filePath("source.bin");
    const QString receive = dir.filePath("recv/");
    QDir().mkpath(receive);
    MakeSource(source);
    double transfer = 0, raw = 0, disk = 0, seconds = 0, check = 0;
    for (auto _ : state) {
        QFile::remove(receive + "source.bin");
        transfer = Transfer(source, receive, &seconds);
        const auto checked = std::chrono::steady_clock::now();
        std::array<uint8_t, 16> fingerprint;
        if (!CFileReceiver::Fingerprint(receive + "source.bin", fingerprint))
            state.SkipWithError("no file arrived");
        check = Seconds(checked);
        raw = RawTcp();
        disk = DiskWrite(receive + "disk.bin");
    }
    state.counters["MB_per_s"] = transfer;
    state.counters["raw_tcp_MB_per_s"] = raw;
    state.counters["disk_MB_per_s"] = disk;
    state.counters["vs_raw_tcp"] = transfer / raw;
    state.counters["vs_disk"] = transfer / disk;
    state.counters["fingerprint_ms"] = check * 1e3;
    state.counters["fingerprint_of_transfer"] = check / seconds;
}
BENCHMARK(TransferToDaemon)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
