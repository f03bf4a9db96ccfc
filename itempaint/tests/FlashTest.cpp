// Flash items: the header reader and play time over movies written byte by
// byte, the renderer's transport over a recording player, the host's scheme
// handler, and Ruffle playing movies in its hidden web view under Xvfb
// (Chromium without its sandbox, as root, and without the GPU).
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineUrlRequestInterceptor>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QApplication>

#include "DIBFixture.h"
#include "FlashRender.h"
#include "SwfHeader.h"
#include "WebEngineTestApp.h"
#include "ltsupport/SwfWriter.h"

using lt::ComPtr;
using ltsupport::SwfMovie;
using ltsupport::SwfRect;

using lt::testing::Pump;
using lt::testing::WaitFor;

namespace {

// Set by main before the tests run; the Ruffle tests skip when it is null.
QApplication* g_app = nullptr;

// Compares the four channels one by one, alpha included. 0xFF336699 and 0xFF30689C differ by 3, 2
// and 3 and count as near; a difference of 7 in one channel does not. The casts to int keep the
// subtraction from wrapping below zero.
bool Near(uint32_t a, uint32_t b, int tolerance = 6) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
    return true;
}

class Flash : public lt::testing::DIBFixture {
protected:
    void SetUp() override {
        DIBFixture::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        DIBFixture::TearDown();
        // These three settings outlast a test, so they are put back here; the Ruffle tests further
        // down need the usual player and folder.
        SetFlashPlayerFactory(nullptr);
        CFlashAXContainer::SetRuffleFolder(QString());
        SetSwfSizeLimit(0);
    }
    QString Write(const char* name, const std::vector<uint8_t>& bytes) {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(ltsupport::WriteBytes(path, bytes));
        return path;
    }
    // scale is 0 to show all, 1 for no border and 2 for an exact fit, as the host page test below
    // spells out. The path is not checked here, so an item can name a missing movie.
    ComPtr<IItem> FlashItem(const QString& path, int scale = 0, int transparent = 0) {
        ComPtr<IItem> item = Item(ITEM_FLASH);
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(path);
        ComPtr<IFlash> flash = FaceOf<IFlash>(item.Get());
        flash->SetSacleMode(scale);
        flash->SetTransparent(transparent);
        return item;
    }
    // Any renderer made sets the media-player mark.
    void Mark() { ASSERT_NE(Make<CDIBRender>(Item(ITEM_CLOCK).Get(), 8, 8), nullptr); }
    QTemporaryDir m_dir;
};

// rate is in 1/256 frames per second, as the SWF header stores it: 0x1800 is 24 and 0x0C80 is
// 12.5. A movie written without a background makes the reader return E_FAIL.
std::vector<uint8_t> Header(uint16_t rate, uint16_t frames, bool background = true) {
    SwfMovie m;
    m.rate = rate;
    m.frames = frames;
    m.background = background;
    return ltsupport::SwfPlain(m);
}

// ---------------------------------------------------------------------------
// Header and play time

TEST_F(Flash, ReaderWaitsForTheMediaPlayerMark) {
    // First thing in its process: no renderer has been made yet.
    const QString path = Write("a.swf", Header(0x1800, 240));
    SSwfHeader h;
    int32_t ms = -1;
    EXPECT_EQ(ReadSwfHeader(path, &h), E_FAIL);
    // The file is good: the same call succeeds once Mark has run. Until then the refusal must
    // leave ms as it was.
    EXPECT_EQ(GetFlashTime(path, &ms), E_FAIL);
    EXPECT_EQ(ms, -1);
    Mark();
    EXPECT_EQ(GetFlashTime(path, &ms), S_OK);
    EXPECT_EQ(ms, 10000);
}

