// Web page items: the hidden browser window and its view against pages from a
// real loopback HTTP server, and the renderer that copies the window into its
// texture. Chromium runs without its sandbox (the tests run as root) and
// without the GPU.
#include <cstdlib>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWidgets/QApplication>

#include "D3D.h"
#include "HtmlView.h"
#include "TextureProbe.h"
#include "WebEngineTestApp.h"
#include "WebpageRender.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/registry/registry.h"
#include "ltsupport/PyHttpServer.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::PyHttpServer;
using lt::testing::TextureDesc;
using lt::testing::TexturePixel;

using lt::testing::Pump;
using lt::testing::WaitFor;

namespace {

// Stays null until main has built the application object; Web::SetUp skips each test while it is
// null.
QApplication* g_app = nullptr;

const QString kKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
const QString kValue = QStringLiteral("GlobalUserOffline");

// Writes a four-byte DWORD whose first byte is v, so v has to fit in one byte. The assertion
// leaves this helper only: a failed write is recorded as a failure, but the calling test runs on.
void SetOffline(int v) {
    QByteArray data(4, '\0');
    data[0] = char(v);
    ASSERT_EQ(lt::registry::SetValue(lt::registry::Hive::CurrentUser, kKey, kValue,
                                     lt::registry::ValueType::kDWord, data),
              S_OK);
}

// -1 when the value is missing.
int Offline() {
    lt::registry::ValueType type;
    QByteArray data;
    if (lt::registry::GetValue(lt::registry::Hive::CurrentUser, kKey, kValue, type, data) != S_OK) return -1;
    // A value of another size gives -2, which keeps it apart from the -1 of a value that could not
    // be read. Just the first byte counts, matching what SetOffline writes.
    return data.size() == 4 ? int(uint8_t(data[0])) : -2;
}

// Opaque colour in the 0xAARRGGBB layout of QImage::pixel. Nothing is clamped, so each part must
// be 0 to 255: Rgb(24, 16, 128) is 0xFF181080.
uint32_t Rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

bool Near(uint32_t a, uint32_t b) {
    // Shifts of 0, 8 and 16 compare blue, green and red; alpha is left out. A difference of 3 per
    // channel still passes, well below the steps of 12 and 16 between neighbouring cells of the
    // grid page.
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 3) return false;
    return true;
}

// Serves pages from a temporary folder and keeps hold of the windows and renderers a test makes,
// so that TearDown can destroy them even when an assertion ends the test early.
class Web : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp here and the test body does not run, but gtest still calls
        // TearDown, which then finds empty lists.
        if (!g_app) GTEST_SKIP() << "no X display (DISPLAY unset)";
        ASSERT_TRUE(m_pages.isValid());
        // Written for every test, since several use it as a plain page to load or to open as a
        // pop-up. Tests add their own pages later, while the server is already running.
        Page("target.html", "<html><head><title>target</title></head><body>t</body></html>");
        ASSERT_TRUE(m_server.Start(m_pages.path()));
        SetWebProbeTimeout(5000);
    }
    void TearDown() override {
        // A renderer may have been closed by its test already, as the power-of-two test does, so
        // Close has to bear a second call.
        for (auto& r : m_renders) r->Close();
        m_renders.clear();
        // The QPointer turns null when its window is destroyed elsewhere, and deleting null does
        // nothing.
        for (auto& w : m_windows) delete w.data();
        m_windows.clear();
    }
    // An existing page of the same name is overwritten. The file is closed on return, so its
    // contents are on disk before the caller asks for the address.
    void Page(const char* name, const QByteArray& html) {
        QFile f(m_pages.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }
    // Kept above y 200, where the engine tests probe the screen.
    CWebpageWnd* Window(const QString& url, QRect page = QRect(0, 0, 320, 160)) {
        // May be null, which the tests assert against before use. The pointer handed back is
        // borrowed: TearDown deletes the window.
        CWebpageWnd* w = GetHtmlViewManager()->GetWebpageWnd(url, page);
        m_windows.emplace_back(w);
        return w;
    }
    // Checks both conditions in one poll. When a view goes from one page to another the title
    // tells the two apart, so the pages a test visits in turn need different titles, or another
    // sign that the change has happened.
    static bool TitleIs(CHtmlViewEx* view, const QString& title) {
        return WaitFor([&] { return view->Loaded() && view->title() == title; });
    }
    // Declared before the server, so it is destroyed after it: the folder outlives the process
    // that serves it.
    QTemporaryDir m_pages;
    PyHttpServer m_server;
    std::vector<QPointer<CWebpageWnd>> m_windows;
    std::vector<ComPtr<CIRBase>> m_renders;
};

