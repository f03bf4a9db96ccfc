// Decoders and the server's other messages against a scripted server: the
// cases a real server seldom sends (ZlibHex, edges, pseudo-encodings, Tight's
// thresholds) with the expected local copy beside each.
#include <QDir>
#include <random>

#include "FileTransferPanel.h"
#include "ScriptedRfb.h"
#include "SessionFixture.h"

using namespace rfbtest;
using walllink::ClientConnection;

namespace {

constexpr int kW = 64, kH = 48;

uint32_t At(const QImage& img, int x, int y) {
    return img.pixel(x, y) & 0xFFFFFF;
}

// A raw rectangle of the 32-bit format, colour(x, y) relative to it.
Bytes RawRect(int x, int y, int w, int h, const std::function<uint32_t(int, int)>& colour) {
    Bytes b;
    PutRect(b, x, y, w, h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) PutPixel(b, colour(i, j));
    return b;
}

Bytes Update(const std::vector<Bytes>& rects) {
    Bytes b = UpdateHead(int(rects.size()));
    for (const Bytes& r : rects) b.insert(b.end(), r.begin(), r.end());
    return b;
}

void Rgb(Bytes& b, uint32_t rgb) {
    b.push_back(uint8_t(rgb >> 16));
    b.push_back(uint8_t(rgb >> 8));
    b.push_back(uint8_t(rgb));
}

uint32_t Pattern(int x, int y) {
    return uint32_t((x * 37) & 0xFF) << 16 | uint32_t((y * 53) & 0xFF) << 8 | uint32_t((x * y) & 0xFF);
}

}  // namespace

class Decoders : public SessionTest {
protected:
    // Runs the server's updates after the setup; the session stays open for
    // the checks.
    ClientConnection* Serve(const std::function<void(Peer&)>& updates,
                            const std::function<void(walllink::VNCOptions&)>& change = {},
                            const Desktop& desktop = {}) {
        m_server = std::make_unique<ScriptedServer>([updates, desktop](Peer& p) {
            Handshake(p, desktop);
            ReadSetup(p);
            updates(p);
        });
        ClientConnection* s = Open(m_server->Port(), 1, change);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(lt::test::WaitFor([&] { return m_server->Done(); }, 10000));
        return s;
    }
    void TearDown() override {
        SessionTest::TearDown();
        m_server.reset();
    }
    std::unique_ptr<ScriptedServer> m_server;
};

TEST_F(Decoders, AnEmptyUpdateAsksNothingAndLastRectEndsOne) {
    std::atomic<bool> quietAfter{false};
    std::atomic<int> requests{0};
    ClientConnection* s = Serve([&](Peer& p) {
        p.Send(UpdateHead(0));
        // Five announced, LastRect after the first: the next message is read as one.
        Bytes u = UpdateHead(5);
        const Bytes red = RawRect(0, 0, 2, 2, [](int, int) { return 0xFF0000u; });
        u.insert(u.end(), red.begin(), red.end());
        PutRect(u, 0, 0, 0, 0, -224);
        p.Send(u);
        if (AwaitRequest(p) == 1) ++requests;
        p.Send(Update({RawRect(4, 4, 2, 2, [](int, int) { return 0x0000FFu; })}));
        if (AwaitRequest(p) == 1) ++requests;
        quietAfter = p.Silent(300);
    });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(quietAfter);
    const QImage img = s->Snapshot();
    EXPECT_EQ(At(img, 1, 1), 0xFF0000u);
    EXPECT_EQ(At(img, 5, 5), 0x0000FFu);
    EXPECT_EQ(At(img, 3, 3), 0xCCCCCCu);
}

// Within the offscreen screen: Qt would paint scroll bars on worker threads
// whose locks ThreadSanitizer cannot see.
TEST_F(Decoders, ANewSizeMakesAGreyCopyWithoutTheWaitingText) {
    std::atomic<bool> sized{false};
    ClientConnection* s = Serve([&](Peer& p) {
        Bytes u = UpdateHead(1);
        PutRect(u, 0, 0, 400, 300, -223);
        p.Send(u);
        const Bytes r = p.Recv(10);
        sized = r == Bytes{3, 1, 0, 0, 0, 0, 0x01, 0x90, 0x01, 0x2C};
    });
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(sized);  // the next request asks for the new size
    // The window follows on its own thread.
    EXPECT_TRUE(lt::test::WaitFor([&] { return s->Frame()->FullSize() == QSize(400, 300); }, 5000));
    const QImage img = s->Snapshot();
    ASSERT_EQ(img.size(), QSize(400, 300));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ASSERT_EQ(At(img, x, y), 0xCCCCCCu) << x << "," << y;
}

