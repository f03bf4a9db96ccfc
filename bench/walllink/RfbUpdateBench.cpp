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
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "ClientConnection.h"
#include "SessionFrame.h"
#include "ViewerApp.h"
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
#include <rfb/rfbclient.h>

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

void Stop(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    p.waitForFinished(2000);
}

// An Xvfb of its own, x11vnc serving it, and a painter thread flipping the
// root window between two full-screen pictures.
class Server {
public:
    bool Start() {
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(kW).arg(kH),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(5000)) return false;
        QByteArray out;
        while (!out.contains('\n') && m_xvfb.waitForReadyRead(10000)) out += m_xvfb.readAllStandardOutput();
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) return false;
        m_display = QStringLiteral(":%1").arg(n);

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
        m_painter = std::thread([this] { Paint(); });
        return true;
    }
    ~Server() {
        m_stop = true;
        if (m_painter.joinable()) m_painter.join();
        Stop(m_vnc);
        Stop(m_xvfb);
    }
    uint16_t Port() const { return m_port; }

private:
    // Smooth gradients with fine detail: Tight's zlib has work to do, as on
    // a real desktop, and every pixel differs between the two pictures.
    static uint32_t Colour(int x, int y, int phase) {
        const double fx = double(x) / kW, fy = double(y) / kH;
        const auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        const uint32_t r = c(0.5 + 0.5 * std::sin(fx * 9 + phase)), g = c(fy),
                       b = c(0.5 + 0.4 * std::cos(fy * 7 + fx * 3));
        return (r << 16 | g << 8 | b) ^ uint32_t(phase ? 0x101010 : 0) ^ uint32_t((x * 7 + y * 3) & 3);
    }
    void Paint() {
        Display* d = XOpenDisplay(m_display.toLatin1().constData());
        if (!d) return;
        const int screen = DefaultScreen(d);
        const Window root = RootWindow(d, screen);
        Pixmap pictures[2];
        for (int phase = 0; phase < 2; ++phase) {
            pictures[phase] = XCreatePixmap(d, root, kW, kH, unsigned(DefaultDepth(d, screen)));
            XImage* img = XGetImage(d, pictures[phase], 0, 0, kW, kH, AllPlanes, ZPixmap);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) XPutPixel(img, x, y, Colour(x, y, phase));
            GC gc = XCreateGC(d, pictures[phase], 0, nullptr);
            XPutImage(d, pictures[phase], gc, img, 0, 0, 0, 0, kW, kH);
            XFreeGC(d, gc);
            XDestroyImage(img);
        }
        for (int i = 0; !m_stop; ++i) {
            XSetWindowBackgroundPixmap(d, root, pictures[i & 1]);
            XClearWindow(d, root);
            XSync(d, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        XFreePixmap(d, pictures[0]);
        XFreePixmap(d, pictures[1]);
        XCloseDisplay(d);
    }

    QProcess m_xvfb, m_vnc;
    QString m_display;
    uint16_t m_port = 0;
    std::thread m_painter;
    std::atomic<bool> m_stop{false};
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
    const uint64_t before = s->UpdatesDone();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kWindowSeconds * 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double rate = double(s->UpdatesDone() - before) / (double(t.nsecsElapsed()) / 1e9);
    if (s->Frame()) s->Frame()->close();
    lt::test::WaitFor([&] { return !app->Session(0); }, 10000);
    ::ReleaseVncViewer();
    return rate;
}

void Quiet(const char*, ...) {}

std::atomic<uint64_t> g_peerUpdates{0};
void PeerFinished(rfbClient*) {
    ++g_peerUpdates;
}

// libvncclient on the same server, asking for the same encoding and level.
double PeerRate(uint16_t port, int encoding) {
    rfbClientLog = rfbClientErr = Quiet;
    rfbClient* cl = rfbGetClient(8, 3, 4);
    cl->serverHost = strdup("127.0.0.1");
    cl->serverPort = port;
    cl->appData.encodingsString = encoding == 0 ? "raw" : "tight";
    cl->appData.compressLevel = 3;
    cl->appData.enableJPEG = FALSE;
    cl->appData.useRemoteCursor = FALSE;
    cl->FinishedFrameBufferUpdate = PeerFinished;
    if (!rfbInitClient(cl, nullptr, nullptr)) return 0;  // frees the client
    g_peerUpdates = 0;
    const auto pump = [&](auto until) {
        while (!until()) {
            const int n = WaitForMessage(cl, 100000);
            if (n < 0 || (n > 0 && !HandleRFBServerMessage(cl))) return false;
        }
        return true;
    };
    bool ok = pump([] { return g_peerUpdates >= 2; });
    const uint64_t before = g_peerUpdates;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    ok = ok && pump([&] { return elapsed() >= kWindowSeconds; });
    const double rate = ok ? double(g_peerUpdates - before) / elapsed() : 0;
    rfbClientCleanup(cl);
    return rate;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Updates(benchmark::State& state, int encoding) {
    App();
    ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    Server* server = &TheServer();
    if (!server) {
        state.SkipWithError("Xvfb or x11vnc did not start");
        return;
    }
    for (auto _ : state) {
        std::vector<double> ratios, ours, peer;
        for (int round = 0; round < kRounds; ++round) {
            // Take turns on who goes first, so a drifting machine favours neither.
            double a, b;
            if (round % 2) {
                b = PeerRate(server->Port(), encoding);
                a = OursRate(server->Port(), encoding);
            } else {
                a = OursRate(server->Port(), encoding);
                b = PeerRate(server->Port(), encoding);
            }
            if (a <= 0 || b <= 0) {
                state.SkipWithError("a client could not connect");
                return;
            }
            ours.push_back(a);
            peer.push_back(b);
            ratios.push_back(a / b);
        }
        state.counters["updates_per_s"] = Median(ours);
        state.counters["libvncclient_per_s"] = Median(peer);
        state.counters["vs_libvncclient"] = Median(ratios);
    }
}

}  // namespace

BENCHMARK_CAPTURE(Updates, Raw, 0)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(Updates, Tight, 7)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
