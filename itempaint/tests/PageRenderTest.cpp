// The picture, page-picture and scrolling-text renderers under Xvfb.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "D3D.h"
#include "SLTScrollRender.h"
#include "SurfaceHelpers.h"
#include "TestRender.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/MultiPicture.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "ltsupport/NonRegularFiles.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CRecordingRecorder;

namespace {

// The render target is 160 x 120 pixels. The playback test indexes its readback with W as the row
// stride, and the regions drawn here all fit inside it.
constexpr int W = 160, H = 120;

// The face is copied with its terminator, since std::end of the array lies past the zero, so
// lfFaceName ends correctly whatever the rest of it holds.
LOGFONTW Font(int32_t height) {
    LOGFONTW f;
    f.lfHeight = height;
    const char16_t face[] = u"DejaVu Sans";
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return f;
}

class PageRender : public lt::test::GlDeviceTest {
protected:
    PageRender() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        // The base class can skip the test or fail fatally. Either one only returns from its
        // SetUp, so it has to be tested here before the fixture goes on.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        // The renderers are closed while the recorder and the temporary directory they were
        // created with still exist.
        for (auto& r : m_renders) r->Close();
    }
    ComPtr<IItem> Item(int kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        item->ClearEffects();
        return item;
    }
    // ASSERT cannot be used in a function that returns a value, so a failed query is recorded with
    // EXPECT and the caller still receives the pointer as the query left it.
    template <class Face>
    ComPtr<Face> As(IItem* item) {
        ComPtr<Face> face;
        EXPECT_EQ(item->QueryInterface(Face::Iid(), face.PutVoid()), S_OK);
        return face;
    }
    // Hands back the HRESULT unjudged, so tests can check refusals as well as successes. The 40.0f
    // is the same value that the scroll tests pass to ScrollPixelsPerFrame and
    // GetScrollSLTFrameCount.
    HRESULT Make(IItem* item, QRect rect, ComPtr<IItemPaint>& out) {
        const HRESULT hr = CreateItemPaint(out.Put(), item, &m_d3d, &m_recorder, rect, 40.0f, 0, 1,
                                           m_dir.path(), 0, nullptr);
        // Whatever renderer comes out is kept for TearDown to close, even when the call reports a
        // failure.
        if (out) m_renders.push_back(out);
        return hr;
    }
    // Level 0 of the renderer's texture, w x h from the top-left.
    std::vector<uint32_t> Texels(IItemPaint* paint, int w, int h) {
        ComPtr<IRenderTextureProvider> provider;
        EXPECT_EQ(paint->QueryInterface(IID_IRenderTextureProvider, provider.PutVoid()), S_OK);
        ComPtr<IGfxTexture> tex;
        float u, v;
        int32_t mirror, glare;
        uint8_t alpha;
        provider->GetRenderTexture(tex.Put(), &u, &v, &mirror, &glare, &alpha);
        std::vector<uint32_t> px;
        // No texture, or a failed lock, gives an empty vector. Callers therefore assert the size
        // before they index or compare the texels.
        if (!tex) return px;
        LockedRect lr;
        if (LT_FAILED(tex->LockRect(0, &lr, nullptr, 0))) return px;
        for (int y = 0; y < h; ++y) {
            // Rows are found through the pitch, which counts bytes and may be larger than w * 4.
            // Copying w texels from each row leaves out any padding.
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
            px.insert(px.end(), row, row + w);
        }
        tex->UnlockRect(0);
        return px;
    }
    std::vector<uint32_t> Surface(IGfxSurface* s, int w, int h) {
        std::vector<uint32_t> px;
        LockedRect lr;
        if (LT_FAILED(s->LockRect(&lr, nullptr, 0))) return px;
        for (int y = 0; y < h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
            px.insert(px.end(), row, row + w);
        }
        s->UnlockRect();
        return px;
    }
    // QImage picks the file format from the suffix of the name. Saving under a name used before
    // replaces that picture, as the aspect cases do with p.png. Format_RGB32 carries no
    // transparency, so the colour is stored opaque.
    QString Png(const char* name, int w, int h, QRgb colour) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(img.save(path));
        return path;
    }

    CRecordingRecorder m_recorder;
    QTemporaryDir m_dir;
    // Holds a reference to each renderer until TearDown. Being declared last it is destroyed
    // first, ahead of the recorder and the directory.
    std::vector<ComPtr<IItemPaint>> m_renders;
};

