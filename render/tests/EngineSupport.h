// What the engine tests share: a frame receiver that keeps what it was
// handed, windows to play into, the event loop turned while waiting, and
// screen reads through Xlib.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QWindow>

#include "ltsupport/WaitFor.h"
#include "render/IRenderEngine.h"

namespace lt::testing {

// A receiver as the hosts write one: QueryInterface answers 0xE0830004 and
// the lifetime is its owner's (AddRef and Release answer 0).
class CFrameLog final : public IScrnBufReciever {
public:
    struct SEvent {
        char kind;  // 'B' begin, 'F' frame, 'E' end
        int32_t index = 0, bytes = 0, timeMs = 0, durationMs = 0;
        bool pixels = false;
    };
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return LtCode(0xE0830004);
    }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override {
        std::lock_guard lock(m_lock);
        m_events.push_back({'B'});
        return S_OK;
    }
    HRESULT OnFrame(int32_t index, const uint8_t* pixels, int32_t bytes, int32_t timeMs,
                    int32_t durationMs) override {
        std::lock_guard lock(m_lock);
        m_events.push_back({'F', index, bytes, timeMs, durationMs, pixels != nullptr});
        if (pixels && bytes > 0) m_last[index].assign(pixels, pixels + bytes);
        return S_OK;
    }
    HRESULT OnEnd() override {
        std::lock_guard lock(m_lock);
        m_events.push_back({'E'});
        return S_OK;
    }
    std::vector<SEvent> Events() {
        std::lock_guard lock(m_lock);
        return m_events;
    }
    size_t Count(char kind, int32_t index = -1) {
        std::lock_guard lock(m_lock);
        size_t n = 0;
        for (const auto& e : m_events) n += e.kind == kind && (index < 0 || e.index == index);
        return n;
    }
    std::vector<uint8_t> Last(int32_t index) {
        std::lock_guard lock(m_lock);
        return m_last[index];
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_events.clear();
        m_last.clear();
    }

private:
    std::mutex m_lock;
    std::vector<SEvent> m_events;
    std::map<int32_t, std::vector<uint8_t>> m_last;
};

// A top-level OpenGL window at (x, y) of the screen; shown when asked, and
// then waited for until exposed.
inline std::unique_ptr<QWindow> MakeWindow(int x, int y, int w, int h, bool show) {
    auto win = std::make_unique<QWindow>();
    win->setSurfaceType(QSurface::OpenGLSurface);
    win->setFlags(Qt::FramelessWindowHint);
    win->setGeometry(x, y, w, h);
    win->create();
    if (show) {
        win->show();
        QWindow* p = win.get();
        lt::test::WaitFor([p] { return p->isExposed(); }, 5000);
    }
    return win;
}

// The screen's pixels at (x, y), w x h, as 0x00RRGGBB words (XGetImage of
// the root window); empty without a display.
std::vector<uint32_t> ScreenPixels(int x, int y, int w, int h);
// Paints a rectangle of the screen (over any window there) in 0xRRGGBB.
void FillScreen(int x, int y, int w, int h, uint32_t rgb);

}  // namespace lt::testing
