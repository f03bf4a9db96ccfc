#include "D3D.h"

#include "ltplatform/gfx/GfxSystem.h"

using namespace lt::gfx;
using lt::ComPtr;

CD3D::~CD3D() {
    // Buffer, then device, then the system object.
    m_vertexBuffer = nullptr;
    m_device = nullptr;
    m_system = nullptr;
}

HRESULT CD3D::Init(QWindow* window, int secondAdapter, SwapEffect swapEffect, uint32_t backBufferCount,
                   Format backBufferFormat, uint32_t width, uint32_t height, int fullScreen,
                   uint32_t refreshRate, uint32_t presentationInterval) {
    m_window = window;
    if (LT_FAILED(CreateGfxSystem(m_system.Put())) || !m_system) return E_FAIL;

    const int32_t byWindow = m_system->AdapterOfWindow(window);
    m_adapter = byWindow < 0 ? 0 : uint32_t(byWindow);
    if (secondAdapter) m_adapter = 1;

    HRESULT hr = m_system->GetAdapterDisplayMode(m_adapter, &m_displayMode);
    if (LT_FAILED(hr)) return hr;

    PresentParams pp;
    pp.swapEffect = swapEffect;
    pp.backBufferCount = swapEffect == SwapEffect::Copy ? 1 : backBufferCount;
    pp.backBufferFormat = backBufferFormat == Format::Unknown ? m_displayMode.format : backBufferFormat;
    if (fullScreen) {
        pp.deviceWindow = window;
        pp.windowed = 0;
        pp.fullScreenRefreshRate = refreshRate;
        pp.presentationInterval = presentationInterval;
        pp.backBufferWidth = width ? width : m_displayMode.width;
        pp.backBufferHeight = height ? height : m_displayMode.height;
    } else {
        pp.windowed = 1;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.presentationInterval = presentationInterval;
    }

    hr = m_system->CheckDeviceType(m_adapter, m_displayMode.format, pp.backBufferFormat, pp.windowed);
    if (LT_FAILED(hr)) return hr;

    // One attempt: vertex processing has no hardware and software variants here.
    m_hal = true;
    hr = m_system->CreateDevice(m_adapter, window, 0, &pp, m_device.Put());
    if (LT_FAILED(hr)) return hr;
    m_presentParams = pp;

    hr = m_device->GetDeviceCaps(&m_caps);
    if (LT_FAILED(hr)) return hr;
    return m_device->CreateVertexBuffer(kVertexBufferBytes, 0, VertexFormat::XyzRhwDiffuseTex1, Pool::Default,
                                        m_vertexBuffer.Put());
}

int CD3D::MustPow2() {
    return (m_caps.textureCaps & TextureCaps::Pow2) &&
           !(m_caps.textureCaps & TextureCaps::NonPow2Conditional);
}

HRESULT CD3D::GetD3D(IGfxSystem** system) {
    if (!system) return lt::E_PARAM;
    if (!m_system) return lt::E_NULLPOINT;
    return m_system.CopyTo(system);
}

HRESULT CD3D::GetDevice(IGfxDevice** device) {
    if (!device) return lt::E_PARAM;
    if (!m_device) return lt::E_NULLPOINT;
    return m_device.CopyTo(device);
}

HRESULT CD3D::AdjustTextureSize(int* width, int* height) {
    if (!width || !height) return lt::E_PARAM;
    if (!MustPow2()) return S_OK;
    auto up = [](int v) {
        int p = 2;
        while (p < v && p < (1 << 30)) p <<= 1;
        return p;
    };
    *width = up(*width);
    *height = up(*height);
    return S_OK;
}

HRESULT CD3D::ClearRects(Color color, const RECT* rects, int count) {
    if (count <= 0) return S_OK;
    if (!rects) return lt::E_PARAM;
    if (!m_device) return lt::E_NULLPOINT;
    return m_device->Clear(uint32_t(count), rects, ClearFlags::Target, color, 1.0f, 0);
}

HRESULT CD3D::ClearRect(Color color, RECT rect) {
    if (!m_device) return lt::E_NULLPOINT;
    return m_device->Clear(1, &rect, ClearFlags::Target, color, 1.0f, 0);
}

HRESULT CD3D::Clear(Color color) {
    if (!m_device) return lt::E_NULLPOINT;
    return m_device->Clear(0, nullptr, ClearFlags::Target, color, 1.0f, 0);
}

Format CD3D::GetDisplayFormat() {
    return m_displayMode.format;
}

HRESULT CD3D::CheckDeviceFormat(uint32_t usage, ResourceType type, Format format) {
    if (!m_system) return lt::E_NULLPOINT;
    return m_system->CheckDeviceFormat(m_adapter, m_displayMode.format, usage, type, format);
}

HRESULT CD3D::GetPresentParams(PresentParams* params) {
    if (!params) return lt::E_PARAM;
    *params = m_presentParams;
    return S_OK;
}

HRESULT CD3D::CheckDeviceFormatConversion(Format source, Format target) {
    if (!m_system) return lt::E_NULLPOINT;
    return m_system->CheckDeviceFormatConversion(m_adapter, source, target);
}

Format CD3D::GetBackBufferFormat() {
    return m_presentParams.backBufferFormat;
}
uint32_t CD3D::GetAdapter() {
    return m_adapter;
}
const DeviceCaps* CD3D::GetCaps() {
    return &m_caps;
}

HRESULT CD3D::GetVertexBuffer(IGfxVertexBuffer** buffer) {
    if (!buffer) return lt::E_PARAM;
    if (!m_vertexBuffer) return lt::E_NULLPOINT;
    return m_vertexBuffer.CopyTo(buffer);
}

uint32_t CD3D::GetVertexCapacity() {
    return kVertexCapacity;
}
QWindow* CD3D::GetHostWnd() {
    return m_window;
}

HRESULT PrepareDeviceForPlayback(ID3D& d3d) {
    d3d.Clear(0xFF000000);
    ComPtr<IGfxDevice> device;
    HRESULT hr = d3d.GetDevice(device.Put());
    if (LT_FAILED(hr)) return hr;
    device->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device->SetRenderState(RenderState::SrcBlend, BlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, BlendInvSrcAlpha);
    device->SetSamplerState(0, SamplerState::MinFilter, FilterNone);
    device->SetSamplerState(0, SamplerState::MagFilter, FilterNone);
    device->SetSamplerState(0, SamplerState::MipFilter, FilterNone);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, ArgTexture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, ArgDiffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, OpModulate);
    device->SetRenderState(RenderState::CullMode, CullNone);

    ComPtr<IGfxVertexBuffer> vb;
    hr = d3d.GetVertexBuffer(vb.Put());
    if (LT_SUCCEEDED(hr)) {
        device->SetStreamSource(0, vb.Get(), 0, VertexFormat::kStride);
        device->SetFVF(VertexFormat::XyzRhwDiffuseTex1);
    }
    return hr;
}
