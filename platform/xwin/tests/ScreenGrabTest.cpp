// Screen copies with and without a compositing manager (xcompmgr) on an X
// server of the test's own.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ltplatform/xwin/XWin.h"

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlack = 0xFF000000u;

class Compositor {
public:
    bool Start() {
        char name[] = "xcompmgr";
        char* argv[] = {name, nullptr};
        return posix_spawnp(&m_pid, "xcompmgr", nullptr, nullptr, argv, environ) == 0;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    ~Compositor() { Stop(); }

private:
    pid_t m_pid = -1;
};

class ScreenGrabTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_d = XOpenDisplay(nullptr);
        if (!m_d) GTEST_SKIP() << "no X display";
        ASSERT_EQ(m_grab.Open(), S_OK);
    }
    void TearDown() override {
        if (m_d) XCloseDisplay(m_d);
    }
    Window Make(Window parent, int x, int y, int w, int h, uint32_t colour) {
        XSetWindowAttributes a{};
        a.background_pixel = colour & 0xFFFFFF;
        a.override_redirect = True;
        const Window win = XCreateWindow(m_d, parent, x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
        XMapRaised(m_d, win);
        XSync(m_d, False);
        return win;
    }
    std::vector<uint32_t> Grab(int x, int y, int w, int h, Window window) {
        std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
        EXPECT_EQ(m_grab.Grab(x, y, w, h, px.data(), w * 4, window), S_OK);
        return px;
    }
    // Waits for a copy whose pixel at (cx, cy) is want (the manager paints
    // in its own time). The window repaints itself meanwhile, as a playing
    // window does: one the manager redirected only after it was painted holds
    // what the screen showed then.
    bool WaitFor(int x, int y, int w, int h, Window window, int cx, int cy, uint32_t want) {
        uint32_t got = 0;
        for (int i = 0; i < 100; ++i) {
            if (window) {
                XClearWindow(m_d, window);
                XSync(m_d, False);
            }
            got = Grab(x, y, w, h, window)[size_t(cy) * size_t(w) + size_t(cx)];
            if (got == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "pixel (" << cx << ", " << cy << ") stays " << std::hex << got << ", not " << want;
        return false;
    }

    Display* m_d = nullptr;
    lt::xwin::ScreenGrab m_grab;
};

TEST_F(ScreenGrabTest, AWindowUnderACompositingManagerIsReadFromItsOwnContents) {
    const Window root = DefaultRootWindow(m_d);
    // A red window with a green child, half covered by a blue window.
    struct Scene {
        Window red, green, blue;
    };
    auto make = [&] {
        Scene s;
        s.red = Make(root, 100, 100, 200, 100, kRed);
        s.green = Make(s.red, 10, 10, 40, 30, kGreen);
        s.blue = Make(root, 200, 100, 200, 100, kBlue);
        return s;
    };

    // Without a manager the window's copy is the screen's.
    ASSERT_FALSE(m_grab.Composited());
    Scene s = make();
    ASSERT_TRUE(WaitFor(100, 100, 200, 100, 0, 150, 50, kBlue));
    auto px = Grab(100, 100, 200, 100, s.red);
    EXPECT_EQ(px[50 * 200 + 50], kRed);
    EXPECT_EQ(px[50 * 200 + 150], kBlue);
    XDestroyWindow(m_d, s.red);
    XDestroyWindow(m_d, s.blue);

    Compositor compositor;
    if (!compositor.Start()) GTEST_SKIP() << "xcompmgr is not installed";
    bool managed = false;
    for (int i = 0; i < 100 && !managed; ++i) {
        managed = m_grab.Composited();
        if (!managed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(managed) << "xcompmgr took no compositing selection";

    // The covered half shows the window, not what lies over it.
    s = make();
    ASSERT_TRUE(WaitFor(100, 100, 200, 100, s.red, 150, 50, kRed));
    px = Grab(100, 100, 200, 100, s.red);
    EXPECT_EQ(px[50 * 200 + 50], kRed);
    EXPECT_EQ(px[20 * 200 + 20], kGreen);
    // The screen copy still shows the cover.
    EXPECT_TRUE(WaitFor(100, 100, 200, 100, 0, 150, 50, kBlue));

    // A child window is read at its place in its top-level window; what lies
    // outside the top-level window is black.
    px = Grab(110, 110, 40, 30, s.green);
    EXPECT_EQ(px[0], kGreen);
    EXPECT_EQ(px[29 * 40 + 39], kGreen);
    px = Grab(250, 150, 100, 100, s.red);
    EXPECT_EQ(px[10 * 100 + 10], kRed);
    EXPECT_EQ(px[10 * 100 + 60], kBlack);
    EXPECT_EQ(px[60 * 100 + 10], kBlack);

    // A window that is gone: the screen serves.
    XDestroyWindow(m_d, s.red);
    XSync(m_d, False);
    std::vector<uint32_t> small(100);
    EXPECT_EQ(m_grab.Grab(100, 100, 10, 10, small.data(), 40, s.red), S_OK);

    compositor.Stop();
    for (int i = 0; i < 100 && m_grab.Composited(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(m_grab.Composited());
}

// Rectangles hanging over the screen's edges: the part outside is opaque
// black, the part inside the screen's pixels with the fourth byte set, and
// nothing is written past each row's width in a wider pitch.
TEST_F(ScreenGrabTest, ThePartOutsideTheScreenIsOpaqueBlackAndRowsStayInTheirWidth) {
    const int sw = m_grab.ScreenWidth(), sh = m_grab.ScreenHeight();
    const Window corners[2] = {Make(DefaultRootWindow(m_d), 0, 0, 40, 30, kRed),
                               Make(DefaultRootWindow(m_d), sw - 40, sh - 30, 40, 30, kBlue)};
    ASSERT_TRUE(WaitFor(0, 0, 40, 30, 0, 5, 5, kRed));
    ASSERT_TRUE(WaitFor(sw - 40, sh - 30, 40, 30, 0, 5, 5, kBlue));
    struct Case {
        int x, y;
        uint32_t inside;  // the colour of the screen part; 0: none of it is on the screen
    } cases[] = {{-10, -6, kRed}, {sw - 20, sh - 14, kBlue}, {sw + 5, 10, 0}, {-50, -50, 0}};
    constexpr int w = 30, h = 20, pad = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        std::vector<uint32_t> px(size_t(w + pad) * h, 0x12345678u);
        ASSERT_EQ(m_grab.Grab(c.x, c.y, w, h, px.data(), (w + pad) * 4), S_OK);
        for (int r = 0; r < h; ++r) {
            for (int col = 0; col < w + pad; ++col) {
                const int sx = c.x + col, sy = c.y + r;
                const bool onScreen = sx >= 0 && sy >= 0 && sx < sw && sy < sh;
                const uint32_t want = col >= w ? 0x12345678u : onScreen ? c.inside : kBlack;
                ASSERT_EQ(px[size_t(r) * (w + pad) + col], want) << "row " << r << " column " << col;
            }
        }
    }
    for (Window win : corners) XDestroyWindow(m_d, win);
    XSync(m_d, False);
}

// Titles as the window lists read them: the UTF-8 name first, else the
// classic one, cut at 511 characters; a window that is gone answers false
// without an X error reaching the process.
TEST(WindowTitle, NamesInOrderCutAndGoneWindows) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) GTEST_SKIP() << "no X display";
    lt::xwin::Windows x;
    ASSERT_EQ(x.Open(), S_OK);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    auto make = [&](const char* classic, const QByteArray& utf8Name) {
        const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
        if (classic) XStoreName(d, w, classic);
        if (!utf8Name.isNull())
            XChangeProperty(d, w, netName, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8Name.constData()),
                            int(utf8Name.size()));
        XSync(d, False);
        return w;
    };
    const QString longName(600, QChar(0x00E9));
    struct {
        const char* classic;
        QByteArray utf8Name;
        QString title;
    } const cases[] = {
        {"classic", QByteArray("Gr\xc3\xbc\xc3\x9f!"), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f!")},
        {"classic only", QByteArray(), QStringLiteral("classic only")},
        {nullptr, QByteArray(), QString()},
        {"short", longName.toUtf8(), longName.left(511)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classic ? c.classic : "untitled");
        const Window w = make(c.classic, c.utf8Name);
        QString title = QStringLiteral("unchanged");
        EXPECT_TRUE(x.Title(w, &title));
        EXPECT_EQ(title, c.title);
        XDestroyWindow(d, w);
        XSync(d, False);
        title = QStringLiteral("unchanged");
        EXPECT_FALSE(x.Title(w, &title));
        EXPECT_EQ(title, u"unchanged");
    }
    EXPECT_FALSE(x.Title(0, nullptr));
    XCloseDisplay(d);
}

}  // namespace
