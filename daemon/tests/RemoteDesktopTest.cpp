// The remote-desktop server of the real daemon on the test's own X display,
// seen through WallLink's clients centre and its viewer sessions: the picture
// in three encodings and its damage, input into an xterm, the clipboard both
// ways, the password, two controllers at once, and the daemon's sockets and
// threads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <deque>
#include <mutex>

#include "ClientConnection.h"
#include "ScriptedController.h"
#include "SessionFrame.h"
#include "ViewerApp.h"
#include "lt/quuid.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/TideMonitorProcess.h"
#include "walllink/ClientsCenter.h"
#include "walllink/Viewer.h"
#include "walllink/WallLinkText.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

namespace {

using ltsupport::TideMonitorProcess;
using walllink::ClientConnection;

QApplication& App() {
    static int argc = 1;
    static char name[] = "TideMonitor_desktop_tests";
    static char* argv[] = {name, nullptr};
    // The viewer's windows must not show on the screen it copies.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

bool Until(const std::function<bool()>& done, int ms = 20000) {
    return TideMonitorProcess::Until(done, ms);
}

// Blocks, stripes, checks and a smooth part, so every encoding meets fills,
// few colours and many.
uint32_t Pattern(int x, int y) {
    if (y < 270)
        return uint32_t((x / 60) % 8 * 36) << 16 | uint32_t((y / 30) % 8 * 36) << 8 | uint32_t(x / 240 * 30);
    if (y < 540) return ((x / 3 + y / 3) % 2) ? 0xE03010u : 0x10C0F0u;
    if (y < 810)
        return uint32_t(x * 255 / 1919) << 16 | uint32_t((y - 540) * 255 / 269) << 8 |
               uint32_t((x + y) % 256);
    return uint32_t((x * 13 + y * 7) % 256) << 16 | uint32_t((x * 5 + y * 11) % 256) << 8 |
           uint32_t((x * y) % 256);
}

// The test's side of its display: the root's picture, windows, the screen read back.
class XScreen {
public:
    bool Open() {
        m_d = XOpenDisplay(nullptr);
        return m_d && DefaultDepth(m_d, DefaultScreen(m_d)) == 24;
    }
    ~XScreen() {
        for (unsigned long w : m_windows) XDestroyWindow(m_d, w);
        if (m_d) XCloseDisplay(m_d);
    }
    void Paint() {
        const Window root = DefaultRootWindow(m_d);
        const int w = Width(), h = Height();
        Pixmap pm = XCreatePixmap(m_d, root, unsigned(w), unsigned(h), 24);
        XImage* img = XGetImage(m_d, pm, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) XPutPixel(img, x, y, Pattern(x, y));
        GC gc = XCreateGC(m_d, pm, 0, nullptr);
        XPutImage(m_d, pm, gc, img, 0, 0, 0, 0, unsigned(w), unsigned(h));
        XSetWindowBackgroundPixmap(m_d, root, pm);
        XClearWindow(m_d, root);
        XFreeGC(m_d, gc);
        XDestroyImage(img);
        XFreePixmap(m_d, pm);
        // The pointer in the corner that the comparisons leave out.
        XWarpPointer(m_d, None, root, 0, 0, 0, 0, 2, 2);
        XSync(m_d, False);
    }
    void OpenWindow(const QRect& r, uint32_t rgb) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        const Window w = XCreateWindow(m_d, DefaultRootWindow(m_d), r.x(), r.y(), unsigned(r.width()),
                                       unsigned(r.height()), 0, 24, InputOutput, CopyFromParent,
                                       CWBackPixel | CWOverrideRedirect, &a);
        XMapRaised(m_d, w);
        XSync(m_d, False);
        m_windows.push_back(w);
    }
    void SetRootCursor(unsigned shape) {
        XDefineCursor(m_d, DefaultRootWindow(m_d), XCreateFontCursor(m_d, shape));
        XSync(m_d, False);
    }
    QImage Read(QRect r = {}) {
        if (r.isNull()) r = QRect(0, 0, Width(), Height());
        XImage* img = XGetImage(m_d, DefaultRootWindow(m_d), r.x(), r.y(), unsigned(r.width()),
                                unsigned(r.height()), AllPlanes, ZPixmap);
        QImage out(r.size(), QImage::Format_RGB32);
        for (int y = 0; y < r.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(out.scanLine(y));
            for (int x = 0; x < r.width(); ++x) line[x] = 0xFF000000u | uint32_t(XGetPixel(img, x, y));
        }
        XDestroyImage(img);
        return out;
    }
    int Width() const { return DisplayWidth(m_d, DefaultScreen(m_d)); }
    int Height() const { return DisplayHeight(m_d, DefaultScreen(m_d)); }

private:
    Display* m_d = nullptr;
    std::vector<unsigned long> m_windows;
};

// Pixels of the copy unlike the screen, but for the pointer's corner (the
// viewer draws the cursor into its copy; the screen read back has none).
int Differing(const QImage& copy, const QImage& screen) {
    if (copy.size() != screen.size()) return screen.width() * screen.height();
    const QRect pointer(0, 0, 48, 48);
    int n = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* a = reinterpret_cast<const uint32_t*>(copy.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x)
            n += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF) && !pointer.contains(x, y);
    }
    return n;
}