TEST_F(PageRender, PictureLoaderKeepsTheAspect) {
    ComPtr<IGfxSurface> s;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(100, 100, Format::X8R8G8B8, Pool::SystemMem, s.Put()),
              S_OK);
    // The first two cases halve a 2:1 or 1:2 picture to fit 100 x 100. For 200 x 100 that gives
    // 100 x 50, leaving (100 - 50) / 2 = 25 rows above and below, so the picture covers rows 25 to
    // 74. With keep 0 the picture is stretched over the whole surface.
    struct Case {
        int w, h, keep;
        bool (*inside)(int x, int y);
    } cases[] = {
        {200, 100, 1, [](int, int y) { return y >= 25 && y <= 74; }},
        {100, 200, 1, [](int x, int) { return x >= 25 && x <= 74; }},
        {200, 100, 0, [](int, int) { return true; }},
    };
    for (const Case& c : cases) {
        // Stale content that the margins must lose.
        LockedRect lr;
        ASSERT_EQ(s->LockRect(&lr, nullptr, 0), S_OK);
        // This value differs from both the picture colour and the cleared margin, so a pixel the
        // loader leaves alone fails the comparison below.
        for (int i = 0; i < 100 * 100; ++i) static_cast<uint32_t*>(lr.bits)[i] = 0xFF123456u;
        s->UnlockRect();
        SPictureInfo info;
        ASSERT_EQ(LoadPictureIntoSurface(s.Get(), c.keep, Png("p.png", c.w, c.h, 0xFFFF8000u), &info), S_OK);
        // The reported size is that of the source picture, 200 x 100 in the first case, not the
        // 100 x 50 it was scaled to.
        EXPECT_EQ(info.width, c.w);
        EXPECT_EQ(info.height, c.h);
        const auto px = Surface(s.Get(), 100, 100);
        // Pixels are compared in full, top byte included: the picture must come out opaque and the
        // margins must be zero in all four bytes.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(px[size_t(y * 100 + x)], c.inside(x, y) ? 0xFFFF8000u : 0u)
                    << c.w << "x" << c.h << " keep " << c.keep << " at " << x << "," << y;
    }
    // The loader reports a missing file as plain E_FAIL, while the renderer tests below expect
    // E_FILENOTEXIST for the same situation. The info pointer may be null here.
    EXPECT_EQ(LoadPictureIntoSurface(s.Get(), 0, m_dir.filePath("none.png"), nullptr), E_FAIL);
    EXPECT_EQ(ClearSurface(nullptr), lt::E_NULLPOINT);
    EXPECT_TRUE(FormatHasAlpha(21));
    EXPECT_FALSE(FormatHasAlpha(22));
}

// A path that names no regular file fails the renderer as a missing file does,
// before anything opens it; a link to a picture still serves.
TEST_F(PageRender, PictureRendererOpensOnlyARegularFile) {
    const QString pic = Png("real.png", 8, 8, 0xFF0000FFu);
    const QString link = m_dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(pic, link));
    auto paths = lt::testsupport::NonRegularFiles(m_dir.path());
    paths.emplace_back("link to a picture", link);
    // The link is added to the same list as the refused paths, so one loop covers both, and
    // comparing the path with the link selects the expected result.
    for (const auto& [what, path] : paths) {
        SCOPED_TRACE(what);
        ComPtr<IItem> item = Item(ITEM_PICTURE);
        ComPtr<IFileSource> src;
        item->GetFileSource(src.Put(), 0);
        src->SetFilePath(path);
        ComPtr<IItemPaint> paint;
        EXPECT_EQ(Make(item.Get(), QRect(0, 0, 8, 8), paint), path == link ? S_OK : lt::E_FILENOTEXIST);
    }
}

