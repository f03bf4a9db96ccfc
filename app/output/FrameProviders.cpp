/*
 * Produces frames at a paced rate and hands them to a receiver. The base class owns the pacer;
 * each derived class supplies DrawFrame, one by grabbing screen areas into its own buffers, the
 * other by borrowing frames from a show source. Start prepares all buffers before pacing begins,
 * and the destructors end the pacing before those resources go.
 */
#include "ltapp/output/FrameProviders.h"

#include "ltapp/output/ScreenWnd.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::output {

namespace {
// Holds x in the upper and y in the lower 32 bits, so that a position can be exchanged as one
// value. The casts to uint32_t matter for negative coordinates: without them a y of -2 would be
// sign-extended and overwrite x with ones.
int64_t Pack(QPoint p) {
    return (int64_t(uint32_t(p.x())) << 32) | int64_t(uint32_t(p.y()));
}
QPoint Unpack(int64_t v) {
    return QPoint(int32_t(uint32_t(uint64_t(v) >> 32)), int32_t(uint32_t(v)));
}
}  // namespace

CFrameProvider::CFrameProvider() : m_pacer(this) {}
CFrameProvider::~CFrameProvider() {
    m_pacer.End();
}

HRESULT CFrameProvider::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOIMPLEMENT;
}

HRESULT CFrameProvider::BeginPacing(float framePeriodMs) {
    m_pacer.Init(framePeriodMs, 1);
    return m_pacer.Begin(0);
}

void CFrameProvider::End() {
    m_pacer.End();
}

CThrdCopyScrn::CThrdCopyScrn() = default;
// The thread uses the pictures and the connection: it ends first.
CThrdCopyScrn::~CThrdCopyScrn() {
    End();
}

HRESULT CThrdCopyScrn::Start(const std::vector<CScreenWnd*>& windows, IScrnBufReciever* receiver,
                             float framePeriodMs) {
    if (Pacer().IsRunning()) return S_FALSE;
    m_receiver = receiver;
    m_windows = windows;
    if (LT_FAILED(m_grab.Open())) return E_CREATEDC;
    for (CScreenWnd* w : m_windows) {
        if (!w) return E_CREATEDC;
        const QRect r = w->geometry();
        if (r.width() <= 0 || r.height() <= 0) return E_CREATEDC;
        auto picture = std::make_unique<SPicture>();
        // The size is fixed here for the whole run; later only the origin changes. At four bytes
        // per pixel, 1920 x 1080 takes 8294400 bytes.
        picture->width = r.width();
        picture->height = r.height();
        picture->bits.assign(size_t(r.width()) * size_t(r.height()) * 4, 0);
        picture->origin = Pack(r.topLeft());
        m_grab.Prepare(r.width(), r.height());
        m_pictures.push_back(std::move(picture));
    }
    return BeginPacing(framePeriodMs);
}

void CThrdCopyScrn::MoveWindow(int32_t index, QPoint topLeft) {
    // May run while frames are drawn: the origin is replaced in one store, so DrawFrame cannot
    // pair a new x with an old y. An index out of range is ignored.
    if (index >= 0 && size_t(index) < m_pictures.size()) m_pictures[size_t(index)]->origin = Pack(topLeft);
}

HRESULT CThrdCopyScrn::DrawFrame() {
    if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != 0 || !m_enabled) return S_FALSE;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        SPicture& p = *m_pictures[i];
        const QPoint at = Unpack(p.origin.load());
        // A failed grab skips this window for this frame only; the others are still delivered.
        if (LT_FAILED(m_grab.Grab(at.x(), at.y(), p.width, p.height, p.bits.data(), p.width * 4))) continue;
        if (m_receiver) m_receiver->OnFrame(int32_t(i), p.bits.data(), int32_t(p.bits.size()), 0, 0);
    }
    return S_OK;
}

CThrdIsPicProvider::CThrdIsPicProvider(IScrnBufReciever* receiver, IShowSource* source, int32_t screenIndex,
                                       CScreenWnd* target)
    : m_receiver(receiver), m_source(source), m_screenIndex(screenIndex), m_target(target) {}

CThrdIsPicProvider::~CThrdIsPicProvider() {
    // Ending here, and not just in the base destructor, stops the pacing while the members that
    // DrawFrame uses still exist.
    End();
}

HRESULT CThrdIsPicProvider::DrawFrame() {
    if (!m_source) return E_NULLPOINT;
    const uint8_t* pixels = nullptr;
    const HRESULT hr = m_source->LockFrame(&pixels);
    if (LT_FAILED(hr)) return hr;
    const int32_t bytes = m_source->GetHeight() * m_source->GetWidth() * 4;
    if (m_receiver) m_receiver->OnFrame(m_screenIndex, pixels, bytes, 0, 0);
    if (m_target) m_target->SetFrameBits(pixels, bytes);
    // The pixels are borrowed only until this call, so both consumers must be done with them or
    // have copied them by now. A failed LockFrame returns earlier and is not unlocked.
    m_source->UnlockFrame();
    return S_OK;
}

}  // namespace lt::output
