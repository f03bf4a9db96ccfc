// Desktop area items under a real X server: a painted window or the test X
// client on the screen, read back through the texture or the device target.
#include <set>

#include "DesktopAreaRender.h"
#include "WebpageRender.h"
#include "XTestSupport.h"
#include "itempaint/ItemPaint.h"

using namespace lt::testing;

namespace {

// ---------------------------------------------------------------------------
// Desktop area

TEST_F(LiveSource, DesktopCapturesOnTheFramesOfItsRate) {
    // The window covers the whole 32 x 32 capture area, so any pixel of the texture shows the
    // colour the window had when the capture was made.
    CPaintWindow win(1500, 300, 64, 64);
    // The expected frames fit 25 frames a second: rate 5 captures once in 25 / 5 = 5 frames, and
    // rate 10 gives 2.5. A rate of zero or less captures on each frame.
    struct {
        int capFreq;
        std::set<int> captured;  // of frames 0..10
    } const cases[] = {
        {5, {0, 5, 10}},
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {-3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {10, {0, 3, 6, 9}},  // 2.5 frames round to 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capFreq);
        ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
        ComPtr<IDesktopArea> area;
        ASSERT_EQ(item->QueryInterface(IID_IDesktopArea, area.PutVoid()), S_OK);
        area->SetRect(1500, 300, 32, 32);
        area->SetSameSizeAsDest(0);
        area->SetCapFreq(c.capFreq);
        item->SetDuration(10000);
        ComPtr<IEffect> effect;
        ASSERT_EQ(item->GetEffect(effect.Put()), S_OK);
        // The render holds an entrance effect, yet CurrentEffect must stay null on all 11 frames.
        effect->SetInEffect({2, 1000, 1, 1, 0});
        auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 32, 32));
        ASSERT_NE(r->EntranceEffect(), nullptr);
        ASSERT_EQ(r->Play(), S_OK);
        std::set<int> captured;
        uint32_t last = 0;
        for (int frame = 0; frame <= 10; ++frame) {
            // Each frame has a colour of its own, such as 0xFF504003 for frame 3 (red 20 + 60 =
            // 80, blue 3), so the pixel read back tells which frame the texture holds. The fill
            // must come before PrepareFrame, which captures.
            const uint32_t colour =
                0xFF000000u | uint32_t(20 + 20 * frame) << 16 | 0x40u << 8 | uint32_t(frame);
            win.Fill(colour);
            ASSERT_EQ(r->PrepareFrame(), S_OK);
            EXPECT_EQ(r->CurrentEffect(), nullptr) << "an entrance state on frame " << frame;
            ASSERT_GE(r->RenderRect(nullptr, nullptr, 0), 0);
            // The new colour means a capture on this frame; otherwise the texture must still hold
            // the previous frame's pixel, so a blank texture between captures fails too.
            const uint32_t got = TexturePixel(r.Get(), 5, 5);
            if (got == colour)
                captured.insert(frame);
            else
                EXPECT_EQ(got, last) << "frame " << frame;
            last = got;
        }
        EXPECT_EQ(captured, c.captured);
    }
}

