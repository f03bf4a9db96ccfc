/*
 * Shows an in-memory picture of 32-bit pixels in two steps. Create checks the item and copies its
 * pixels into a system-memory surface; Load then creates the texture, uploads that surface and
 * drops it. The item's buffer interface is held until Close, because GetItem answers through it.
 */
#include "BufItemPaint.h"

#include <cstring>

using lt::ComPtr;
using namespace lt::gfx;

HRESULT CBufItemPaint::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                              float frameInterval, int32_t startFrame, int32_t reserved1,
                              const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_BUFFER) return lt::E_PARAM;
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_IBufItem, m_buf.PutVoid());
    if (LT_FAILED(hr)) return hr;
    const uint8_t* pixels = m_buf->GetBuffer();
    m_contentWidth = rect.width();
    m_contentHeight = rect.height();
    // A buffer smaller than the rectangle would be read past its end.
    const int64_t have = int64_t(m_buf->GetWidth()) * m_buf->GetHeight();
    // Both products are formed in 64 bits, so large sizes do not overflow. A 100 x 50 rectangle
    // needs 5000 pixels; an 80 x 60 buffer has 4800 and is refused.
    const int64_t need = int64_t(m_contentWidth) * m_contentHeight;
    if (!pixels || m_contentWidth < 1 || m_contentHeight < 1 || m_buf->GetWidth() < 0 || have < need)
        return lt::E_PARAM;
    SetTextureSize();
    hr = m_device->CreateOffscreenPlainSurface(uint32_t(m_contentWidth), uint32_t(m_contentHeight),
                                               Format::A8R8G8B8, Pool::SystemMem, m_surface.Put());
    if (LT_FAILED(hr)) return hr;
    LockedRect locked;
    hr = m_surface->LockRect(&locked, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const size_t row = size_t(m_contentWidth) * 4;
    // Source rows are read packed at the rectangle's width, while the surface may pad its rows, so
    // each target row is found through the pitch.
    for (int32_t y = 0; y < m_contentHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch),
                    pixels + size_t(y) * row, row);
    return m_surface->UnlockRect();
}

HRESULT CBufItemPaint::Load() {
    // A texture that already exists is kept, and S_FALSE tells the caller that nothing was
    // uploaded.
    if (m_texture) return S_FALSE;
    HRESULT hr = CreateTexture();
    if (LT_FAILED(hr)) return hr;
    hr = CopySurfaceToTexture(m_surface.Get(), nullptr, nullptr, nullptr);
    m_surface = nullptr;
    return hr;
}

HRESULT CBufItemPaint::Close() {
    CIRBase::Close();
    m_surface = nullptr;
    m_buf = nullptr;
    return S_OK;
}

HRESULT CBufItemPaint::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    if (!m_buf) return E_FAIL;
    return m_buf->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}
