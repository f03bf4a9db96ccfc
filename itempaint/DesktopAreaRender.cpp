/*
 * Plays a live part of the screen by grabbing it straight into the item's texture. Create reads
 * the capture rate and turns it into a count of frames; PrepareFrame grabs when the frame counter
 * reaches a multiple of it. The capture size is worked out again for each grab, so a changed
 * rectangle takes effect without a new Create.
 */
#include "DesktopAreaRender.h"

#include "showmodel/PrjNode.h"

using lt::ComPtr;
using namespace lt::gfx;

// At 40 ms per frame, 10 captures per second give 2.5, rounded to 3 frames; 100 per second give
// 0.25, raised to 1. The result is never 0 because PrepareFrame divides by it. The negated
// comparison also catches a NaN interval.
int32_t CDesktopAreaRender::FramesPerCaptureOf(int32_t rate, float frameInterval) {
    if (rate <= 0 || !(frameInterval > 0)) return 1;
    const int64_t n = lt::RoundHalfAway(1000.0 / double(rate) / double(frameInterval));
    return n < 1 ? 1 : int32_t(std::min<int64_t>(n, INT32_MAX));
}

HRESULT CDesktopAreaRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                                   float frameInterval, int32_t startFrame, int32_t reserved1,
                                   const QString& basePath, int32_t reserved2) {
    if (!item || !d3d) return lt::E_PARAM;
    if (item->GetKind() != ITEM_DESKTOPAREA) return lt::E_PARAM;
    // PrepareFrame locks the texture itself, and a texture in the default pool can be locked only
    // when its usage is dynamic.
    m_textureFormat = d3d->GetDisplayFormat();
    m_textureUsage = Usage::Dynamic;
    m_texturePool = Pool::Default;
    HRESULT hr =
        CIRBase::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath, reserved2);
    if (LT_FAILED(hr)) return hr;
    hr = item->QueryInterface(IID_IDesktopArea, m_desktop.PutVoid());
    if (LT_FAILED(hr) || !m_desktop) return LT_FAILED(hr) ? hr : E_NOINTERFACE;
    int32_t w = 0, h = 0;
    CaptureSize(&w, &h);
    SetContentSize(w, h);
    m_framesPerCapture = FramesPerCaptureOf(m_desktop->GetCapFreq(), m_frameInterval);
    // Without a display the item stays black; that is no reason to fail
    // the region it plays in.
    m_grab.Open();
    return S_OK;
}

// With SameSizeAsDest the item's own size replaces the width and height of the rectangle, while X
// and Y still say where the grab starts. Without an item the size is 0 x 0.
void CDesktopAreaRender::CaptureSize(int32_t* width, int32_t* height) {
    const SRegionRect r = m_desktop ? m_desktop->GetRect() : SRegionRect{};
    const bool same = m_desktop && m_desktop->GetSameSizeAsDest();
    *width = same ? m_rect.width() : r.Width;
    *height = same ? m_rect.height() : r.Height;
}

HRESULT CDesktopAreaRender::Load() {
    int32_t w = 0, h = 0;
    CaptureSize(&w, &h);
    return LoadContentTexture(w, h);
}

HRESULT CDesktopAreaRender::PrepareFrame() {
    // With a count of 3 the grabs fall on frames 0, 3 and 6; the frames between keep the last
    // picture.
    if (m_frameCounter.load() % m_framesPerCapture != 0) return S_OK;
    int32_t w = 0, h = 0;
    CaptureSize(&w, &h);
    HRESULT hr = PrepareContentTexture(w, h);
    // A success code other than S_OK skips this grab without counting as an error.
    if (hr != S_OK) return LT_FAILED(hr) ? hr : S_OK;
    LockedRect lr;
    hr = m_texture->LockRect(0, &lr, nullptr, 0);
    if (LT_FAILED(hr)) return hr;
    const SRegionRect r = m_desktop->GetRect();
    hr = m_grab.Grab(r.X, r.Y, w, h, lr.bits, lr.pitch);
    // Unlocked before the grab's result is looked at, so a failed grab doesn't leave the texture
    // locked.
    m_texture->UnlockRect(0);
    return LT_FAILED(hr) ? hr : S_OK;
}

HRESULT CDesktopAreaRender::Close() {
    CIRBase::Close();
    m_desktop = nullptr;
    return S_OK;
}

HRESULT CDesktopAreaRender::GetItem(IItem** item) {
    return ItemOfFace(m_desktop.Get(), item);
}

HRESULT CDesktopAreaRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT base = CIRBase::OnPropertyChanged(changed, name);
    // Only S_FALSE from the base lets the change through to the properties below; any other result
    // is final.
    if (base != S_FALSE || !changed || !name) return base;
    ComPtr<IDesktopArea> from;
    const HRESULT hr = changed->QueryInterface(IID_IDesktopArea, from.PutVoid());
    if (LT_FAILED(hr) || !from) return LT_FAILED(hr) ? hr : E_NOINTERFACE;
    if (!m_desktop) return S_OK;
    const QString n = QString::fromUtf16(name);
    if (n == u"Rect" || n == u"X" || n == u"Y" || n == u"Width" || n == u"Height" || n == u"SameSizeAsDest") {
        // Whichever of these names changed, the rectangle and the flag are copied together. The
        // next capture picks up the new size through CaptureSize.
        const SRegionRect r = from->GetRect();
        m_desktop->SetRect(r.X, r.Y, r.Width, r.Height);
        m_desktop->SetSameSizeAsDest(from->GetSameSizeAsDest());
    } else if (n == u"CapFreq") {
        m_desktop->SetCapFreq(from->GetCapFreq());
        m_framesPerCapture = FramesPerCaptureOf(m_desktop->GetCapFreq(), m_frameInterval);
    }
    return S_OK;
}
