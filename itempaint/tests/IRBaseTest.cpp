/*
 * Tests what CIRBase gives every item render: effect ranges on the frame counter, play and stop
 * reporting, mirroring, glare, drawing by rectangle lists and texture handling. The fixture
 * supplies a 16 x 16 target, a recorder that logs its calls, and Make(), which creates a render
 * and keeps it for closing. A test sets up an item, creates and plays a render, draws, and reads
 * the target back. Both RenderRect() and SkipFrame() move the frame counter on, so a test uses one
 * or the other for each frame.
 */
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "D3D.h"
#include "TestRender.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using lt::testing::CRecordingRecorder;
using lt::testing::CTestRender;

namespace {

constexpr int W = 16, H = 16;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// Quadrants red, green (top), blue, white (bottom).
class CQuadRender : public CTestRender {
public:
    // Fills the base's texture by its real size and not the target's, so the quadrants stay halves
    // if the texture is of another size.
    HRESULT Load() override {
        HRESULT hr = CreateTexture();
        if (LT_FAILED(hr)) return hr;
        LockedRect lr;
        hr = m_texture->LockRect(0, &lr, nullptr, 0);
        if (LT_FAILED(hr)) return hr;
        for (int y = 0; y < m_textureHeight; ++y)
            for (int x = 0; x < m_textureWidth; ++x) {
                const bool right = x >= m_textureWidth / 2, bottom = y >= m_textureHeight / 2;
                const uint32_t c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
                // Rows are stepped by the pitch, which may be larger than width times 4.
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
            }
        return m_texture->UnlockRect(0);
    }
};

class IRBase : public lt::test::GlDeviceTest {
protected:
    IRBase() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
    }
    // Renders hold device resources, so they are closed here, while the fixture's device and m_d3d
    // still exist.
    void TearDown() override {
        for (auto& r : m_renders) r->Close();
    }

    // White by default, so whatever is drawn stands out against the black that Draw() clears to.
    ComPtr<IItem> Picture(int durationMs) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), 2), S_OK);
        item->SetDuration(durationMs);
        item->SetBackColor(kWhite);
        return item;
    }

    // Creates a render at 40 ms a frame, so a duration of 10000 ms makes 250 frames. The render is
    // stored even when Create() does not return S_OK, so TearDown() closes it in that case too.
    template <class R = CTestRender>
    ComPtr<R> Make(IItem* item, int startFrame = 0, HRESULT expected = S_OK, QRect rect = QRect(0, 0, W, H)) {
        auto r = ComPtr<R>::Adopt(new R);
        EXPECT_EQ(r->Create(item, &m_d3d, &m_recorder, rect, 40.0f, startFrame, 1, QString(), 0), expected);
        m_renders.push_back(ComPtr<CIRBase>(r.Get()));
        return r;
    }

    std::vector<uint32_t> Frame() { return lt::testing::ReadTarget(m_device.Get(), W, H); }

    // Clears first, so pixels the render leaves alone read as black. A null list means the whole
    // item; any success code passes, S_FALSE included.
    std::vector<uint32_t> Draw(CIRBase* r, const SRectList* list = nullptr) {
        m_d3d.Clear(kBlack);
        EXPECT_GE(r->RenderRect(nullptr, list, 0), 0);
        return Frame();
    }

    CRecordingRecorder m_recorder;
    std::vector<ComPtr<CIRBase>> m_renders;
};

// Half-open range of frames: end is the first frame that no longer belongs to it.
struct SRange {
    int first, end;  // end 0: no state
};

struct SEffCase {
    const char* name;
    int durationMs;
    int startFrame;
    int outIsTran;
    SRange entrance, stay, exit;
};

TEST_F(IRBase, EffectStatesFromTheItemsEffects) {
    // 1000 ms are 25 frames. 2160 ms are 54, so the exit starts at 29 and the 4 frames left
    // between are too few for a stay; 2200 ms are 55, and the gap of 5 gets one. A start at frame
    // 30 is past the entrance, so the stay begins there. An exit that is a transition has no state
    // of its own, and the stay runs to the end.
    const SEffCase cases[] = {
        {"whole item", 10000, 0, 0, {0, 25}, {25, 225}, {225, 250}},
        {"gap of four frames", 2160, 0, 0, {0, 25}, {0, 0}, {29, 54}},
        {"gap of five frames", 2200, 0, 0, {0, 25}, {25, 30}, {30, 55}},
        {"started inside the entrance", 10000, 30, 0, {0, 0}, {30, 225}, {225, 250}},
        {"exit is a transition", 10000, 0, 1, {0, 25}, {25, 250}, {0, 0}},
    };
    for (const SEffCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IItem> item = Picture(c.durationMs);
        ComPtr<IEffect> effect;
        ASSERT_EQ(item->GetEffect(effect.Put()), S_OK);
        effect->SetInEffect({2, 1000, 1, 1, 0});
        // Only the last field varies between the cases; it marks the exit as a transition.
        effect->SetOutEffect({3, 1000, 1, 1, c.outIsTran});
        effect->SetStayType(1);
        auto r = Make(item.Get(), c.startFrame);
        // An end of 0 expects no state at all; otherwise the range must match and a render must be
        // attached.
        auto check = [](const CIRBase::CEffRenderInfo* s, SRange want) {
            if (!want.end) {
                EXPECT_EQ(s, nullptr);
                return;
            }
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->first, want.first);
            EXPECT_EQ(s->end, want.end);
            EXPECT_TRUE(s->render);
        };
        check(r->EntranceEffect(), c.entrance);
        check(r->StayEffect(), c.stay);
        check(r->ExitEffect(), c.exit);
    }
}