QString Output(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(5000)) return QStringLiteral("<%1 did not start>").arg(program);
    if (!input.isNull()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The names of the daemon's threads.
QStringList Threads(qint64 pid) {
    QStringList names;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& t : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + '/' + t + "/comm");
        if (comm.open(QIODevice::ReadOnly)) names << QString::fromLatin1(comm.readAll().trimmed());
    }
    return names;
}

int Pumps(qint64 pid) {
    const QStringList names = Threads(pid);
    return int(names.count("wisp-in") + names.count("wisp-out"));
}

// The ports the daemon listens on, TCP and UDP, as ss lists them.
QSet<int> Listening(qint64 pid) {
    QSet<int> ports;
    static const QRegularExpression port(QStringLiteral(":(\\d+)$"));
    for (const QString& line : Output("ss", {"-Hlntup"}).split('\n')) {
        if (!line.contains(QStringLiteral("pid=%1,").arg(pid))) continue;
        const QStringList f = line.simplified().split(' ');
        if (f.size() > 4) {
            const auto m = port.match(f[4]);
            if (m.hasMatch()) ports.insert(m.captured(1).toInt());
        }
    }
    return ports;
}

// RFB client messages, written through the session as its window would.
void Key(ClientConnection* s, uint32_t keysym, bool down) {
    const uint8_t m[8] = {4,
                          uint8_t(down),
                          0,
                          0,
                          uint8_t(keysym >> 24),
                          uint8_t(keysym >> 16),
                          uint8_t(keysym >> 8),
                          uint8_t(keysym)};
    s->WriteFully(sizeof m, m);
}
void Type(ClientConnection* s, const QString& text) {
    for (QChar c : text) {
        const uint32_t keysym = c == '\n' ? 0xFF0Du : c.unicode();
        Key(s, keysym, true);
        Key(s, keysym, false);
    }
}
void Pointer(ClientConnection* s, int mask, int x, int y) {
    const uint8_t m[6] = {5, uint8_t(mask), uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y)};
    s->WriteFully(sizeof m, m);
}
void Cut(ClientConnection* s, const QByteArray& text) {
    std::vector<uint8_t> m(8);
    m[0] = 6;
    const uint32_t n = uint32_t(text.size());
    m[4] = uint8_t(n >> 24), m[5] = uint8_t(n >> 16), m[6] = uint8_t(n >> 8), m[7] = uint8_t(n);
    m.insert(m.end(), text.begin(), text.end());
    s->WriteFully(m.size(), m.data());
}