// ---------------------------------------------------------------------------
// View host

TEST_F(Web, PopupsOpenOnlyAfterAClick) {
    Page("onload.html",
         "<html><head><title>onload</title></head><body><script>window.open('/target.html');</script></"
         "body></html>");
    // The opened flag lets the page answer many clicks with a single window, so the test may
    // repeat its click and still expect a count of one. The 400 pixel block is taller than the 160
    // pixel window, so the body fills the view.
    Page("click.html",
         "<html><head><title>click</title></head><body style='margin:0;background:#0000ff'>"
         "<div style='height:400px'></div>"
         "<script>var opened = false; document.addEventListener('click', function() {"
         " if (!opened) { opened = true; window.open('/target.html'); } });</script>"
         "</body></html>");
    // After a click (message 2024) the page's click handler opens one.
    CWebpageWnd* w = Window(m_server.Url(QStringLiteral("click.html")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("click")));
    // Input reaches a page once it has been drawn.
    ASSERT_TRUE(WaitFor([&] { return Near(w->Grab().pixel(10, 10), Rgb(0, 0, 255)); }));
    // 1025 is answered with 0 and clicks nothing.
    EXPECT_EQ(lt::MessageBus::Send(w->View(), kMsgHtmlViewQuery, 0, 0), 0);
    // Nothing signals that a pop-up will not come, so the event loop runs for a while before the
    // list is checked.
    Pump(300);
    EXPECT_TRUE(w->View()->Popups().empty());
    // Chromium drops input for a while after the first picture of a page:
    // clicks until one arrives (the page opens one window at most).
    bool opened = false;
    // Ends with the first pop-up. At worst it sends 20 clicks with a wait of 1000 after each, and
    // the assertion below reports the failure.
    for (int i = 0; i < 20 && !opened; ++i) {
        EXPECT_EQ(lt::MessageBus::Send(w->View(), kMsgHtmlViewClick, 0, 0), 0);
        opened = WaitFor([&] { return !w->View()->Popups().empty(); }, 1000);
    }
    ASSERT_TRUE(opened) << "no pop-up after the click";
    EXPECT_EQ(w->View()->Popups().size(), 1u);
    // Gone at once: a top-level window over the screen other tests read.
    delete w->View()->Popups()[0];

    // A pop-up by script while nobody clicked opens nothing.
    w = Window(m_server.Url(QStringLiteral("onload.html")));
    ASSERT_TRUE(w);
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("onload")));
    // The page opens its window while loading; the extra time lets a late pop-up show itself
    // before the list is checked.
    Pump(500);
    EXPECT_TRUE(w->View()->Popups().empty()) << "a pop-up nobody asked for";
}

