// The device layer that playback draws through: a Direct3D 9 shaped device,
// its textures, surfaces, vertex buffers and swap chains, over OpenGL 3.3
// core (QtGui). Every object is reference counted through IUnknown and held
// through lt::ComPtr; the interfaces are pure virtual, so a library that only
// draws (Effect, ItemPaint) needs this header and not the implementation.
//
// Conventions the layer keeps (callers rely on them):
// - Pretransformed vertices (VertexFormat::XyzRhwDiffuseTex1, 28 bytes: x, y,
//   z, rhw, a 0xAARRGGBB diffuse word, u, v) use Direct3D 9's pixel
//   convention: pixel centres lie on whole coordinates, so a quad from
//   (-0.5, -0.5) to (W - 0.5, H - 0.5) maps a W x H texture onto a W x H
//   target texel for texel. Texture v = 0 is the first (top) row.
// - Pixels are 32-bit words 0xAARRGGBB (bytes blue, green, red, fourth in
//   memory), rows top-down, pitch width x 4.
// - Format::X8R8G8B8 targets (every back buffer) keep their fourth byte at
//   0xFF: clears write 0xFF there and draws never write it. Read-back frames
//   therefore carry 0xFF as their fourth byte. X8R8G8B8 textures sample with
//   alpha 1 whatever their fourth byte holds.
// - A back buffer is a framebuffer object that keeps its content after
//   Present (the copy swap effect whatever the caller asked for): Present
//   blits it into the window.
// - Texture filters None and Point both sample the nearest texel; there are
//   no mipmaps (a texture has one level whatever the level count asked).
// - Power-of-two sizes are never required on OpenGL; setting the environment
//   variable LT_GFX_FORCE_POW2=1 before a device is made reports the
//   restriction in the caps (TextureCaps::Pow2) so callers' rounding can be
//   tested.
//
// Threads: the device is safe to call from any thread (it serialises its own
// operations). All OpenGL work runs on one thread per device that owns the
// context; callers never see it. Textures are created, locked and filled from
// any thread: LockRect hands out a system-memory staging copy, and the pixels
// reach OpenGL on the context's thread the next time the texture is drawn. A
// texture that is locked at that moment is drawn with its previous content.
// Init of a device must run on the thread of the QGuiApplication (Qt creates
// its offscreen surface there).
#pragma once

#include <cstdint>

#include "lt/compat.h"
#include "lt/unknown.h"

class QWindow;

namespace lt::gfx {

using Color = uint32_t;  // 0xAARRGGBB

enum class Format : uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
};

enum class Pool : uint32_t {
    Default = 0,
    Managed = 1,
    SystemMem = 2,
    Scratch = 3,
};

namespace Usage {
constexpr uint32_t RenderTarget = 0x1;
constexpr uint32_t Dynamic = 0x200;
}  // namespace Usage

enum class ResourceType : uint32_t {
    Surface = 1,
    Texture = 3,
    VertexBuffer = 6,
};

enum class SwapEffect : uint32_t {
    Discard = 1,
    Flip = 2,
    Copy = 3,
};

enum class PrimitiveType : uint32_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

namespace VertexFormat {
constexpr uint32_t XyzRhw = 0x004;
constexpr uint32_t Diffuse = 0x040;
constexpr uint32_t Tex1 = 0x100;
// The one vertex layout the layer draws.
constexpr uint32_t XyzRhwDiffuseTex1 = XyzRhw | Diffuse | Tex1;
constexpr uint32_t kStride = 28;
}  // namespace VertexFormat

namespace ClearFlags {
constexpr uint32_t Target = 0x1;
constexpr uint32_t ZBuffer = 0x2;
constexpr uint32_t Stencil = 0x4;
}  // namespace ClearFlags

enum class RenderState : uint32_t {
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    AlphaBlendEnable = 27,
};

enum Blend : uint32_t {
    BlendZero = 1,
    BlendOne = 2,
    BlendSrcColor = 3,
    BlendInvSrcColor = 4,
    BlendSrcAlpha = 5,
    BlendInvSrcAlpha = 6,
    BlendDestAlpha = 7,
    BlendInvDestAlpha = 8,
    BlendDestColor = 9,
    BlendInvDestColor = 10,
};

enum Cull : uint32_t {
    CullNone = 1,
    CullClockwise = 2,
    CullCounterClockwise = 3,
};

enum class SamplerState : uint32_t {
    AddressU = 1,
    AddressV = 2,
    MagFilter = 5,
    MinFilter = 6,
    MipFilter = 7,
};

enum TextureAddress : uint32_t {
    AddressWrap = 1,
    AddressMirror = 2,
    AddressClamp = 3,
};

enum TextureFilter : uint32_t {
    FilterNone = 0,
    FilterPoint = 1,
    FilterLinear = 2,
};

