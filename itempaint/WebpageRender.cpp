/*
 * Copies the picture of a browser window into the item's texture at a fixed spacing of frames.
 * Create obtains the page from the item, asks the view manager for the window and works out the
 * spacing; Load and PrepareFrame size the texture through CaptureSize, and PrepareFrame hands the
 * grabbed picture to Upload. Property changes are copied into the held page first and then pushed
 * to the window. The window belongs to its own thread, so grabbing and deleting it depend on which
 * thread is calling.
 */
#include "WebpageRender.h"

#include <algorithm>
#include <cstring>

#include <QtCore/QThread>

#include "showmodel/PrjNode.h"

using lt::ComPtr;
using namespace lt::gfx;

// Frames between captures: 66.7 ms over the frame length, rounded. At 40 ms a frame, 1.67 gives 2;
// at 200 ms, 0.33 rounds to 0 and is raised to 1. The result must never be 0, because PrepareFrame
// divides by it.
int32_t CWebpageRender::CaptureIntervalOf(float frameInterval) {
    // Written as a negation so that NaN is caught along with zero and negative lengths.
    if (!(frameInterval > 0)) return 1;
    const int64_t n = lt::RoundHalfAway(200.0 / 3.0 / double(frameInterval));
    return n < 1 ? 1 : int32_t(std::min<int64_t>(n, INT32_MAX));
}

CWebpageRender::~CWebpageRender() {
    // The last release may come on any thread, so the deletion is left to the window's event loop.
    // After Close the pointer is already null.
    if (m_window) m_window->deleteLater();
}

HRESULT CWebpageRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                               float frameInterval, int32_t startFrame, int32_t reserved1,
                               const QString& basePath, int32_t reserved2) {
    if (!item || !d3d || item->GetKind() != ITEM_WEBPAGE) return lt::E_PARAM;
    m_textureFormat = d3d->GetDisplayFormat();
    m_textureUsage = Usage::Dynamic;
    m_texturePool = Pool::Default;
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_IWebpage, m_web.PutVoid());
    // A success code that comes with a null pointer is turned into E_NOINTERFACE.
    if (LT_FAILED(hr) || !m_web) return LT_FAILED(hr) ? hr : E_NOINTERFACE;
    CHtmlViewManager* manager = GetHtmlViewManager();
    if (!manager) return E_FAIL;
    // Without a window the item runs and shows nothing.
    m_window = manager->GetWebpageWnd(m_web->GetUrl(), GetPageRect());
    m_interval = CaptureIntervalOf(m_frameInterval);
    return S_OK;
}

QRect CWebpageRender::GetPageRect() {
    const SRegionRect r = m_web ? m_web->GetRect() : SRegionRect{};
    const bool same = m_web && m_web->GetSameSizeAsDest();
    return QRect(r.X, r.Y, same ? m_rect.width() : r.Width, same ? m_rect.height() : r.Height);
}

// Follows the window's actual size rather than the page's stored rectangle, unless the page takes
// the item's size. With neither, the size is 0 by 0.
void CWebpageRender::CaptureSize(int32_t* width, int32_t* height) {
    if (m_web && m_web->GetSameSizeAsDest()) {
        *width = m_rect.width();
        *height = m_rect.height();
    } else if (m_window) {
        *width = m_window->width();
        *height = m_window->height();
    } else {
        *width = *height = 0;
    }
}

HRESULT CWebpageRender::Load() {
    int32_t w = 0, h = 0;
    CaptureSize(&w, &h);
    return LoadContentTexture(w, h);
}

HRESULT CWebpageRender::PrepareFrame() {
    // With an interval of 2, frames 0, 2 and 4 capture; the frames between keep the texture as
    // last uploaded.
    if (!m_window || m_frameCounter.load() % m_interval != 0) return S_OK;
    int32_t w = 0, h = 0;
    CaptureSize(&w, &h);
    const HRESULT hr = PrepareContentTexture(w, h);
    if (hr != S_OK) return LT_FAILED(hr) ? hr : S_OK;
    // Widgets are grabbed on their own thread; a render thread takes the
    // last picture and asks for the next one without waiting for it.
    QImage picture;
    if (QThread::currentThread() == m_window->thread()) {
        picture = m_window->Grab();
    } else {
        // This picture comes from an earlier grab, so the texture runs behind the page by about
        // one capture. Before the first grab there may be no picture yet.
        picture = m_window->LastPicture();
        // The queued call can run after the window is gone; the guarded pointer then reads null
        // and the grab is skipped.
        QPointer<CWebpageWnd> window = m_window;
        QMetaObject::invokeMethod(
            window.data(),
            [window] {
                if (window) window->Grab();
            },
            Qt::QueuedConnection);
    }
    return Upload(picture);
}

HRESULT CWebpageRender::Upload(const QImage& picture) {
    LockedRect lr;
    HRESULT hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const QImage src =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // A picture smaller than the capture (the window not yet at its size)
    // leaves the rest black.
    for (int32_t y = 0; y < m_contentHeight; ++y) {
        // Rows are found by the pitch, which may be larger than the width times 4.
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + size_t(y) * size_t(lr.pitch));
        int32_t copied = 0;
        if (y < src.height()) {
            // For a texture 800 wide and a picture 640 wide, 640 pixels are copied and 160 filled.
            // A wider picture is cut at the right edge.
            copied = std::min(m_contentWidth, int32_t(src.width()));
            std::memcpy(row, src.constScanLine(y), size_t(copied) * 4);
        }
        std::fill(row + copied, row + m_contentWidth, 0xFF000000u);
    }
    return m_texture->UnlockRect(0);
}

HRESULT CWebpageRender::Close() {
    CIRBase::Close();
    if (m_window) {
        if (QThread::currentThread() == m_window->thread())
            delete m_window.data();
        else
            m_window->deleteLater();
    }
    m_window = nullptr;
    m_web = nullptr;
    return S_OK;
}

HRESULT CWebpageRender::GetItem(IItem** item) {
    return ItemOfFace(m_web.Get(), item);
}

HRESULT CWebpageRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
    // Only S_FALSE from the base class leads on to the page's own properties.
    if (base != S_FALSE || !changed || !name) return base;
    ComPtr<IWebpage> from;
    const HRESULT hr = changed->QueryInterface(IID_IWebpage, from.PutVoid());
    if (LT_FAILED(hr) || !from) return LT_FAILED(hr) ? hr : E_NOINTERFACE;
    if (!m_web) return S_OK;
    const QString n = QString::fromUtf16(name);
    if (n == u"X" || n == u"Y" || n == u"Width" || n == u"Height" || n == u"Rect" || n == u"SameSizeAsDest") {
        const SRegionRect r = from->GetRect();
        m_web->SetRect(r.X, r.Y, r.Width, r.Height);
        m_web->SetSameSizeAsDest(from->GetSameSizeAsDest());
        if (m_window) {
            const QRect p = GetPageRect();
            // The right and bottom edges are summed because QRect::right() is one less: left 10
            // and width 100 give 110 here, not 109.
            m_window->SetPageRect(p.left(), p.top(), p.left() + p.width(), p.top() + p.height());
        }
    } else if (n == u"Url") {
        m_web->SetUrl(from->GetUrl());
        if (m_window && m_window->View()) NavigateHtmlView(m_window->View(), m_web->GetUrl());
    }
    return S_OK;
}
