// Full-screen 1920 x 1080 updates decoded per second from x11vnc on Xvfb,
// Raw and lossless Tight, by the viewer's session into its local copy,
// against a libvncclient client of the same server in the same run. The two
// clients take turns, one at a time, while a painter flips the whole screen
// between two pictures, so each update the server sends covers the screen.
// "vs_libvncclient" near 1.0 means our decoding and update loop keep up with
// libvncclient's; the server's own encoding bounds both.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "ClientConnection.h"
#include "FlippingScreen.h"
#include "Rounds.h"
#include "SessionFrame.h"
#include "ViewerApp.h"
#include "ViewerRate.h"
#include "VncExceptions.h"
#include "lt/quuid.h"
#include "ltsupport/LoopbackPort.h"
#include "ltsupport/RfbSocketTransport.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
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

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_walllink_rfb";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// An Xvfb of its own, x11vnc serving it, and a painter thread flipping the
// root window between two full-screen pictures.
class Server {
public:
    bool Start() {
        if (!m_screen.Start()) return false;
        m_display = m_screen.Name();

        m_port = ltsupport::FreeLoopbackPort();
        m_vnc.setProcessChannelMode(QProcess::MergedChannels);
        m_vnc.start(
            QStringLiteral("x11vnc"),
            {QStringLiteral("-display"), m_display, QStringLiteral("-rfbport"), QString::number(m_port),
             QStringLiteral("-localhost"), QStringLiteral("-nopw"), QStringLiteral("-forever"),
             QStringLiteral("-shared"), QStringLiteral("-norc"), QStringLiteral("-nocursor"),
             QStringLiteral("-noxdamage"), QStringLiteral("-nowf"), QStringLiteral("-defer"),
             QStringLiteral("1"), QStringLiteral("-wait"), QStringLiteral("1")});
        if (!m_vnc.waitForStarted(5000)) return false;
        static const QRegularExpression ready(QStringLiteral("PORT=(\\d+)"));
        QByteArray log;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && m_vnc.waitForReadyRead(20000)) {
            log += m_vnc.readAll();
            if (ready.match(QString::fromUtf8(log)).hasMatch()) break;
        }
        if (!ready.match(QString::fromUtf8(log)).hasMatch()) return false;
        m_screen.StartPainting();
        return true;
    }
    // The painter, then the VNC server, then the X server.
    ~Server() {
        m_screen.StopPainting();
        lt::bench::EndProcess(m_vnc);
    }
    uint16_t Port() const { return m_port; }

private:
    lt::bench::CFlippingScreen m_screen{kW, kH};
    QProcess m_vnc;
    QString m_display;
    uint16_t m_port = 0;
};

Server& TheServer() {
    static Server* s = [] {
        auto* server = new Server;
        if (!server->Start()) {
            delete server;
            return static_cast<Server*>(nullptr);
        }
        return server;
    }();
    return *s;
}

// The viewer's session as the clients centre opens it, on a socket
// transport; updates per second while the Qt loop runs.
double OursRate(uint16_t port, int encoding) {
    static lt::test::CScriptedPrompter prompter;
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    walllink::SetSessionMaker(walllink::ClientConnectionMaker());
    ltsupport::RfbSocketTransport transport(port);
    ::InitVncViewer(&transport);
    auto app = walllink::ViewerApp();
    auto owned = std::make_unique<walllink::ClientConnection>(app);
    owned->player = lt::NewRandomGuid();
    owned->options.preferredEncoding = encoding;
    owned->options.enableJpeg = false;
    owned->options.noRemoteCursor = true;
    owned->options.useCompressLevel = true;
    owned->options.compressLevel = 3;  // libvncclient's default
    try {
        owned->Run();
    } catch (const walllink::Exception&) {
        ::ReleaseVncViewer();
        return 0;
    }
    walllink::ClientConnection* s = owned.release();
    // The first update fills the copy; count from the next.
    lt::test::WaitFor([&] { return s->UpdatesDone() >= 2; }, 20000);
    const double rate = lt::bench::SessionRate(*s, kWindowSeconds);
    lt::test::WaitFor([&] { return !app->Session(0); }, 10000);
    ::ReleaseVncViewer();
    return rate;
}

// libvncclient on the same server, asking for the same encoding and level.
double PeerRate(uint16_t port, int encoding) {
    rfbClient* cl = lt::bench::NewPeerClient(port, encoding);
    if (!rfbInitClient(cl, nullptr, nullptr)) return 0;  // frees the client
    return lt::bench::PeerClientRate(cl, kWindowSeconds);
}

using lt::bench::Median;

void Updates(benchmark::State& state, int encoding) {
    App();
    ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    Server* server = &TheServer();
    if (!server) {
        state.SkipWithError("Xvfb or x11vnc did not start");
        return;
    }
    for (auto _ : state) {
        lt::bench::SRoundFigures figures;
        for (int round = 0; round < kRounds; ++round) {
            double a = 0, b = 0;
            lt::bench::TakeTurns(
                round, a, b, [&] { return OursRate(server->Port(), encoding); },
                [&] { return PeerRate(server->Port(), encoding); });
            if (a <= 0 || b <= 0) {
                state.SkipWithError("a client could not connect");
                return;
            }
            figures.Add(a, b);
        }
        state.counters["updates_per_s"] = Median(figures.ours);
        state.counters["libvncclient_per_s"] = Median(figures.peer);
        state.counters["vs_libvncclient"] = Median(figures.ratios);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Updates, Raw, 0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(Updates, Tight, 7)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