enum class TextureStageState : uint32_t {
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};

enum TextureOp : uint32_t {
    OpDisable = 1,
    OpSelectArg1 = 2,
    OpSelectArg2 = 3,
    OpModulate = 4,
    OpModulate2x = 5,
    OpModulate4x = 6,
    OpAdd = 7,
};

enum TextureArg : uint32_t {
    ArgDiffuse = 0,
    ArgCurrent = 1,
    ArgTexture = 2,
};

namespace TextureCaps {
constexpr uint32_t Pow2 = 0x2;
constexpr uint32_t NonPow2Conditional = 0x100;
}  // namespace TextureCaps

struct DeviceCaps {
    uint32_t textureCaps = 0;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
};

struct DisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    Format format = Format::Unknown;
};

struct PresentParams {
    uint32_t backBufferWidth = 0;
    uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown;
    uint32_t backBufferCount = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    QWindow* deviceWindow = nullptr;
    int32_t windowed = 0;
    uint32_t fullScreenRefreshRate = 0;
    uint32_t presentationInterval = 0;
};

struct SurfaceDesc {
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    uint32_t usage = 0;
    Pool pool = Pool::Default;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct VertexBufferDesc {
    uint32_t size = 0;
    uint32_t usage = 0;
    uint32_t fvf = 0;
    Pool pool = Pool::Default;
};

struct LockedRect {
    int32_t pitch = 0;
    void* bits = nullptr;
};

// Failures of the layer beyond the standard codes.
constexpr HRESULT E_INVALIDCALL = LtCode(0x8876086C);
constexpr HRESULT E_NOTAVAILABLE = LtCode(0x8876086A);
constexpr HRESULT E_WASSTILLDRAWING = LtCode(0x8876021C);

LT_DEFINE_GUID(IID_IGfxSurface, 0x3AA78880, 0x1AFA, 0x4314, 0xBE, 0x50, 0x21, 0x3C, 0x05, 0xA3, 0x7D, 0x7C);
LT_DEFINE_GUID(IID_IGfxTexture, 0x028208F8, 0x7CA1, 0x433B, 0x9F, 0xA8, 0xC4, 0x8E, 0x20, 0x80, 0x57, 0x81);
LT_DEFINE_GUID(IID_IGfxVertexBuffer, 0x6A24E2A2, 0x1722, 0x446E, 0x99, 0x2D, 0x9F, 0xEA, 0xBE, 0x41, 0xE7,
               0x35);
LT_DEFINE_GUID(IID_IGfxSwapChain, 0xD8917C6B, 0x039B, 0x461C, 0xB4, 0xA7, 0x6C, 0x5A, 0x3D, 0x28, 0xE0, 0x1D);
LT_DEFINE_GUID(IID_IGfxDevice, 0x367638BC, 0x88E5, 0x447E, 0x95, 0xBA, 0xCD, 0x42, 0x02, 0x75, 0x88, 0xA1);
LT_DEFINE_GUID(IID_IGfxSystem, 0x7CB5D9C5, 0x3250, 0x4D65, 0xAB, 0x8A, 0x0D, 0x3F, 0xE7, 0x39, 0x5B, 0xC4);

// A 2-D picture: a back buffer, a texture's level, or a system-memory surface
// that read-back copies into.
struct IGfxSurface : IUnknown {
    LT_INTERFACE_ID(IID_IGfxSurface)
    virtual HRESULT GetDesc(SurfaceDesc* desc) = 0;
    // System-memory surfaces and textures' levels only; rect null = whole.
    // E_INVALIDCALL when already locked or not lockable.
    virtual HRESULT LockRect(LockedRect* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IGfxTexture : IUnknown {
    LT_INTERFACE_ID(IID_IGfxTexture)
    virtual uint32_t GetLevelCount() = 0;
    virtual HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) = 0;
    // Any thread. Render-target textures cannot be locked.
    virtual HRESULT LockRect(uint32_t level, LockedRect* locked, const RECT* rect, uint32_t flags) = 0;
    virtual HRESULT UnlockRect(uint32_t level) = 0;
    virtual HRESULT GetSurfaceLevel(uint32_t level, IGfxSurface** surface) = 0;
};

struct IGfxVertexBuffer : IUnknown {
    LT_INTERFACE_ID(IID_IGfxVertexBuffer)
    // size 0 with offset 0 locks the whole buffer. The range must lie inside.
    virtual HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(VertexBufferDesc* desc) = 0;
};

struct IGfxSwapChain : IUnknown {
    LT_INTERFACE_ID(IID_IGfxSwapChain)
    // Blits the back buffer (or src of it) into the window (or dst of its
    // client area, stretched). The window must be an OpenGL surface
    // (QSurface::OpenGLSurface, E_INVALIDCALL otherwise); S_OK without doing
    // anything when there is no window or it is not exposed.
    virtual HRESULT Present(const RECT* src, const RECT* dst, QWindow* overrideWindow, uint32_t flags) = 0;
    virtual HRESULT GetBackBuffer(uint32_t index, IGfxSurface** surface) = 0;
    virtual HRESULT GetPresentParameters(PresentParams* params) = 0;
};

struct IGfxDevice : IUnknown {
    LT_INTERFACE_ID(IID_IGfxDevice)
    // Never lost on OpenGL: always S_OK.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(DeviceCaps* caps) = 0;

