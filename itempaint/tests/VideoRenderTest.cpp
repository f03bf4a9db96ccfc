// The video renderer (kind 3) over files ffmpeg makes from lavfi sources,
// its texture read back under Xvfb.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ltsupport/GlDeviceTest.h"
#include "ltsupport/TestMedia.h"

#include "D3D.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/NonRegularFiles.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;

namespace {

using ltsupport::MakeMedia;

// Left half blue, right half red.
QString BlueRed() {
    // The whole frame is painted red first, then a filled 960-pixel box covers the left half, so
    // the seam lies exactly at column 960 of 1920. A lossless codec keeps that edge sharp for the
    // pixel checks.
    return MakeMedia(
        "hd.nut",
        "-f lavfi -i color=red:s=1920x1080:r=25:d=1,drawbox=x=0:y=0:w=960:h=1080:color=blue:t=fill "
        "-c:v ffv1");
}
// Frame N has luma 16 + 2N, so its grey level names it.
QString Counter() {
    // 25 fps for 2 s gives 50 frames, N = 0 to 49, with luma from 16 to 114. Neutral chroma keeps
    // them grey, and the lossless codec keeps neighbouring levels apart.
    return MakeMedia(
        "count.nut",
        "-f lavfi -i nullsrc=s=64x36:r=25:d=2,format=yuv420p,geq=lum=16+2*N:cb=128:cr=128 -c:v ffv1");
}

// Holds one video item for the length of a test and builds renderers on it. Tests set the item's
// properties first and then call Make, after which Texels or FirstFrame reads what was drawn.
class VideoRender : public lt::test::GlDeviceTest {
protected:
    void SetUp() override {
        GlDeviceTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be checked here before any item is created.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Prj_CreateItem(m_item.Put(), ITEM_VIDEO), S_OK);
        m_item->ClearEffects();
        ASSERT_EQ(m_item->QueryInterface(IID_IVideo, m_video.PutVoid()), S_OK);
        // With the play length switched off, the item length rules: 1000 ms at 40 ms a frame is 25
        // frames.
        m_video->SetIsSetPlayLen(0);
        m_video->SetLength(1000);
    }
    // The renderer is null when Make failed or when a test dropped it itself.
    void TearDown() override {
        if (m_render) m_render->Close();
    }
    // Points the item's file source at the file before creating the renderer, and keeps the size
    // because Texels needs it to walk the rows. A realTime of 0 selects the frame-exact mode, in
    // which PrepareFrame steps through the frames.
    HRESULT Make(const QString& file, int w, int h, int realTime) {
        ComPtr<IFileSource> src;
        m_item->GetFileSource(src.Put(), 0);
        src->SetFilePath(file);
        m_w = w;
        m_h = h;
        return CreateItemPaint(m_render.Put(), m_item.Get(), &m_d3d, nullptr, QRect(0, 0, w, h), 40.0f, 0, 1,
                               QString(), realTime, nullptr);
    }
    // Returns a copy of the current texture as ARGB texels, row by row without padding, or an
    // empty vector when there is no texture yet or it cannot be locked. Callers must check the
    // size before indexing.
    std::vector<uint32_t> Texels() {
        auto provider = m_render.As<IRenderTextureProvider>();
        ComPtr<IGfxTexture> tex;
        float u, v;
        int32_t mirror, glare;
        uint8_t alpha;
        provider->GetRenderTexture(tex.Put(), &u, &v, &mirror, &glare, &alpha);
        std::vector<uint32_t> px;
        LockedRect lr;
        if (!tex || LT_FAILED(tex->LockRect(0, &lr, nullptr, 0))) return px;
        for (int y = 0; y < m_h; ++y) {
            // The pitch counts bytes and may exceed m_w * 4, so the row start is computed on a
            // byte pointer and each row is copied by itself.
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
            px.insert(px.end(), row, row + m_w);
        }
        tex->UnlockRect(0);
        return px;
    }
    // Waits for the cued first frame (the centre pixel no longer zero).
    std::vector<uint32_t> FirstFrame() {
        // On timeout the last texels read are returned as they are, possibly empty or still zero,
        // so the caller's own assertions report the failure.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            auto px = Texels();
            if ((!px.empty() && px[size_t(m_h / 2) * m_w + m_w / 2] != 0) ||
                std::chrono::steady_clock::now() > until)
                return px;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ComPtr<IItem> m_item;
    ComPtr<IVideo> m_video;
    // Declared after the item, so it is released before it. A failed Make is expected to leave it
    // null.
    ComPtr<IItemPaint> m_render;
    int m_w = 0, m_h = 0;
};

// Texels are 0xAARRGGBB. The thresholds leave room for colour conversion and scaling instead of
// asking for pure red.
bool Red(uint32_t p) {
    return ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 60 && (p & 0xFF) < 60;
}
bool Blue(uint32_t p) {
    return (p & 0xFF) > 200 && ((p >> 16) & 0xFF) < 60;
}

TEST_F(VideoRender, LetterboxKeepsTheAspect) {
    const QString f = BlueRed();
    ASSERT_FALSE(f.isEmpty());
    m_video->SetReserveAS(1);
    ASSERT_EQ(Make(f, 400, 400, 1), S_OK);
    const auto px = FirstFrame();
    ASSERT_EQ(px.size(), 400u * 400u);
    for (int y = 0; y < 400; ++y) {
        // 1920x1080 fitted to a width of 400 is 400 * 1080 / 1920 = 225 rows high. The remaining
        // 175 rows split into bars of 87.5, which puts the picture on rows 88 to 312.
        const bool picture = y >= 88 && y <= 312;
        // Both outer columns, and the two on either side of the seam, which scales from 960 to
        // 200.
        for (int x : {0, 199, 200, 399}) {
            const uint32_t p = px[size_t(y) * 400 + x];
            if (!picture)
                EXPECT_EQ(p, 0xFF000000u) << x << "," << y;
            else
                EXPECT_TRUE(x < 200 ? Blue(p) : Red(p))
                    << std::hex << p << " at " << std::dec << x << "," << y;
        }
    }
}

TEST_F(VideoRender, NarrowBarsAreDroppedAndNothingIsBlack) {
    const QString f = BlueRed();
    ASSERT_FALSE(f.isEmpty());
    m_video->SetReserveAS(1);
    ASSERT_EQ(Make(f, 160, 90, 1), S_OK);
    const auto px = FirstFrame();
    ASSERT_EQ(px.size(), 160u * 90u);
    // The alpha byte is masked off, since an opaque black bar would otherwise count as non-zero.
    for (uint32_t p : px) ASSERT_NE(p & 0xFFFFFF, 0u);
    EXPECT_TRUE(Blue(px[0]));
    EXPECT_TRUE(Red(px[159]));
}

TEST_F(VideoRender, ShowRegionIsCutAtTheFrame) {
    const QString f = BlueRed();
    ASSERT_FALSE(f.isEmpty());
    struct Row {
        int x, w;
        bool leftBlue;
    };
    // The first region would end at 2200, past the frame's 1920, so columns 1800 to 1919 remain
    // and both edges are red. A width of 0 is expected to show the full width, blue on the left
    // and red on the right.
    for (const Row& r : {Row{1800, 400, false}, Row{0, 0, true}}) {
        m_video->SetIsSetShowRegion(1);
        m_video->SetShowX(r.x);
        m_video->SetShowY(0);
        m_video->SetShowWidth(r.w);
        m_video->SetShowHeight(1080);
        ASSERT_EQ(Make(f, 160, 90, 1), S_OK);
        const auto px = FirstFrame();
        ASSERT_EQ(px.size(), 160u * 90u);
        EXPECT_EQ(Blue(px[45 * 160]), r.leftBlue) << r.x;
        EXPECT_TRUE(Red(px[45 * 160 + 159])) << r.x;
        // The next pass creates its renderer into the same member, so this one is closed and
        // dropped first.
        m_render->Close();
        m_render = nullptr;
    }
}

TEST_F(VideoRender, FrameExactDrawsEveryFrameOnceAndRestarts) {
    const QString f = Counter();
    ASSERT_FALSE(f.isEmpty());
    // Without a set play length the in-offset is not used.
    m_video->SetInOffset(500);
    // If this were used, 200 ms would restart the film after 5 frames; the 25 rising levels below
    // show that it is not.
    m_video->SetPlayLength(200);
    ASSERT_EQ(Make(f, 64, 36, 0), S_OK);
    auto seeking = m_render.As<ISeeking>();
    ASSERT_TRUE(seeking);
    EXPECT_EQ(seeking->SetPosition(3), lt::E_NOIMPLEMENT);
    ASSERT_EQ(m_render->Play(), S_OK);
    std::vector<int> grey;
    // 25 frames of the first pass and two of the second, enough to see the restart go on from
    // frame 1.
    for (int k = 0; k < 27; ++k) {
        ASSERT_EQ(m_render->PrepareFrame(), S_OK) << k;
        const auto px = Texels();
        ASSERT_FALSE(px.empty());
        // Green of the centre texel (32, 18), read after PrepareFrame and before Render.
        grey.push_back(int((px[18 * 64 + 32] >> 8) & 0xFF));
        m_render->Render(0);
    }
    // 25 frames (1000 ms at 40 ms), each a step brighter, then frame 0 again.
    for (int k = 1; k < 25; ++k) EXPECT_GT(grey[k], grey[k - 1]) << k;
    // Luma 16 is black in limited range, so a start at the in-offset of 500 ms would already be
    // visibly brighter.
    EXPECT_LE(grey[0], 2);
    EXPECT_EQ(grey[25], grey[0]);
    EXPECT_EQ(grey[26], grey[1]);
}

TEST_F(VideoRender, StopEndsAWaitingPrepareFrame) {
    const QString f = Counter();
    ASSERT_FALSE(f.isEmpty());
    // The item outlasts the file: after its last frame PrepareFrame waits.
    m_video->SetLength(4000);
    ASSERT_EQ(Make(f, 64, 36, 0), S_OK);
    ASSERT_EQ(m_render->Play(), S_OK);
    // Uses up the file's 50 frames, while the item's 4000 ms ask for 100.
    for (int k = 0; k < 50; ++k) {
        ASSERT_EQ(m_render->PrepareFrame(), S_OK) << k;
        m_render->Render(0);
    }
    // Stop has to come from a second thread because this one is blocked in PrepareFrame. The 200
    // ms let it get there first.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_render->Stop();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(m_render->PrepareFrame(), E_FAIL);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    // Once stopped, a further call must fail as well instead of waiting again.
    EXPECT_EQ(m_render->PrepareFrame(), E_FAIL);
}

// A path that names no regular file is the renderer's open error, as a
// missing file is, and never reaches the demuxer's open.
TEST_F(VideoRender, OnlyARegularFileIsOpened) {
    QTemporaryDir dir;
    // The code for a missing file is the yardstick: every non-regular path below must give the
    // same one.
    const HRESULT missing = Make(dir.filePath(QStringLiteral("missing.mkv")), 64, 36, 1);
    EXPECT_TRUE(LT_FAILED(missing));
    for (const auto& [what, path] : lt::testsupport::NonRegularFiles(dir.path())) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Make(path, 64, 36, 1), missing);
        EXPECT_FALSE(m_render);
    }
}

TEST_F(VideoRender, AFileWithoutVideoFailsTheRenderer) {
    // A sine source yields audio alone, so the file exists and is regular, but has no picture to
    // show.
    const QString a = ::MakeMedia("a.wav", "-f lavfi -i sine=d=1");
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(Make(a, 64, 36, 1), LtCode(0xE0830308));
    EXPECT_FALSE(m_render);
}

}  // namespace
