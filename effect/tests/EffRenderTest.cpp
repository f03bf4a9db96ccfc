/*
 * Draws effects on a 40 by 20 GL-backed target and compares the pixels read back. A test sets up
 * effect data, makes a render from it with a starting counter, attaches one or two texture
 * providers and draws. Render's second argument is the counter step, applied before the frame is
 * drawn, so 0 repeats the current frame. The counter over the frame count is the progress that the
 * expected pixels are worked out from.
 */
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "D3D.h"
#include "effect/Effect.h"
#include "itempaint/IItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltsupport/GlDeviceTest.h"

using namespace lt::gfx;
using lt::ComPtr;

namespace {

constexpr int W = 40, H = 20;
constexpr uint32_t kBlack = 0xFF000000;

// An item as an effect render sees it: a texture and its drawing attributes.
class CTestProvider final : public lt::CUnknownImpl<CTestProvider, IRenderTextureProvider> {
public:
    HRESULT GetRenderTexture(IGfxTexture** texture, float* cu, float* cv, int32_t* mirror, int32_t* glare,
                             uint8_t* alpha) override {
        // Without a texture the out values stay untouched and the caller gets a status, which the
        // tests use to stand for an item that is not ready yet.
        if (!m_texture) return lt::E_NORENDERTEXTURE;
        m_texture.CopyTo(texture);
        *cu = *cv = 0.5f;
        *mirror = m_mirror;
        *glare = m_glare;
        *alpha = m_alpha;
        return S_OK;
    }
    ComPtr<IGfxTexture> m_texture;
    uint8_t m_alpha = 0xFF;
    int32_t m_mirror = 0;
    int32_t m_glare = 0;
};

class EffRender : public lt::test::GlDeviceTest {
protected:
    EffRender() : GlDeviceTest(W, H) {}
    void SetUp() override {
        GlDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
    }

    // A provider whose texture's texel (x, y) is colour(x, y).
    ComPtr<CTestProvider> Provider(const std::function<uint32_t(int, int)>& colour) {
        // The texture is filled through a lock before the provider is returned, so a test can
        // attach it at once.
        auto p = ComPtr<CTestProvider>::Adopt(new CTestProvider);
        EXPECT_EQ(m_device->CreateTexture(W, H, 1, 0, Format::A8R8G8B8, Pool::Managed, p->m_texture.Put()),
                  S_OK);
        LockedRect lr;
        EXPECT_EQ(p->m_texture->LockRect(0, &lr, nullptr, 0), S_OK);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t c = colour(x, y);
                // Rows are stepped by the pitch, which may be larger than W * 4 bytes.
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &c, 4);
            }
        p->m_texture->UnlockRect(0);
        return p;
    }

    std::vector<uint32_t> Frame() { return lt::testing::ReadTarget(m_device.Get(), W, H); }

    // Clears, draws one frame through the render, reads it back.
    std::vector<uint32_t> Draw(IEffRender* render, int advance, HRESULT expected = S_OK) {
        // Clearing first makes every pixel that the render leaves alone read back as black, so
        // nothing of an earlier frame can pass for a fresh one.
        m_d3d.Clear(kBlack);
        EXPECT_EQ(render->Render(nullptr, advance), expected);
        return Frame();
    }

    // startFrame is the counter's first value: starting at 1 and drawing with step 0 shows frame
    // 1, with step 1 frame 2.
    ComPtr<IEffRender> Make(IEffData* data, int startFrame = 0) {
        ComPtr<IEffRender> r;
        const QRect rect(0, 0, W, H);
        EXPECT_EQ(CreateEffRender(r.Put(), data, &m_d3d, &rect, startFrame), S_OK);
        return r;
    }
};

const auto kRed = [](int, int) { return 0xFFFF0000u; };

