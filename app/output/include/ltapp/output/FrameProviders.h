// The two feeders of the frame receiver besides the render engine, each on a
// frame-pacing thread of its own: CThrdCopyScrn copies the desktop under each
// screen window (play mode 2), CThrdIsPicProvider hands a picture source's
// frames (IShowSource: the administration or calibration library's
// pictures) to one screen (show modes 2 and 6).
#pragma once

#include <QPoint>
#include <QRect>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "lt/hresult.h"
#include "ltplatform/xwin/XWin.h"
#include "render/IRenderEngine.h"
#include "screensetup/IShowSource.h"
#include "zk4common/UserThread.h"

namespace lt::output {

class CScreenWnd;

// Both are owned and deleted by the main window, not counted.
class CFrameProvider : public IRenderInnerCall {
public:
    CFrameProvider();
    virtual ~CFrameProvider();
    HRESULT QueryInterface(REFIID, void** out) override;
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT SkipFrame() override { return S_OK; }
    HRESULT UiTick() override { return E_NOIMPLEMENT; }

    // Paces DrawFrame at the period and starts the thread.
    HRESULT BeginPacing(float framePeriodMs);
    void End();
    CThrdRender& Pacer() { return m_pacer; }

private:
    CThrdRender m_pacer;
};

class CThrdCopyScrn final : public CFrameProvider {
public:
    CThrdCopyScrn();
    ~CThrdCopyScrn() override;

    // Opens the thread's X connection, makes one picture and one shared
    // segment of each window's current size, and starts copying at the
    // period. 0xE0830010 when a picture or the connection cannot be made (the
    // thread does not start).
    HRESULT Start(const std::vector<CScreenWnd*>& windows, IScrnBufReciever* receiver, float framePeriodMs);
    // Where window i now lies (UI thread, when the windows move); the
    // pictures keep the size they had at Start.
    void MoveWindow(int32_t index, QPoint topLeft);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool Enabled() const { return m_enabled; }

    // Pacing thread: 1 (nothing copied) while the sender is not on Ethernet
    // or copying is off.
    HRESULT DrawFrame() override;

private:
    IScrnBufReciever* m_receiver = nullptr;
    std::vector<CScreenWnd*> m_windows;
    struct SPicture {
        std::vector<uint8_t> bits;
        int32_t width = 0, height = 0;
        std::atomic<int64_t> origin{0};
    };
    std::vector<std::unique_ptr<SPicture>> m_pictures;
    std::atomic<bool> m_enabled{true};
    lt::xwin::ScreenGrab m_grab;
};

class CThrdIsPicProvider final : public CFrameProvider {
public:
    CThrdIsPicProvider(IScrnBufReciever* receiver, IShowSource* source, int32_t screenIndex,
                       CScreenWnd* target);
    ~CThrdIsPicProvider() override;
    // A failing LockFrame is answered as it came.
    HRESULT DrawFrame() override;

private:
    IScrnBufReciever* m_receiver;
    IShowSource* m_source;
    int32_t m_screenIndex;
    CScreenWnd* m_target;
};

}  // namespace lt::output