TEST_F(Decoders, TheFirstCopyShowsTheWaitingText) {
    ClientConnection* s = Serve([](Peer&) {});
    ASSERT_NE(s, nullptr);
    const QImage img = s->Snapshot();
    int text = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) text += At(img, x, y) != 0xCCCCCCu;
    EXPECT_GT(text, 20);
}

TEST_F(Decoders, TightThresholdsPalettesAndGradient) {
    const uint32_t colours[3] = {0x102030, 0xA0B0C0, 0xFF00FF};
    const int gw = 20, gh = 6;
    const auto smooth = [](int x, int y) {
        return uint32_t(40 + x * 9 + y * 3) << 16 | uint32_t(200 - x * 5 + y * 7) << 8 | uint32_t(x * y * 2);
    };
    ClientConnection* s = Serve([&](Peer& p) {
        Deflater z0, z1, z2;
        Bytes u = UpdateHead(4);
        // A palette of three: 11 index bytes come raw, 12 compressed on stream 0.
        for (int w : {11, 12}) {
            PutRect(u, 0, w == 11 ? 0 : 1, w, 1, 7);
            u.push_back(0x40);
            u.push_back(1);
            u.push_back(2);
            for (uint32_t c : colours) Rgb(u, c);
            Bytes idx;
            for (int i = 0; i < w; ++i) idx.push_back(uint8_t(i % 3));
            if (w == 11) idx[10] = 200;  // past the palette: its first colour
            if (w == 11) {
                u.insert(u.end(), idx.begin(), idx.end());
            } else {
                const Bytes c = z0.Compress(idx);
                PutCompactLength(u, c.size());
                u.insert(u.end(), c.begin(), c.end());
            }
        }
        // Two colours at one bit a pixel, rows of 10 padded to 2 bytes, on stream 2.
        PutRect(u, 0, 4, 10, 8, 7);
        u.push_back(0x40 | 0x20);
        u.push_back(1);
        u.push_back(1);
        Rgb(u, 0x00FF00);
        Rgb(u, 0x0000FF);
        Bytes bits;
        for (int y = 0; y < 8; ++y) {
            uint16_t row = 0;
            for (int x = 0; x < 10; ++x)
                if ((x + y) % 3 == 0) row |= uint16_t(0x8000 >> x);
            bits.push_back(uint8_t(row >> 8));
            bits.push_back(uint8_t(row));
        }
        Bytes c = z2.Compress(bits);
        PutCompactLength(u, c.size());
        u.insert(u.end(), c.begin(), c.end());
        // The gradient filter on stream 1: each component sent as its
        // difference from left + above - above-left.
        PutRect(u, 30, 20, gw, gh, 7);
        u.push_back(0x40 | 0x10);
        u.push_back(2);
        Bytes diff;
        const auto comp = [&](int x, int y, int k) -> int {
            if (x < 0 || y < 0) return 0;
            return int(smooth(x, y) >> (16 - 8 * k)) & 0xFF;
        };
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x)
                for (int k = 0; k < 3; ++k) {
                    const int pred =
                        std::clamp(comp(x - 1, y, k) + comp(x, y - 1, k) - comp(x - 1, y - 1, k), 0, 255);
                    diff.push_back(uint8_t(comp(x, y, k) - pred));
                }
        c = z1.Compress(diff);
        PutCompactLength(u, c.size());
        u.insert(u.end(), c.begin(), c.end());
        p.Send(u);
        AwaitRequest(p);
    });
    ASSERT_NE(s, nullptr);
    const QImage img = s->Snapshot();
    for (int x = 0; x < 11; ++x) EXPECT_EQ(At(img, x, 0), colours[x == 10 ? 0 : x % 3]) << x;
    for (int x = 0; x < 12; ++x) EXPECT_EQ(At(img, x, 1), colours[x % 3]) << x;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(At(img, x, 4 + y), (x + y) % 3 == 0 ? 0x0000FFu : 0x00FF00u) << x << "," << y;
    EXPECT_EQ(At(img, 10, 4), 0xCCCCCCu);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x)
            EXPECT_EQ(At(img, 30 + x, 20 + y), smooth(x, y) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(s->Rectangles(7), 4u);
}