TEST_F(EffRender, StayBlinksFifteenFramesOnFifteenOffAndStopsVisible) {
    ComPtr<IStayEff> stay;
    ASSERT_EQ(CreateStayEff(stay.Put()), S_OK);
    stay->SetFrameCount(100);
    auto render = Make(stay.Get());
    auto item = Provider(kRed);
    render->SetTextureProvider(item.Get());

    int counter = 0;
    // Frame numbers after the counter step, and whether the item shows.
    const std::pair<int, bool> probes[] = {{1, true},  {14, true},  {15, false}, {29, false}, {30, true},
                                           {44, true}, {45, false}, {100, true}, {130, true}};
    for (auto [frame, visible] : probes) {
        // Advance steps the counter without drawing. It stops one short because the Draw below
        // makes the last step itself: for frame 14 the counter goes from 1 to 13 here and to 14 in
        // Draw.
        while (counter < frame - 1) {
            ASSERT_EQ(render->Advance(), S_OK);
            ++counter;
        }
        const auto px = Draw(render.Get(), 1);
        ++counter;
        // Fifteen-frame blocks alternate, starting visible: 44 / 15 is 2, an even block, so the
        // item shows; 45 / 15 is 3, so it is hidden.
        EXPECT_EQ(px[10 * W + 20], visible ? 0xFFFF0000u : kBlack) << "frame " << frame;
    }
}

TEST_F(EffRender, EntranceWithoutFramesDrawsTheWholeItemAndAdvanceZeroRepeats) {
    ComPtr<INormalEff> eff;
    ASSERT_EQ(CreateNormalEff(eff.Put()), S_OK);
    eff->SetType(2);  // wipe from the left
    // Repeat counts start at 0 in fresh data, and a calculator that works over a cell grid draws
    // nothing for 0 cells, so the grid effects here need 1 by 1 set.
    eff->SetRepeatX(1);
    eff->SetRepeatY(1);
    auto render = Make(eff.Get());
    auto item = Provider(kRed);
    EXPECT_EQ(Draw(render.Get(), 1, lt::E_NORENDERTEXTURE), std::vector<uint32_t>(W * H, kBlack));
    render->SetTextureProvider(item.Get());
    // The frame count is still 0, so there is no ratio to take; the effect must count as finished
    // and fill the target.
    EXPECT_EQ(Draw(render.Get(), 1), std::vector<uint32_t>(W * H, 0xFFFF0000u));

    eff->SetFrameCount(4);
    render = Make(eff.Get(), 1);  // counter 1 of 4: a quarter wiped in
    render->SetTextureProvider(item.Get());
    const auto quarter = Draw(render.Get(), 0);
    // A quarter of 40 is 10 columns, so column 9 is the last red one and column 10 the first
    // untouched one.
    EXPECT_EQ(quarter[5 * W + 9], 0xFFFF0000u);
    EXPECT_EQ(quarter[5 * W + 10], kBlack);
    EXPECT_EQ(Draw(render.Get(), 0), quarter);
}

