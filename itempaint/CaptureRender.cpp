/*
 * Shows live capture frames as a texture. Create binds the item, opens a device client with this
 * object as its callback and takes the texture size from the device; Load makes the texture and a
 * matching system-memory surface. From then on OnVideoFrame copies each accepted frame into the
 * surface and uploads it. The frame lock covers the surface and texture, since frames arrive on
 * another thread while Load, ReleaseTexture and Close change them.
 */
#include "CaptureRender.h"

#include <cstring>

using lt::ComPtr;
using namespace lt::gfx;

HRESULT C10MoonsVCSeriesRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                                       float frameInterval, int32_t startFrame, int32_t reserved1,
                                       const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_CAPTURECARD) return lt::E_PARAM;
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_I10MoonnsVCSeries, m_face.PutVoid());
    if (LT_FAILED(hr)) return hr;
    // The item interface is fetched before the client is built, so GetDeviceIndex can already
    // answer with the item's own input index.
    m_client = std::make_unique<C10MoonsVCDeviceClient>(this);
    const DEVICE_INFO* info = m_client->GetDeviceInfo();
    if (!info) return E_FAIL;
    // Sends the item's colours and frame rate to the device in one go; this needs both m_face and
    // m_client to be set.
    OnPropertyChanged(item, u"AnyParam");
    m_textureFormat = Format::X8R8G8B8;
    m_textureUsage = 0;
    m_texturePool = Pool::Default;
    m_contentWidth = int32_t(info->width);
    m_contentHeight = int32_t(info->height);
    SetTextureSize();
    // The device delivers its rows bottom-up.
    m_v0 = 1.0f;
    m_v1 = 0.0f;
    return S_OK;
}

HRESULT C10MoonsVCSeriesRender::Load() {
    // The client has existed since Create, so a frame may come in during this call. OnVideoFrame
    // drops frames until both the texture and m_surface are there.
    std::lock_guard lock(m_frameLock);
    if (m_texture) return S_FALSE;
    HRESULT hr = CreateTexture();
    if (LT_FAILED(hr)) return hr;
    ComPtr<IGfxSurface> surface;
    hr = m_device->CreateOffscreenPlainSurface(uint32_t(m_contentWidth), uint32_t(m_contentHeight),
                                               Format::X8R8G8B8, Pool::SystemMem, surface.Put());
    if (LT_FAILED(hr)) return hr;
    LockedRect locked;
    hr = surface->LockRect(&locked, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    // Zeroes the surface so that the first upload holds defined pixels before any frame has
    // arrived.
    for (int32_t y = 0; y < m_contentHeight; ++y)
        std::memset(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch), 0,
                    size_t(m_contentWidth) * 4);
    surface->UnlockRect();
    hr = CopySurfaceToTexture(surface.Get(), nullptr, nullptr, nullptr);
    m_surface = surface;
    return hr;
}

HRESULT C10MoonsVCSeriesRender::ReleaseTexture() {
    // Waits for a frame that is being copied, so the texture does not go away in the middle of its
    // upload.
    std::lock_guard lock(m_frameLock);
    m_surface = nullptr;
    return CIRBase::ReleaseTexture();
}

// Runs on the capture thread. S_FALSE means the frame was dropped, which also covers frames that
// come before Load or after ReleaseTexture.
long C10MoonsVCSeriesRender::OnVideoFrame(int width, int height, uint8_t* pixels, unsigned long bytes) {
    std::lock_guard lock(m_frameLock);
    if (!m_surface || !m_texture || !pixels) return S_FALSE;
    // A frame of another size than the texture was made for is dropped.
    if (width != m_contentWidth || height != m_contentHeight ||
        uint64_t(bytes) != uint64_t(width) * uint64_t(height) * 4)
        return S_FALSE;
    LockedRect locked;
    HRESULT hr = m_surface->LockRect(&locked, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const size_t row = size_t(width) * 4;
    // The frame's rows are packed: 640 pixels take 2560 bytes. The surface's pitch may be larger,
    // so rows are copied one by one.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    pixels + size_t(y) * row, row);
    m_surface->UnlockRect();
    return CopySurfaceToTexture(m_surface.Get(), nullptr, nullptr, nullptr);
}

int C10MoonsVCSeriesRender::GetDeviceIndex() {
    return m_face ? m_face->GetDeviceInputIndex() : 0;
}

HRESULT C10MoonsVCSeriesRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
    // S_FALSE from the base means it did not deal with the property; any other result, a failure
    // included, ends the call here.
    if (base != S_FALSE) return base;
    if (!changed || !name) return S_FALSE;
    ComPtr<I10MoonnsVCSeries> from;
    const HRESULT hr = changed->QueryInterface(IID_I10MoonnsVCSeries, from.PutVoid());
    if (LT_FAILED(hr)) return hr;
    if (!m_face || !m_client) return S_OK;
    const QString n = QString::fromUtf16(name);
    // "AnyParam" matches every branch below, so one call passes on all four settings. Each branch
    // stores the value in the own item and then sends it to the device.
    const bool any = n == u"AnyParam";
    if (any || n == u"Brightness") {
        m_face->SetBrightness(from->GetBrightness());
        m_client->UpdateVidDeviceColor(0, uint32_t(from->GetBrightness()));
    }
    if (any || n == u"Contrast") {
        m_face->SetContrast(from->GetContrast());
        m_client->UpdateVidDeviceColor(1, uint32_t(from->GetContrast()));
    }
    if (any || n == u"Saturation") {
        m_face->SetSaturation(from->GetSaturation());
        m_client->UpdateVidDeviceColor(2, uint32_t(from->GetSaturation()));
    }
    if (any || n == u"CaptureFrameRate") {
        m_face->SetCaptureFrameRate(from->GetCaptureFrameRate());
        m_client->UpdateVidCapFrameRate(uint32_t(from->GetCaptureFrameRate()));
    }
    return S_OK;
}

HRESULT C10MoonsVCSeriesRender::Close() {
    // Unsubscribes first, so no frame meets the released texture.
    m_client.reset();
    {
        std::lock_guard lock(m_frameLock);
        m_surface = nullptr;
        CIRBase::Close();
    }
    m_face = nullptr;
    return S_OK;
}

HRESULT C10MoonsVCSeriesRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    if (!m_face) return E_FAIL;
    return m_face->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}
