// The receiving-card map on one screen: a black picture with the outline and
// the corners of every used card of a layout, sent to the cards and painted
// into the screen window at the frame rate while the cards are arranged.
#pragma once

#include <cstdint>

#include "ltapp/output/FrameProviders.h"
#include "zk4common/DIBBmpAndDC.h"

class CRcvLayout;

namespace lt::output {
class CScreenWnd;
}

namespace lt::ledtest {

class CCardMapProvider final : public lt::output::CFrameProvider {
public:
    CCardMapProvider();
    ~CCardMapProvider() override;

    // UI thread. The picture takes the target window's size now and keeps
    // it; without a window or with an empty one no picture can be made and
    // the answer is E_FAIL, the thread not running. Draws the map once and
    // starts pacing (the start's answer). The layout's parameter set must
    // outlive the thread; the layout is read under its lock.
    HRESULT Start(lt::output::CScreenWnd* target, IScrnBufReciever* receiver, int32_t screenIndex,
                  CRcvLayout* layout, float framePeriodMs);

    // Pacing thread: the map drawn again when a second has passed since the
    // last drawing, then handed to the receiver as screenIndex's picture and
    // into the window.
    HRESULT DrawFrame() override;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    void DrawMap();

    CDIBBmpAndDC m_picture;
    IScrnBufReciever* m_receiver = nullptr;
    int32_t m_screenIndex = 0;
    lt::output::CScreenWnd* m_target = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_lastDrawn = 0;
    CRcvLayout* m_layout = nullptr;
};

}  // namespace lt::ledtest