class RemoteDesktop : public testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    }
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // The controller's folder; the viewer writes its options to the registry's files.
        qputenv("LUMENTIDE_HOME", m_home.filePath("controller").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toUtf8());
        ASSERT_TRUE(m_x.Open()) << "a 24-bit X display is needed";
        m_x.Paint();
        ltsupport::TideMonitorOptions o;
        o.users = QStringList{"Admin:secret"};
        o.environment = QStringList{"DISPLAY=" + qEnvironmentVariable("DISPLAY")};
        m_daemon = std::make_unique<TideMonitorProcess>(o);
        ASSERT_TRUE(m_daemon->Running()) << m_daemon->Failure().toStdString();
        walllink::SetSessionMaker([this](std::shared_ptr<walllink::VNCviewerApp> app) {
            auto s = std::make_unique<ClientConnection>(std::move(app));
            s->options.preferredEncoding = m_encoding;
            s->options.use8Bit = false;
            s->options.enableJpeg = false;
            s->options.noRemoteCursor = !m_remoteCursor;
            s->options.defaultPassword = m_viewerPassword;
            return s;
        });
        m_centre = CreateClientsCenter();
        ASSERT_TRUE(m_centre);
    }
    void TearDown() override {
        for (ClientConnection* s : Sessions()) Close(s);
        if (m_centre) DestoryClientsCenter();
        ::ReleaseVncViewer();
        walllink::SetSessionMaker(walllink::ClientConnectionMaker());
        m_daemon.reset();
        qunsetenv("LUMENTIDE_HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }

    // A controller entry of the centre, logged on to the daemon.
    SLiveClient* LogOn() {
        SLiveClient& p = m_players.emplace_back();
        p.guid = lt::NewRandomGuid();
        p.host = "127.0.0.1";
        p.port = m_daemon->Port();
        p.user = "Admin";
        p.password = "secret";
        EXPECT_EQ(m_centre->AddClient(&p), S_OK);
        EXPECT_EQ(m_centre->ConnectClient(&p.guid), S_OK);
        const bool on = Until([&] {
            int32_t state = -1;
            return m_centre->GetClientState(&p.guid, &state) == S_OK && state == 3;
        });
        EXPECT_TRUE(on) << "no logon";
        return on ? &p : nullptr;
    }
    std::vector<ClientConnection*> Sessions() {
        std::vector<ClientConnection*> out;
        if (auto app = walllink::ViewerApp())
            for (int i = 0; i < walllink::VNCviewerApp::kMaxSessions; ++i)
                if (auto* s = dynamic_cast<ClientConnection*>(app->Session(i))) out.push_back(s);
        return out;
    }
    ClientConnection* SessionOf(const GUID& player) {
        for (ClientConnection* s : Sessions())
            if (s->player == player) return s;
        return nullptr;
    }
    ClientConnection* Open(const SLiveClient& p) {
        if (m_centre->OpenRemoteDesktop(&p.guid, 2) != S_OK) return nullptr;
        ClientConnection* s = SessionOf(p.guid);
        return s && Until([&] { return s->Running(); }) ? s : nullptr;
    }
    // As the operator closes the session's window.
    bool Close(ClientConnection* s) {
        const GUID player = s->player;
        if (s->Frame()) s->Frame()->close();
        return Until([&] { return SessionOf(player) == nullptr; });
    }
    bool CopyEqualsScreen(ClientConnection* s, int ms = 20000) {
        const QImage screen = m_x.Read();
        const bool same = Until([&] { return Differing(s->Snapshot(), screen) == 0; }, ms);
        EXPECT_TRUE(same) << Differing(s->Snapshot(), screen) << " pixels differ";
        return same;
    }

    QTemporaryDir m_home;
    XScreen m_x;
    std::unique_ptr<TideMonitorProcess> m_daemon;
    IClientsCenter* m_centre = nullptr;
    std::deque<SLiveClient> m_players;
    lt::test::CScriptedPrompter m_prompter;
    int m_encoding = 5;
    bool m_remoteCursor = false;  // whether the viewer draws the server's cursor shapes
    QString m_viewerPassword = QStringLiteral("804279");
};

TEST_F(RemoteDesktop, TheCopyEqualsTheScreenInEachEncodingAndFollowsItsDamage) {
    SLiveClient* player = LogOn();
    ASSERT_TRUE(player);
    const QSet<int> livePort{m_daemon->Port()};
    EXPECT_EQ(Listening(m_daemon->Pid()), livePort);
    struct Case {
        const char* name;
        int encoding;
    };
    for (const Case& run : {Case{"Raw", 0}, Case{"Hextile", 5}, Case{"Tight", 7}}) {
        SCOPED_TRACE(run.name);
        m_encoding = run.encoding;
        ClientConnection* s = Open(*player);
        ASSERT_TRUE(s) << "the session did not open";
        EXPECT_EQ(s->FramebufferSize(), QSize(m_x.Width(), m_x.Height()));
        EXPECT_EQ(s->AuthScheme(), 2);  // VNC authentication
        CopyEqualsScreen(s);
        EXPECT_GT(s->Rectangles(run.encoding), 0u);
        EXPECT_EQ(s->JpegRectangles(), 0u);
        EXPECT_FALSE(s->FileTransfersEnabled());
        EXPECT_EQ(Pumps(m_daemon->Pid()), 2);
        EXPECT_EQ(Listening(m_daemon->Pid()), livePort);

        // A window opened now reaches the copy within a second.
        const uint32_t colour = 0x2050A0u + uint32_t(run.encoding);
        const QRect window(600 + 40 * run.encoding, 400, 300, 200);
        m_x.OpenWindow(window, colour);
        EXPECT_TRUE(Until([&] { return (s->Snapshot().pixel(window.center()) & 0xFFFFFF) == colour; }, 1000))
            << "the window is not in the copy after 1 s";
        CopyEqualsScreen(s);

        // Closing the window sends 1020: the session's pump ends.
        ASSERT_TRUE(Close(s));
        EXPECT_TRUE(Until([&] { return Pumps(m_daemon->Pid()) == 0; }))
            << Threads(m_daemon->Pid()).join(' ').toStdString();
        EXPECT_EQ(Listening(m_daemon->Pid()), livePort);
    }
}

TEST_F(RemoteDesktop, TheViewerDrawsTheCursorThePlayerShows) {
    m_remoteCursor = true;
    SLiveClient* player = LogOn();
    ASSERT_TRUE(player);
    ClientConnection* s = Open(*player);
    ASSERT_TRUE(s);
    CopyEqualsScreen(s);
    // The viewer draws the cursor into its copy, at the pointer's corner.
    const QRect corner(0, 0, 48, 48);
    EXPECT_TRUE(Until([&] { return s->Snapshot().copy(corner) != m_x.Read(corner); }, 5000))
        << "no cursor in the copy";
    const QImage before = s->Snapshot().copy(corner);
    m_x.SetRootCursor(XC_hand2);
    EXPECT_TRUE(Until([&] { return s->Snapshot().copy(corner) != before; }, 5000))
        << "the new cursor shape did not reach the viewer";
}

TEST_F(RemoteDesktop, KeysPointerWheelAndClipboardReachTheXtermAndBack) {
    QTemporaryDir dir;
    const QString typed = dir.filePath("typed.txt");
    QProcess xterm;
    xterm.start("xterm", {"-geometry", "80x20+100+100", "-e", "sh", "-c",
                          QStringLiteral("seq 1 300; exec cat > '%1'").arg(typed)});
    ASSERT_TRUE(xterm.waitForStarted(5000)) << "xterm is needed";
    ASSERT_TRUE(Until([&] { return QFile::exists(typed); }));
    SLiveClient* player = LogOn();
    ASSERT_TRUE(player);
    ClientConnection* s = Open(*player);
    ASSERT_TRUE(s);

    // The pointer over the xterm: keys go where it is (no window manager).
    Pointer(s, 0, 300, 200);
    EXPECT_TRUE(Until([&] { return Output("xdotool", {"getmouselocation"}).startsWith("x:300 y:200 "); }));
    Type(s, "hello\n");
    const auto written = [&] {
        QFile f(typed);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    EXPECT_TRUE(Until([&] { return written() == "hello\n"; })) << written().toStdString();

    // A middle click pastes the primary selection into the xterm.
    QProcess primary;
    primary.start("xclip", {"-selection", "primary", "-i"});
    ASSERT_TRUE(primary.waitForStarted(5000)) << "xclip is needed";
    primary.write("clicked");
    primary.closeWriteChannel();
    ASSERT_TRUE(Until([&] { return Output("xclip", {"-selection", "primary", "-o"}) == "clicked"; }));
    Pointer(s, 2, 300, 200);
    Pointer(s, 0, 300, 200);
    // xterm fetches the selection before it pastes: the line ends after that.
    Until([] { return false; }, 700);
    Type(s, "\n");
    EXPECT_TRUE(Until([&] { return written() == "hello\nclicked\n"; })) << written().toStdString();

    // A wheel turn up (bit 3: button 4) scrolls back through the lines above.
    const QRect terminal(110, 110, 300, 200);
    QImage before = m_x.Read(terminal);
    // Settled first, so only the wheel can change it.
    Until([&] {
        const QImage again = m_x.Read(terminal);
        const bool same = again == before;
        before = again;
        return same;
    });
    for (int i = 0; i < 3; ++i) {
        Pointer(s, 8, 300, 200);
        Pointer(s, 0, 300, 200);
    }
    EXPECT_TRUE(Until([&] { return m_x.Read(terminal) != before; })) << "the wheel scrolled nothing";

    // The viewer's cut lands in CLIPBOARD.
    Cut(s, "from the viewer");
    EXPECT_TRUE(Until([&] {
        return Output("xclip", {"-selection", "clipboard", "-o"}) == "from the viewer";
    }));

    // A selection made on the player reaches the viewer.
    std::mutex lock;
    QString received;
    s->cutTextHook = [&](const QString& text) {
        std::lock_guard<std::mutex> hold(lock);
        received = text;
    };
    QProcess clipboard;
    clipboard.start("xclip", {"-selection", "clipboard", "-i"});
    ASSERT_TRUE(clipboard.waitForStarted(5000));
    clipboard.write("from the player");
    clipboard.closeWriteChannel();
    EXPECT_TRUE(Until([&] {
        std::lock_guard<std::mutex> hold(lock);
        return received == "from the player";
    }));

    ASSERT_TRUE(Close(s));
    for (QProcess* p : {&clipboard, &primary, &xterm}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

TEST_F(RemoteDesktop, ThePasswordSettingTwoControllersAndAStopWithBothOpen) {
    ASSERT_TRUE(m_daemon->Reconfigure([](ltsupport::TideMonitorOptions& o) { o.vncPassword = "n3w-pass"; }));
    SLiveClient* first = LogOn();
    ASSERT_TRUE(first);
    // The viewer's default password no longer opens: its authentication box.
    EXPECT_EQ(m_centre->OpenRemoteDesktop(&first->guid, 2), E_FAIL);
    const auto boxes = m_prompter.Requests();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, walllink::LanguageText("WallLink_Authentication"));
    EXPECT_TRUE(Until([&] { return Pumps(m_daemon->Pid()) == 0; }));

    m_viewerPassword = "n3w-pass";
    ClientConnection* a = Open(*first);
    ASSERT_TRUE(a);
    SLiveClient* second = LogOn();
    ASSERT_TRUE(second);
    ClientConnection* b = Open(*second);
    ASSERT_TRUE(b);
    EXPECT_EQ(Pumps(m_daemon->Pid()), 4);
    CopyEqualsScreen(a);
    CopyEqualsScreen(b);
    m_x.OpenWindow(QRect(900, 300, 200, 200), 0xC08040);
    CopyEqualsScreen(a);
    CopyEqualsScreen(b);

    // The live service stops with both sessions open: every pump is joined,
    // the viewers see the end, and the daemon serves on (and ends cleanly,
    // checked when it is stopped).
    m_daemon->CloseConnections();
    EXPECT_TRUE(Until([&] { return Pumps(m_daemon->Pid()) == 0; }))
        << Threads(m_daemon->Pid()).join(' ').toStdString();
    EXPECT_TRUE(Until([&] { return Sessions().empty(); }));
    EXPECT_EQ(Listening(m_daemon->Pid()), QSet<int>{m_daemon->Port()});
}

// Without a display the daemon opens no session and goes on serving.
TEST(HeadlessDaemon, AnswersASessionOpenWithNothingAndKeepsServing) {
    ltsupport::TideMonitorOptions o;
    o.users = QStringList{"admin:pw"};
    o.commandResult = "7";
    TideMonitorProcess daemon(o);
    ASSERT_TRUE(daemon.Running()) << daemon.Failure().toStdString();
    scripted::Controller c(daemon.Port());
    c.Send(scripted::Logon(scripted::kController, u"pw", 402, u""));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(c.Next(reply, 20000));
    ASSERT_EQ(reply[0] | reply[1] << 8, 1006);
    c.Send(scripted::Typed(1015, {}));
    c.Send(scripted::Typed(1025, {'R', 'F', 'B', ' ', '0', '0', '3', '.', '0', '0', '8', '\n'}));
    c.Send(scripted::Command({'<', 'a', '>'}, 3));
    // The command's answer comes; nothing of a session before it.
    ASSERT_TRUE(c.Next(reply, 20000));
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
    EXPECT_FALSE(Threads(daemon.Pid()).join(' ').contains("wisp"));
}

}  // namespace
