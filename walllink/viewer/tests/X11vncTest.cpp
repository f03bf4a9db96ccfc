// The decoders against x11vnc serving an Xvfb display that each run starts
// at the depth it needs: the local copy must equal the X screen as the
// client's pixel format carries it.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "SessionFixture.h"
#include "X11Peers.h"

using namespace rfbtest;
using namespace x11peers;
using walllink::ClientConnection;

namespace {

constexpr int kW = 320, kH = 240;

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

class X11vncScaling : public SessionTest {};

// Fitted into half its size, the view shows the screen stretched smoothly.
TEST_F(X11vncScaling, FitWindowShowsTheScreenHalved) {
    XvfbDisplay xvfb;
    ASSERT_TRUE(xvfb.Start(24));
    XScreen screen;
    ASSERT_TRUE(screen.Open(xvfb.Name()));
    X11vnc server;
    ASSERT_TRUE(server.Start(xvfb.Name()));
    screen.Paint(GridColour);
    const QImage full = screen.Read();
    ClientConnection* s = Open(server.Port(), 2, [](walllink::VNCOptions& o) {
        o.fitWindow = true;
        o.noRemoteCursor = true;
    });
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(lt::test::WaitFor([&] { return Differing(s->Snapshot(), full, 0) == 0; }, 15000));
    walllink::SessionFrame* f = s->Frame();
    const QSize half(kW / 2, kH / 2);
    for (int i = 0; i < 5 && f->Scroll()->size() != half; ++i) {
        f->resize(f->size() + half - f->Scroll()->size());
        lt::test::WaitFor([&] { return f->Scroll()->size() == half; }, 1000);
    }
    ASSERT_EQ(f->Scroll()->size(), half);
    EXPECT_EQ(s->options.scaleNum, 1);
    EXPECT_EQ(s->options.scaleDen, 2);
    const QImage shown = f->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), half);
    const QImage expected = full.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_LE(Differing(shown, expected, 8), half.width() * half.height() / 100);
    // Not the screen's top-left quarter as it stands: it was stretched.
    EXPECT_GT(Differing(shown, full.copy(QRect(QPoint(0, 0), half)), 8), half.width() * half.height() / 4);
}
