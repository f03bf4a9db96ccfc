// Full-screen 1920 x 1080 updates per second seen by the viewer through the
// daemon's remote-desktop bridge (the clients centre's player connection on
// loopback, the service manager, the server's pumps), Raw and lossless
// Tight, against a libvncclient client of the same libvncserver screen over
// a loopback TCP socket the benchmark connects itself, in the same run. A
// painter flips the whole screen between two pictures, so every update
// covers it; the two clients take turns, one at a time. "vs_tcp" near 1.0
// means the bridge costs the picture nothing the server's own encoding does not.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ClientConnection.h"
#include "FlippingScreen.h"
#include "MainFrame.h"
#include "Rounds.h"
#include "ScriptedController.h"
#include "ServiceManager.h"
#include "SessionFrame.h"
#include "ViewerApp.h"
#include "ViewerRate.h"
#include "WispBench.h"
#include "lt/quuid.h"
#include "ltplatform/wispserver/WispServer.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "walllink/ClientsCenter.h"
#include "walllink/Viewer.h"
#include "walllink/WallLinkText.h"

// Last: Xlib's and libvncclient's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "VncPeerClient.h"

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kRounds = 5;
constexpr double kWindowSeconds = 3.0;
const char kPassword[] = "804279";

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_daemon_desktop";
    static char* argv[] = {name, nullptr};
    // The viewer's windows must not show on the screen it copies.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The frame's side of the logon: every controller is let in at once.
class AdmittingRelay : public IFrameRelay {
public:
    CServiceManager* manager = nullptr;
    void Relay(uint32_t message, std::vector<uint8_t> block, bool, std::function<void(bool)>) override {
        if (message != kFrameRelayLogon || block.size() < 18 || !manager) return;
        const GUID controller = lt::GuidFromBytes(block.data() + 2);
        std::thread([m = manager, controller] {
            const std::vector<uint8_t> answer = scripted::Kind8(controller, 0);
            m->OnPlayerAnswer(8, answer.data(), uint32_t(answer.size()));
        }).detach();
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done(QString()); }
};

// The daemon's services in this process, with the server on the bench's screen.
struct Bridge {
    AdmittingRelay relay;
    CCmdTransceiver queue;
    std::unique_ptr<CServiceManager> manager;
    uint16_t port = 0;

    bool Start() {
        SetRemoteDesktopServer({CreateWinVNCServer, DestroyWinVNCServer, SetWinVNCServerPassword});
        manager = std::make_unique<CServiceManager>(&queue, &relay);
        relay.manager = manager.get();
        port = scripted::FreePort();
        static QTemporaryDir receive;
        return manager->StartRemoteService({receive.path(), port, QString::fromLatin1(kPassword)}) == S_OK;
    }
};

int g_encoding = 0;

// The viewer's session opened by the clients centre through the bridge;
// updates per second while the Qt loop runs.
double BridgeRate(uint16_t port) {
    static lt::test::CScriptedPrompter prompter;
    walllink::SetSessionMaker([](std::shared_ptr<walllink::VNCviewerApp> app) {
        auto s = std::make_unique<walllink::ClientConnection>(std::move(app));
        s->options.preferredEncoding = g_encoding;
        s->options.use8Bit = false;
        s->options.enableJpeg = false;
        s->options.noRemoteCursor = true;
        s->options.useCompressLevel = true;
        s->options.compressLevel = 3;  // libvncclient's default
        s->options.defaultPassword = QString::fromLatin1(kPassword);
        return s;
    });
    IClientsCenter* centre = CreateClientsCenter();
    SLiveClient player;
    player.guid = lt::NewRandomGuid();
    player.host = "127.0.0.1";
    player.port = port;
    player.user = "Admin";
    player.password = "secret";
    double rate = 0;
    if (centre && centre->AddClient(&player) == S_OK && centre->ConnectClient(&player.guid) == S_OK &&
        lt::test::WaitFor(
            [&] {
                QCoreApplication::processEvents();
                int32_t state = -1;
                return centre->GetClientState(&player.guid, &state) == S_OK && state == 3;
            },
            20000) &&
        centre->OpenRemoteDesktop(&player.guid, 2) == S_OK) {
        auto app = walllink::ViewerApp();
        auto* s = app ? dynamic_cast<walllink::ClientConnection*>(app->Session(0)) : nullptr;
        if (s) {
            // The first update fills the copy; count from the next.
            lt::test::WaitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return s->UpdatesDone() >= 2;
                },
                20000);
            rate = lt::bench::SessionRate(*s, kWindowSeconds);
            lt::test::WaitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return !app->Session(0);
                },
                10000);
        }
    }
    if (centre) DestoryClientsCenter();
    ::ReleaseVncViewer();
    return rate;
}

char* Password(rfbClient*) {
    return strdup(kPassword);
}

// libvncclient on the same screen over a loopback socket of its own, asking
// for the same encoding and level.
double TcpRate() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(listener);
        return 0;
    }
    std::thread hand([listener] {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) lt::wisp::AddBenchClient(fd);
    });
    rfbClient* cl = lt::bench::NewPeerClient(ntohs(a.sin_port), g_encoding);
    cl->GetPassword = Password;
    const bool connected = rfbInitClient(cl, nullptr, nullptr);  // frees the client when it fails
    hand.join();
    close(listener);
    if (!connected) return 0;
    return lt::bench::PeerClientRate(cl, kWindowSeconds);
}

using lt::bench::Median;

void Updates(benchmark::State& state, int encoding) {
    App();
    ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("LUMENTIDE_HOME", home.path().toLocal8Bit());
    static lt::bench::CFlippingScreen* screen = [] {
        auto* s = new lt::bench::CFlippingScreen(kW, kH);
        if (!s->Start()) {
            delete s;
            return static_cast<lt::bench::CFlippingScreen*>(nullptr);
        }
        s->StartPainting();
        // The server serves the display the daemon is given.
        qputenv("DISPLAY", s->Name().toLatin1());
        return s;
    }();
    if (!screen) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    static Bridge* bridge = [] {
        auto* b = new Bridge;
        return b->Start() ? b : nullptr;
    }();
    if (!bridge) {
        state.SkipWithError("the daemon's services did not start");
        return;
    }
    static const bool cleaned = [] {
        // Nothing left running, no Xvfb left behind.
        std::atexit([] {
            bridge->manager->StopRemoteService();
            delete screen;
        });
        return true;
    }();
    (void)cleaned;
    g_encoding = encoding;
    for (auto _ : state) {
        lt::bench::SRoundFigures figures;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0, b = 0;
            lt::bench::TakeTurns(
                round, a, b, [&] { return BridgeRate(bridge->port); }, TcpRate);
            if (a <= 0 || b <= 0) {
                state.SkipWithError("a client could not connect");
                return;
            }
            figures.Add(a, b);
        }
        state.counters["updates_per_s"] = Median(figures.ours);
        state.counters["tcp_per_s"] = Median(figures.peer);
        state.counters["vs_tcp"] = Median(figures.ratios);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Updates, Raw, 0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(Updates, Tight, 7)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