TEST_F(Flash, HeaderAndPlayTimeOfGeneratedFiles) {
    Mark();
    // status is what ReadSwfHeader returns. rate and frames are what the header struct holds
    // afterwards, also on failure: without a background both are already filled in when E_FAIL
    // comes back. ms is what GetFlashTime leaves behind.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        HRESULT status;
        uint16_t rate, frames;
        int32_t ms;  // -1: untouched
    };
    std::vector<uint8_t> notSwf = Header(0x1800, 1);
    notSwf[1] = 'X';
    std::vector<uint8_t> damaged = ltsupport::SwfCompressed(Header(0x1800, 24));
    // The first 8 bytes of a compressed file are stored plain and two bytes of zlib header follow,
    // so the damage from byte 10 on hits the compressed data itself and has to be caught while
    // unpacking.
    for (size_t i = 10; i < damaged.size(); ++i) damaged[i] ^= 0x5A;
    // Four 15-bit fields after the 5-bit count need 65 bits, which is nine bytes. The reader has
    // to notice the end of the data and fail.
    std::vector<uint8_t> cut = {'F', 'W', 'S', 8,    20,
                                0,   0,   0,   0x78, 0x00};  // 15-bit fields, two bytes of them
    // Field count 0: four zeros, the rate at byte 9.
    std::vector<uint8_t> zeroRect = {'F',  'W',  'S', 8, 20,   0,    0, 0, 0x00,
                                     0x00, 0x0C, 100, 0, 0x43, 0x02, 1, 2, 3};
    // Overwrites the length stated at bytes 4 to 7, low byte first, in an otherwise good
    // compressed file. 4 is less than the fixed header alone and 0xFFFFFFFF is the largest value
    // the field can hold; both must be refused.
    auto stated = [](uint32_t length) {
        std::vector<uint8_t> c = ltsupport::SwfCompressed(Header(0x1800, 24));
        for (int i = 0; i < 4; ++i) c[4 + size_t(i)] = uint8_t(length >> (8 * i));
        return c;
    };
    // Play time is frames times 1000 divided by the rate: 100 frames at 12 per second give 8333. A
    // rate of 0 leaves the header valid but gives no time. The slowest case comes to 65535 * 256 *
    // 1000 = 16776960000 ms and is held at INT32_MAX.
    const std::vector<Case> cases = {
        {"24fps", Header(0x1800, 240), S_OK, 0x1800, 240, 10000},
        {"12.5fps", Header(0x0C80, 25), S_OK, 0x0C80, 25, 2000},
        {"12fps", Header(0x0C00, 100), S_OK, 0x0C00, 100, 8333},
        {"24fps.cws", ltsupport::SwfCompressed(Header(0x1800, 240)), S_OK, 0x1800, 240, 10000},
        {"12.5fps.cws", ltsupport::SwfCompressed(Header(0x0C80, 25)), S_OK, 0x0C80, 25, 2000},
        {"zero-rect", zeroRect, S_OK, 0x0C00, 100, 8333},
        {"not-swf", notSwf, E_UNEXPECTED, 0, 0, -1},
        {"damaged", damaged, E_UNEXPECTED, 0, 0, -1},
        {"short", {'F', 'W', 'S', 8, 0, 0}, E_UNEXPECTED, 0, 0, -1},
        {"cut-rect", cut, E_FAIL, 0, 0, -1},
        {"no-background", Header(0x1800, 48, false), E_FAIL, 0x1800, 48, -1},
        {"stated-4", stated(4), E_UNEXPECTED, 0, 0, -1},
        {"stated-max", stated(0xFFFFFFFFu), E_UNEXPECTED, 0, 0, -1},
        {"rate-0", Header(0x0000, 10), S_OK, 0, 10, -1},
        // 65535 frames at 1/256 frame per second: beyond 32 bits of ms.
        {"slowest", Header(0x0001, 65535), S_OK, 0x0001, 65535, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.bytes);
        SSwfHeader h;
        EXPECT_EQ(ReadSwfHeader(path, &h), c.status);
        EXPECT_EQ(h.frameRate, c.rate);
        EXPECT_EQ(h.frameCount, c.frames);
        int32_t ms = -1;
        const HRESULT time = GetFlashTime(path, &ms);
        // Three outcomes: a time was expected; the header is good but has no usable rate, which is
        // E_FAIL; or the header itself failed and its status is passed on.
        EXPECT_EQ(time, c.ms >= 0 ? S_OK : (c.status == S_OK ? E_FAIL : c.status));
        EXPECT_EQ(ms, c.ms);
    }

    // Field value 0x1DF8; the rest of what the header holds.
    SwfMovie m;
    m.rate = 0x1DF8;
    m.width = 550;
    m.height = 400;
    m.backgroundRgb = 0x123456;
    SSwfHeader h;
    ASSERT_EQ(ReadSwfHeader(Write("full.swf", ltsupport::SwfCompressed(ltsupport::SwfPlain(m))), &h), S_OK);
    // 0x1DF8 is 7672, and 7672 / 256 = 29.96875, which a double holds exactly.
    EXPECT_DOUBLE_EQ(h.FramesPerSecond(), 29.96875);
    EXPECT_EQ(std::string(h.signature, 3), "CWS");
    EXPECT_EQ(h.version, 8);
    // The rectangle is in twips, 20 to a pixel: 550 * 20 = 11000 and 400 * 20 = 8000.
    EXPECT_EQ(h.xmax, 11000);
    EXPECT_EQ(h.ymax, 8000);
    EXPECT_EQ(h.xmin, 0);
    EXPECT_EQ((int(h.red) << 16) | (int(h.green) << 8) | h.blue, 0x123456);
    // The stated length is that of the unpacked movie, although the file read was compressed.
    EXPECT_EQ(h.fileLength, uint32_t(ltsupport::SwfPlain(m).size()));

    // A missing file; a file beyond the size bound.
    EXPECT_EQ(ReadSwfHeader(m_dir.filePath(QStringLiteral("none.swf")), &h), E_UNEXPECTED);
    SetSwfSizeLimit(16);
    EXPECT_EQ(ReadSwfHeader(Write("big.swf", Header(0x1800, 24)), &h), E_UNEXPECTED);
}