TEST_F(Web, ScriptErrorsAreSwallowedAndThePageHasNoScrollBars) {
    // The first script records whether an onerror handler was in place before any script of the
    // page ran, then fails on purpose. The second appends its word to show that scripts still run
    // afterwards. Without a handler the title would end up as "bare later".
    Page("error.html",
         "<html><head><title>x</title></head><body>"
         "<script>document.title = typeof window.onerror === 'function' ? 'swallowed' : 'bare';"
         " undefinedFunction();</script>"
         "<script>document.title += ' later';</script></body></html>");
    // At 3000 by 5000 pixels the page overflows the 200 by 150 view both ways, which would
    // normally bring up both scroll bars. The plain green background makes any bar stand out at
    // the edges.
    Page("tall.html",
         "<html><head><title>tall</title></head><body style='margin:0;background:#00ff00'>"
         "<div style='height:5000px;width:3000px'></div></body></html>");
    CWebpageWnd* w = Window(m_server.Url(QStringLiteral("error.html")), QRect(0, 0, 200, 150));
    ASSERT_TRUE(w);
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("swallowed later")));

    NavigateHtmlView(w->View(), m_server.Url(QStringLiteral("tall.html")));
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("tall")));
    // The view's own right column and bottom row: page, not scroll bar.
    QImage view;
    // The title can be set before the page has been drawn, so this polls until the centre is
    // green. The last grab stays in view and is the picture both edge loops examine.
    ASSERT_TRUE(WaitFor([&] {
        // RGB32 gives pixel() a known layout whatever format the grab had. The null check comes
        // first because an empty image has no centre to read.
        view = w->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return !view.isNull() && Near(view.pixel(view.width() / 2, view.height() / 2), Rgb(0, 255, 0));
    }));
    // A scroll bar runs along its edge, so every fourth pixel is enough to meet one.
    for (int y = 0; y < view.height(); y += 4)
        ASSERT_TRUE(Near(view.pixel(view.width() - 1, y), Rgb(0, 255, 0))) << "right edge at " << y;
    for (int x = 0; x < view.width(); x += 4)
        ASSERT_TRUE(Near(view.pixel(x, view.height() - 1), Rgb(0, 255, 0))) << "bottom edge at " << x;
}

TEST_F(Web, UnreachablePagesAreShownFromTheirSavedCopy) {
    Page("cached.html", "<html><head><title>cached</title></head><body>kept</body></html>");
    // The value has to exist beforehand: the end of this test shows that offline mode is not
    // switched when it is absent.
    SetOffline(0);
    const QString url = m_server.Url(QStringLiteral("cached.html"));
    CWebpageWnd* w = Window(url);
    ASSERT_TRUE(w);
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("cached")));
    EXPECT_EQ(Offline(), 0);
    // Saving may end after the page reports itself loaded. Stopping the server before a copy
    // exists would leave nothing to fall back on.
    ASSERT_TRUE(WaitFor([&] {
        return !QDir(WebPageCacheFolder()).entryList({QStringLiteral("*.mht")}).isEmpty();
    })) << "no saved copy";

    m_server.Stop();
    NavigateHtmlView(w->View(), url);
    // The title is "cached" before and after this navigation, so it cannot show that the second
    // load took place. The switch to 1 can, and FromCache below tells the copy from the live page.
    ASSERT_TRUE(WaitFor([&] { return Offline() == 1; })) << "offline mode not switched on";
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("cached")));
    EXPECT_TRUE(w->View()->FromCache());

    // The next reachable address switches it off again.
    PyHttpServer other;
    // The second server reads the same folder, so the page is reachable there while the first
    // server stays down.
    Page("reach.html", "<html><head><title>reach</title></head><body>r</body></html>");
    ASSERT_TRUE(other.Start(m_pages.path()));
    NavigateHtmlView(w->View(), other.Url(QStringLiteral("reach.html")));
    // Read without waiting: the value must be back at 0 by the time the navigation call returns,
    // unlike the switch to 1, which is polled for.
    EXPECT_EQ(Offline(), 0);
    ASSERT_TRUE(TitleIs(w->View(), QStringLiteral("reach")));
    EXPECT_FALSE(w->View()->FromCache());
    EXPECT_EQ(Offline(), 0);

    // Without the value nothing is made or switched.
    ASSERT_EQ(lt::registry::DeleteValue(lt::registry::Hive::CurrentUser, kKey, kValue), S_OK);
    // With this both servers are down, so the address below, which belongs to the first one,
    // cannot be reached.
    other.Stop();
    NavigateHtmlView(w->View(), url);
    // Loaded is expected to turn true even when the page could not be fetched; otherwise this wait
    // would run out.
    ASSERT_TRUE(WaitFor([&] { return w->View()->Loaded(); }));
    // Still -1, so the navigation did not create the value. FromCache is false although a copy of
    // this very address was saved earlier in the test.
    EXPECT_EQ(Offline(), -1);
    EXPECT_FALSE(w->View()->FromCache());
}

