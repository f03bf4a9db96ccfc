// What the desktop area and external program tests share: a window of the
// test's own, screen probes, the test X client and a device.
#pragma once

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <QtCore/QProcess>

#include "D3D.h"
#include "IRBase.h"
#include "TextureProbe.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltplatform/xwin/XWin.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ShowModel.h"

// Last: Xlib's macros clash with Qt's names. Include this header last.
#include <X11/Xlib.h>

namespace lt::testing {

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// A window of the test's own, placed exactly (no window manager is asked).
class CPaintWindow {
public:
    CPaintWindow(int x, int y, int w, int h) : m_w(w), m_h(h) {
        m_d = XOpenDisplay(nullptr);
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0;
        m_id = XCreateWindow(m_d, DefaultRootWindow(m_d), x, y, unsigned(w), unsigned(h), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XSelectInput(m_d, m_id, ExposureMask);
        XMapRaised(m_d, m_id);
        XEvent e;
        XWindowEvent(m_d, m_id, ExposureMask, &e);
        m_gc = XCreateGC(m_d, m_id, 0, nullptr);
    }
    ~CPaintWindow() {
        XFreeGC(m_d, m_gc);
        XDestroyWindow(m_d, m_id);
        XCloseDisplay(m_d);
    }
    // Also the background, so that uncovered parts come back in the colour.
    void Fill(uint32_t argb) {
        XSetWindowBackground(m_d, m_id, argb & 0xFFFFFF);
        XSetForeground(m_d, m_gc, argb & 0xFFFFFF);
        XFillRectangle(m_d, m_id, m_gc, 0, 0, unsigned(m_w), unsigned(m_h));
        XSync(m_d, False);
    }
    Window Id() const { return m_id; }
    Display* Dpy() const { return m_d; }

private:
    Display* m_d;
    Window m_id;
    GC m_gc;
    int m_w, m_h;
};

inline uint32_t ScreenPixel(int x, int y) {
    lt::xwin::ScreenGrab grab;
    uint32_t p = 0;
    if (LT_FAILED(grab.Open()) || LT_FAILED(grab.Grab(x, y, 1, 1, &p, 4))) return 0;
    return p;
}

// Waits until the screen shows colour at (x, y).
inline bool WaitForScreen(int x, int y, uint32_t colour, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (ScreenPixel(x, y) == colour) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The test X client, configured through its environment.
struct SClientEnv {
    QByteArray delayMs = "0", count = "1", titles, geometry = "200x150+0+0", colour = "0xFF0000", ignoreClose,
               argFile;
    void Apply() const {
        qputenv("LT_XCLIENT_DELAY_MS", delayMs);
        qputenv("LT_XCLIENT_COUNT", count);
        qputenv("LT_XCLIENT_TITLES", titles);
        qputenv("LT_XCLIENT_GEOMETRY", geometry);
        qputenv("LT_XCLIENT_COLOUR", colour);
        qputenv("LT_XCLIENT_IGNORE_CLOSE", ignoreClose);
        qputenv("LT_XCLIENT_ARGFILE", argFile);
    }
};

class LiveSource : public lt::test::GlDeviceTest {
protected:
    LiveSource() : GlDeviceTest(320, 128) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
    }
    void TearDown() override {
        for (auto& r : m_renders) r->Close();
        m_renders.clear();
    }

    ComPtr<IItem> Item(int kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        return item;
    }
    template <class R>
    ComPtr<R> Make(IItem* item, QRect rect, HRESULT expected = S_OK, ID3D* d3d = nullptr) {
        auto r = ComPtr<R>::Adopt(new R);
        EXPECT_EQ(r->Create(item, d3d ? d3d : &m_d3d, nullptr, rect, 40.0f, 0, 1, QString(), 0), expected);
        m_renders.push_back(ComPtr<CIRBase>(r.Get()));
        return r;
    }
    // A client painting quadrants over (1400, 700, 400, 300).
    void StartQuadrants() {
        SClientEnv env;
        env.geometry = "400x300+1400+700";
        env.colour = "quadrants";
        env.Apply();
        m_client.start(QStringLiteral(LT_XCLIENT_PATH), {});
        ASSERT_TRUE(m_client.waitForStarted());
        ASSERT_TRUE(WaitForScreen(1799, 999, kWhite)) << "the client's window never appeared";
        ASSERT_TRUE(WaitForScreen(1400, 700, kRed));
    }
    void StopClient() {
        m_client.kill();
        m_client.waitForFinished();
    }

    std::vector<ComPtr<CIRBase>> m_renders;
    QProcess m_client;
};

}  // namespace lt::testing