TEST_F(Decoders, ZlibHexTilesLongerThanTheirBuffer) {
    std::mt19937 random(7);
    std::vector<uint32_t> noise(256);
    for (uint32_t& n : noise) n = random() & 0xFFFFFF;
    ClientConnection* s = Serve([&](Peer& p) {
        Deflater raw(0), encoded;
        Bytes u = UpdateHead(1);
        PutRect(u, 0, 0, 32, 16, 8);
        // A raw tile cut into many flushed pieces: longer compressed than 1052 bytes.
        Bytes pixels;
        for (uint32_t n : noise) PutPixel(pixels, n);
        const Bytes c = raw.Compress(pixels, 128);
        EXPECT_GT(c.size(), 1052u);
        u.push_back(32);
        Put16(u, uint32_t(c.size()));
        u.insert(u.end(), c.begin(), c.end());
        // An encoded tile: background, foreground, two subrectangles.
        Bytes tile;
        PutPixel(tile, 0x112233);
        PutPixel(tile, 0xEEDDCC);
        tile.push_back(2);
        tile.push_back(0x11);  // at 1,1
        tile.push_back(0x32);  // 4 x 3
        tile.push_back(0xA8);  // at 10,8
        tile.push_back(0x57);  // 6 x 8
        const Bytes e = encoded.Compress(tile);
        u.push_back(64 | 2 | 4 | 8);
        Put16(u, uint32_t(e.size()));
        u.insert(u.end(), e.begin(), e.end());
        p.Send(u);
        AwaitRequest(p);
    });
    ASSERT_NE(s, nullptr);
    const QImage img = s->Snapshot();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(At(img, x, y), noise[size_t(y * 16 + x)]) << x << "," << y;
    const auto inside = [](int x, int y, int l, int t, int w, int h) {
        return x >= l && x < l + w && y >= t && y < t + h;
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool fore = inside(x, y, 1, 1, 4, 3) || inside(x, y, 10, 8, 6, 8);
            EXPECT_EQ(At(img, 16 + x, y), fore ? 0xEEDDCCu : 0x112233u) << x << "," << y;
        }
}

TEST_F(Decoders, CursorShapesAndTheCursorDrawnOverTheCopy) {
    // A rich 4 x 3 cursor, hotspot 1,1, its mask leaving the corners out.
    const auto cursor = [](int32_t encoding) {
        Bytes u = UpdateHead(1);
        PutRect(u, 1, 1, 4, 3, encoding);
        if (encoding == -239) {
            for (int i = 0; i < 12; ++i) PutPixel(u, 0xFFFF00);
        } else {
            Rgb(u, 0xFFFF00);
            Rgb(u, 0x000000);
            for (int i = 0; i < 3; ++i) u.push_back(0xF0);
        }
        for (uint8_t row : {0x60, 0xF0, 0x60}) u.push_back(row);
        return u;
    };
    const auto base = [] { return Update({RawRect(0, 0, 20, 20, [](int, int) { return 0x204060u; })}); };
    for (int32_t encoding : {-239, -240}) {
        SCOPED_TRACE(encoding);
        // Not drawn at all when the remote cursor is off; the stream stays in step.
        ClientConnection* s = Serve(
            [&](Peer& p) {
                p.Send(base());
                AwaitRequest(p);
                p.Send(cursor(encoding));
                AwaitRequest(p);
                p.Send(Update({RawRect(2, 2, 1, 1, [](int, int) { return 0x00FF00u; })}));
                AwaitRequest(p);
            },
            [](walllink::VNCOptions& o) { o.noRemoteCursor = true; });
        ASSERT_NE(s, nullptr);
        QImage img = s->Snapshot();
        EXPECT_EQ(At(img, 2, 2), 0x00FF00u);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                if (x != 2 || y != 2) {
                    ASSERT_EQ(At(img, x, y), 0x204060u) << x << "," << y;
                }
            }
        EXPECT_TRUE(CloseSession());
        m_server.reset();
        ::ReleaseVncViewer();

        // Drawn at the pointer position, kept on top of what is drawn under
        // it, and the copy restored where it leaves.
        s = Serve([&](Peer& p) {
            p.Send(base());
            AwaitRequest(p);
            Bytes u = cursor(encoding);
            u[3] = 2;
            PutRect(u, 10, 10, 0, 0, -232);
            p.Send(u);
            AwaitRequest(p);
            p.Send(Update({RawRect(8, 8, 6, 6, [](int, int) { return 0x00FF00u; })}));
            AwaitRequest(p);
        });
        ASSERT_NE(s, nullptr);
        img = s->Snapshot();
        // Cursor pixel (c, r) lies at 9 + c, 9 + r.
        EXPECT_EQ(At(img, 10, 9), 0xFFFF00u);
        EXPECT_EQ(At(img, 9, 10), 0xFFFF00u);
        EXPECT_EQ(At(img, 9, 9), 0x00FF00u);  // outside the mask
        EXPECT_EQ(At(img, 13, 13), 0x00FF00u);
        EXPECT_TRUE(CloseSession());
        m_server.reset();
        ::ReleaseVncViewer();
    }
}