// ---------------------------------------------------------------------------
// Renderer transport over a recording player

struct SPlayerLog {
    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<int32_t> frames;
    int32_t totalFrames = 0;
    IFlashDrawer* drawer = nullptr;
};
// Global because the factory lambdas capture nothing, so the players they make have no other way
// to reach the test.
SPlayerLog g_log;

class CRecordingPlayer : public CFlashPlayer {
public:
    HRESULT Load(IFlashDrawer* drawer) override {
        Log("Load");
        g_log.drawer = drawer;
        return S_OK;
    }
    HRESULT Play() override { return Log("Play"), S_OK; }
    HRESULT Stop() override { return Log("Stop"), S_OK; }
    int32_t GetTotalFrames() override { return g_log.totalFrames; }
    void GotoFrame(int32_t frame) override {
        Log("GotoFrame");
        g_log.frames.push_back(frame);
    }
    static void Log(const char* what) {
        std::lock_guard lock(g_log.lock);
        g_log.calls.emplace_back(what);
    }
};

class FlashTransport : public Flash {
protected:
    void SetUp() override {
        Flash::SetUp();
        // The log outlives each test, so what the last one recorded goes first. TearDown of the
        // base fixture takes the factory out again.
        g_log.calls.clear();
        g_log.frames.clear();
        g_log.totalFrames = 25;
        SetFlashPlayerFactory([]() -> CFlashPlayer* { return new CRecordingPlayer; });
    }
};