TEST_F(LiveSource, DesktopCaptureSizeAndTextureCoordinates) {
    StartQuadrants();
    ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
    ComPtr<IDesktopArea> area;
    ASSERT_EQ(item->QueryInterface(IID_IDesktopArea, area.PutVoid()), S_OK);

    // The item's size, whatever Width and Height say.
    area->SetRect(1500, 725, 37, 11);
    // With this flag on, the size comes from the render's 200 x 100 rectangle instead of 37 x 11;
    // the corner still comes from SetRect.
    area->SetSameSizeAsDest(1);
    area->SetCapFreq(0);
    auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 200, 100));
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    SurfaceDesc d = TextureDesc(r.Get());
    EXPECT_EQ(d.width, 200u);
    EXPECT_EQ(d.height, 100u);
    EXPECT_EQ(d.usage, Usage::Dynamic);
    // Red and green meet at screen x 1600, column 100 of a capture that starts at 1500. Reading
    // both sides of the seam shows that the picture is neither shifted nor scaled.
    EXPECT_EQ(TexturePixel(r.Get(), 0, 0), kRed);
    EXPECT_EQ(TexturePixel(r.Get(), 99, 99), kRed);
    EXPECT_EQ(TexturePixel(r.Get(), 100, 0), kGreen);
    EXPECT_EQ(TexturePixel(r.Get(), 199, 99), kGreen);

    // A new width while playing: the next capture has the new texture size.
    ComPtr<IItem> changed = Item(ITEM_DESKTOPAREA);
    ComPtr<IDesktopArea> to;
    changed->QueryInterface(IID_IDesktopArea, to.PutVoid());
    to->SetRect(1550, 830, 100, 40);
    to->SetSameSizeAsDest(0);
    // The notice names only Width, but the checks below need the new height and corner too: from
    // the old corner, pixel (99, 39) would be red, not white.
    ASSERT_EQ(r->OnPropertyChanged(changed.Get(), u"Width"), S_OK);
    EXPECT_EQ(TextureDesc(r.Get()).width, 200u) << "before the next capture";
    ASSERT_GE(r->RenderRect(nullptr, nullptr, 0), 0);
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    d = TextureDesc(r.Get());
    EXPECT_EQ(d.width, 100u);
    EXPECT_EQ(d.height, 40u);
    float u = 0, v = 0;
    r->GetRenderTexture(nullptr, &u, &v, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(TexturePixel(r.Get(), 0, 0), kRed);
    EXPECT_EQ(TexturePixel(r.Get(), 99, 39), kWhite);
    StopClient();
}

TEST_F(LiveSource, DesktopOnPowerOfTwoDevicesShowsOnlyTheCapture) {
    StartQuadrants();
    // Set for this one Init and cleared before its result is checked, so a failure can't leave the
    // variable set for later devices.
    qputenv("LT_GFX_FORCE_POW2", "1");
    CD3D pow2;
    const HRESULT init = pow2.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 320, 128, 0, 0, 0);
    qunsetenv("LT_GFX_FORCE_POW2");
    ASSERT_EQ(init, S_OK);
    ASSERT_EQ(PrepareDeviceForPlayback(pow2), S_OK);
    ComPtr<IGfxDevice> device;
    ASSERT_EQ(pow2.GetDevice(device.Put()), S_OK);

    ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
    ComPtr<IDesktopArea> area;
    item->QueryInterface(IID_IDesktopArea, area.PutVoid());
    area->SetRect(1450, 775, 300, 100);
    area->SetSameSizeAsDest(0);
    auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 300, 100), S_OK, &pow2);
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    const SurfaceDesc d = TextureDesc(r.Get());
    // Each side goes up to the next power of two, 300 to 512 and 100 to 128, so the capture fills
    // only part of the texture.
    EXPECT_EQ(d.width, 512u);
    EXPECT_EQ(d.height, 128u);
    float u = 0, v = 0;
    // The coordinates give the centre of the capture, not of the texture: u is 150 / 512, so twice
    // u is the share of the width in use.
    r->GetRenderTexture(nullptr, &u, &v, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(2 * u, 300.0f / 512);
    EXPECT_FLOAT_EQ(2 * v, 100.0f / 128);

    // Drawn, the item shows the captured quadrants across its whole size.
    pow2.Clear(kBlack);
    ASSERT_GE(r->RenderRect(nullptr, nullptr, 0), 0);
    // If the whole texture were squeezed into the item, column 290 would come from texture column
    // 290 x 512 / 300, about 495, beyond the captured 300. Column 310 lies right of the item and
    // keeps the clear colour.
    const auto px = lt::testing::ReadTarget(device.Get(), 320, 128);
    auto at = [&](int x, int y) { return px[size_t(y) * 320 + size_t(x)]; };
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(290, 10), kGreen);
    EXPECT_EQ(at(10, 90), kBlue);
    EXPECT_EQ(at(290, 90), kWhite);
    EXPECT_EQ(at(310, 50), kBlack);
    // m_renders belongs to the fixture and outlives pow2, a local of this test, so the render is
    // closed and released while its device still exists.
    r->Close();
    m_renders.clear();
    StopClient();
}