    virtual HRESULT CreateAdditionalSwapChain(PresentParams* params, IGfxSwapChain** swapChain) = 0;
    virtual HRESULT GetSwapChain(uint32_t index, IGfxSwapChain** swapChain) = 0;
    virtual HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, IGfxSurface** surface) = 0;
    virtual HRESULT Present(const RECT* src, const RECT* dst, QWindow* overrideWindow, uint32_t flags) = 0;

    // width and height 1 .. max texture size; formats A8R8G8B8, X8R8G8B8.
    virtual HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  Format format, Pool pool, IGfxTexture** texture) = 0;
    virtual HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                                       IGfxVertexBuffer** buffer) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool,
                                                IGfxSurface** surface) = 0;

    virtual HRESULT SetRenderTarget(uint32_t index, IGfxSurface* surface) = 0;
    virtual HRESULT GetRenderTarget(uint32_t index, IGfxSurface** surface) = 0;
    // Copies a render target into a system-memory surface of its size and
    // format (rows top-down, the destination's pitch).
    virtual HRESULT GetRenderTargetData(IGfxSurface* renderTarget, IGfxSurface* destination) = 0;

    // Clears the render target (rects null or count 0: the whole target).
    virtual HRESULT Clear(uint32_t count, const RECT* rects, uint32_t flags, Color color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;

    virtual HRESULT SetRenderState(RenderState state, uint32_t value) = 0;
    virtual HRESULT GetRenderState(RenderState state, uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value) = 0;
    virtual HRESULT SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value) = 0;
    // Stage 0 only; null draws untextured (the texture argument reads white).
    virtual HRESULT SetTexture(uint32_t stage, IGfxTexture* texture) = 0;
    virtual HRESULT SetStreamSource(uint32_t stream, IGfxVertexBuffer* buffer, uint32_t offset,
                                    uint32_t stride) = 0;
    virtual HRESULT SetFVF(uint32_t fvf) = 0;

    // Draws from stream 0; E_INVALIDCALL when the vertices lie outside it.
    virtual HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    // Draws vertices from caller memory; unbinds stream 0 as Direct3D does.
    virtual HRESULT DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
    // Copies a system-memory surface (or srcRect of it) into a texture's
    // level at dstPoint (null: the origin), same format; any thread, the
    // pixels reach OpenGL at the texture's next draw. E_INVALIDCALL for other
    // surfaces or a rectangle that does not fit.
    virtual HRESULT UpdateSurface(IGfxSurface* source, const RECT* srcRect, IGfxSurface* destination,
                                  const POINT* dstPoint) = 0;
};

// Stand-in for the Direct3D object: adapters are the screens of the
// QGuiApplication in its order.
struct IGfxSystem : IUnknown {
    LT_INTERFACE_ID(IID_IGfxSystem)
    virtual uint32_t GetAdapterCount() = 0;
    // The adapter whose screen holds most of the window; -1 when none does.
    virtual int32_t AdapterOfWindow(QWindow* window) = 0;
    virtual HRESULT GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) = 0;
    virtual HRESULT CheckDeviceType(uint32_t adapter, Format displayFormat, Format backBufferFormat,
                                    int32_t windowed) = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t adapter, Format adapterFormat, uint32_t usage,
                                      ResourceType type, Format format) = 0;
    virtual HRESULT CheckDeviceFormatConversion(uint32_t adapter, Format source, Format target) = 0;
    // params is updated with the sizes and formats actually used.
    virtual HRESULT CreateDevice(uint32_t adapter, QWindow* focusWindow, uint32_t flags,
                                 PresentParams* params, IGfxDevice** device) = 0;
};

// Number of vertices of `count` primitives of `type`; 0 for an unknown type.
constexpr uint32_t VertexCountOf(PrimitiveType type, uint32_t count) {
    switch (type) {
        case PrimitiveType::PointList:
            return count;
        case PrimitiveType::LineList:
            return 2 * count;
        case PrimitiveType::LineStrip:
            return count ? count + 1 : 0;
        case PrimitiveType::TriangleList:
            return 3 * count;
        case PrimitiveType::TriangleStrip:
        case PrimitiveType::TriangleFan:
            return count ? count + 2 : 0;
    }
    return 0;
}

}  // namespace lt::gfx
