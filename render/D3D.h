// CD3D: the device wrapper of one engine (ID3D over the lt_gfx layer).
#pragma once

#include "ltplatform/gfx/Gfx.h"
#include "render/ID3D.h"

class CD3D final : public ID3D {
public:
    static constexpr uint32_t kVertexBufferBytes = 0xE000;
    static constexpr uint32_t kVertexCapacity = kVertexBufferBytes / lt::gfx::VertexFormat::kStride;

    CD3D() = default;
    ~CD3D() override;
    CD3D(const CD3D&) = delete;
    CD3D& operator=(const CD3D&) = delete;

    HRESULT Init(QWindow* window, int secondAdapter, lt::gfx::SwapEffect swapEffect, uint32_t backBufferCount,
                 lt::gfx::Format backBufferFormat, uint32_t width, uint32_t height, int fullScreen,
                 uint32_t refreshRate, uint32_t presentationInterval) override;
    int MustPow2() override;
    HRESULT GetD3D(lt::gfx::IGfxSystem** system) override;
    HRESULT GetDevice(lt::gfx::IGfxDevice** device) override;
    HRESULT AdjustTextureSize(int* width, int* height) override;
    HRESULT ClearRects(lt::gfx::Color color, const RECT* rects, int count) override;
    HRESULT ClearRect(lt::gfx::Color color, RECT rect) override;
    HRESULT Clear(lt::gfx::Color color) override;
    lt::gfx::Format GetDisplayFormat() override;
    HRESULT CheckDeviceFormat(uint32_t usage, lt::gfx::ResourceType type, lt::gfx::Format format) override;
    HRESULT GetPresentParams(lt::gfx::PresentParams* params) override;
    HRESULT CheckDeviceFormatConversion(lt::gfx::Format source, lt::gfx::Format target) override;
    lt::gfx::Format GetBackBufferFormat() override;
    uint32_t GetAdapter() override;
    const lt::gfx::DeviceCaps* GetCaps() override;
    HRESULT GetVertexBuffer(lt::gfx::IGfxVertexBuffer** buffer) override;
    uint32_t GetVertexCapacity() override;
    QWindow* GetHostWnd() override;

private:
    QWindow* m_window = nullptr;
    lt::ComPtr<lt::gfx::IGfxSystem> m_system;
    bool m_hal = false;
    uint32_t m_adapter = 0;
    lt::ComPtr<lt::gfx::IGfxDevice> m_device;
    lt::gfx::DeviceCaps m_caps;
    lt::gfx::DisplayMode m_displayMode;
    lt::gfx::PresentParams m_presentParams;
    lt::ComPtr<lt::gfx::IGfxVertexBuffer> m_vertexBuffer;
};

// The device state every renderer draws on, set once by each engine after
// Init: the target cleared to opaque black; alpha blending (source alpha,
// inverse source alpha); nearest sampling without mipmaps; texture alpha
// times diffuse alpha with the colour operation left at its default; no
// culling; the shared vertex buffer as stream 0 with the 28-byte layout.
HRESULT PrepareDeviceForPlayback(ID3D& d3d);
