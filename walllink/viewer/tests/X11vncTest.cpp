// The decoders against x11vnc serving an Xvfb display that each run starts
// at the depth it needs: the local copy must equal the X screen as the
// client's pixel format carries it.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "SessionFixture.h"
#include "ltsupport/LoopbackPort.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace rfbtest;
using walllink::ClientConnection;

namespace {

constexpr int kW = 320, kH = 240;

// Xvfb on a display it picks itself.
class XvfbDisplay {
public:
    bool Start(int depth) {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("%1x%2x%3").arg(kW).arg(kH).arg(depth),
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

int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// A component of a native pixel widened to 8 bits as the viewer does.
uint32_t Widen(unsigned long pixel, unsigned long mask) {
    const unsigned long max = mask >> Shift(mask);
    return uint32_t(((pixel & mask) >> Shift(mask)) * 255 / max);
}

unsigned long Native(uint32_t rgb, const Masks& m) {
    const auto part = [](uint32_t c, unsigned long mask) {
        const unsigned long max = mask >> Shift(mask);
        return ((c * max + 127) / 255) << Shift(mask);
    };
    return part(rgb >> 16 & 0xFF, m.red) | part(rgb >> 8 & 0xFF, m.green) | part(rgb & 0xFF, m.blue);
}

// Levels that 3-3-2 bits carry exactly, in blocks, stripes, two-colour
// checks and a smooth part, so that every encoding meets fills, few colours
// and many.
uint32_t GridColour(int x, int y) {
    int r, g, b;
    if (y < 60) {
        r = (x / 40) % 8, g = (y / 20) % 8, b = (x / 80) % 4;
    } else if (y < 120) {
        const bool on = ((x / 4) + (y / 4)) % 2;
        r = on ? 7 : 1, g = on ? 2 : 6, b = on ? 3 : 0;
    } else if (y < 180) {
        r = (x * 7) / kW, g = ((y - 120) * 7) / 60, b = (x + y) % 4;
    } else {
        r = (x * 13 + y * 7) % 8, g = (x * 5 + y * 11) % 8, b = (x * y) % 4;
    }
    return uint32_t(r * 255 / 7) << 16 | uint32_t(g * 255 / 7) << 8 | uint32_t(b * 85);
}

// A few blocks on one background: RRE's servers send raw data for anything
// busier.
uint32_t BlockColour(int x, int y) {
    for (int i = 0; i < 10; ++i) {
        const int left = i * 30 + 5, top = (i * 47) % 200 + 5;
        if (x >= left && x < left + 22 && y >= top && y < top + 17) return GridColour(i * 40, i * 20);
    }
    return GridColour(300, 100);
}

// Smooth gradients for JPEG beside flat blocks.
uint32_t PhotoColour(int x, int y) {
    if (y < 60) return GridColour(x, y);
    const double fx = double(x) / kW, fy = double(y) / kH;
    const auto c = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return c(0.5 + 0.5 * std::sin(fx * 6)) << 16 | c(fy) << 8 | c(0.5 + 0.4 * std::cos(fy * 5 + fx * 3));
}

// The root window's background, and the screen read back.
class XScreen {
public:
    bool Open(const QString& name) {
        m_display = XOpenDisplay(name.toLatin1().constData());
        if (!m_display) return false;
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
        Pixmap pm = XCreatePixmap(m_display, root, kW, kH, unsigned(depth));
        XImage* img = XGetImage(m_display, pm, 0, 0, kW, kH, AllPlanes, ZPixmap);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) XPutPixel(img, x, y, Native(colour(x, y), m_masks));
        GC gc = XCreateGC(m_display, pm, 0, nullptr);
        XPutImage(m_display, pm, gc, img, 0, 0, 0, 0, kW, kH);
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
        XImage* img = XGetImage(m_display, root, 0, 0, kW, kH, AllPlanes, ZPixmap);
        QImage out(kW, kH, QImage::Format_RGB32);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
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
};

// Pixels whose largest component difference passes tolerance.
int Differing(const QImage& a, const QImage& b, int tolerance) {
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

struct EncodingRun {
    const char* name;
    int encoding;
    bool jpeg;
    uint32_t (*colour)(int, int);
};

const EncodingRun kRuns[] = {
    {"Raw", 0, false, GridColour},
    {"RRE", 2, false, BlockColour},
    {"CoRRE", 4, false, BlockColour},
    {"Hextile", 5, false, GridColour},
    {"Zlib", 6, false, GridColour},
    {"Tight", 7, false, GridColour},
    {"Tight with JPEG", 7, true, PhotoColour},
};

}  // namespace

class X11vncDecoders : public SessionTest {
protected:
    // Each encoding preferred in turn on one display; the copy must match.
    void Check(int depth, bool use8Bit) {
        XvfbDisplay xvfb;
        ASSERT_TRUE(xvfb.Start(depth));
        XScreen screen;
        ASSERT_TRUE(screen.Open(xvfb.Name()));
        X11vnc server;
        ASSERT_TRUE(server.Start(xvfb.Name()));
        for (const EncodingRun& run : kRuns) {
            if (run.jpeg && use8Bit) continue;  // JPEG needs 16 bits a pixel or more
            SCOPED_TRACE(run.name);
            screen.Paint(run.colour);
            const QImage expected = screen.Read();
            ClientConnection* s = Open(server.Port(), 1, [&](walllink::VNCOptions& o) {
                o.preferredEncoding = run.encoding;
                o.use8Bit = use8Bit;
                o.enableJpeg = run.jpeg;
                o.noRemoteCursor = true;
            });
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->ClientFormat().bitsPerPixel, use8Bit ? 8 : depth == 16 ? 16 : 32);
            // JPEG is lossy: almost every pixel close, none far off in bulk.
            const int tolerance = run.jpeg ? 40 : 0;
            const int allowed = run.jpeg ? kW * kH / 100 : 0;
            lt::test::WaitFor([&] { return Differing(s->Snapshot(), expected, tolerance) <= allowed; },
                              15000);
            EXPECT_LE(Differing(s->Snapshot(), expected, tolerance), allowed);
            // The server may fall back to another encoding: say which it used.
            std::string used;
            for (int e : {0, 1, 2, 4, 5, 6, 7})
                used += " " + std::to_string(e) + ":" + std::to_string(s->Rectangles(e));
            EXPECT_GT(s->Rectangles(run.encoding), 0u) << "rectangles by encoding" << used;
            if (run.jpeg) {
                EXPECT_GT(s->JpegRectangles(), 0u);
            }
            EXPECT_TRUE(CloseSession());
            ::ReleaseVncViewer();
        }
    }
};

TEST_F(X11vncDecoders, At32Bits) {
    Check(24, false);
}

TEST_F(X11vncDecoders, At16Bits) {
    Check(16, false);
}

TEST_F(X11vncDecoders, At8Bits) {
    Check(24, true);
}