// A push: the incoming picture's leading edge touches the outgoing one's
// trailing edge, so at half way each shows the half nearest the other.
TEST_F(EffRender, PushTransitionAtHalfWayShowsTheOutgoingPictureHalfOut) {
    ComPtr<ITranEff> tran;
    ASSERT_EQ(CreateTranEff(tran.Put()), S_OK);
    tran->SetType(22);  // pushed in to the left from the right edge
    ASSERT_EQ(tran->GetOutgoingType(), 21);
    tran->SetFrameCount(10);
    tran->SetRepeatX(1);
    tran->SetRepeatY(1);
    auto render = Make(tran.Get(), 4);
    auto outgoing = Provider([](int x, int) { return x < W / 2 ? 0xFFFF0000u : 0xFF00FF00u; });
    auto incoming = Provider([](int x, int) { return x < W / 2 ? 0xFF0000FFu : 0xFFFFFF00u; });
    ComPtr<ITranEffRender> tr = render.As<ITranEffRender>();
    ASSERT_TRUE(tr);
    tr->SetTextureProvider(outgoing.Get());
    // No incoming provider is attached yet, so not even the outgoing item is drawn. The counter
    // still steps from 4 to 5, which the next Draw relies on.
    EXPECT_EQ(Draw(render.Get(), 1, lt::E_NORENDERTEXTURE), std::vector<uint32_t>(W * H, kBlack));
    tr->SetNextTextureProvider(incoming.Get());

    const auto px = Draw(render.Get(), 0);  // counter 5 of 10
    // Both pictures have moved 20 pixels left. The outgoing one's green right half now fills
    // columns 0 to 19, and the incoming one's blue left half fills columns 20 to 39.
    for (int y : {0, H / 2, H - 1}) {
        for (int x = 0; x < W / 2; ++x) ASSERT_EQ(px[y * W + x], 0xFF00FF00u) << x;  // outgoing's right half
        for (int x = W / 2; x < W; ++x) ASSERT_EQ(px[y * W + x], 0xFF0000FFu) << x;  // incoming's left half
    }
    // A transition refuses a bare Advance, and the equal frame after it shows that the counter did
    // not move.
    EXPECT_EQ(render->Advance(), lt::E_NOIMPLEMENT);
    EXPECT_EQ(Draw(render.Get(), 0), px);
}

TEST_F(EffRender, WipeTransitionDrawsTheOutgoingItemWholeUnderneath) {
    ComPtr<ITranEff> tran;
    ASSERT_EQ(CreateTranEff(tran.Put()), S_OK);
    tran->SetType(2);
    tran->SetFrameCount(4);
    tran->SetRepeatX(1);
    tran->SetRepeatY(1);
    auto render = Make(tran.Get(), 1);
    auto outgoing = Provider(kRed);
    auto incoming = Provider([](int, int) { return 0xFF0000FFu; });
    auto tr = render.As<ITranEffRender>();
    tr->SetTextureProvider(outgoing.Get());
    tr->SetNextTextureProvider(incoming.Get());
    const auto px = Draw(render.Get(), 1);  // half way
    // The step takes the counter from 1 to 2 of 4, so the incoming blue covers columns 0 to 19.
    // The outgoing index is 0, the plain cut, which leaves full red in the rest.
    EXPECT_EQ(px[3 * W + 19], 0xFF0000FFu);
    EXPECT_EQ(px[3 * W + 20], 0xFFFF0000u);
    EXPECT_EQ(px[3 * W + 39], 0xFFFF0000u);

    // An incoming item without texture yet: the outgoing item alone, and its status.
    incoming->m_texture = nullptr;
    // This differs from having no incoming provider at all: the outgoing item is drawn before the
    // failure is returned, so the target is red and not black.
    EXPECT_EQ(Draw(render.Get(), 0, lt::E_NORENDERTEXTURE), std::vector<uint32_t>(W * H, 0xFFFF0000u));
}

TEST_F(EffRender, HalfTransparentItemBlendsOverTheTarget) {
    ComPtr<INormalEff> eff;
    ASSERT_EQ(CreateNormalEff(eff.Put()), S_OK);
    eff->SetType(31);  // fade
    eff->SetFrameCount(2);
    // The repeat counts stay 0 here, because the fade has a fixed layout and does not depend on
    // the cell grid.
    auto render = Make(eff.Get(), 1);
    auto item = Provider([](int, int) { return 0xFFFFFFFFu; });
    render->SetTextureProvider(item.Get());
    const uint32_t px = Draw(render.Get(), 0)[5 * W + 5];
    EXPECT_NEAR(int(px & 0xFF), 127, 1);  // alpha 255 x 0.5 over black
    // The target's own alpha must stay opaque although the item drawn over it is half transparent.
    EXPECT_EQ(px >> 24, 0xFFu);
}

