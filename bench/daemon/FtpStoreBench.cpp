// A program of 200 media files of 1 MiB each left on an FTP server by the
// clients centre (SendProgramByFtp) and fetched by the daemon's program
// poller, from the send until the poller hands the program on, against curl
// storing and then fetching the same files on the same server in the same
// run, one connection per file: "vs_curl" (below 1 is faster than curl).
// vsftpd when the bench runs as root, else pyftpdlib.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>

#include "CmdTransceiver.h"
#include "FileHelpers.h"
#include "FtpDaemon.h"
#include "MainFrame.h"
#include "Rounds.h"
#include "ServiceManager.h"
#include "lt/quuid.h"
#include "ltsupport/FtpServer.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/PrjExports.h"
#include "walllink/ClientsCenter.h"

using lt::testing::FtpServer;

namespace {

constexpr int kFiles = 200;
constexpr int kFileBytes = 1 << 20;

using lt::bench::Seconds;

// Stands in for the frame that the poller reports to. The benchmark thread polls played while the
// poller works, so the flag is atomic and may be set from another thread.
class CPlayRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t>, bool, std::function<void(bool)> delivered) override {
        // Only the play-path message ends the timed span; other messages are acknowledged below
        // and otherwise ignored.
        if (message == kFrameRelayPlayPath) played = true;
        // The callback may be empty, so it is tested before the call. Answering true reports the
        // message as delivered.
        if (delivered) delivered(true);
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done({}); }
    std::atomic<bool> played{false};
};

// Seconds for curl to store every file and fetch it back, a process each; 0 on failure.
double Curl(const QStringList& files, const QString& base, const QString& back) {
    // One clock covers both passes, including the start of a curl process for each file. A nonzero
    // exit code from any of them ends the run with 0, which the caller takes as a failure.
    const auto start = std::chrono::steady_clock::now();
    for (const QString& f : files)
        if (QProcess::execute(
                QStringLiteral("/usr/bin/curl"),
                {QStringLiteral("-s"), QStringLiteral("--ftp-create-dirs"), QStringLiteral("-T"), f,
                 base + QStringLiteral("curl/") + QFileInfo(f).fileName()}) != 0)
            return 0;
    // Fetching starts only after the last file is stored, so the two passes never overlap. The
    // file name is appended straight to back, which therefore has to end in a slash.
    for (const QString& f : files)
        if (QProcess::execute(QStringLiteral("/usr/bin/curl"),
                              {QStringLiteral("-s"), QStringLiteral("-o"), back + QFileInfo(f).fileName(),
                               base + QStringLiteral("curl/") + QFileInfo(f).fileName()}) != 0)
            return 0;
    return Seconds(start);
}