TEST_F(FlashTransport, PlayPauseStopAndTheirRepeats) {
    const QString path = Write("a.swf", Header(0x0C80, 25));
    CFlashRender* r = Make<CFlashRender>(FlashItem(path).Get(), 32, 16);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(g_log.drawer, static_cast<IFlashDrawer*>(r));
    EXPECT_EQ(r->IsRecordable(), 1);
    EXPECT_EQ(r->ColorKey(), 0u);
    EXPECT_EQ(r->BackgroundColor(), 0xFF336699u);
    EXPECT_EQ(r->HeaderFrameCount(), 25);
    EXPECT_EQ(r->GetDrawRect(), QRect(0, 0, 32, 16));
    EXPECT_EQ(r->GetMoviePath(), path);
    EXPECT_EQ(r->Pause(), S_FALSE);
    EXPECT_EQ(r->Stop(), S_OK);
    EXPECT_EQ(r->Stop(), S_FALSE);
    EXPECT_EQ(r->Play(), S_OK);
    EXPECT_EQ(r->Play(), S_FALSE);
    EXPECT_EQ(r->Pause(), S_OK);
    // The renderer holds repeats back: the early Pause, the second Stop and the second Play return
    // S_FALSE and leave no entry. The first Stop does get through although nothing was playing,
    // and Pause arrives at the player as Stop.
    EXPECT_EQ(g_log.calls, (std::vector<std::string>{"Load", "Stop", "Play", "Stop"}));

    // Without a container.
    SetFlashPlayerFactory([]() -> CFlashPlayer* { return nullptr; });
    CFlashRender* bare = Make<CFlashRender>(FlashItem(path).Get(), 32, 16);
    ASSERT_NE(bare, nullptr);
    // Play and Stop need a player and fail without one; Pause gives S_FALSE because nothing is
    // playing.
    EXPECT_EQ(bare->Play(), E_FAIL);
    EXPECT_EQ(bare->Stop(), E_FAIL);
    EXPECT_EQ(bare->Pause(), S_FALSE);
}

TEST_F(FlashTransport, SeekingSendsThePlayerToTheFrameOfThePosition) {
    CFlashRender* r = Make<CFlashRender>(FlashItem(Write("a.swf", Header(0x0C80, 200))).Get(), 32, 16);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SetPosition(100), S_OK);
    EXPECT_EQ(r->FrameCounter(), 100);
    // Positions count output frames of 40 ms and the movie runs at 12.5 frames per second, 80 ms
    // each, so position 100 is 4000 ms or movie frame 50.
    EXPECT_EQ(g_log.frames, std::vector<int32_t>{50});
    // Past the end: the last frame.
    EXPECT_EQ(r->SetPosition(10000), S_OK);
    // Position 10000 would be frame 5000. The bound is the header's 200, not the 25 the player
    // reports.
    EXPECT_EQ(g_log.frames.back(), 200);

    // A movie of one frame, by its header or as the player reports it, and
    // a movie without a header are never sent to a frame.
    g_log.frames.clear();
    CFlashRender* one = Make<CFlashRender>(FlashItem(Write("one.swf", Header(0x0C80, 1))).Get(), 32, 16);
    EXPECT_EQ(one->SetPosition(100), S_OK);
    CFlashRender* none =
        Make<CFlashRender>(FlashItem(m_dir.filePath(QStringLiteral("missing.swf"))).Get(), 32, 16);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->BackgroundColor(), 0xFF000000u);
    EXPECT_EQ(none->SetPosition(100), S_OK);
    // r has 200 frames by its header, but a player that reports one frame is enough to hold the
    // seek back. The position is still accepted with S_OK.
    g_log.totalFrames = 1;
    EXPECT_EQ(r->SetPosition(100), S_OK);
    EXPECT_TRUE(g_log.frames.empty());

    // Without a surface; another kind.
    auto fresh = ComPtr<CFlashRender>::Adopt(new CFlashRender);
    EXPECT_EQ(fresh->SetPosition(5), lt::E_NULLPOINT);
    HRESULT status = S_OK;
    auto wrong = ComPtr<CFlashRender>::Adopt(new CFlashRender);
    status =
        wrong->Create(Item(ITEM_GIF).Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(), 0);
    EXPECT_EQ(status, lt::E_PARAM);
    wrong->Close();
}

// ---------------------------------------------------------------------------
// Host