TEST_F(Web, EveryRequestGetsItsOwnWindowHeldWeakly) {
    const QString url = m_server.Url(QStringLiteral("target.html"));
    CWebpageWnd* a = Window(url);
    // The same address in capitals. The test compares just the windows and views, so it does not
    // matter whether this page loads.
    CWebpageWnd* b = Window(url.toUpper());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(a->View(), b->View());

    // A manager whose window was deleted by its renderer never touches it.
    auto* manager = new CHtmlViewManager;
    CWebpageWnd* c = manager->GetWebpageWnd(url, QRect(0, 0, 64, 48));
    CWebpageWnd* d = manager->GetWebpageWnd(url, QRect(0, 0, 64, 48));
    ASSERT_TRUE(c && d);
    delete c;
    // The record of the deleted window stays in the list with a null pointer; it is not removed,
    // so the count is still 2.
    ASSERT_EQ(manager->Records().size(), 2u);
    EXPECT_TRUE(manager->Records()[0].window.isNull());
    // After the manager is gone d dangles, so its fate is read through this weak pointer instead.
    QPointer<CWebpageWnd> alive(d);
    delete manager;
    EXPECT_TRUE(alive.isNull()) << "the manager destroys the windows that remain";
}

// ---------------------------------------------------------------------------
// Renderer

class WebRender : public Web {
protected:
    void SetUp() override {
        Web::SetUp();
        // A skip in the base leaves only the base's SetUp, so without this check the device would
        // be set up with no display.
        if (IsSkipped()) return;
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 64, 64, 0, 0, 0), S_OK);
        ASSERT_EQ(PrepareDeviceForPlayback(m_d3d), S_OK);
    }
    // A web page item for the given part of a page. With same set to 1 the window takes the size
    // of the destination rectangle; with 0 it uses the width and height of pageRect. An empty url
    // will do for items that just carry a changed property.
    ComPtr<IItem> Item(const QString& url, QRect pageRect, int same) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_WEBPAGE), S_OK);
        ComPtr<IWebpage> web;
        item->QueryInterface(IID_IWebpage, web.PutVoid());
        web->SetUrl(url);
        web->SetRect(pageRect.x(), pageRect.y(), pageRect.width(), pageRect.height());
        web->SetSameSizeAsDest(same);
        return item;
    }
    // Creates a renderer and checks the status against expected; a null d3d picks the fixture's
    // device.
    ComPtr<CWebpageRender> Make(IItem* item, QRect rect, float interval = 40.0f, ID3D* d3d = nullptr,
                                HRESULT expected = S_OK) {
        // Adopt takes over the reference the new object starts with instead of adding one.
        auto r = ComPtr<CWebpageRender>::Adopt(new CWebpageRender);
        EXPECT_EQ(r->Create(item, d3d ? d3d : &m_d3d, nullptr, rect, interval, 0, 1, QString(), 0), expected);
        // Kept even when Create was refused, so TearDown closes those renderers too. This adds a
        // second reference, so the renderer outlives the pointer the test holds.
        m_renders.push_back(ComPtr<CIRBase>(r.Get()));
        return r;
    }
    // Destroyed before the base's m_renders, being a member of the derived class. TearDown has to
    // release the renderers first, while their device still exists.
    CD3D m_d3d;
};

