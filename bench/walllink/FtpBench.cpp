// 1 GiB up and down through an FTP transfer task (one worker) against vsftpd
// on loopback, in MB/s, with curl moving the same file against the same
// server in the same run as the peer: "upload_vs_curl" (curl -T) and
// "download_vs_curl" (curl -o). vsftpd runs as root only; without root the
// case reports its skip.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstring>

#include "Rounds.h"
#include "SourceFile.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/WaitFor.h"
#include "walllink/FTPClient.h"

namespace {

// 2^30 bytes are 1073.7 MB in the decimal megabytes the rates use, so a transfer that takes 10 s
// reports about 107.4 MB/s.
constexpr int64_t kSize = int64_t(1) << 30;

using lt::bench::Seconds;

// Turns the client's notifications into two flags that the benchmark thread polls. They are
// atomic, so a notification may arrive on another thread than the one waiting.
struct Sink : IFTPClientNotify {
    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        if (code == kFtpConnectText) connected = true;
        // The finished flag is the four bytes at offset 16 of a 24-byte progress record. The
        // length test keeps the read inside the data, and memcpy needs no alignment of the
        // pointer.
        if (code == kFtpProgress && length == 24) {
            uint32_t finished;
            std::memcpy(&finished, static_cast<const uint8_t*>(data) + 16, 4);
            if (finished) done = true;
        }
        return S_OK;
    }
    std::atomic<bool> connected{false};
    std::atomic<bool> done{false};
};

// MB/s of one task moving the file; 0 when it did not finish.
double Task(IFTPClient* client, uint32_t handle, Sink& sink, bool upload, const QString& local,
            const QString& remote) {
    // One sink serves the upload and then the download, so the flag left by the first is cleared
    // here. It must happen before the task starts, or a quick finish could be wiped out.
    sink.done = false;
    STranFileInfo f;
    f.localPath = local;
    f.targetPath = remote;
    f.size = kSize;
    GUID task{};
    // The two directions get different task ids, 1 and 2, because both run on the same connection
    // handle.
    task.Data1 = upload ? 1 : 2;
    const auto start = std::chrono::steady_clock::now();
    if (upload)
        client->UploadFiles(handle, task, {f}, QString());
    else
        client->DownloadFiles(handle, task, {f}, QString());
    // Ten minutes at most; the 0 returned then is what the caller takes for an unfinished
    // transfer.
    if (!lt::test::WaitFor([&] { return sink.done.load(); }, 600000)) return 0;
    return kSize / 1e6 / Seconds(start);
}

// Blocks until curl exits, so its process start counts in the time. A failed start, a crash or a
// nonzero exit code all give 0.
double Curl(const QStringList& args) {
    const auto start = std::chrono::steady_clock::now();
    if (QProcess::execute(QStringLiteral("/usr/bin/curl"), QStringList{QStringLiteral("-s")} + args) != 0)
        return 0;
    return kSize / 1e6 / Seconds(start);
}

void FtpTaskVsCurl(benchmark::State& state) {
    if (!lt::testing::FtpServer::VsftpdUsable()) {
        state.SkipWithError("vsftpd needs root");
        return;
    }
    lt::testing::FtpServer server(lt::testing::FtpServer::Vsftpd);
    QTemporaryDir tmp;
    if (!server.Start()) {
        state.SkipWithError("vsftpd did not start");
        return;
    }
    const QString source = tmp.path() + QStringLiteral("/source.bin");
    lt::bench::WriteSourceFile(source, kSize);
    const QString base = QStringLiteral("ftp://127.0.0.1:%1/w/").arg(server.Port());
    // Each iteration overwrites these four, so the counters carry the figures of the last one.
    double up = 0, down = 0, curlUp = 0, curlDown = 0;
    for (auto _ : state) {
        IFTPClient* client = nullptr;
        CreateFTPClient(&client);
        // The client holds a pointer to this local, so the client is released further down while
        // the sink still exists.
        Sink sink;
        client->Advise(&sink);
        uint32_t handle = 0;
        client->Connect(QStringLiteral("127.0.0.1"), uint32_t(server.Port()), server.User(),
                        server.Password(), &handle);
        lt::test::WaitFor([&] { return sink.connected.load(); }, 30000);
        up = Task(client, handle, sink, true, source, QStringLiteral("w/task.bin"));
        const QString got = tmp.path() + QStringLiteral("/task-got.bin");
        // Fetches the file the upload above has just left on the server, so the order of the two
        // tasks matters.
        down = Task(client, handle, sink, false, got, QStringLiteral("w/task.bin"));
        client->Release();
        QFile::remove(got);
        // curl works on a remote name of its own, and its download likewise reads back what its
        // upload wrote.
        curlUp = Curl({QStringLiteral("-T"), source, base + QStringLiteral("curl.bin")});
        const QString curlGot = tmp.path() + QStringLiteral("/curl-got.bin");
        curlDown = Curl({QStringLiteral("-o"), curlGot, base + QStringLiteral("curl.bin")});
        QFile::remove(curlGot);
        // With both remote files gone, the next iteration uploads to new names again instead of
        // over existing files.
        QFile::remove(server.Disk(QStringLiteral("task.bin")));
        QFile::remove(server.Disk(QStringLiteral("curl.bin")));
    }
    // Also keeps the ratios below from dividing by zero.
    if (!up || !down || !curlUp || !curlDown) {
        state.SkipWithError("a transfer did not finish");
        return;
    }
    state.counters["upload_MB_per_s"] = up;
    state.counters["curl_upload_MB_per_s"] = curlUp;
    state.counters["upload_vs_curl"] = up / curlUp;
    state.counters["download_MB_per_s"] = down;
    state.counters["curl_download_MB_per_s"] = curlDown;
    state.counters["download_vs_curl"] = down / curlDown;
}
// Real time is what counts here, since much of the work is done by the server and curl in other
// processes.
BENCHMARK(FtpTaskVsCurl)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