TEST_F(PageRender, PictureRenderer) {
    ComPtr<IItem> item = Item(ITEM_PICTURE);
    ComPtr<IFileSource> src;
    item->GetFileSource(src.Put(), 0);
    src->SetFilePath(Png("pic.png", 40, 20, 0xFF00FF00u));
    As<IPic>(item.Get())->SetReserveAS(0);
    ComPtr<IItemPaint> paint;
    ASSERT_EQ(Make(item.Get(), QRect(0, 0, 40, 20), paint), S_OK);
    EXPECT_EQ(paint->IsContentStatic(), 1);
    ASSERT_EQ(paint->Play(), S_OK);
    // The picture has the size of the region, so its 40 x 20 = 800 texels map one to one. The
    // first and last are compared by colour, with the top byte masked off.
    const auto px = Texels(paint.Get(), 40, 20);
    ASSERT_EQ(px.size(), 800u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(px[799] & 0xFFFFFF, 0x00FF00u);
    // Load on a renderer that is already created and playing answers S_FALSE, which is still a
    // success code.
    EXPECT_EQ(paint->Load(), S_FALSE);

    // The same item is pointed at a file that does not exist. Creating a second renderer from it
    // must fail, although the first one was made from this item.
    src->SetFilePath(m_dir.filePath("gone.png"));
    ComPtr<IItemPaint> missing;
    EXPECT_EQ(Make(item.Get(), QRect(0, 0, 40, 20), missing), lt::E_FILENOTEXIST);
}

TEST_F(PageRender, PagePictureRenderer) {
    // Three pages of 100 x 50 written by the single-line generator.
    ComPtr<IItem> text = Item(ITEM_SINGLELINETEXT);
    auto slt = As<ISingleLineText>(text.Get());
    slt->SetIsScroll(0);
    slt->SetLogFont(Font(-30));
    slt->SetText(QStringLiteral("WWWWWWWWWW"));
    slt->SetTextColor(0xFFFFFF00u);
    // The generator writes the page file into the temporary directory. The item's IMultiPic then
    // supplies the page count and the path that the rest of the test reads.
    ASSERT_EQ(DoMultiPicGen(text.Get(), 100, 50, m_dir.path(), nullptr), S_OK);
    ComPtr<IMultiPic> mp;
    text->GetMultiPic(mp.Put());
    ASSERT_GE(mp->GetPicCount(), 3);
    const int32_t count = mp->GetPicCount();
    const QString file = mp->GetFilePath();

    // Builds a fresh item for one page of the shared file. Recording is switched on in both the
    // page interface and the item, and the name is what the recorder should log.
    auto page = [&](int index) {
        ComPtr<IItem> item = Item(ITEM_ONEOFMULTIPIC);
        auto one = As<IOneOfMultiPic>(item.Get());
        one->SetPicFile(file);
        one->SetPicIndex(index);
        one->SetSourceDuration(1000);
        one->SetRecordPlay(1);
        item->SetRecordPlay(1);
        item->SetName(QStringLiteral("page%1").arg(index));
        return item;
    };
    // A separate reader supplies the expected bytes from the same file. Its header is read before
    // any page is asked for.
    CMultiPicture reader;
    ASSERT_EQ(reader.OpenForRead(file), S_OK);
    reader.ReadHeader();
    for (int i = 0; i < 3; ++i) {
        ComPtr<IItemPaint> paint;
        ASSERT_EQ(Make(page(i).Get(), QRect(0, 0, 100, 50), paint), S_OK) << i;
        ASSERT_EQ(paint->Play(), S_OK);
        std::unique_ptr<uint8_t[]> bytes;
        ASSERT_EQ(reader.ReadPage(i, bytes), S_OK);
        const auto px = Texels(paint.Get(), 100, 50);
        ASSERT_EQ(px.size(), 5000u);
        // 100 x 50 texels of 4 bytes make the 20000 bytes compared. The size check above keeps
        // memcmp within the vector.
        EXPECT_EQ(std::memcmp(px.data(), bytes.get(), 20000), 0) << "page " << i;
    }
    ASSERT_EQ(m_recorder.starts.size(), 1u);  // only page 0 reports a start
    EXPECT_EQ(m_recorder.starts[0], QStringLiteral("page0"));

    ComPtr<IItemPaint> paint;
    // Valid indexes run from 0 to count - 1, so count is the first one past the end. The next line
    // keeps a valid page but asks for a region 120 wide where the page is 100.
    EXPECT_EQ(Make(page(count).Get(), QRect(0, 0, 100, 50), paint), lt::E_UNKNOWN);
    EXPECT_EQ(Make(page(0).Get(), QRect(0, 0, 120, 50), paint), lt::E_UNKNOWN);
    ComPtr<IItem> lost = page(0);
    As<IOneOfMultiPic>(lost.Get())->SetPicFile(m_dir.filePath("nothing.mulpic"));
    EXPECT_EQ(Make(lost.Get(), QRect(0, 0, 100, 50), paint), lt::E_FILENOTEXIST);

    // In-memory pixels of another size are refused.
    ComPtr<IItem> mem = page(0);
    auto one = As<IOneOfMultiPic>(mem.Get());
    auto* pixels = static_cast<uint8_t*>(std::calloc(80 * 50, 4));  // the item frees it
    one->AttachBuffer(pixels);
    // The height matches the region and only the width differs. The item still names a valid page
    // file, which alone would be accepted, so the refusal comes from the attached 80 x 50 pixels.
    one->SetPicWidth(80);
    one->SetPicHeight(50);
    EXPECT_EQ(Make(mem.Get(), QRect(0, 0, 100, 50), paint), lt::E_UNKNOWN);
}

// Builds the common scrolling item: white text, speed not given by frame, one pass, and the head
// not joined to the tail. Tests change single settings on it afterwards.
ComPtr<IItem> ScrollItem(const QString& text, float speed) {
    ComPtr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_SINGLELINETEXT), S_OK);
    item->ClearEffects();
    ComPtr<ISingleLineText> slt;
    item->QueryInterface(IID_ISingleLineText, slt.PutVoid());
    slt->SetIsScroll(1);
    slt->SetText(text);
    slt->SetSpeed(speed);
    slt->SetIfSpeedByFrame(0);
    slt->SetLogFont(Font(-16));
    slt->SetTextColor(0xFFFFFFFFu);
    slt->SetIsHeadConnectTail(0);
    slt->SetRepeatCount(1);
    return item;
}