TEST_F(Decoders, RectanglesPastTheEdgeAreReadWholeAndClipped) {
    ClientConnection* s = Serve([&](Peer& p) {
        Bytes u = UpdateHead(6);
        // Raw, RRE, CoRRE and Hextile reaching past the right and bottom edges.
        const Bytes raw = RawRect(kW - 2, kH - 2, 10, 10, [](int, int) { return 0x0A0B0Cu; });
        u.insert(u.end(), raw.begin(), raw.end());
        PutRect(u, kW - 4, 0, 10, 10, 2);
        Put32(u, 1);
        PutPixel(u, 0x111111);
        PutPixel(u, 0x222222);
        Put16(u, 2);
        Put16(u, 2);
        Put16(u, 500);
        Put16(u, 6);
        PutRect(u, 0, kH - 4, 10, 10, 4);
        Put32(u, 1);
        PutPixel(u, 0x333333);
        PutPixel(u, 0x444444);
        for (uint8_t v : {1, 1, 4, 200}) u.push_back(v);
        PutRect(u, kW - 8, 20, 24, 8, 5);
        u.push_back(2);
        PutPixel(u, 0x555555);
        u.push_back(0);  // the second tile keeps the background
        // CopyRect from a source past the edge, and to a place past it.
        PutRect(u, 0, 0, 8, 8, 1);
        Put16(u, 1000);
        Put16(u, 1000);
        PutRect(u, kW - 3, 30, 8, 8, 1);
        Put16(u, kW - 8);
        Put16(u, 20);
        p.Send(u);
        AwaitRequest(p);
        p.Send(Update({RawRect(0, 0, 1, 1, [](int, int) { return 0x00FF00u; })}));
        AwaitRequest(p);
    });
    ASSERT_NE(s, nullptr);
    const QImage img = s->Snapshot();
    EXPECT_EQ(At(img, kW - 1, kH - 1), 0x0A0B0Cu);
    EXPECT_EQ(At(img, kW - 4, 0), 0x111111u);
    EXPECT_EQ(At(img, kW - 1, 5), 0x222222u);
    EXPECT_EQ(At(img, 0, kH - 4), 0x333333u);
    EXPECT_EQ(At(img, 2, kH - 1), 0x444444u);
    EXPECT_EQ(At(img, 6, kH - 3), 0x333333u);
    EXPECT_EQ(At(img, kW - 1, 27), 0x555555u);
    EXPECT_EQ(At(img, kW - 1, 37), 0x555555u);  // copied from the Hextile area
    EXPECT_EQ(At(img, 0, 0), 0x00FF00u);
    EXPECT_EQ(At(img, 1, 1), 0xCCCCCCu);
}

TEST_F(Decoders, CopyRectMovesAreas) {
    ClientConnection* s = Serve([&](Peer& p) {
        Bytes u = Update({RawRect(0, 0, 16, 16, Pattern)});
        p.Send(u);
        AwaitRequest(p);
        u = UpdateHead(2);
        PutRect(u, 30, 20, 16, 16, 1);
        Put16(u, 0);
        Put16(u, 0);
        // Overlapping its source: the move reads the area before writing it.
        PutRect(u, 2, 0, 16, 16, 1);
        Put16(u, 0);
        Put16(u, 0);
        p.Send(u);
        AwaitRequest(p);
    });
    ASSERT_NE(s, nullptr);
    const QImage img = s->Snapshot();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            ASSERT_EQ(At(img, 30 + x, 20 + y), Pattern(x, y)) << x << "," << y;
            ASSERT_EQ(At(img, 2 + x, y), Pattern(x, y)) << x << "," << y;
        }
    EXPECT_EQ(s->Rectangles(1), 2u);
    // The frame's view paints the copy unscaled from its corner.
    lt::test::Pump(50);
    const QImage shown = s->Frame()->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(kW, kH));
    EXPECT_EQ(At(shown, 31, 21), Pattern(1, 1));
    EXPECT_EQ(At(shown, 40, 30), At(img, 40, 30));
    EXPECT_EQ(s->options.sessionWindow.data(), s->Frame());
}