void StoreAndForwardVsCurl(benchmark::State& state) {
    const FtpServer::Kind kind = FtpServer::VsftpdUsable() ? FtpServer::Vsftpd : FtpServer::PyFtpd;
    FtpServer server(kind);
    QTemporaryDir tmp;
    if (!server.Start()) {
        state.SkipWithError("no FTP server started");
        return;
    }
    // Set before the clients centre is created, so that what is kept under this home lands in the
    // temporary directory and can be wiped after each round.
    qputenv("LUMENTIDE_HOME", tmp.filePath(QStringLiteral("home")).toUtf8());
    QDir().mkpath(tmp.filePath(QStringLiteral("media")));
    QStringList files;
    std::vector<smtest::Ptr<IItem>> items;
    QByteArray block(kFileBytes, 0);
    for (int i = 0; i < kFiles; ++i) {
        // Marks one byte in every 4 KiB with the file's number: j is a multiple of 4096, so char(i
        // + j) keeps just the low byte of i. For i = 3 and j = 4096 the sum is 4099, stored as 3.
        // With 200 files below 256, no two have the same content, although the block is reused.
        for (int j = 0; j < block.size(); j += 4096) block[j] = char(i + j);
        const QString path = tmp.filePath(QStringLiteral("media/%1.jpg").arg(i));
        smtest::WriteAll(path, block);
        files << path;
        smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
        smtest::SourceOf(item)->SetFilePath(path);
        items.push_back(item);
    }
    const QString project = tmp.filePath(QStringLiteral("show.tdn"));
    if (SaveProject(smtest::ProjectWith(items).Get(), project, 0) != S_OK) {
        state.SkipWithError("the project was not saved");
        return;
    }
    // The sender's playerFolder and the poller's ledName both take this value; they have to agree
    // for the poller to find what was sent.
    const QString led = server.Site() + QStringLiteral("LED");
    const QString base = QStringLiteral("ftp://%1:%2@127.0.0.1:%3/%4")
                             .arg(server.User(), server.Password())
                             .arg(server.Port())
                             .arg(server.Site());
    double ours = 0, curl = 0;
    for (auto _ : state) {
        IClientsCenter* centre = CreateClientsCenter();
        SFTPClient site;
        site.guid = lt::NewRandomGuid();
        site.host = QStringLiteral("127.0.0.1");
        site.port = uint32_t(server.Port());
        site.user = server.User();
        site.password = server.Password();
        site.playerFolder = led;
        centre->AddFtpSite(&site);
        centre->ConnectFtpSite(&site.guid);
        // Waits up to 30 seconds for the site to reach state 2 before the clock starts, which
        // keeps connecting out of the measured time.
        lt::test::WaitFor(
            [&] {
                int32_t s = 0;
                return centre->GetFtpSiteState(&site.guid, &s) == S_OK && s == 2;
            },
            30000);
        CCmdTransceiver queue;
        CPlayRelay relay;
        SFtpPollSettings settings;
        settings.localFolder = tmp.filePath(QStringLiteral("player"));
        settings.ledName = led;
        // One-second intervals keep the poller's idle waiting small beside the transfer itself.
        settings.commandIntervalS = settings.programIntervalS = 1;
        settings.server = QStringLiteral("127.0.0.1");
        settings.port = server.Port();
        settings.user = server.User();
        settings.password = server.Password();
        const GUID task = lt::NewRandomGuid();
        // Starts before the send, so the figure covers the upload, the poller's start, its waiting
        // and the download.
        const auto start = std::chrono::steady_clock::now();
        centre->SendProgramByFtp(&site.guid, &task, project, QString(), 1);
        {
            // The time is read inside this scope, before the poller's destructor runs, so its
            // shutdown is not counted. After 20 minutes without a play message, ours stays 0. The
            // scope also ends the poller before its queue, its relay and its local folder go away.
            CFtpDaemon daemon(settings, &queue, &relay);
            if (lt::test::WaitFor([&] { return relay.played.load(); }, 1200000)) ours = Seconds(start);
        }
        // Closed before curl runs, so the centre does not compete with it for the server.
        DestoryClientsCenter();
        const QString back = tmp.filePath(QStringLiteral("curl-back/"));
        QDir().mkpath(back);
        curl = Curl(files, base, back);
        // The next round starts from nothing on either side.
        QDir(back).removeRecursively();
        QDir(settings.localFolder).removeRecursively();
        QDir(tmp.filePath(QStringLiteral("home"))).removeRecursively();
        QDir(server.Disk(QStringLiteral("LED"))).removeRecursively();
        QDir(server.Disk(QStringLiteral("curl"))).removeRecursively();
    }
    qunsetenv("LUMENTIDE_HOME");
    if (!ours || !curl) {
        state.SkipWithError("a transfer did not finish");
        return;
    }
    // These figures come from the clocks above. The benchmark's own reported time also includes
    // connecting, the curl passes and the clean-up, so it is not the transfer time.
    state.counters["seconds"] = ours;
    state.counters["curl_seconds"] = curl;
    state.counters["vs_curl"] = ours / curl;
}
BENCHMARK(StoreAndForwardVsCurl)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
