// The device wrapper every render node, effect render and item renderer
// draws through: one device on the engine's host window and the one vertex
// buffer they all share. Not reference counted: the engine that made the
// wrapper owns and deletes it, and keeps it alive for as long as it has
// handed the pointer down the render tree.
#pragma once

#include <cstdint>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "ltplatform/gfx/Gfx.h"
#include "render_export.h"

class QWindow;

class ID3D {
public:
    // window: the host window, or null for none (the primary screen's size
    // then stands for the window's). Sizes 0 take the window's client size
    // (windowed) or the display mode's (full screen); format Unknown takes
    // the display format. Runs on the GUI thread.
    virtual HRESULT Init(QWindow* window, int secondAdapter, lt::gfx::SwapEffect swapEffect,
                         uint32_t backBufferCount, lt::gfx::Format backBufferFormat, uint32_t width,
                         uint32_t height, int fullScreen, uint32_t refreshRate,
                         uint32_t presentationInterval) = 0;
    // Non-zero when textures need power-of-two sizes (never on OpenGL unless
    // LT_GFX_FORCE_POW2=1 was set when the device was made).
    virtual int MustPow2() = 0;
    // With a reference added; 0xE0830003 before Init made them.
    virtual HRESULT GetD3D(lt::gfx::IGfxSystem** system) = 0;
    virtual HRESULT GetDevice(lt::gfx::IGfxDevice** device) = 0;
    // Rounds both up to powers of two (at least 2) when MustPow2.
    virtual HRESULT AdjustTextureSize(int* width, int* height) = 0;
    // Clear the render target's colour only; a count of 0 or less does nothing.
    virtual HRESULT ClearRects(lt::gfx::Color color, const RECT* rects, int count) = 0;
    virtual HRESULT ClearRect(lt::gfx::Color color, RECT rect) = 0;
    virtual HRESULT Clear(lt::gfx::Color color) = 0;
    virtual lt::gfx::Format GetDisplayFormat() = 0;
    virtual HRESULT CheckDeviceFormat(uint32_t usage, lt::gfx::ResourceType type, lt::gfx::Format format) = 0;
    virtual HRESULT GetPresentParams(lt::gfx::PresentParams* params) = 0;
    virtual HRESULT CheckDeviceFormatConversion(lt::gfx::Format source, lt::gfx::Format target) = 0;
    virtual lt::gfx::Format GetBackBufferFormat() = 0;
    virtual uint32_t GetAdapter() = 0;
    // The capabilities read by Init (all zero before).
    virtual const lt::gfx::DeviceCaps* GetCaps() = 0;
    // The shared buffer of GetVertexCapacity() vertices of 28 bytes, with a
    // reference added.
    virtual HRESULT GetVertexBuffer(lt::gfx::IGfxVertexBuffer** buffer) = 0;
    virtual uint32_t GetVertexCapacity() = 0;
    virtual QWindow* GetHostWnd() = 0;
    virtual ~ID3D() = default;
};

// Largest texture width and height of the device on the primary screen;
// 0xE0830002 for a null pointer.
RENDER_EXPORT HRESULT GetMaxTextureSize(SIZE* size);
// 1 when textures need power-of-two sizes or no device can be made, else 0.
RENDER_EXPORT int IsMustPow2Texture();