TEST_F(Decoders, ColourMapBellAndCutTextKeepTheStreamInStep) {
    ClientConnection* s = Serve([&](Peer& p) {
        Bytes u{1, 0, 0, 0, 0, 2};
        u.insert(u.end(), 12, 0x7F);
        u.push_back(2);
        const std::string text = "remote text";
        u.insert(u.end(), {3, 0, 0, 0});
        Put32(u, uint32_t(text.size()));
        PutText(u, text);
        p.Send(u);
        p.Send(Update({RawRect(0, 0, 1, 1, [](int, int) { return 0x00FF00u; })}));
        AwaitRequest(p);
    });
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(At(s->Snapshot(), 0, 0), 0x00FF00u);
    EXPECT_TRUE(s->Running());
}

TEST_F(Decoders, AnUnknownMessageEndsTheSessionWithItsBox) {
    ClientConnection* s = Serve([&](Peer& p) { p.Send(Bytes{77}); });
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(lt::test::WaitFor([&] { return Current() == nullptr; }));
    lt::test::Pump(100);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Text("WallLink_Unhandled_message_type"));
}

// A true-colour format the viewer takes over as the server announces it:
// pixels of an odd number of bits or of more than 4 bytes are read as whole
// bytes, drawn where the width is one the viewer draws, and skipped whole
// otherwise, so the LastRect update after them is still read as one.
TEST_F(Decoders, PixelsOfUnusualWidthsAreReadInStep) {
    const auto format = [](uint8_t bits, uint8_t depth, uint16_t max, const uint8_t shift[3]) {
        Bytes f{bits, depth, 0, 1};
        for (int i = 0; i < 3; ++i) Put16(f, max);
        f.insert(f.end(), shift, shift + 3);
        f.resize(16, 0);
        return f;
    };
    const uint8_t shifts444[3] = {8, 4, 0}, shifts888[3] = {16, 8, 0}, past[3] = {40, 8, 0};
    struct Case {
        const char* name;
        Bytes format;
        Bytes update;
        std::vector<std::pair<QPoint, uint32_t>> expected;
    };
    std::vector<Case> cases;
    {
        // 64 bits a pixel: RRE and CoRRE read whole, nothing drawn.
        Case c{"RRE and CoRRE at 8 bytes a pixel", format(64, 24, 255, shifts888), UpdateHead(2), {}};
        for (const int32_t encoding : {2, 4}) {
            PutRect(c.update, 0, 0, 10, 10, encoding);
            Put32(c.update, 1);
            c.update.insert(c.update.end(), 8, 0x11);  // background
            c.update.insert(c.update.end(), 8, 0x22);  // the subrectangle's colour
            if (encoding == 2) {
                for (uint32_t v : {1, 1, 2, 2}) Put16(c.update, v);
            } else {
                for (uint8_t v : {1, 1, 2, 2}) c.update.push_back(v);
            }
        }
        c.expected = {{QPoint(0, 0), 0xCCCCCCu}, {QPoint(1, 1), 0xCCCCCCu}};
        cases.push_back(c);
    }
    {
        // 12 bits a pixel in 2 bytes: Tight's copied pixels and raw ones alike.
        Case c{"Tight at 12 bits a pixel", format(12, 12, 15, shifts444), UpdateHead(2), {}};
        PutRect(c.update, 0, 0, 7, 1, 7);
        c.update.push_back(0x00);  // copy filter, stream 0: 14 bytes, so compressed
        const uint16_t pixels[7] = {0x0F00, 0x00F0, 0x000F, 0x0FFF, 0x0000, 0x0880, 0x0F0F};
        Bytes data;
        for (uint16_t v : pixels) {
            data.push_back(uint8_t(v));
            data.push_back(uint8_t(v >> 8));
        }
        const Bytes z = Deflater().Compress(data);
        PutCompactLength(c.update, z.size());
        c.update.insert(c.update.end(), z.begin(), z.end());
        PutRect(c.update, 10, 0, 1, 1, 0);
        c.update.push_back(0xF0);
        c.update.push_back(0x00);
        const uint32_t colours[7] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x888800, 0xFF00FF};
        for (int i = 0; i < 7; ++i) c.expected.push_back({QPoint(i, 0), colours[i]});
        c.expected.push_back({QPoint(10, 0), 0x00FF00u});
        cases.push_back(c);
    }
    {
        // Red shifted past the 32 bits: it stays dark. Raw pixels and Tight's
        // gradient, which takes the components apart and puts them together.
        Case c{"A shift past the pixel", format(32, 24, 127, past), UpdateHead(2), {}};
        PutRect(c.update, 0, 0, 1, 1, 0);
        Put32(c.update, 0xFFFFFFFF);
        PutRect(c.update, 0, 1, 4, 1, 7);
        c.update.push_back(0x40);
        c.update.push_back(2);  // gradient: 16 bytes, so compressed
        Bytes data;
        for (int i = 0; i < 4; ++i) Put32(data, i == 0 ? 0xFFFF7F7F : 0);
        const Bytes z = Deflater().Compress(data);
        PutCompactLength(c.update, z.size());
        c.update.insert(c.update.end(), z.begin(), z.end());
        c.expected = {{QPoint(0, 0), 0x00FFFFu}};
        for (int i = 0; i < 4; ++i) c.expected.push_back({QPoint(i, 1), 0x00FFFFu});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> requests{0};
        Desktop desktop;
        desktop.format = c.format;
        ClientConnection* s = Serve(
            [&](Peer& p) {
                p.Send(c.update);
                requests += AwaitRequest(p) == 1;
                Bytes last = UpdateHead(1);
                PutRect(last, 0, 0, 0, 0, -224);
                p.Send(last);
                requests += AwaitRequest(p) == 1;
            },
            {}, desktop);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(requests, 2);
        EXPECT_TRUE(s->Running());
        const QImage img = s->Snapshot();
        for (const auto& [at, colour] : c.expected) EXPECT_EQ(At(img, at.x(), at.y()), colour) << at.x();
        EXPECT_TRUE(CloseSession());
        m_server.reset();
        ::ReleaseVncViewer();
    }
}