TEST_F(Flash, SchemeHandlerAnswersOnlyRuffleAndTheMovie) {
    const QString ruffle = m_dir.filePath(QStringLiteral("ruffle"));
    ASSERT_TRUE(QDir().mkpath(ruffle));
    Write("ruffle/ruffle.js", {'/', '/'});
    Write("other.swf", Header(0x1800, 1));
    Write("secret.txt", {'s'});
    const QString movie = Write("movie.swf", Header(0x1800, 1));
    // A link inside the Ruffle folder to a file outside it. It must be refused, so the handler has
    // to judge where a path ends up, not how it is spelled.
    ASSERT_TRUE(
        QFile::link(m_dir.filePath(QStringLiteral("secret.txt")), ruffle + QStringLiteral("/link.js")));
    CFlashSchemeHandler handler(ruffle, movie, 0, nullptr);
    // The index page is found without a file because HostPage builds it. The movie answers to the
    // fixed name movie.swf, whatever its file is called. In the encoded forms %2e is a dot, %2f a
    // slash and %5c a backslash, so these paths climb out of the folder once decoded.
    struct {
        const char* url;
        bool found;
        QString file;
    } const cases[] = {
        {"lt-flash://player/index.html", true, QString()},
        {"lt-flash://player/movie.swf", true, movie},
        {"lt-flash://player/ruffle/ruffle.js", true, ruffle + QStringLiteral("/ruffle.js")},
        {"lt-flash://player/ruffle/missing.js", false, QString()},
        {"lt-flash://player/other.swf", false, QString()},
        {"lt-flash://player/secret.txt", false, QString()},
        {"lt-flash://player/ruffle/../secret.txt", false, QString()},
        {"lt-flash://player/ruffle/%2e%2e/secret.txt", false, QString()},
        {"lt-flash://player/ruffle/%2e%2e%2fsecret.txt", false, QString()},
        {"lt-flash://player/ruffle/..%5csecret.txt", false, QString()},
        {"lt-flash://player/ruffle/link.js", false, QString()},
        {"lt-flash://player/ruffle/", false, QString()},
        {"lt-flash://other/movie.swf", false, QString()},
        {"file:///etc/passwd", false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        bool found = true;
        EXPECT_EQ(handler.FileFor(QUrl(QString::fromUtf8(c.url)), &found), c.file);
        EXPECT_EQ(found, c.found);
    }
    const QByteArray page = handler.HostPage();
    for (const char* setting : {"wmode: 'transparent'", "autoplay: 'off'", "splashScreen: false",
                                "contextMenu: 'off'", "allowScriptAccess: false", "scale: 'showAll'"})
        EXPECT_TRUE(page.contains(setting)) << setting;
    EXPECT_TRUE(CFlashSchemeHandler(ruffle, movie, 2, nullptr).HostPage().contains("scale: 'exactFit'"));
    EXPECT_TRUE(CFlashSchemeHandler(ruffle, movie, 1, nullptr).HostPage().contains("scale: 'noBorder'"));
    // A scale outside 0 to 2 falls back to showing all.
    EXPECT_TRUE(CFlashSchemeHandler(ruffle, movie, 7, nullptr).HostPage().contains("scale: 'showAll'"));
}

TEST_F(Flash, WithoutRuffleLoadFailsAndCreateStillSucceeds) {
    Mark();
    // The folder does not exist, so the container is made but has no web control. The player alone
    // then fails to load and to play, while the renderer still succeeds in both Create and Play.
    CFlashAXContainer::SetRuffleFolder(m_dir.filePath(QStringLiteral("no-ruffle")));
    const QString path = Write("a.swf", Header(0x1800, 24));
    CFlashRender* r = Make<CFlashRender>(FlashItem(path).Get(), 32, 16);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->Player(), nullptr);
    EXPECT_FALSE(r->Player()->Container()->HasControl());
    CFlashPlayer player;
    EXPECT_EQ(player.Load(r), E_FAIL);
    EXPECT_EQ(player.Play(), E_FAIL);
    EXPECT_EQ(player.GetTotalFrames(), 0);
    // The renderer plays its background.
    EXPECT_EQ(r->Play(), S_OK);
}

