/*
 * Runs CD3D against a real OpenGL context: creation, back buffer size, texture size limits,
 * clearing and drawing. Most cases create the device without a window through InitAsEngine, act on
 * it, then copy the render target into system memory with ReadBack and compare pixels as 32-bit
 * words. Each test builds its own CD3D, so no device state carries over from one to the next.
 * Tests that need GL start with LT_REQUIRE_GL; the one on an uninitialised CD3D does without it.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include "D3D.h"
#include "ltplatform/gfx/GlTestApp.h"

using namespace lt::gfx;
using lt::ComPtr;

namespace {

HRESULT InitAsEngine(CD3D& d3d, uint32_t w, uint32_t h) {
    return d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, w, h, 0, 0, 0);
}

// Returns the target's pixels row after row without padding, so pixel (x, y) is at y * width + x.
// CD3D must be initialised. Checks in here have to be EXPECT, since ASSERT returns void and this
// function returns a vector.
std::vector<uint32_t> ReadBack(ID3D& d3d) {
    ComPtr<IGfxDevice> dev;
    d3d.GetDevice(dev.Put());
    ComPtr<IGfxSurface> rt, sys;
    dev->GetRenderTarget(0, rt.Put());
    SurfaceDesc d;
    rt->GetDesc(&d);
    // The copy's destination has the target's size and the X8R8G8B8 format that the capacity test
    // expects of the back buffer.
    dev->CreateOffscreenPlainSurface(d.width, d.height, Format::X8R8G8B8, Pool::SystemMem, sys.Put());
    EXPECT_EQ(dev->GetRenderTargetData(rt.Get(), sys.Get()), S_OK);
    LockedRect lr;
    sys->LockRect(&lr, nullptr, 0);
    std::vector<uint32_t> px(size_t(d.width) * d.height);
    // The pitch may exceed width * 4, so each row is copied on its own.
    for (uint32_t y = 0; y < d.height; ++y)
        std::memcpy(&px[y * d.width], static_cast<uint8_t*>(lr.bits) + y * lr.pitch, d.width * 4);
    sys->UnlockRect();
    return px;
}

// Sets an environment variable until the end of the scope. Only the pointer to the name is kept,
// so the name must outlive the object, as a literal does.
struct ScopedEnv {
    ScopedEnv(const char* name, const char* value) : m_name(name) { setenv(name, value, 1); }
    ~ScopedEnv() { unsetenv(m_name); }
    const char* m_name;
};

TEST(D3D, CapacityTextureSizeAndPowerOfTwoRule) {
    LT_REQUIRE_GL();
    CD3D d3d;
    ASSERT_EQ(InitAsEngine(d3d, 0, 0), S_OK);
    EXPECT_EQ(d3d.GetVertexCapacity(), 2048u);
    ComPtr<IGfxVertexBuffer> vb;
    ASSERT_EQ(d3d.GetVertexBuffer(vb.Put()), S_OK);
    VertexBufferDesc vbd;
    vb->GetDesc(&vbd);
    // 28 bytes is one vertex as the quad test lays it out: four floats, a colour word and two
    // floats.
    EXPECT_EQ(vbd.size, 2048u * 28u);
    EXPECT_EQ(vbd.fvf, 0x144u);
    // Sizes 0 take the primary screen's (no window).
    PresentParams pp;
    d3d.GetPresentParams(&pp);
    // Qt gives the size in logical units; the pixel ratio turns it into the device pixels the back
    // buffer is measured in.
    const QSize screen =
        QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(pp.backBufferWidth, uint32_t(screen.width()));
    EXPECT_EQ(pp.backBufferHeight, uint32_t(screen.height()));
    EXPECT_EQ(d3d.GetBackBufferFormat(), Format::X8R8G8B8);
    EXPECT_EQ(d3d.GetAdapter(), 0u);

    // A separate context asks the driver directly, so the expected limit does not come from the
    // code under test.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext ctx;
    QSurfaceFormat f;
    f.setVersion(3, 3);
    f.setProfile(QSurfaceFormat::CoreProfile);
    ctx.setFormat(f);
    ASSERT_TRUE(ctx.create());
    ASSERT_TRUE(ctx.makeCurrent(&surface));
    GLint glMax = 0;
    ctx.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &glMax);
    ctx.doneCurrent();
    SIZE max;
    ASSERT_EQ(GetMaxTextureSize(&max), S_OK);
    EXPECT_EQ(max.cx, glMax);
    EXPECT_EQ(max.cy, glMax);
    EXPECT_EQ(GetMaxTextureSize(nullptr), lt::E_PARAM);

    EXPECT_EQ(d3d.MustPow2(), 0);
    EXPECT_EQ(IsMustPow2Texture(), 0);
    int w = 3, h = 5;
    d3d.AdjustTextureSize(&w, &h);
    // One check for both values: 3 * 10 + 5 is 35 only while the sizes stay as they were.
    EXPECT_EQ(w * 10 + h, 35);

    ScopedEnv pow2("LT_GFX_FORCE_POW2", "1");
    EXPECT_EQ(IsMustPow2Texture(), 1);
    // A second CD3D is initialised while the variable is set, and its sizes are rounded up: 3 x 5
    // becomes 4 x 8, 1025 becomes 2048, 1024 stays, and 0 and 1 both become 2.
    CD3D forced;
    ASSERT_EQ(InitAsEngine(forced, 16, 16), S_OK);
    ASSERT_NE(forced.MustPow2(), 0);
    struct Case {
        int w, h, ew, eh;
    } cases[] = {{3, 5, 4, 8}, {1, 1, 2, 2}, {0, 2, 2, 2}, {1024, 1025, 1024, 2048}};
    for (const auto& c : cases) {
        int cw = c.w, ch = c.h;
        forced.AdjustTextureSize(&cw, &ch);
        EXPECT_EQ(cw, c.ew) << c.w;
        EXPECT_EQ(ch, c.eh) << c.h;
    }
}

TEST(D3D, ClearRectsWithNoRectanglesLeavesTheTarget) {
    LT_REQUIRE_GL();
    CD3D d3d;
    ASSERT_EQ(InitAsEngine(d3d, 8, 8), S_OK);
    ASSERT_EQ(d3d.Clear(0xFF102030), S_OK);
    const RECT r{0, 0, 8, 8};
    // A count of zero or less succeeds and draws nothing, even with a null pointer.
    EXPECT_EQ(d3d.ClearRects(0xFFFFFFFF, &r, 0), S_OK);
    EXPECT_EQ(d3d.ClearRects(0xFFFFFFFF, nullptr, -3), S_OK);
    EXPECT_EQ(ReadBack(d3d), std::vector<uint32_t>(64, 0xFF102030));
    // Right and bottom are exclusive: columns 2 and 3 of rows 1 and 2 change, so (2, 1) is blue
    // and (2, 3) keeps the first colour.
    EXPECT_EQ(d3d.ClearRect(0xFF0000FF, RECT{2, 1, 4, 3}), S_OK);
    const auto px = ReadBack(d3d);
    EXPECT_EQ(px[1 * 8 + 2], 0xFF0000FFu);
    EXPECT_EQ(px[3 * 8 + 2], 0xFF102030u);
}

TEST(D3D, WindowOnNoScreenGetsAdapterZeroAndItsOwnSize) {
    LT_REQUIRE_GL();
    QWindow away;
    away.setGeometry(50000, 50000, 24, 12);
    CD3D d3d;
    ASSERT_EQ(d3d.Init(&away, 0, SwapEffect::Copy, 0, Format::Unknown, 0, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(d3d.GetAdapter(), 0u);
    EXPECT_EQ(d3d.GetHostWnd(), &away);
    PresentParams pp;
    d3d.GetPresentParams(&pp);
    EXPECT_EQ(pp.backBufferWidth, 24u);
    EXPECT_EQ(pp.backBufferHeight, 12u);
    EXPECT_EQ(pp.backBufferCount, 1u);
    // Only one screen here: forcing the second adapter fails cleanly.
    CD3D second;
    EXPECT_TRUE(LT_FAILED(second.Init(&away, 1, SwapEffect::Copy, 0, Format::Unknown, 0, 0, 0, 0, 0)));
}

TEST(D3D, BeforeInitNothingIsHandedOut) {
    CD3D d3d;
    ComPtr<IGfxDevice> dev;
    EXPECT_EQ(d3d.GetDevice(dev.Put()), lt::E_NULLPOINT);
    // A null argument is reported as such even while there is no device.
    EXPECT_EQ(d3d.GetDevice(nullptr), lt::E_PARAM);
    EXPECT_EQ(d3d.Clear(0), lt::E_NULLPOINT);
    EXPECT_EQ(d3d.GetCaps()->maxTextureWidth, 0u);
}

// The engines' device state: an opaque texture drawn on the half-pixel quad
// comes back byte for byte in blue, green and red; the fourth byte is 0xFF.
TEST(D3D, OpaqueQuadOnPlaybackStateReadsBackAsTheSource) {
    LT_REQUIRE_GL();
    constexpr uint32_t W = 61, H = 17;
    CD3D d3d;
    ASSERT_EQ(InitAsEngine(d3d, W, H), S_OK);
    ASSERT_EQ(PrepareDeviceForPlayback(d3d), S_OK);
    ComPtr<IGfxDevice> dev;
    ASSERT_EQ(d3d.GetDevice(dev.Put()), S_OK);
    ComPtr<IGfxTexture> tex;
    ASSERT_EQ(dev->CreateTexture(W, H, 1, 0, Format::A8R8G8B8, Pool::Managed, tex.Put()), S_OK);
    std::vector<uint32_t> src(W * H);
    LockedRect lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, 0), S_OK);
    for (uint32_t i = 0; i < W * H; ++i) {
        // The multiplication wraps at 32 bits and spreads the values, so neighbouring texels
        // differ and a shifted or filtered picture shows. Texel 1 becomes 0xFF9E3779. Alpha stays
        // 0xFF to match the fourth byte read back.
        src[i] = 0xFF000000u | (i * 2654435761u >> 8 & 0xFFFFFF);
        std::memcpy(static_cast<uint8_t*>(lr.bits) + (i / W) * lr.pitch + (i % W) * 4, &src[i], 4);
    }
    tex->UnlockRect(0);

    struct V {
        float x, y, z, rhw;
        uint32_t c;
        float u, v;
    };
    // The quad runs from -0.5 to 60.5 across, 61 pixels wide, so pixel 0 samples u = 0.5 / 61, the
    // centre of texel 0. Without the half-pixel shift, samples would fall on texel borders.
    const float r = W - 0.5f, b = H - 0.5f;
    const V quad[6] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {r, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                       {-0.5f, b, 0, 1, 0xFFFFFFFF, 0, 1},     {r, b, 0, 1, 0xFFFFFFFF, 1, 1},
                       {-0.5f, b, 0, 1, 0xFFFFFFFF, 0, 1},     {r, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0}};
    ComPtr<IGfxVertexBuffer> vb;
    d3d.GetVertexBuffer(vb.Put());
    void* data;
    // No stream or vertex format is set here; the draw relies on what Init and
    // PrepareDeviceForPlayback have bound.
    ASSERT_EQ(vb->Lock(0, sizeof quad, &data, 0), S_OK);
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    ASSERT_EQ(dev->BeginScene(), S_OK);
    dev->SetTexture(0, tex.Get());
    ASSERT_EQ(dev->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), S_OK);
    ASSERT_EQ(dev->EndScene(), S_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, 0), S_OK);  // no window: nothing to show
    const auto px = ReadBack(d3d);
    for (uint32_t i = 0; i < W * H; ++i) ASSERT_EQ(px[i], src[i]) << i;
}

}  // namespace