class FileTransferMessages : public Decoders {};

TEST_F(FileTransferMessages, AreReadWholeAndUnaskedDataIsCancelled) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    Bytes cancel;
    std::atomic<int> drawn{0};
    ClientConnection* s = Serve([&](Peer& p) {
        // A folder-tree reply: only its 8-byte header.
        p.Send(Bytes{130, 0x80, 0, 3, 0, 20, 0, 20});
        p.Send(Update({RawRect(0, 0, 1, 1, [](int, int) { return 0x00FF00u; })}));
        drawn += AwaitRequest(p) == 1;
        // A listing: the folder first, then the file, whatever the order sent.
        Bytes list{130, 0, 0, 2, 0, 10, 0, 10};
        Put32(list, 10);
        Put32(list, 1700000000);
        Put32(list, 0xFFFFFFFF);
        Put32(list, 1700000001);
        PutText(list, std::string("b.txt\0Ab\0", 9));
        list.push_back(0);
        p.Send(list);
        // Download data nobody asked for.
        p.Send(Bytes{131, 0, 0, 5, 0, 5, 'h', 'e', 'l', 'l', 'o'});
        cancel = p.Recv(4 + size_t(Text("WallLink_FT_Cancel_Transfer").size()));
        // A failure with no download in progress, an upload cancel.
        p.Send(Bytes{133, 0, 0, 4, 'n', 'o', 'p', 'e'});
        p.Send(Bytes{132, 0, 0, 2, 'n', 'o'});
        p.Send(Update({RawRect(1, 0, 1, 1, [](int, int) { return 0x0000FFu; })}));
        drawn += AwaitRequest(p) == 1;
    });
    QDir::setCurrent(before);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(drawn, 2);
    Bytes expected{134, 0};
    const QByteArray text = Text("WallLink_FT_Cancel_Transfer").toLatin1();
    Put16(expected, uint32_t(text.size()));
    expected.insert(expected.end(), text.begin(), text.end());
    EXPECT_EQ(cancel, expected);
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    EXPECT_TRUE(Boxes().empty());
    const QImage img = s->Snapshot();
    EXPECT_EQ(At(img, 0, 0), 0x00FF00u);
    EXPECT_EQ(At(img, 1, 0), 0x0000FFu);
    EXPECT_EQ(s->FileTransfer().StatusText(), Text("WallLink_FT_Cancel_Transfer"));
    const auto& items = s->FileTransfer().RemoteList().Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].name, QStringLiteral("Ab"));
    EXPECT_EQ(items[0].size, QStringLiteral("<Folder>"));
    EXPECT_EQ(items[1].name, QStringLiteral("b.txt"));
    EXPECT_EQ(items[1].size, QStringLiteral("10"));
}
