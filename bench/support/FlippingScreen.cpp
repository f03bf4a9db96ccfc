/*
 * Runs an Xvfb server and a thread that keeps changing its root window. Start() must succeed
 * before StartPainting(), because the painter connects to the display name Start() reads from the
 * server. The painter draws both pictures once, then alternates them until m_stop is set. Nothing
 * clears m_stop, so an object paints for one stretch only.
 */
#include "FlippingScreen.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "ltsupport/EndWithTest.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lt::bench {

// Can block for about seven seconds: five for a polite exit, two more after the kill.
void EndProcess(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(5000)) process.kill();
    process.waitForFinished(2000);
}

// The painter goes first: Xlib by default exits the whole process when a connection's server
// disappears.
CFlippingScreen::~CFlippingScreen() {
    StopPainting();
    EndProcess(m_xvfb);
}

bool CFlippingScreen::Start() {
    ltsupport::EndWithTest(m_xvfb);
    // With -displayfd 1 the server picks a free display and writes its number to standard output.
    m_xvfb.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(m_width).arg(m_height),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_xvfb.waitForStarted(5000)) return false;
    QByteArray out;
    while (!out.contains('\n') && m_xvfb.waitForReadyRead(10000)) out += m_xvfb.readAllStandardOutput();
    bool ok = false;
    // The number may arrive in pieces, so it is read up to the newline: "97\n" becomes ":97".
    // Empty output fails the conversion.
    const int n = out.trimmed().toInt(&ok);
    if (!ok) return false;
    m_display = QStringLiteral(":%1").arg(n);
    return true;
}

void CFlippingScreen::StartPainting() {
    m_painter = std::thread([this] { Paint(); });
}

void CFlippingScreen::StopPainting() {
    m_stop = true;
    // Not joinable when painting never began or was already stopped, so the destructor can call
    // this again.
    if (m_painter.joinable()) m_painter.join();
}

// Smooth gradients with fine detail: Tight's zlib has work to do, as on a
// real desktop, and every pixel differs between the two pictures.
uint32_t CFlippingScreen::Colour(int x, int y, int phase) const {
    const double fx = double(x) / m_width, fy = double(y) / m_height;
    const auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const uint32_t r = c(0.5 + 0.5 * std::sin(fx * 9 + phase)), g = c(fy),
                   b = c(0.5 + 0.4 * std::cos(fy * 7 + fx * 3));
    // Green does not depend on phase, so flipping its bit 4 alone makes each pixel differ between
    // the pictures. The last term varies blue's two lowest bits: 3 at (1, 0), 2 at (1, 1).
    return (r << 16 | g << 8 | b) ^ uint32_t(phase ? 0x101010 : 0) ^ uint32_t((x * 7 + y * 3) & 3);
}

void CFlippingScreen::Paint() {
    Display* d = XOpenDisplay(m_display.toLatin1().constData());
    if (!d) return;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    Pixmap pictures[2];
    for (int phase = 0; phase < 2; ++phase) {
        pictures[phase] =
            XCreatePixmap(d, root, unsigned(m_width), unsigned(m_height), unsigned(DefaultDepth(d, screen)));
        // Fetched only to get an image in the server's own pixel layout; the loop overwrites each
        // pixel.
        XImage* img =
            XGetImage(d, pictures[phase], 0, 0, unsigned(m_width), unsigned(m_height), AllPlanes, ZPixmap);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) XPutPixel(img, x, y, Colour(x, y, phase));
        GC gc = XCreateGC(d, pictures[phase], 0, nullptr);
        XPutImage(d, pictures[phase], gc, img, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height));
        XFreeGC(d, gc);
        XDestroyImage(img);
    }
    for (int i = 0; !m_stop; ++i) {
        XSetWindowBackgroundPixmap(d, root, pictures[i & 1]);
        // A new background shows only once the window is cleared.
        XClearWindow(d, root);
        // Waits until the server has handled the flip, so requests cannot pile up.
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XFreePixmap(d, pictures[0]);
    XFreePixmap(d, pictures[1]);
    XCloseDisplay(d);
}

}  // namespace lt::bench