// ---------------------------------------------------------------------------
// Ruffle in the web view

class Interceptor : public QWebEngineUrlRequestInterceptor {
public:
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        std::lock_guard lock(m_lock);
        m_urls.push_back(info.requestUrl());
    }
    std::vector<QUrl> Urls() {
        std::lock_guard lock(m_lock);
        return m_urls;
    }

private:
    std::mutex m_lock;
    std::vector<QUrl> m_urls;
};

class FlashRuffle : public Flash {
protected:
    void SetUp() override {
        Flash::SetUp();
        if (IsSkipped()) return;
        // A missing application skips the test, but a missing Ruffle fails it, so an incomplete
        // installation does not pass unnoticed.
        if (!g_app) GTEST_SKIP() << "no widget application";
        if (!CFlashAXContainer::RuffleInstalled(CFlashAXContainer::RuffleFolder()))
            GTEST_FAIL() << "Ruffle is not installed in " << CFlashAXContainer::RuffleFolder().toStdString();
    }
    CFlashRender* Play(const QString& path, int w, int h, int scale = 0, int transparent = 0) {
        CFlashRender* r = Make<CFlashRender>(FlashItem(path, scale, transparent).Get(), w, h);
        if (!r) return nullptr;
        EXPECT_TRUE(r->Player()->Container()->HasControl());
        EXPECT_EQ(r->Play(), S_OK);
        return r;
    }
    // Raw texture pixel, alpha as stored.
    static uint32_t Pixel(CIRBase* r, int x, int y, int w, int h) {
        const std::vector<uint32_t> px = Texture(r, w, h);
        // Rows follow one another from the top, w pixels each. 0 also stands for a texture that
        // could not be read.
        return px.empty() ? 0 : px[size_t(y) * size_t(w) + size_t(x)];
    }
    // Reads the texture again and again until all the points match in one and the same reading, or
    // ms have passed. Unless withAlpha is set, alpha is forced to 255, so 0x00336699 counts as
    // 0xFF336699; expected values must then carry 0xFF as alpha too.
    static bool Shows(CFlashRender* r, int w, int h,
                      const std::vector<std::tuple<int, int, uint32_t>>& expect, bool withAlpha = false,
                      int ms = 60000) {
        return WaitFor(
            [&] {
                const std::vector<uint32_t> px = Texture(r, w, h);
                if (px.empty()) return false;
                for (auto [x, y, c] : expect) {
                    uint32_t p = px[size_t(y) * size_t(w) + size_t(x)];
                    if (!withAlpha) p |= 0xFF000000u;
                    if (!Near(p, c)) return false;
                }
                return true;
            },
            ms);
    }
};