TEST_F(LiveSource, DesktopAreaOffTheScreenReadsBlack) {
    // The window ends at 1820 + 100 = 1920 and 1000 + 80 = 1080, the bottom-right corner of the
    // screen.
    CPaintWindow win(1820, 1000, 100, 80);
    win.Fill(kWhite);
    // The inside rectangle is the part of the capture that falls on the white window. From (1870,
    // 1040) 50 columns and 40 rows are left before the corner; from (1770, 950) the window starts
    // at column 50 and row 50. An empty QRect contains no point, so that capture must be all
    // black.
    struct {
        const char* name;
        int x, y;
        QRect inside;  // of the 100 x 80 capture
    } const cases[] = {
        {"past the bottom-right corner", 1870, 1040, QRect(0, 0, 50, 40)},
        {"wholly off the screen", 2500, 1500, QRect()},
        {"before the top-left corner, on the white", 1770, 950, QRect(50, 50, 50, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
        ComPtr<IDesktopArea> area;
        item->QueryInterface(IID_IDesktopArea, area.PutVoid());
        area->SetRect(c.x, c.y, 100, 80);
        area->SetSameSizeAsDest(0);
        auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 100, 80));
        ASSERT_EQ(r->Play(), S_OK);
        ASSERT_EQ(r->PrepareFrame(), S_OK);
        for (int y = 0; y < 80; y += 3)
            for (int x = 0; x < 100; x += 3) {
                const bool in = c.inside.contains(x, y);
                ASSERT_EQ(TexturePixel(r.Get(), x, y), in ? kWhite : kBlack) << x << "," << y;
            }
    }
    // Before the top-left corner of the screen: the part off it is black.
    ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
    ComPtr<IDesktopArea> area;
    item->QueryInterface(IID_IDesktopArea, area.PutVoid());
    area->SetRect(-60, -50, 100, 80);
    area->SetSameSizeAsDest(0);
    auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 100, 80));
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_EQ(r->PrepareFrame(), S_OK);
    // Column 59 is screen x -60 + 59 = -1 and row 49 is screen y -50 + 49 = -1, the last ones off
    // the screen.
    EXPECT_EQ(TexturePixel(r.Get(), 59, 10), kBlack);
    EXPECT_EQ(TexturePixel(r.Get(), 10, 49), kBlack);
}

TEST_F(LiveSource, DesktopRefusals) {
    // Another kind.
    Make<CDesktopAreaRender>(Item(ITEM_PICTURE).Get(), QRect(0, 0, 8, 8), lt::E_PARAM);
    // A capture size with a side below 1 makes no texture, before or while
    // playing.
    for (QSize size : {QSize(0, 10), QSize(10, -5)}) {
        ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
        ComPtr<IDesktopArea> area;
        item->QueryInterface(IID_IDesktopArea, area.PutVoid());
        area->SetRect(10, 10, size.width(), size.height());
        area->SetSameSizeAsDest(0);
        auto r = Make<CDesktopAreaRender>(item.Get(), QRect(0, 0, 8, 8));
        // A bad size is no error to the caller: Play and PrepareFrame succeed, and HasTexture
        // tells that there is nothing to show.
        EXPECT_GE(r->Play(), 0);
        EXPECT_EQ(r->PrepareFrame(), S_OK);
        EXPECT_EQ(r->HasTexture(), 0);
    }
    // The factory makes it for its kind.
    ComPtr<IItemPaint> paint;
    ComPtr<IItem> item = Item(ITEM_DESKTOPAREA);
    EXPECT_EQ(CreateItemPaint(paint.Put(), item.Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                              QString(), 0, nullptr),
              S_OK);
    ASSERT_TRUE(paint);
    ComPtr<IItem> back;
    EXPECT_EQ(paint->GetItem(back.Put()), S_OK);
    EXPECT_EQ(back.Get(), item.Get());
    paint->Close();
}

// Web views need a widget application; this one has only a GUI one.
TEST_F(LiveSource, WebpageWithoutAViewManagerFails) {
    // The null manager is this test's precondition; the failure it causes is E_FAIL, not the
    // E_PARAM of a wrong item kind.
    ASSERT_EQ(GetHtmlViewManager(), nullptr);
    ComPtr<IItem> item = Item(ITEM_WEBPAGE);
    Make<CWebpageRender>(item.Get(), QRect(0, 0, 64, 48), E_FAIL);
}

}  // namespace