TEST_F(PageRender, ScrollSpeedAndFrameCount) {
    // The first four results fit speed x 0.04, rounded to a whole number once above 1: 37 gives
    // 1.48 and so 1.0, 40 gives 1.6 and so 2.0, while 20 stays at 0.8. The last case takes its 1.5
    // directly from the speed by frame, unrounded, and its speed of 0 does no harm.
    struct Case {
        float speed;
        int byFrame;
        float speedByFrame;
        double ppf;
    } cases[] = {{50, 0, 0, 2.0}, {20, 0, 0, 0.8}, {37, 0, 0, 1.0}, {40, 0, 0, 2.0}, {0, 1, 1.5f, 1.5}};
    for (const Case& c : cases) {
        ComPtr<IItem> item = ScrollItem(QStringLiteral("x"), c.speed);
        ComPtr<ISingleLineText> slt;
        item->QueryInterface(IID_ISingleLineText, slt.PutVoid());
        slt->SetIfSpeedByFrame(c.byFrame);
        slt->SetSpeedByFrame(c.speedByFrame);
        double ppf = 0;
        ASSERT_EQ(ScrollPixelsPerFrame(slt.Get(), 40.0f, &ppf), S_OK);
        EXPECT_NEAR(ppf, c.ppf, 1e-6) << c.speed;
    }
    // Speed 0 or not a number: refused, never a divisor.
    for (float bad : {0.0f, -3.0f, std::nanf("")}) {
        ComPtr<IItem> item = ScrollItem(QStringLiteral("x"), bad);
        ComPtr<ISingleLineText> slt;
        item->QueryInterface(IID_ISingleLineText, slt.PutVoid());
        int32_t frames = -1;
        EXPECT_EQ(GetScrollSLTFrameCount(slt.Get(), 40.0f, 100, 20, &frames, QString()), lt::E_PARAM);
        ComPtr<IItemPaint> paint;
        EXPECT_EQ(Make(item.Get(), QRect(0, 0, 100, 20), paint), lt::E_PARAM);
    }

    // A 300-pixel text in a 100-pixel region, head not joined, twice, at 2
    // pixels a frame: (300 + 100) x 2 / 2 = 400.
    ComPtr<IItem> item = ScrollItem(QStringLiteral("IIIIIIIIII"), 50);
    ComPtr<ISingleLineText> slt;
    item->QueryInterface(IID_ISingleLineText, slt.PutVoid());
    const QFont font = LogFontToQFont(Font(-16));
    const int plain = GdiTextExtent(font, QStringLiteral("IIIIIIIIII"), 0).width();
    // The text must start out narrower than 300 for the spacing to be positive.
    ASSERT_LT(plain, 300);
    // Spacing that makes it 300 wide when the advances allow; else near.
    const int spacing = (300 - plain) / 10;
    slt->SetWordSpacing(spacing);
    slt->SetRepeatCount(2);
    // Measured again because the spacing was cut to an integer. A plain width of 65, for example,
    // leaves 235 for ten letters and a spacing of 23, not 23.5, so the total can fall short of
    // 300.
    const int width = GdiTextExtent(font, QStringLiteral("IIIIIIIIII"), spacing).width();
    int32_t frames = 0;
    ASSERT_EQ(GetScrollSLTFrameCount(slt.Get(), 40.0f, 100, 20, &frames, QString()), S_OK);
    // The first 2 is the repeat count and the second the pixels per frame. A width of 293 would
    // give (293 + 100) * 2 / 2 = 393.
    EXPECT_EQ(frames, (width + 100) * 2 / 2);
    if (width == 300) {
        EXPECT_EQ(frames, 400);
    }
    slt->SetIsHeadConnectTail(1);
    ASSERT_EQ(GetScrollSLTFrameCount(slt.Get(), 40.0f, 100, 20, &frames, QString()), S_OK);
    // Joined head to tail, a pass no longer includes the region's 100 pixels. Two passes at 2
    // pixels a frame therefore take as many frames as the text has pixels.
    EXPECT_EQ(frames, width);

    ComPtr<IItem> pic = Item(ITEM_PICTURE);
    EXPECT_EQ(GetScrollSLTFrameCount(nullptr, 40.0f, 100, 20, &frames, QString()), lt::E_PARAM);
    EXPECT_EQ(GetScrollSLTFrameCount(slt.Get(), 40.0f, 100, 20, nullptr, QString()), lt::E_PARAM);
}

