// The real peers of the decoder and window suites: Xvfb displays the tests
// start themselves, x11vnc serving one, and the screen painted and read back
// through Xlib.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cstdint>

#include "ltsupport/EndWithTest.h"
#include "ltsupport/LoopbackPort.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11peers {

// Xvfb on a display it picks itself.
class XvfbDisplay {
public:
    bool Start(int depth, int width = 320, int height = 240) {
        ltsupport::EndWithTest(m_process);
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(depth),
                         QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_process.waitForStarted(5000)) return false;
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) return false;
        m_name = QStringLiteral(":%1").arg(n);
        return true;
    }
    ~XvfbDisplay() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }
    const QString& Name() const { return m_name; }

private:
    QProcess m_process;
    QString m_name;
};

// x11vnc on loopback, without a password or cursor, polling the screen.
class X11vnc {
public:
    bool Start(const QString& display) {
        m_port = ltsupport::FreeLoopbackPort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        ltsupport::EndWithTest(m_process);
        m_process.start(
            QStringLiteral("x11vnc"),
            {QStringLiteral("-display"), display, QStringLiteral("-rfbport"), QString::number(m_port),
             QStringLiteral("-localhost"), QStringLiteral("-nopw"), QStringLiteral("-forever"),
             QStringLiteral("-shared"), QStringLiteral("-norc"), QStringLiteral("-nocursor"),
             QStringLiteral("-noxdamage"), QStringLiteral("-nowf"), QStringLiteral("-defer"),
             QStringLiteral("10"), QStringLiteral("-wait"), QStringLiteral("10")});
        if (!m_process.waitForStarted(5000)) return false;
        static const QRegularExpression ready(QStringLiteral("PORT=(\\d+)"));
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000 && m_process.waitForReadyRead(20000)) {
            out += m_process.readAll();
            if (ready.match(QString::fromUtf8(out)).hasMatch()) return true;
        }
        ADD_FAILURE() << "x11vnc did not start: " << out.toStdString();
        return false;
    }
    ~X11vnc() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(2000);
    }
    uint16_t Port() const { return m_port; }

private:
    QProcess m_process;
    uint16_t m_port = 0;
};

struct Masks {
    unsigned long red, green, blue;
};

inline int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A component of a native pixel widened to 8 bits as the viewer does.
inline uint32_t Widen(unsigned long pixel, unsigned long mask) {
    const unsigned long max = mask >> Shift(mask);
    return uint32_t(((pixel & mask) >> Shift(mask)) * 255 / max);
}

inline unsigned long Native(uint32_t rgb, const Masks& m) {
    const auto part = [](uint32_t c, unsigned long mask) {
        const unsigned long max = mask >> Shift(mask);
        return ((c * max + 127) / 255) << Shift(mask);
    };
    return part(rgb >> 16 & 0xFF, m.red) | part(rgb >> 8 & 0xFF, m.green) | part(rgb & 0xFF, m.blue);
}

// The root window's background, and the screen read back.
class XScreen {
public:
    bool Open(const QString& name) {
        m_display = XOpenDisplay(name.toLatin1().constData());
        if (!m_display) return false;
        m_width = DisplayWidth(m_display, DefaultScreen(m_display));
        m_height = DisplayHeight(m_display, DefaultScreen(m_display));
        Visual* v = DefaultVisual(m_display, DefaultScreen(m_display));
        m_masks = {v->red_mask, v->green_mask, v->blue_mask};
        return true;
    }
    ~XScreen() {
        if (m_display) XCloseDisplay(m_display);
    }
    void Paint(uint32_t (*colour)(int, int)) {
        const int screen = DefaultScreen(m_display);
        const Window root = RootWindow(m_display, screen);
        const int depth = DefaultDepth(m_display, screen);
        Pixmap pm = XCreatePixmap(m_display, root, m_width, m_height, unsigned(depth));
        XImage* img = XGetImage(m_display, pm, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) XPutPixel(img, x, y, Native(colour(x, y), m_masks));
        GC gc = XCreateGC(m_display, pm, 0, nullptr);
        XPutImage(m_display, pm, gc, img, 0, 0, 0, 0, m_width, m_height);
        XSetWindowBackgroundPixmap(m_display, root, pm);
        XClearWindow(m_display, root);
        XFreeGC(m_display, gc);
        XDestroyImage(img);
        XFreePixmap(m_display, pm);
        XSync(m_display, False);
    }
    // The screen as 8-bit components widened from the native pixels.
    QImage Read() {
        const Window root = RootWindow(m_display, DefaultScreen(m_display));
        XImage* img = XGetImage(m_display, root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
        QImage out(m_width, m_height, QImage::Format_RGB32);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                out.setPixel(x, y,
                             qRgb(int(Widen(p, m_masks.red)), int(Widen(p, m_masks.green)),
                                  int(Widen(p, m_masks.blue))));
            }
        XDestroyImage(img);
        return out;
    }

private:
    Display* m_display = nullptr;
    Masks m_masks{};
    int m_width = 0, m_height = 0;
};

// Pixels whose largest component difference passes tolerance.
inline int Differing(const QImage& a, const QImage& b, int tolerance) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            n += d > tolerance;
        }
    return n;
}

}  // namespace x11peers