TEST_F(IRBase, FrameCounterSelectsTheLaterEffectWhereRangesTouch) {
    ComPtr<IItem> item = Picture(10000);
    ComPtr<IEffect> effect;
    item->GetEffect(effect.Put());
    effect->SetInEffect({2, 1000, 1, 1, 0});
    effect->SetOutEffect({3, 1000, 1, 1, 0});
    effect->SetStayType(1);
    auto r = Make(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    std::vector<const CIRBase::CEffRenderInfo*> seen;
    // One frame more than the item's 250, to see the effect go away at the end. The effect is read
    // between PrepareFrame(), which selects it, and SkipFrame(), which moves on.
    for (int f = 0; f < 251; ++f) {
        r->PrepareFrame();
        seen.push_back(r->CurrentEffect());
        r->SkipFrame();
    }
    EXPECT_EQ(seen[0], r->EntranceEffect());
    EXPECT_EQ(seen[24], r->EntranceEffect());
    // The entrance ends at 25 and the stay starts there; the frame belongs to the stay.
    EXPECT_EQ(seen[25], r->StayEffect());
    EXPECT_EQ(seen[224], r->StayEffect());
    EXPECT_EQ(seen[225], r->ExitEffect());
    EXPECT_EQ(seen[249], r->ExitEffect());
    EXPECT_EQ(seen[250], nullptr);
    EXPECT_EQ(r->FrameCounter(), 251);
}

TEST_F(IRBase, FailedEffectRenderLeavesTheItemPlayingWithoutIt) {
    ComPtr<IItem> item = Picture(10000);
    ComPtr<IEffect> effect;
    item->GetEffect(effect.Put());
    effect->SetInEffect({2, 1000, 1, 1, 0});
    effect->SetOutEffect({-5, 1000, 1, 1, 0});  // no calculator takes it
    // S_FALSE and not an error: the item can be played, and only the effect that could not be
    // built is left out.
    auto r = Make(item.Get(), 0, S_FALSE);
    EXPECT_NE(r->EntranceEffect(), nullptr);
    EXPECT_EQ(r->ExitEffect(), nullptr);
    auto bad = ComPtr<CTestRender>::Adopt(new CTestRender);
    // An item and a device wrapper are both required, whereas the recorder may be null.
    EXPECT_EQ(bad->Create(nullptr, &m_d3d, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1, QString(), 0),
              lt::E_PARAM);
    EXPECT_EQ(bad->Create(item.Get(), nullptr, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1, QString(), 0),
              lt::E_PARAM);
    bad->Close();
}

TEST_F(IRBase, RecorderGetsStartLiveMarksAndStop) {
    ComPtr<IItem> item = Picture(10000);
    item->SetRecordPlay(1);
    item->SetName(QStringLiteral("pic"));
    auto r = Make(item.Get());
    r->SetRecordable(1);
    ASSERT_EQ(r->Play(), S_OK);
    // A second Play() changes nothing, so the recorder still has a single start.
    EXPECT_EQ(r->Play(), S_FALSE);
    ASSERT_EQ(m_recorder.starts.size(), 1u);
    EXPECT_EQ(m_recorder.starts[0], QStringLiteral("pic"));
    std::vector<int> marks;
    for (int f = 1; f <= 80; ++f) {
        // A live mark reaches the recorder as a stop call, so a changed count tells on which drawn
        // frame it came.
        const int before = m_recorder.stops;
        r->PrepareFrame();
        ASSERT_EQ(r->RenderRect(nullptr, nullptr, 0), S_OK);
        if (m_recorder.stops != before) marks.push_back(f);
    }
    // A mark comes with every 26th drawn frame, which is 1040 ms at 40 ms each.
    EXPECT_EQ(marks, (std::vector<int>{26, 52, 78}));
    EXPECT_EQ(r->Stop(), S_OK);
    // Three marks plus the one from Stop() itself; stopping again adds none.
    EXPECT_EQ(m_recorder.stops, 4);
    EXPECT_EQ(r->Stop(), S_FALSE);
    EXPECT_EQ(m_recorder.stops, 4);

    // Not recordable: nothing is reported.
    auto quiet = Make(item.Get());
    quiet->Play();
    quiet->Stop();
    EXPECT_EQ(m_recorder.starts.size(), 1u);
}

TEST_F(IRBase, MirrorModesMoveTheCorners) {
    // Expected corner colours for each mode: 1 flips top and bottom, 2 turns by 180 degrees, 3 a
    // quarter turn anticlockwise and 4 a quarter turn clockwise. Mode 7 draws like 0.
    struct {
        int mode;
        uint32_t tl, tr, bl, br;
    } const modes[] = {
        {0, kRed, kGreen, kBlue, kWhite}, {1, kBlue, kWhite, kRed, kGreen}, {2, kWhite, kBlue, kGreen, kRed},
        {3, kGreen, kWhite, kRed, kBlue}, {4, kBlue, kRed, kWhite, kGreen}, {7, kRed, kGreen, kBlue, kWhite},
    };
    ComPtr<IItem> item = Picture(10000);
    auto r = Make<CQuadRender>(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        // Set after Play(), so the mode has to be read from the item at each draw and not kept
        // from Create().
        item->SetMirrorOrHandstand(m.mode);
        const auto px = Draw(r.Get());
        // Columns and rows 3 and 12 lie well inside the quadrants, away from the seam at 8 where
        // filtering could mix colours.
        EXPECT_EQ(px[3 * W + 3], m.tl);
        EXPECT_EQ(px[3 * W + 12], m.tr);
        EXPECT_EQ(px[12 * W + 3], m.bl);
        EXPECT_EQ(px[12 * W + 12], m.br);
    }
    float c[8];
    item->SetMirrorOrHandstand(2);
    r->GetTexCoords(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
    EXPECT_EQ(c[0], 1.0f);  // (U1, V1) at the top-left
    EXPECT_EQ(c[1], 1.0f);
}

TEST_F(IRBase, GlareColoursTheVertices) {
    ComPtr<IItem> item = Picture(10000);
    item->SetBeGlaring(1);
    item->SetAlpha(1.0f);
    auto r = Make(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    ASSERT_EQ(r->RenderRect(nullptr, nullptr, 0), S_OK);
    // The quad's vertices are still in the shared buffer after the draw, so the colours can be
    // read there without judging blended pixels.
    ComPtr<IGfxVertexBuffer> vb;
    ASSERT_EQ(m_d3d.GetVertexBuffer(vb.Put()), S_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 112, &data, 0), S_OK);
    SEffVertex v[4];
    std::memcpy(v, data, sizeof v);
    vb->Unlock();
    EXPECT_EQ(v[0].diffuse, 0xFFFF0000u);
    EXPECT_EQ(v[3].diffuse, 0xFF00FCFFu);
}

TEST_F(IRBase, EmptyListDrawsNothingButCountsTheFrame) {
    ComPtr<IItem> item = Picture(10000);
    auto r = Make(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    // An empty list is not the same as a null one, which would draw the whole item.
    const SRectList empty;
    const auto px = Draw(r.Get(), &empty);
    for (uint32_t p : px) ASSERT_EQ(p, kBlack);
    EXPECT_EQ(r->FrameCounter(), 1);
}

TEST_F(IRBase, TilingListDrawsWhatTheSingleQuadDraws) {
    ComPtr<IItem> item = Picture(10000);
    auto r = Make<CQuadRender>(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    // Sixteen tiles of 4 x 4 that cover the target without overlap. Each must take its own part of
    // the picture, in every mirror mode, for the result to equal the single quad.
    std::vector<QRect> tiles;
    for (int y = 0; y < H; y += 4)
        for (int x = 0; x < W; x += 4) tiles.emplace_back(x, y, 4, 4);
    // Pointers are taken only once tiles is complete, because a growing vector moves its elements.
    std::vector<const QRect*> ptrs;
    for (auto& t : tiles) ptrs.push_back(&t);
    const SRectList list{int32_t(ptrs.size()), ptrs.data()};
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        item->SetMirrorOrHandstand(mode);
        const auto single = Draw(r.Get());
        EXPECT_EQ(Draw(r.Get(), &list), single);
    }
}

TEST_F(IRBase, LongListIsDrawnInBatches) {
    // 1,000 one-pixel rectangles: more than the shared buffer holds at once.
    ComPtr<IItem> item = Picture(10000);
    item->SetBackColor(0xFF808080);
    auto r = Make(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    std::vector<QRect> rects;
    // Stops at 256 rectangles, one for each pixel of the target; the loop after it repeats them up
    // to 1,000.
    for (int i = 0; i < 1000 && int(rects.size()) < W * H; ++i) rects.emplace_back(i % W, i / W % H, 1, 1);
    // Repeat over the target so that every rectangle counts.
    while (rects.size() < 1000) rects.push_back(rects[rects.size() % (W * H)]);
    std::vector<const QRect*> ptrs;
    for (auto& q : rects) ptrs.push_back(&q);
    const SRectList list{int32_t(ptrs.size()), ptrs.data()};
    const auto px = Draw(r.Get(), &list);
    for (uint32_t p : px) ASSERT_EQ(p, 0xFF808080u);

    // The last batch alone tells whether the tail was drawn.
    std::vector<const QRect*> tail(999, nullptr);
    QRect last(5, 7, 1, 1);
    tail.push_back(&last);
    const SRectList tailList{int32_t(tail.size()), tail.data()};
    const auto one = Draw(r.Get(), &tailList);
    for (int i = 0; i < W * H; ++i) ASSERT_EQ(one[i], i == 7 * W + 5 ? 0xFF808080u : kBlack) << i;
}

TEST_F(IRBase, TextureSizeRoundsUpWhenThePlatformWantsPowersOfTwo) {
    for (const bool pow2 : {false, true}) {
        SCOPED_TRACE(pow2);
        // Set only around Init() and removed right after, so that devices created later are not
        // affected.
        if (pow2) setenv("LT_GFX_FORCE_POW2", "1", 1);
        CD3D d3d;
        ASSERT_EQ(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, W, H, 0, 0, 0), S_OK);
        unsetenv("LT_GFX_FORCE_POW2");
        ASSERT_EQ(d3d.MustPow2() != 0, pow2);
        ComPtr<IItem> item = Picture(10000);
        // Made by hand and not with Make(), because it uses the local d3d, which is gone at the
        // end of the pass and so before TearDown() would close the render.
        auto r = ComPtr<CTestRender>::Adopt(new CTestRender);
        ASSERT_EQ(r->Create(item.Get(), &d3d, nullptr, QRect(0, 0, 10, 6), 40.0f, 0, 1, QString(), 0), S_OK);
        ASSERT_EQ(r->Play(), S_OK);
        ComPtr<IGfxTexture> tex;
        float cu = 0, cv = 0;
        int32_t mirror = 0, glare = 0;
        uint8_t alpha = 0;
        ASSERT_EQ(r->GetRenderTexture(tex.Put(), &cu, &cv, &mirror, &glare, &alpha), S_OK);
        SurfaceDesc d;
        tex->GetLevelDesc(0, &d);
        // 10 x 6 is rounded up to 16 x 8 in the second pass and kept as it is in the first.
        EXPECT_EQ(d.width, pow2 ? 16u : 10u);
        EXPECT_EQ(d.height, pow2 ? 8u : 6u);
        EXPECT_EQ(cu, 0.5f);
        EXPECT_EQ(alpha, 255);
        // The test's own reference is dropped before the render and then the device wrapper go.
        tex = nullptr;
        r->Close();
    }
}

TEST_F(IRBase, SurfaceCopiedIntoTheTexture) {
    class CCopy : public CTestRender {
    public:
        // Makes the base's copy step callable from the test.
        HRESULT Copy(IGfxSurface* s, const RECT* r, const POINT* p) {
            return CopySurfaceToTexture(s, r, p, nullptr);
        }
    };
    ComPtr<IItem> item = Picture(10000);
    item->SetBackColor(kBlack);
    auto r = Make<CCopy>(item.Get());
    ASSERT_EQ(r->Play(), S_OK);
    ComPtr<IGfxSurface> sys;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, Format::A8R8G8B8, Pool::SystemMem, sys.Put()),
              S_OK);
    LockedRect lr;
    sys->LockRect(&lr, nullptr, 0);
    for (int i = 0; i < 16; ++i) static_cast<uint32_t*>(lr.bits)[i] = kGreen;
    sys->UnlockRect();
    // The 4 x 4 surface lands on columns 8 to 11 and rows 2 to 5. Pixel (9, 3) is inside it, while
    // (7, 3) is just to its left and keeps the back colour.
    const POINT at{8, 2};
    ASSERT_EQ(r->Copy(sys.Get(), nullptr, &at), S_OK);
    const auto px = Draw(r.Get());
    EXPECT_EQ(px[3 * W + 9], kGreen);
    EXPECT_EQ(px[3 * W + 7], kBlack);
    // 14 + 4 = 18 goes past the 16 columns; such a copy is refused and not clipped.
    const POINT outside{14, 2};
    EXPECT_LT(r->Copy(sys.Get(), nullptr, &outside), 0);
}

}  // namespace