TEST_F(PageRender, ProducerRecordsContinueWithoutGapOrRepeat) {
    for (bool exact : {false, true})
        for (double ppf : {2.0, 0.8, 1.5}) {
            // In the exact case the texture is just as wide as the region. Otherwise it is 300
            // wide and leaves 200 pixels for the window to move before a new record is needed. The
            // strip is wider than either texture.
            const int32_t rw = 100, texW = exact ? 100 : 300, strip = 437;
            SScrollCursor cursor;
            cursor.produced = (int64_t(1) << 32) - 5;  // past 2^32 within the loop
            cursor.position = 130.25;
            // This copy is never wrapped, so it can differ from the cursor only by whole multiples
            // of 437. A gap or a repeat between records would leave a remainder.
            double logical = cursor.position;  // the unwrapped start, for comparison
            for (int i = 0; i < 50; ++i) {
                const int64_t before = cursor.produced;
                const double start = cursor.position;
                const SScrollRecord r = NextScrollRecord(cursor, ppf, rw, texW, strip, exact);
                // At least one frame per record keeps the producer moving. With the wide texture,
                // 2 pixels a frame and a fraction of 0.25, the bound below allows 100 frames, as
                // 0.25 + 99 * 2 + 100 is 298.25. The exact texture has no spare width, so its
                // bound adds one step and half a pixel.
                ASSERT_GE(r.framesLeft, 1);
                EXPECT_EQ(cursor.produced, before + r.framesLeft);
                // The window starts where the previous record ended, modulo the strip.
                EXPECT_NEAR(std::fmod(logical - start, strip), 0.0, 1e-6);
                // Offset, region width and fraction add up to the start position. On the first
                // pass that is 130.25, so offset and fraction together make 30.25.
                EXPECT_NEAR(r.xOffset + rw + r.fraction, start, 1e-4);
                logical += r.framesLeft * ppf;
                EXPECT_LT(cursor.position, rw + strip);
                // The last frame's window still lies inside the texture.
                EXPECT_LE(r.fraction + (r.framesLeft - 1) * ppf + rw, texW + (exact ? ppf + 0.5 : 1e-6));
            }
            // The count starts 5 below 2^32 and grows by at least 1 in each of 50 records, so it
            // must cross the limit. A 32-bit counter would wrap and fail here.
            EXPECT_GT(cursor.produced, int64_t(1) << 32);
        }
}

