/*
 * Keeps a picture painted in main memory and carries it to the graphics card. Create sizes the
 * picture and a matching system-memory surface, UploadPicture copies one into the other while
 * applying the colour key, and UploadSurface passes the surface on to the texture. Until Load has
 * made that texture, the last step is skipped. Picture, surface and texture share one lock.
 */
#include "DIBRender.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DrawLock.h"
#include "itempaint/GdiText.h"

using lt::ComPtr;
using namespace lt::gfx;

// The widening is cut to whole pixels: an lfHeight of -16 adds 4 (from 4.8), one of -20 adds 6.
QSize CDIBRender::TextExtent(const QFont& font, const LOGFONTW& logFont, const QString& text) {
    QSize size = GdiTextExtent(font, text, 0);
    if (logFont.lfItalic) size.rwidth() += int(0.3 * std::abs(logFont.lfHeight));
    return size;
}

HRESULT CDIBRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                           float frameInterval, int32_t startFrame, int32_t reserved1,
                           const QString& basePath, int32_t reserved2) {
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    m_contentWidth = rect.width();
    m_contentHeight = rect.height();
    SetTextureSize();
    // The texture may be larger than the picture, which fills only its top left part. A width of
    // 100 in a texture of 128 gives m_u1 = 0.78125.
    if (m_textureWidth > 0 && m_textureHeight > 0) {
        m_u1 = float(m_contentWidth) / float(m_textureWidth);
        m_v1 = float(m_contentHeight) / float(m_textureHeight);
    }
    if (m_contentWidth <= 0 || m_contentHeight <= 0) return E_FAIL;
    std::lock_guard lock(m_pictureLock);
    m_picture = QImage(m_contentWidth, m_contentHeight, QImage::Format_RGB32);
    if (m_picture.isNull()) return E_FAIL;
    m_picture.fill(0xFF000000u);
    // The texture's format, so the copy into it needs no conversion.
    return m_device->CreateOffscreenPlainSurface(uint32_t(m_contentWidth), uint32_t(m_contentHeight),
                                                 m_textureFormat, Pool::SystemMem, m_surface.Put());
}

HRESULT CDIBRender::Load() {
    std::lock_guard lock(m_pictureLock);
    if (m_texture) return S_FALSE;
    const HRESULT hr = CreateTexture();
    if (LT_FAILED(hr)) return hr;
    return UploadPicture();
}

HRESULT CDIBRender::UploadPicture() {
    if (!m_surface || m_picture.isNull()) return lt::E_NULLPOINT;
    LockedRect lr;
    HRESULT hr = m_surface->LockRect(&lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const uint32_t key = m_colorKey;
    for (int y = 0; y < m_picture.height(); ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(m_picture.constScanLine(y));
        auto* dst =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch));
        for (int x = 0; x < m_picture.width(); ++x) {
            // The top byte of a Format_RGB32 pixel carries no alpha, so it is forced to 0xFF
            // before the comparison. With the key 0xFF000000 a black pixel is written as 0 and
            // every other one stays opaque. A key whose own alpha is not 0xFF matches nothing.
            const uint32_t p = src[x] | 0xFF000000u;
            dst[x] = key != 0 && p == key ? 0 : p;
        }
    }
    m_surface->UnlockRect();
    return UploadSurface();
}

HRESULT CDIBRender::UploadSurface() {
    if (!m_texture) return S_FALSE;
    return CopySurfaceToTexture(m_surface.Get(), nullptr, nullptr, m_texture.Get());
}

HRESULT CDIBRender::RenderRect(const QRect* rect, const SRectList* list, uint32_t flags) {
    std::lock_guard lock(m_pictureLock);
    return CIRBase::RenderRect(rect, list, flags);
}

HRESULT CDIBRender::Close() {
    // Waits for a draw or redraw that holds the lock; from here on UploadPicture answers
    // E_NULLPOINT.
    std::lock_guard lock(m_pictureLock);
    m_picture = QImage();
    m_surface = nullptr;
    return CIRBase::Close();
}