TEST_F(WebRender, CapturesEvery66MillisecondsOfFrames) {
    // The steps agree with 66 divided by the interval and rounded to the nearest whole number: 66
    // / 40 = 1.65 gives every 2nd frame, 66 / 20 = 3.3 every 3rd, and 66 / 100 = 0.66 every frame.
    struct {
        float interval;
        std::set<int> captured;  // of frames 0..9
    } const cases[] = {
        {40.0f, {0, 2, 4, 6, 8}},
        {20.0f, {0, 3, 6, 9}},
        {100.0f, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        ComPtr<IItem> item = Item(m_server.Url(QStringLiteral("target.html")), QRect(0, 0, 64, 48), 1);
        item->SetDuration(10000);
        ComPtr<IEffect> effect;
        ASSERT_EQ(item->GetEffect(effect.Put()), S_OK);
        // The renderer does build an entrance effect from this, as the check on EntranceEffect
        // shows, yet CurrentEffect must stay null on all ten frames.
        effect->SetInEffect({2, 1000, 1, 1, 0});
        auto r = Make(item.Get(), QRect(0, 0, 64, 48), c.interval);
        ASSERT_TRUE(r->Window());
        ASSERT_NE(r->EntranceEffect(), nullptr);
        ASSERT_EQ(r->Play(), S_OK);
        std::set<int> captured;
        for (int frame = 0; frame < 10; ++frame) {
            // A rise of the window's grab counter across PrepareFrame marks the frame as a
            // capturing one.
            const int before = r->Window()->GrabCount();
            ASSERT_EQ(r->PrepareFrame(), S_OK);
            EXPECT_EQ(r->CurrentEffect(), nullptr) << "an effect state on frame " << frame;
            if (r->Window()->GrabCount() > before) captured.insert(frame);
            // Accepts any success code, not just S_OK. Drawing after each frame shows that the
            // capture pattern holds in ordinary playback.
            ASSERT_GE(r->RenderRect(nullptr, nullptr, 0), 0);
        }
        EXPECT_EQ(captured, c.captured);
    }
}

TEST_F(WebRender, ShowsThePageRectangleAndFollowsChanges) {
    // Cells of 50 pixels, coloured by column and row.
    Page("grid.html",
         "<html><head><title>grid</title></head><body style='margin:0'>"
         "<canvas id='c' width='1000' height='700'></canvas><script>"
         "var g = document.getElementById('c').getContext('2d');"
         "for (var x = 0; x < 20; ++x) for (var y = 0; y < 14; ++y) {"
         " g.fillStyle = 'rgb(' + x * 12 + ',' + y * 16 + ',128)'; g.fillRect(x * 50, y * 50, 50, 50); }"
         "</script></body></html>");
    // The origin (100, 50) puts column 2, row 1 at the top left. The 10 by 10 size has no effect,
    // because the last argument makes the window follow the 200 by 100 destination.
    ComPtr<IItem> item = Item(m_server.Url(QStringLiteral("grid.html")), QRect(100, 50, 10, 10), 1);
    auto r = Make(item.Get(), QRect(0, 0, 200, 100));
    CWebpageWnd* window = r->Window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(TitleIs(window->View(), QStringLiteral("grid")));
    EXPECT_EQ(window->size(), QSize(200, 100));
    // The frame is prepared inside the poll because the texture changes only through a new
    // capture. Texture pixel (5, 5) is page pixel (105, 55), in column 105 / 50 = 2 and row 55 /
    // 50 = 1.
    ASSERT_TRUE(WaitFor([&] {
        r->PrepareFrame();
        return Near(TexturePixel(r.Get(), 5, 5), Rgb(2 * 12, 1 * 16, 128));
    })) << std::hex
        << TexturePixel(r.Get(), 5, 5);
    // Page x is 100 + 195 = 295, hence column 5; y = 95 below gives 145, hence row 2. Testing all
    // four corners catches a wrong offset, a flip or a scaled copy.
    EXPECT_TRUE(Near(TexturePixel(r.Get(), 195, 5), Rgb(5 * 12, 1 * 16, 128)));
    EXPECT_TRUE(Near(TexturePixel(r.Get(), 5, 95), Rgb(2 * 12, 2 * 16, 128)));
    EXPECT_TRUE(Near(TexturePixel(r.Get(), 195, 95), Rgb(5 * 12, 2 * 16, 128)));
    EXPECT_EQ(TextureDesc(r.Get()).width, 200u);

    // Its own size once SameSizeAsDest is off; a wider Width widens the
    // window and the next capture.
    ComPtr<IItem> changed = Item(QString(), QRect(100, 50, 160, 80), 0);
    // Only Width is named, but the window takes the new height of 80 as well.
    ASSERT_EQ(r->OnPropertyChanged(changed.Get(), u"Width"), S_OK);
    EXPECT_EQ(window->size(), QSize(160, 80));
    // One frame must be enough, even though at 40 ms just every second frame captures: a changed
    // size may not wait for its turn.
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    EXPECT_EQ(TextureDesc(r.Get()).width, 160u);
    EXPECT_EQ(TextureDesc(r.Get()).height, 80u);

    // A new address: the same window navigates.
    ComPtr<IItem> moved = Item(m_server.Url(QStringLiteral("target.html")), QRect(0, 0, 160, 80), 0);
    ASSERT_EQ(r->OnPropertyChanged(moved.Get(), u"Url"), S_OK);
    EXPECT_EQ(r->Window(), window);
    EXPECT_TRUE(TitleIs(window->View(), QStringLiteral("target")));
}

TEST_F(WebRender, PowerOfTwoTexturesAndRefusals) {
    qputenv("LT_GFX_FORCE_POW2", "1");
    CD3D pow2;
    const HRESULT init = pow2.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 64, 64, 0, 0, 0);
    // Unset before the result is asserted, since a failed assertion would leave the test with the
    // variable still set for later devices.
    qunsetenv("LT_GFX_FORCE_POW2");
    ASSERT_EQ(init, S_OK);
    ComPtr<IItem> item = Item(m_server.Url(QStringLiteral("target.html")), QRect(0, 0, 300, 200), 0);
    auto r = Make(item.Get(), QRect(0, 0, 64, 64), 40.0f, &pow2);
    ASSERT_TRUE(r->Window());
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    const SurfaceDesc d = TextureDesc(r.Get());
    // The page's 300 by 200 is rounded up to powers of two; the 64 by 64 destination plays no part
    // with SameSizeAsDest off.
    EXPECT_EQ(d.width, 512u);
    EXPECT_EQ(d.height, 256u);
    float u = 0, v = 0;
    r->GetRenderTexture(nullptr, &u, &v, nullptr, nullptr, nullptr);
    // The returned pair is half the used share of the texture: u is 150 / 512, about 0.293, and v
    // is 100 / 256, about 0.391.
    EXPECT_FLOAT_EQ(2 * u, 300.0f / 512);
    EXPECT_FLOAT_EQ(2 * v, 200.0f / 256);
    // The device pow2 is a local and is gone before TearDown runs, so the renderer is closed while
    // it still exists.
    r->Close();

    // Another kind.
    ComPtr<IItem> picture;
    ASSERT_EQ(Prj_CreateItem(picture.Put(), ITEM_PICTURE), S_OK);
    Make(picture.Get(), QRect(0, 0, 8, 8), 40.0f, nullptr, lt::E_PARAM);
    // The factory makes it for its kind.
    ComPtr<IItemPaint> paint;
    EXPECT_EQ(CreateItemPaint(paint.Put(), item.Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                              QString(), 0, nullptr),
              S_OK);
    ASSERT_TRUE(paint);
    // This one was not made through Make, so TearDown does not know it and the test closes it
    // itself.
    paint->Close();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Comes after InitGoogleTest, which takes gtest's own flags out of argv. The object must live
    // until the tests have run, since g_app points to what it holds.
    lt::testing::WebEngineTestApp run(argc, argv, "lt_web_test");
    g_app = run.app;
    return RUN_ALL_TESTS();
}