// Mirror mode 1 relies on wrap addressing: the picture is drawn upside down.
TEST_F(EffRender, MirroredItemIsDrawnUpsideDown) {
    ComPtr<IStayEff> stay;
    ASSERT_EQ(CreateStayEff(stay.Put()), S_OK);
    stay->SetFrameCount(10);
    auto render = Make(stay.Get());
    // Each texel encodes its place: red is y * 12, at most 228, and blue is x * 6, at most 234, so
    // neither overflows its byte.
    auto item = Provider([](int x, int y) { return 0xFF000000u | uint32_t(y * 12) << 16 | uint32_t(x * 6); });
    item->m_mirror = 1;
    render->SetTextureProvider(item.Get());
    const auto px = Draw(render.Get(), 0);
    // Row 0 must show the texture's row 19, red 228, while blue still follows x, which rules out a
    // left-right flip.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; x += 7)
            ASSERT_EQ(px[y * W + x], 0xFF000000u | uint32_t((H - 1 - y) * 12) << 16 | uint32_t(x * 6));
}

// Glare: red fades out and blue in from left to right, green in from the top.
TEST_F(EffRender, GlareRecoloursAcrossTheRectangle) {
    ComPtr<IStayEff> stay;
    ASSERT_EQ(CreateStayEff(stay.Put()), S_OK);
    auto render = Make(stay.Get());
    auto item = Provider([](int, int) { return 0xFFFFFFFFu; });
    item->m_glare = 1;
    render->SetTextureProvider(item.Get());
    const auto px = Draw(render.Get(), 0);
    // The shift binds tighter than the mask, so this picks one byte: 16 is red, 8 green, 0 blue.
    auto channel = [&](int x, int y, int shift) { return int(px[y * W + x] >> shift & 0xFF); };
    // Pixel centres lie half a pixel inside the edge, so the ramp is sampled at 1 / (2 * W) of its
    // length: 255 / 80 is 3 in integers, giving 252 at the left and 3 at the right.
    EXPECT_NEAR(channel(0, 0, 16), 255 - 255 / (2 * W), 4);  // red, left
    EXPECT_NEAR(channel(W - 1, 0, 16), 255 / (2 * W), 4);    // red, right
    EXPECT_NEAR(channel(0, 0, 0), 255 / (2 * W), 4);         // blue, left
    EXPECT_NEAR(channel(W - 1, 0, 0), 255 - 255 / (2 * W), 4);
    // Green runs up to 252 rather than 255, so the first row expects 252 / 40 = 6 and the last
    // 246.
    EXPECT_NEAR(channel(5, 0, 8), 252 / (2 * H), 4);  // green, top
    EXPECT_NEAR(channel(5, H - 1, 8), 252 - 252 / (2 * H), 4);
}

TEST_F(EffRender, FactoryRefusesWhatItCannotDraw) {
    ComPtr<INormalEff> eff;
    ASSERT_EQ(CreateNormalEff(eff.Put()), S_OK);
    eff->SetType(0);  // no effect: index -1
    ComPtr<IEffRender> r;
    const QRect rect(0, 0, W, H);
    EXPECT_EQ(CreateEffRender(r.Put(), eff.Get(), &m_d3d, &rect, 0), lt::E_NOIMPLEMENT);
    // A refused call leaves the out pointer null.
    EXPECT_FALSE(r);
    EXPECT_EQ(CreateEffRender(r.Put(), nullptr, &m_d3d, &rect, 0), lt::E_PARAM);
    eff->SetType(2);
    CD3D noDevice;
    EXPECT_EQ(CreateEffRender(r.Put(), eff.Get(), &noDevice, &rect, 0), lt::E_NULLPOINT);
    ASSERT_EQ(CreateEffRender(r.Put(), eff.Get(), &m_d3d, &rect, 0), S_OK);
    // The render offers the interface that matches its data's kind and refuses the transition one.
    EXPECT_TRUE(r.As<INormalEffRender>());
    EXPECT_EQ(r.As<IEffRender>().Get(), r.Get());
    EXPECT_FALSE(r.As<ITranEffRender>());
}

}  // namespace
