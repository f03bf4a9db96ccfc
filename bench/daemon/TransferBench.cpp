// 1 GiB from a transfer task to the daemon's receiver on loopback, in MB/s,
// against the same file sent over loopback TCP and written into a file of
// the receive folder, fsync'd at the end, in the same run: "vs_tcp_file"
// with the transfer's 8 KiB data size as the read and write size on both
// ends, "vs_tcp_file_1MiB" with 1 MiB reads and writes.
// "fingerprint_of_transfer" is the receiver's check of the finished file
// against its announced fingerprint, timed on the received file, as a
// fraction of the transfer's time.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "FileReceiver.h"
#include "Loopback.h"
#include "LoopbackPeer.h"
#include "P2PClient.h"
#include "Rounds.h"
#include "ServiceManager.h"
#include "SourceFile.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "walllink/PlayerProtocol.h"

using namespace lttest;
using walllink::kFileDataChunk;

namespace {

constexpr int64_t kSize = int64_t(1) << 30;

using lt::bench::Seconds;

class CNoRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t>, bool, std::function<void(bool)>) override {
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
    manager.StartRemoteService({receive, port, {}});
    const int logon = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = lt::bench::LoopbackAddress(port);
    for (int i = 0; i < 200 && ::connect(logon, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0; ++i)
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

// The floor under the transfer: the same file read, sent over loopback TCP,
// received and written into a file of the receive folder with the same
// read size on both ends, then the file's fsync before its close, as the
// receiver puts a finished file in place.
double TcpIntoFile(const QString& source, const QString& path, size_t readSize) {
    Listener listener;
    const int out = lt::bench::ConnectToLoopback(listener.Port());
    const int in = listener.Accept();
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    std::thread sender([&] {
        std::vector<uint8_t> block(readSize);
        for (;;) {
            const ssize_t n = ::read(from, block.data(), block.size());
            if (n <= 0) break;
            WriteAll(out, block.data(), size_t(n));
        }
        ::shutdown(out, SHUT_WR);
    });
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::vector<uint8_t> block(readSize);
    int64_t got = 0;
    while (got < kSize) {
        const ssize_t n = ::recv(in, block.data(), block.size(), MSG_WAITALL);
        if (n <= 0 || ::write(fd, block.data(), size_t(n)) != n) break;
        got += n;
    }
    ::fsync(fd);
    ::close(fd);
    const double seconds = Seconds(start);
    sender.join();
    ::close(from);
    ::close(out);
    ::close(in);
    QFile::remove(path);
    return got == kSize ? double(kSize) / seconds / 1e6 : 0;
}

using lt::bench::Median;

void TransferToDaemon(benchmark::State& state) {
    App();
    QTemporaryDir dir(QDir::currentPath() + "/daemon_bench_XXXXXX");
    const QString source = dir.filePath("source.bin");
    const QString receive = dir.filePath("recv/");
    QDir().mkpath(receive);
    lt::bench::WriteSourceFile(source, kSize);
    // Rounds take turns between ours and the two floors; each ratio is the
    // median of its rounds' ratios, so a burst of load elsewhere spoils one round.
    std::vector<double> transfer, chunked, large, vsChunked, vsLarge, check;
    for (auto _ : state) {
        QFile::remove(receive + "source.bin");
        double seconds = 0;
        transfer.push_back(Transfer(source, receive, &seconds));
        const auto checked = std::chrono::steady_clock::now();
        std::array<uint8_t, 16> fingerprint;
        if (!CFileReceiver::Fingerprint(receive + "source.bin", fingerprint))
            state.SkipWithError("no file arrived");
        check.push_back(Seconds(checked) / seconds);
        chunked.push_back(TcpIntoFile(source, receive + "peer.bin", kFileDataChunk));
        large.push_back(TcpIntoFile(source, receive + "peer.bin", 1 << 20));
        vsChunked.push_back(transfer.back() / chunked.back());
        vsLarge.push_back(transfer.back() / large.back());
    }
    state.counters["MB_per_s"] = Median(transfer);
    state.counters["tcp_file_MB_per_s"] = Median(chunked);
    state.counters["tcp_file_1MiB_MB_per_s"] = Median(large);
    state.counters["vs_tcp_file"] = Median(vsChunked);
    state.counters["vs_tcp_file_1MiB"] = Median(vsLarge);
    state.counters["fingerprint_of_transfer"] = Median(check);
}
BENCHMARK(TransferToDaemon)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
