/*
 * Shows a test pattern on a set of windows and passes it to a frame receiver. Start makes one
 * picture per window, RedrawAll lets the current drawer paint them, and the paced DrawFrame sends
 * them out. Each picture's lock keeps painting and sending apart, and the screens and sources
 * share one index.
 */
#include "ltapp/ledtest/ThrdTesting.h"

#include <cstring>

#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"

namespace lt::ledtest {

namespace {
// Both coordinates fit one 64-bit value, so the origin is exchanged as a whole. The unsigned casts
// stop a negative y from spilling into x: (-1, 5) becomes 0xFFFFFFFF00000005.
int64_t Pack(QPoint p) {
    return (int64_t(uint32_t(p.x())) << 32) | int64_t(uint32_t(p.y()));
}
QPoint Unpack(int64_t v) {
    return QPoint(int32_t(uint32_t(uint64_t(v) >> 32)), int32_t(uint32_t(v)));
}
}  // namespace

CThrdTesting::CThrdTesting() = default;

// The thread reads the pictures: it ends before they go.
CThrdTesting::~CThrdTesting() {
    End();
}

HRESULT CThrdTesting::Start(const std::vector<lt::output::CScreenWnd*>& windows, IScrnBufReciever* receiver,
                            float framePeriodMs, bool netCardSender) {
    // The lists below must not be rebuilt while the thread walks them.
    if (Pacer().IsRunning()) return S_FALSE;
    m_receiver = receiver;
    m_netCardSender = netCardSender;
    m_screens.clear();
    m_sources.clear();
    for (lt::output::CScreenWnd* w : windows) {
        const QRect r = w ? w->geometry() : QRect();
        auto screen = std::make_unique<SScreen>();
        screen->window = w;
        screen->origin = Pack(r.topLeft());
        auto source = std::make_unique<CTestShowSource>(r.width(), r.height());
        // A window without a picture is skipped by the thread.
        if (source->Create()) screen->copy.resize(size_t(r.width()) * size_t(r.height()) * 4);
        m_screens.push_back(std::move(screen));
        m_sources.push_back(std::move(source));
    }
    return BeginPacing(framePeriodMs);
}

void CThrdTesting::MoveWindow(int32_t index, QPoint topLeft) {
    if (index >= 0 && size_t(index) < m_screens.size()) m_screens[size_t(index)]->origin = Pack(topLeft);
}

// An unknown type leaves no drawer, and RedrawAll then does nothing.
void CThrdTesting::SetDrawerType(int32_t type) {
    m_drawer = CreateShowDrawer(type);
}

void CThrdTesting::RedrawAll() {
    if (!m_drawer) return;
    for (size_t i = 0; i < m_sources.size(); ++i) {
        CTestShowSource& s = *m_sources[i];
        // Only the lock is wanted here, so no pixel pointer is asked for.
        s.LockFrame(nullptr);
        m_drawer->Draw(true, s.GetDC(), s.GetPixels(), s.GetWidth(), s.GetHeight(), int32_t(i));
        s.UnlockFrame();
    }
}

HRESULT CThrdTesting::DrawFrame() {
    const lt::output::SPlaybackValues& values = lt::output::PlaybackValues();
    for (size_t i = 0; i < m_sources.size(); ++i) {
        CTestShowSource& s = *m_sources[i];
        SScreen& screen = *m_screens[i];
        const uint8_t* pixels = nullptr;
        s.LockFrame(&pixels);
        if (pixels && !screen.copy.empty()) {
            const int32_t w = s.GetWidth(), h = s.GetHeight();
            std::memcpy(screen.copy.data(), pixels, screen.copy.size());
            // Turns the desktop position into one inside the window: pointer (1930, 20) and origin
            // (1920, 0) give (10, 20).
            const QPoint at = values.Pointer() - Unpack(screen.origin.load());
            if (m_netCardSender && values.showMouse && at.x() >= 0 && at.y() >= 0 && at.x() < w &&
                at.y() < h) {
                lt::output::DrawPointer(screen.copy.data(), w, h, at.x(), at.y());
            }
            const int32_t bytes = int32_t(screen.copy.size());
            if (m_receiver) m_receiver->OnFrame(int32_t(i), screen.copy.data(), bytes, 0, 0);
            // The window gets the picture without the drawn pointer, which is only in the
            // receiver's copy. It reads the source's own pixels, so the lock is still held.
            if (screen.window) screen.window->SetFrameBits(pixels, bytes);
        }
        s.UnlockFrame();
    }
    return S_OK;
}

}  // namespace lt::ledtest