TEST_F(FlashRuffle, PlaysTheMovieOverItsBackground) {
    // 160 x 120 movie, a red square at (40, 30) of 40 x 40; item at the
    // movie's size.
    SwfMovie m;
    m.frames = 1;
    m.shapes = {{40, 30, 40, 40, 0xFF0000}};
    CFlashRender* r = Play(Write("square.swf", ltsupport::SwfPlain(m)), 160, 120);
    ASSERT_NE(r, nullptr);
    CFlashAXContainer* c = r->Player()->Container();
    // The square covers x 40 to 79 and y 30 to 69, so (60, 50) is inside and the other two points
    // are outside.
    EXPECT_TRUE(Shows(r, 160, 120, {{5, 5, 0xFF336699}, {60, 50, 0xFFFF0000}, {100, 100, 0xFF336699}}))
        << std::hex << Pixel(r, 5, 5, 160, 120) << " " << Pixel(r, 60, 50, 160, 120) << " "
        << c->LoadError().toStdString();
    EXPECT_TRUE(WaitFor([&] { return r->Player()->GetTotalFrames() == 1; }));
    // The view's own page draws nothing where the movie has no shape.
    const QImage view = c->Picture();
    ASSERT_FALSE(view.isNull());
    // At this point the texture shows the background colour but the view is clear, so the
    // background is painted by the renderer and not by the view.
    EXPECT_EQ(qAlpha(view.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(view.pixel(60, 50)), 255);

    // Transparent: the background reads alpha 0, the square stays opaque.
    CFlashRender* t = Play(Write("square2.swf", ltsupport::SwfPlain(m)), 160, 120, 0, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Shows(t, 160, 120, {{5, 5, 0x00000000}, {60, 50, 0xFFFF0000}}, true))
        << std::hex << Pixel(t, 5, 5, 160, 120) << " " << Pixel(t, 60, 50, 160, 120);

    // Close destroys the view and its page.
    QPointer<QWidget> window = c->Window();
    ASSERT_FALSE(window.isNull());
    r->Close();
    // QPointer turns null when its object is destroyed. The check follows at once, so Close has to
    // delete the window itself and not leave it to the event loop.
    EXPECT_TRUE(window.isNull());
}

TEST_F(FlashRuffle, TheTextureChangesWhilePlayingAndHoldsWhilePaused) {
    SwfMovie m;
    m.rate = 0x0400;  // 4 frames per second
    m.frames = 2;
    m.shapes = {{0, 0, 160, 120, 0x00FF00}, {0, 0, 160, 120, 0x0000FF}};
    CFlashRender* r = Play(Write("two.swf", ltsupport::SwfPlain(m)), 80, 60);
    ASSERT_NE(r, nullptr);
    // The two frames cover the whole movie in green and then blue, 250 ms each. Seeing green once
    // more after blue shows that the movie loops.
    EXPECT_TRUE(Shows(r, 80, 60, {{40, 30, 0xFF00FF00}}));
    EXPECT_TRUE(Shows(r, 80, 60, {{40, 30, 0xFF0000FF}}));
    EXPECT_TRUE(Shows(r, 80, 60, {{40, 30, 0xFF00FF00}}));
    EXPECT_TRUE(WaitFor([&] { return r->Player()->GetTotalFrames() == 2; }));
    ASSERT_EQ(r->Pause(), S_OK);
    Pump(600);  // what was under way lands
    const uint32_t held = Pixel(r, 40, 30, 80, 60);
    Pump(1500);
    EXPECT_EQ(Pixel(r, 40, 30, 80, 60), held);
    EXPECT_FALSE(r->Player()->Container()->RufflePlaying());
}

TEST_F(FlashRuffle, ScaleModesOverAWiderItem) {
    // A 4:3 movie (160 x 120) with a red square in its top-left quarter,
    // over an item of 2:1 (240 x 120).
    SwfMovie m;
    m.shapes = {{0, 0, 80, 60, 0xFF0000}};
    const QString path = Write("quarter.swf", ltsupport::SwfPlain(m));
    // Exact fit: the square takes the left half's top half.
    CFlashRender* fit = Play(path, 240, 120, 2);
    ASSERT_NE(fit, nullptr);
    // The movie is stretched by 240 / 160 = 1.5 across and not at all down, so the square covers x
    // 0 to 119 and y 0 to 59.
    EXPECT_TRUE(Shows(fit, 240, 120, {{110, 50, 0xFFFF0000}, {130, 50, 0xFF336699}, {110, 70, 0xFF336699}}));
    // Show all: the movie is centred at 160 x 120, 40 pixels in from each
    // side, so the square runs from x 40 to 120.
    CFlashRender* all = Play(path, 240, 120, 0);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(Shows(all, 240, 120, {{50, 30, 0xFFFF0000}, {110, 30, 0xFFFF0000}, {130, 30, 0xFF336699}}))
        << std::hex << Pixel(all, 30, 30, 240, 120) << " " << Pixel(all, 50, 30, 240, 120);
    EXPECT_FALSE(Near(Pixel(all, 30, 30, 240, 120) | 0xFF000000u, 0xFFFF0000u));
}

TEST_F(FlashRuffle, TheHostPageRequestsNothingOutsideItsScheme) {
    const QString path = Write("a.swf", ltsupport::SwfPlain(SwfMovie{}));
    CFlashRender* r = Make<CFlashRender>(FlashItem(path).Get(), 64, 48);
    ASSERT_NE(r, nullptr);
    CFlashAXContainer* c = r->Player()->Container();
    ASSERT_TRUE(c->HasControl());
    Interceptor interceptor;
    // Installed before Play, so that the requests for the movie and for Ruffle's code pass through
    // it. The profile does not own the interceptor, which therefore has to outlive the page; Close
    // at the end of the test comes before it goes out of scope.
    c->Profile()->setUrlRequestInterceptor(&interceptor);
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_TRUE(WaitFor([&] { return r->Player()->GetTotalFrames() == 1; })) << c->LoadError().toStdString();
    Pump(1000);
    const std::vector<QUrl> urls = interceptor.Urls();
    bool movie = false, wasm = false;
    for (const QUrl& u : urls) {
        EXPECT_EQ(u.scheme(), QStringLiteral("lt-flash")) << u.toString().toStdString();
        movie |= u.path() == u"/movie.swf";
        wasm |= u.path().endsWith(u".wasm");
    }
    // Without these two an interceptor that saw no requests would pass the loop above.
    EXPECT_TRUE(movie);
    EXPECT_TRUE(wasm);

    // Through the handler itself: another movie, a file beside the movie and
    // a way out of the Ruffle folder are not found; Ruffle's own file is.
    Write("other.swf", Header(0x1800, 1));
    auto* view = c->Window()->findChild<QWebEngineView*>();
    ASSERT_NE(view, nullptr);
    // a.swf is the movie's real file name, yet the page gets it as movie.swf alone. Each request
    // leaves one entry in ltAsked, either served or refused, so five entries mean that all are
    // answered.
    view->page()->runJavaScript(
        QStringLiteral("window.ltAsked = {};"
                       "['other.swf', 'a.swf', 'ruffle/..%2fa.swf', 'ruffle/%2e%2e/a.swf', "
                       "'ruffle/ruffle.js'].forEach(function(u) {"
                       "  var x = new XMLHttpRequest(); x.open('GET', 'lt-flash://player/' + u);"
                       "  x.onload = function() { window.ltAsked[u] = 'served ' + x.response.length; };"
                       "  x.onerror = function() { window.ltAsked[u] = 'refused'; }; x.send(); });"));
    QVariantMap asked;
    ASSERT_TRUE(WaitFor([&] {
        bool done = false;
        // runJavaScript returns at once and gives the value to the callback later, so the inner
        // wait keeps events running until it comes. The outer wait asks again until all five
        // answers are in.
        view->page()->runJavaScript(QStringLiteral("window.ltAsked"), [&](const QVariant& v) {
            asked = v.toMap();
            done = true;
        });
        WaitFor([&] { return done; }, 2000);
        return asked.size() == 5;
    }));
    EXPECT_EQ(asked[QStringLiteral("other.swf")].toString(), QStringLiteral("refused"));
    EXPECT_EQ(asked[QStringLiteral("a.swf")].toString(), QStringLiteral("refused"));
    EXPECT_EQ(asked[QStringLiteral("ruffle/..%2fa.swf")].toString(), QStringLiteral("refused"));
    EXPECT_EQ(asked[QStringLiteral("ruffle/%2e%2e/a.swf")].toString(), QStringLiteral("refused"));
    EXPECT_TRUE(asked[QStringLiteral("ruffle/ruffle.js")].toString().startsWith(u"served "));
    r->Close();
    c = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Lives until main returns, so the application is there for the whole run. InitGoogleTest has
    // by then taken its own flags out of argv.
    lt::testing::WebEngineTestApp run(argc, argv, "lt_flash_test");
    g_app = run.app;
    return RUN_ALL_TESTS();
}
