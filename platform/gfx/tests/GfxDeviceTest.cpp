/*
 * Checks the OpenGL device by drawing, copying the pixels back into system memory and comparing
 * them with exact or near values. The fixture builds a fresh system and a windowless 37 x 23
 * device for each of its tests and sets the blend state, so a test only makes resources, draws
 * through DrawQuadUP or a stream, and calls ReadBack. Two tests fill a texture from a second
 * thread while this thread owns the drawing. The last group uses no fixture: it opens real X
 * windows, presents into them and judges the result from screen grabs, which needs the Qt event
 * loop to be pumped between steps.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ltplatform/gfx/GfxSystem.h"
#include "ltplatform/gfx/GlTestApp.h"

using namespace lt::gfx;
using lt::ComPtr;

namespace {

// The field order is the memory layout the device reads for XyzRhwDiffuseTex1: position, diffuse
// colour, then one texture coordinate pair.
struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// Seven four-byte fields without padding. The stream test passes 28 as a plain number for its
// stride and buffer size, so a change here has to be carried over there.
static_assert(sizeof(Vertex) == 28);

// Two triangles covering (x0, y0)-(x1, y1) with the whole texture.
void Quad(Vertex* v, float x0, float y0, float x1, float y1, uint32_t diffuse) {
    // With rhw at 1 the x and y values are already pixel positions. Texture coordinates run from 0
    // to 1 over the quad whatever its size, so a quad as large as its texture maps one texel to
    // one pixel.
    const Vertex tl{x0, y0, 0, 1, diffuse, 0, 0}, tr{x1, y0, 0, 1, diffuse, 1, 0};
    const Vertex bl{x0, y1, 0, 1, diffuse, 0, 1}, br{x1, y1, 0, 1, diffuse, 1, 1};
    // The caller's array must hold six vertices. Both triangles, tl-tr-bl and br-bl-tr, turn the
    // same way and share the bl-tr diagonal.
    v[0] = tl, v[1] = tr, v[2] = bl, v[3] = br, v[4] = bl, v[5] = tr;
}

class GfxDevice : public ::testing::Test {
protected:
    static constexpr uint32_t W = 37, H = 23;  // odd sizes catch half-pixel slips

    // A skip or a fatal failure in here keeps the test body from running, which is why the tests
    // use m_device without checking it.
    void SetUp() override {
        LT_REQUIRE_GL();
        ASSERT_EQ(CreateGfxSystem(m_system.Put()), S_OK);
        PresentParams pp;
        pp.windowed = 1;
        pp.swapEffect = SwapEffect::Copy;
        pp.backBufferWidth = W;
        pp.backBufferHeight = H;
        // There is no window to take a size from, so the back buffer size is given. The call also
        // writes to pp: the format is not set above, yet has to read X8R8G8B8 afterwards.
        ASSERT_EQ(m_system->CreateDevice(0, nullptr, 0, &pp, m_device.Put()), S_OK);
        EXPECT_EQ(pp.backBufferFormat, Format::X8R8G8B8);
        // The state every playback renderer draws on.
        m_device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        // Together with the next line: result = source * alpha + target * (1 - alpha). A source
        // alpha of 0xFF therefore replaces the target completely, and the exact comparisons below
        // depend on that.
        m_device->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
        m_device->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
        m_device->SetRenderState(RenderState::CullMode, CullNone);
        // Alpha becomes texture alpha times diffuse alpha. The colour operation is not set here,
        // so the tests draw with whatever the device starts with for it.
        m_device->SetTextureStageState(0, TextureStageState::AlphaArg1, ArgTexture);
        m_device->SetTextureStageState(0, TextureStageState::AlphaArg2, ArgDiffuse);
        m_device->SetTextureStageState(0, TextureStageState::AlphaOp, OpModulate);
        ASSERT_EQ(m_device->SetFVF(VertexFormat::XyzRhwDiffuseTex1), S_OK);
    }

    // Returns a filled, unlocked texture whose texels vary with both x and y, so a shifted or
    // flipped copy shows up. Its checks are EXPECT, since the fatal ASSERT forms only work in
    // functions returning void.
    ComPtr<IGfxTexture> MakeTexture(uint32_t w, uint32_t h, uint32_t seed, Format f = Format::A8R8G8B8) {
        ComPtr<IGfxTexture> t;
        EXPECT_EQ(m_device->CreateTexture(w, h, 1, 0, f, Pool::Managed, t.Put()), S_OK);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                // With seed 3, the texel at x = 2, y = 1 gets red 2*7+3 = 17, green 1*11+3 = 14
                // and blue 2*1+3 = 5, giving 0xFF110E05.
                uint32_t px = 0xFF000000u | ((x * 7 + seed) & 0xFF) << 16 | ((y * 11 + seed) & 0xFF) << 8 |
                              ((x * y + seed) & 0xFF);
                // Rows are stepped by the pitch the lock reports, not by w * 4, because a row may
                // be padded.
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &px, 4);
            }
        EXPECT_EQ(t->UnlockRect(0), S_OK);
        return t;
    }

    // Reads whichever render target is current and takes the size from its description, so it also
    // serves after SetRenderTarget has switched to a target of another size.
    std::vector<uint32_t> ReadBack() {
        ComPtr<IGfxSurface> rt, sys;
        EXPECT_EQ(m_device->GetRenderTarget(0, rt.Put()), S_OK);
        SurfaceDesc d;
        rt->GetDesc(&d);
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(d.width, d.height, Format::X8R8G8B8, Pool::SystemMem,
                                                        sys.Put()),
                  S_OK);
        EXPECT_EQ(m_device->GetRenderTargetData(rt.Get(), sys.Get()), S_OK);
        LockedRect lr;
        EXPECT_EQ(sys->LockRect(&lr, nullptr, 0), S_OK);
        // The single memcpy below is only right when rows follow each other without padding, so
        // the pitch is checked first.
        EXPECT_EQ(lr.pitch, int32_t(d.width * 4));
        std::vector<uint32_t> px(size_t(d.width) * d.height);
        std::memcpy(px.data(), lr.bits, px.size() * 4);
        sys->UnlockRect();
        return px;
    }

    // A null texture draws the plain diffuse colour. A failing ASSERT leaves only this helper, and
    // the calling test goes on.
    void DrawQuadUP(IGfxTexture* t, float x0, float y0, float x1, float y1, uint32_t diffuse) {
        Vertex v[6];
        Quad(v, x0, y0, x1, y1, diffuse);
        ASSERT_EQ(m_device->SetTexture(0, t), S_OK);
        ASSERT_EQ(m_device->DrawPrimitiveUP(PrimitiveType::TriangleList, 2, v, sizeof(Vertex)), S_OK);
    }

    // Declared before the device so that it is destroyed after it: members go in reverse order.
    ComPtr<IGfxSystem> m_system;
    ComPtr<IGfxDevice> m_device;
};

// Locks and unlocks the texture for each texel, so the texture must be lockable and not locked by
// the caller. The results of these calls are not checked.
uint32_t TexelOf(IGfxTexture* t, uint32_t x, uint32_t y) {
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    uint32_t px;
    std::memcpy(&px, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, 4);
    t->UnlockRect(0);
    return px;
}

// Pixel centres lie on whole coordinates here, so a quad from -0.5 to 36.5 covers pixels 0 to 36.
// Pixel x then samples at (x + 0.5) / 37, the centre of texel x, and filtering has nothing to mix.
TEST_F(GfxDevice, HalfPixelQuadMapsTexelForTexelAndReadBackIsTopDownWithOpaqueFourthByte) {
    auto tex = MakeTexture(W, H, 3);
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    const auto px = ReadBack();
    // Whole words can be compared because the texture's alpha is 0xFF too, the same as the fourth
    // byte of the read-back.
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) ASSERT_EQ(px[y * W + x], TexelOf(tex.Get(), x, y)) << x << "," << y;

    // Drawn twice, the same bytes: nothing depends on leftover state.
    DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack(), px);
}

TEST_F(GfxDevice, AlphaBlendsAgainstTargetAndKeepsFourthByte) {
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    // Alpha 0x80 is about 0.502, so over black the red 255 becomes 128, green 64 becomes 32 and
    // blue 32 becomes 16. The checks allow one step for rounding. Blending the fourth byte in the
    // same way would leave about 0.75 of full, but it has to read 0xFF.
    DrawQuadUP(nullptr, -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0x80FF4020);  // untextured: the diffuse colour
    const auto px = ReadBack();
    const uint32_t p = px[5 * W + 5];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 32, 1);
    EXPECT_NEAR(int(p & 0xFF), 16, 1);
}

TEST_F(GfxDevice, ClearRectsAreTopDownAndClipped) {
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    // Right and bottom edges are exclusive: the first rectangle covers columns 0 to 3 of rows 0
    // and 1. The second runs past the 37 x 23 target and is cut to columns 30 to 36 of rows 20 to
    // 22.
    const RECT rects[2] = {{0, 0, 4, 2}, {30, 20, 100, 100}};
    ASSERT_EQ(m_device->Clear(2, rects, ClearFlags::Target, 0x00112233, 1.0f, 0), S_OK);
    const auto px = ReadBack();
    EXPECT_EQ(px[0], 0xFF112233u);  // top-left corner, fourth byte forced opaque
    EXPECT_EQ(px[1 * W + 3], 0xFF112233u);
    // The first row below rectangle one, and further down the row just above rectangle two, must
    // keep the black of the full clear. A clear counted from the bottom, as OpenGL counts rows,
    // would fail these checks.
    EXPECT_EQ(px[2 * W + 0], 0xFF000000u);
    EXPECT_EQ(px[(H - 1) * W + W - 1], 0xFF112233u);
    EXPECT_EQ(px[19 * W + 30], 0xFF000000u);
}

TEST_F(GfxDevice, TextureFilledOnAnotherThreadIsUploadedAtDraw) {
    ComPtr<IGfxTexture> tex;
    ASSERT_EQ(m_device->CreateTexture(W, H, 1, 0, Format::X8R8G8B8, Pool::Managed, tex.Put()), S_OK);
    // The filler only locks, writes and unlocks and makes no device call, so the pixels have to
    // reach OpenGL later, in the draw on the main thread.
    std::thread filler([&] {
        LockedRect lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                // Fourth byte 0: an X8R8G8B8 texture still draws opaque.
                uint32_t px = 0x00000000u | (x * 5) << 16 | (y * 9) << 8 | 0x42;
                std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4, &px, 4);
            }
        ASSERT_EQ(tex->UnlockRect(0), S_OK);
    });
    // The join comes before the draw, so the fill is finished and visible to this thread.
    filler.join();
    DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    auto px = ReadBack();
    // At x = 6, y = 4 the fill wrote red 30 and green 36, so the expected word is 0xFF1E2442, with
    // the fourth byte opaque although 0 was stored.
    EXPECT_EQ(px[4 * W + 6], 0xFF000000u | (6 * 5) << 16 | (4 * 9) << 8 | 0x42);

    // Locked while drawn: the previous pixels are used, the new ones come next.
    LockedRect lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
    // pitch * H covers any row padding as well. The lock stays open across the next draw on
    // purpose.
    std::memset(lr.bits, 0xFF, size_t(lr.pitch) * H);
    DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack()[4 * W + 6], px[4 * W + 6]);
    ASSERT_EQ(tex->UnlockRect(0), S_OK);
    DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack()[4 * W + 6], 0xFFFFFFFFu);
}

// A producer refilling a texture while frames are drawn: every frame shows
// one whole fill, never a mix of two.
TEST_F(GfxDevice, ConcurrentFillsNeverTearAFrame) {
    ComPtr<IGfxTexture> tex;
    ASSERT_EQ(m_device->CreateTexture(W, H, 1, 0, Format::X8R8G8B8, Pool::Managed, tex.Put()), S_OK);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        // The flag is read once per round, so after stop is set the join waits for one fill and
        // its sleep at most.
        for (uint32_t round = 1; !stop; ++round) {
            LockedRect lr;
            if (LT_FAILED(tex->LockRect(0, &lr, nullptr, 0))) continue;
            // The multiplier is odd, so the low 24 bits do not repeat until 2^24 rounds have
            // passed, and neighbouring fills always differ. Round 2 gives 0xFF3C6EF2.
            const uint32_t colour = 0xFF000000u | (round * 0x9E3779u & 0xFFFFFF);
            for (uint32_t y = 0; y < H; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
                for (uint32_t x = 0; x < W; ++x) row[x] = colour;
            }
            tex->UnlockRect(0);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    int distinct = 0;
    uint32_t last = 0;
    for (int frame = 0; frame < 60; ++frame) {
        DrawQuadUP(tex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
        const auto px = ReadBack();
        // A fill has a single colour, so any pixel that differs from the first one means two fills
        // were mixed in the frame.
        for (uint32_t p : px) ASSERT_EQ(p, px[0]) << "frame " << frame;
        // last starts at 0, which no frame can equal because a read-back has 0xFF in its fourth
        // byte. The first frame therefore always counts, and a total above 1 takes a real change
        // of colour.
        distinct += px[0] != last;
        last = px[0];
    }
    stop = true;
    producer.join();
    EXPECT_GT(distinct, 1);  // the fills did reach the frames
}

TEST_F(GfxDevice, StreamDrawsAndRefusesVerticesOutsideTheBuffer) {
    ComPtr<IGfxVertexBuffer> vb;
    ASSERT_EQ(
        m_device->CreateVertexBuffer(6 * 28, 0, VertexFormat::XyzRhwDiffuseTex1, Pool::Default, vb.Put()),
        S_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, vb.Get(), 0, 28), S_OK);
    void* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), S_OK);
    // The buffer is still locked by the line above, so a second lock is refused and data keeps the
    // pointer that Quad writes through next.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), E_INVALIDCALL);
    Quad(static_cast<Vertex*>(data), 9.5f, 4.5f, 19.5f, 9.5f, 0xFF00FF00);
    ASSERT_EQ(vb->Unlock(), S_OK);
    // Offset 168 is the end of the six vertices, so even a single byte from there lies outside.
    EXPECT_EQ(vb->Lock(6 * 28, 1, &data, 0), E_INVALIDCALL);

    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    m_device->SetTexture(0, nullptr);
    // Two triangles from vertex 1 need vertices 1 to 6, but the last one is 5. The next call asks
    // for nine vertices from a buffer of six. Both must fail before the valid draw.
    EXPECT_EQ(m_device->DrawPrimitive(PrimitiveType::TriangleList, 1, 2), E_INVALIDCALL);
    EXPECT_EQ(m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, 3), E_INVALIDCALL);
    ASSERT_EQ(m_device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), S_OK);
    const auto px = ReadBack();
    // Pixels 10..19 by 5..9 are covered exactly.
    EXPECT_EQ(px[5 * W + 10], 0xFF00FF00u);
    EXPECT_EQ(px[9 * W + 19], 0xFF00FF00u);
    // The four neighbours just outside each edge stay black, which rules out a quad that is one
    // pixel too large or shifted.
    EXPECT_EQ(px[4 * W + 10], 0xFF000000u);
    EXPECT_EQ(px[5 * W + 9], 0xFF000000u);
    EXPECT_EQ(px[10 * W + 19], 0xFF000000u);
    EXPECT_EQ(px[9 * W + 20], 0xFF000000u);
}

TEST_F(GfxDevice, RenderTargetTextureIsDrawableAndSampled) {
    ComPtr<IGfxTexture> rtTex;
    ASSERT_EQ(
        m_device->CreateTexture(W, H, 1, Usage::RenderTarget, Format::X8R8G8B8, Pool::Default, rtTex.Put()),
        S_OK);
    LockedRect lr;
    // A render target texture in the default pool cannot be locked. Its pixels come only from
    // drawing.
    EXPECT_EQ(rtTex->LockRect(0, &lr, nullptr, 0), E_INVALIDCALL);
    ComPtr<IGfxSurface> back, level;
    // The device's own target is kept here so it can be put back after the texture has been drawn
    // into.
    ASSERT_EQ(m_device->GetRenderTarget(0, back.Put()), S_OK);
    ASSERT_EQ(rtTex->GetSurfaceLevel(0, level.Put()), S_OK);
    ASSERT_EQ(m_device->SetRenderTarget(0, level.Get()), S_OK);
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF345678, 1.0f, 0);
    // The texture has to stop being the target before it is sampled, as reading from the target
    // being drawn into has no defined result. The black clear that follows proves the final colour
    // came through the quad.
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), S_OK);
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
    DrawQuadUP(rtTex.Get(), -0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadBack()[7 * W + 7], 0xFF345678u);
}

// A second program's window gets a swap chain of its own: its back buffer is
// a separate target that keeps its content apart from the device's.
TEST_F(GfxDevice, AdditionalSwapChainHasItsOwnBackBuffer) {
    PresentParams pp;
    pp.windowed = 1;
    pp.swapEffect = SwapEffect::Copy;
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 8;
    ComPtr<IGfxSwapChain> chain;
    ASSERT_EQ(m_device->CreateAdditionalSwapChain(&pp, chain.Put()), S_OK);
    ComPtr<IGfxSurface> own, main;
    ASSERT_EQ(chain->GetBackBuffer(0, own.Put()), S_OK);
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, main.Put()), S_OK);
    SurfaceDesc d;
    own->GetDesc(&d);
    // Folds both sizes into one number: 16 * 100 + 8.
    EXPECT_EQ(d.width * 100 + d.height, 1608u);

    // The device's back buffer is filled first and checked last. If the two shared storage, the
    // later fill of the chain's buffer would show up in the final comparison.
    m_device->Clear(0, nullptr, ClearFlags::Target, 0xFF111111, 1.0f, 0);
    ASSERT_EQ(m_device->SetRenderTarget(0, own.Get()), S_OK);
    m_device->Clear(0, nullptr, ClearFlags::Target, 0x00ABCDEF, 1.0f, 0);
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(16 * 8, 0xFFABCDEF));
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, 0), S_OK);  // no window: nothing to show
    ASSERT_EQ(m_device->SetRenderTarget(0, main.Get()), S_OK);
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(W * H, 0xFF111111));
}

TEST_F(GfxDevice, RefusesBadResources) {
    ComPtr<IGfxTexture> t;
    EXPECT_EQ(m_device->CreateTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, t.Put()), E_INVALIDCALL);
    // A row of 2^30 four-byte texels takes 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so
    // the size has to be refused before such a product is used.
    EXPECT_EQ(m_device->CreateTexture(1u << 30, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, t.Put()),
              E_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, Format::Unknown, Pool::Managed, t.Put()), E_INVALIDCALL);
    ComPtr<IGfxSurface> rt, small;
    m_device->GetRenderTarget(0, rt.Put());
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, Format::X8R8G8B8, Pool::SystemMem, small.Put()),
              S_OK);
    // The copy needs matching sizes: the target is 37 x 23 and this surface 4 x 4.
    EXPECT_EQ(m_device->GetRenderTargetData(rt.Get(), small.Get()), E_INVALIDCALL);
    LockedRect lr;
    // The right edge 5 exceeds the width of 4. A lock refuses such a rectangle, while Clear cuts
    // it to fit.
    const RECT outside{2, 2, 5, 3};
    EXPECT_EQ(small->LockRect(&lr, &outside, 0), E_INVALIDCALL);
    // The refused lock left the surface unlocked, so there is nothing to unlock.
    EXPECT_EQ(small->UnlockRect(), E_INVALIDCALL);
    EXPECT_EQ(m_device->SetFVF(0x142), E_INVALIDCALL);
    uint32_t value = 0;
    EXPECT_EQ(m_device->SetRenderState(RenderState(7), 1), E_INVALIDCALL);
    EXPECT_EQ(m_device->GetRenderState(RenderState(7), &value), E_INVALIDCALL);
    EXPECT_EQ(m_device->SetTextureStageState(0, TextureStageState(7), OpAdd), E_INVALIDCALL);
    // A refused state must not disturb the valid ones.
    ASSERT_EQ(m_device->GetRenderState(RenderState::DestBlend, &value), S_OK);
    EXPECT_EQ(value, uint32_t(BlendInvSrcAlpha));  // as SetUp left it
}

}  // namespace

#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

namespace {

// Shows a frameless OpenGL window at rect (the first time) and waits until
// it is exposed.
bool ShowGlWindow(QWindow& window, const QRect& rect) {
    // The surface type doubles as the mark of a first call. It is set before show() creates the
    // native window. On a later call for the same window the given rect is ignored.
    if (window.surfaceType() != QSurface::OpenGLSurface) {
        window.setSurfaceType(QSurface::OpenGLSurface);
        window.setFlags(Qt::FramelessWindowHint);
        window.setGeometry(rect);
    }
    window.show();
    QElapsedTimer timer;
    timer.start();
    // The expose arrives as an event, so the loop has to process events while it waits. After five
    // seconds it gives up and the function returns false.
    while (!window.isExposed() && timer.elapsed() < 5000)
        QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.isExposed();
}

// Present puts the back buffer into a real X window the right way up.
TEST(GfxPresent, BlitsTheBackBufferIntoTheWindowUpright) {
    LT_REQUIRE_GL();
    QWindow window;
    ASSERT_TRUE(ShowGlWindow(window, QRect(40, 40, 64, 32)));
    QElapsedTimer timer;

    ComPtr<IGfxSystem> system;
    ASSERT_EQ(CreateGfxSystem(system.Put()), S_OK);
    EXPECT_EQ(system->AdapterOfWindow(&window), 0);
    // No back buffer size is given, so the device has to take it from the window and write it back
    // into pp.
    PresentParams pp;
    pp.windowed = 1;
    pp.swapEffect = SwapEffect::Copy;
    ComPtr<IGfxDevice> device;
    ASSERT_EQ(system->CreateDevice(0, &window, 0, &pp, device.Put()), S_OK);
    EXPECT_EQ(pp.backBufferWidth, 64u);  // the window's client size
    EXPECT_EQ(pp.backBufferHeight, 32u);
    // Two halves of different colours: a picture blitted upside down would swap them.
    const RECT top{0, 0, 64, 16}, bottom{0, 16, 64, 32};
    device->Clear(1, &top, ClearFlags::Target, 0xFFFF0000, 1, 0);
    device->Clear(1, &bottom, ClearFlags::Target, 0xFF0000FF, 1, 0);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, 0), S_OK);
    // The copy swap effect: a second present shows the same picture.
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, 0), S_OK);

    QImage shot;
    timer.restart();
    // What the X server shows lags behind Present, so the grab is repeated until the top pixel is
    // red or three seconds are over.
    do {
        // Other test processes share the X server: keep this window on top
        // and present again before each look.
        window.raise();
        QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
        device->Present(nullptr, nullptr, nullptr, 0);
        shot = window.screen()->grabWindow(window.winId()).toImage();
    } while ((shot.isNull() || shot.pixel(10, 4) != 0xFFFF0000u) && timer.elapsed() < 3000);
    ASSERT_FALSE(shot.isNull());
    // Row 4 lies in the red upper half and row 27 in the blue lower half.
    EXPECT_EQ(shot.pixel(10, 4), 0xFFFF0000u);
    EXPECT_EQ(shot.pixel(50, 27), 0xFF0000FFu);

    // A QWindow has a raster surface unless told otherwise, and OpenGL cannot present into one.
    QWindow raster;
    EXPECT_EQ(device->Present(nullptr, nullptr, &raster, 0), E_INVALIDCALL);
}

// The window's copy runs on its own thread after Present has returned: a
// drawing into the back buffer made at once waits for it and never shows.
TEST(GfxPresent, DrawingRightAfterAPresentNeverReachesThePresentedPicture) {
    LT_REQUIRE_GL();
    QWindow window;
    ASSERT_TRUE(ShowGlWindow(window, QRect(40, 100, 512, 256)));
    ComPtr<IGfxSystem> system;
    ASSERT_EQ(CreateGfxSystem(system.Put()), S_OK);
    PresentParams pp;
    pp.windowed = 1;
    ComPtr<IGfxDevice> device;
    ASSERT_EQ(system->CreateDevice(0, &window, 0, &pp, device.Put()), S_OK);
    ComPtr<IGfxSurface> back, copy;
    ASSERT_EQ(device->GetRenderTarget(0, back.Put()), S_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(512, 256, Format::X8R8G8B8, Pool::SystemMem, copy.Put()),
              S_OK);
    constexpr uint32_t kShown = 0xFFFF0000u, kLater = 0xFF0000FFu;
    int shown = 0, later = 0;
    QElapsedTimer timer;
    timer.start();
    // Each round shows red and then at once paints the back buffer blue. Five good sightings are
    // enough, and the time limit ends the loop on a slow server.
    while (shown < 5 && timer.elapsed() < 4000) {
        device->Clear(0, nullptr, ClearFlags::Target, kShown, 1, 0);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, 0), S_OK);
        device->Clear(0, nullptr, ClearFlags::Target, kLater, 1, 0);
        // A read-back makes the device carry the drawing out now.
        ASSERT_EQ(device->GetRenderTargetData(back.Get(), copy.Get()), S_OK);
        window.raise();
        QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        if (shot.isNull()) continue;
        // A grab with some other colour, such as a window lying on top, counts for neither side.
        // One red sighting is required, so the test cannot pass on such grabs alone.
        shown += shot.pixel(256, 128) == kShown;
        later += shot.pixel(256, 128) == kLater;
    }
    EXPECT_GE(shown, 1);
    EXPECT_EQ(later, 0);
}

// The window's surface goes while the device lives (the window's context
// lets go of it first) and comes back: presents go on into the new surface.
TEST(GfxPresent, AWindowWhoseSurfaceGoesAndComesBackIsPresentedAgain) {
    LT_REQUIRE_GL();
    QWindow window;
    ASSERT_TRUE(ShowGlWindow(window, QRect(140, 40, 32, 16)));
    ComPtr<IGfxSystem> system;
    ASSERT_EQ(CreateGfxSystem(system.Put()), S_OK);
    PresentParams pp;
    pp.windowed = 1;
    ComPtr<IGfxDevice> device;
    ASSERT_EQ(system->CreateDevice(0, &window, 0, &pp, device.Put()), S_OK);
    // Clears once, then presents the same back buffer until the colour is seen on the screen or
    // three seconds have passed.
    auto shows = [&](uint32_t colour) {
        device->Clear(0, nullptr, ClearFlags::Target, colour, 1, 0);
        QElapsedTimer timer;
        timer.start();
        QImage shot;
        do {
            window.raise();
            QGuiApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, 0), S_OK);
            shot = window.screen()->grabWindow(window.winId()).toImage();
        } while ((shot.isNull() || shot.pixel(8, 8) != colour) && timer.elapsed() < 3000);
        return !shot.isNull() && shot.pixel(8, 8) == colour;
    };
    ASSERT_TRUE(shows(0xFF00FF00u));
    // This destroys the native window only. The QWindow object the device was made with lives on
    // and gets a new native window when it is shown again.
    window.destroy();
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, 0), S_OK);  // as for a hidden window: nothing shown
    ASSERT_TRUE(ShowGlWindow(window, QRect(140, 40, 32, 16)));
    // A colour different from the first one, so a leftover of the old picture cannot pass.
    EXPECT_TRUE(shows(0xFFFF00FFu));
}

}  // namespace