TEST_F(PageRender, ScrollingStripAndPlayback) {
    const int rw = 60, rh = 20;
    ComPtr<IItem> item = ScrollItem(QStringLiteral("Go"), 50);  // 2 px a frame
    item->SetBackColor(0xFF0000FFu);
    ComPtr<IItemPaint> paint;
    ASSERT_EQ(Make(item.Get(), QRect(0, 0, rw, rh), paint), S_OK);
    // The cast goes through CIRBase to the concrete class and is unchecked. It holds because a
    // scrolling single-line item was passed to Make.
    auto* scroll = static_cast<CSLTScrollRender*>(static_cast<CIRBase*>(paint.Get()));
    const int text = GdiTextExtent(LogFontToQFont(Font(16)), QStringLiteral("Go"), 0).width();
    ASSERT_EQ(scroll->StripWidth(), text + rw);
    // Head not joined: one region width of background after the text.
    for (int x = text; x < text + rw; ++x)
        for (int y = 0; y < rh; ++y) ASSERT_EQ(scroll->Strip().pixel(x, y), 0xFF0000FFu) << x;

    ASSERT_EQ(paint->Play(), S_OK);
    // Each call moves playback on by one frame, so the number of calls fixes the text position.
    // PrepareFrame is retried until it returns S_OK, because the frame may not have been produced
    // yet.
    auto frame = [&] {
        for (int tries = 0; tries < 2500; ++tries) {  // up to 5 s for the producer under load
            const HRESULT hr = paint->PrepareFrame();
            if (hr == S_OK) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The target is cleared to opaque black, which is neither the blue background nor the
        // white text, so a pixel the renderer fails to draw shows up.
        m_d3d.Clear(0xFF000000u);
        EXPECT_EQ(paint->RenderRect(nullptr, nullptr, 0), S_OK);
        return lt::testing::ReadTarget(m_device.Get(), W, H);
    };
    // Frame 0: the text has not entered; the region is background.
    auto px = frame();
    for (int x = 0; x < rw; ++x) EXPECT_EQ(px[size_t(10 * W + x)], 0xFF0000FFu) << x;
    // After 10 frames the text's first 20 columns show at the right edge.
    for (int i = 0; i < 10; ++i) px = frame();
    // One pure white pixel in columns 40 to 59 is enough, since smoothed glyph edges blend with
    // the blue and would not match exactly.
    bool lit = false;
    for (int y = 0; y < rh; ++y)
        for (int x = rw - 20; x < rw; ++x) lit |= (px[size_t(y * W + x)] & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_TRUE(lit);
    // Columns 0 to 38 must still be plain background after 20 pixels of travel. Column 39, right
    // beside the leading edge, is left unchecked.
    for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw - 21; ++x) ASSERT_EQ(px[size_t(y * W + x)], 0xFF0000FFu) << x << "," << y;

    // Long texts are cut at 65536 pixels of strip.
    QString longText(9000, QChar(u'W'));
    ComPtr<IItemPaint> wide;
    ASSERT_EQ(Make(ScrollItem(longText, 50).Get(), QRect(0, 0, rw, rh), wide), S_OK);
    // 9000 letters pass the limit as soon as each is wider than about 7.3 pixels. The width is
    // then exactly 65536, with the region's 60 pixels included in the cut.
    EXPECT_EQ(static_cast<CSLTScrollRender*>(static_cast<CIRBase*>(wide.Get()))->StripWidth(), 65536);

    // An empty text joined head to tail has nothing to scroll.
    ComPtr<IItem> empty = ScrollItem(QString(), 50);
    ComPtr<ISingleLineText> slt;
    empty->QueryInterface(IID_ISingleLineText, slt.PutVoid());
    // Joining removes the region-wide stretch of background that an unjoined strip has after its
    // text. With no text either, the strip would be 0 wide, and creation fails with E_FAIL.
    slt->SetIsHeadConnectTail(1);
    ComPtr<IItemPaint> none;
    EXPECT_EQ(Make(empty.Get(), QRect(0, 0, rw, rh), none), E_FAIL);
}

}  // namespace
