// The desktop-area item: a rectangle of the X screen copied into the item's
// texture a chosen number of times per second.
#pragma once

#include "IRBase.h"
#include "ltplatform/xwin/XWin.h"
#include "showmodel/ItemKinds.h"

class CDesktopAreaRender : public CIRBase {
public:
    // The capture, in place of the base frame step: no entrance, stay or exit
    // effect is applied to a live picture.
    HRESULT PrepareFrame() override;
    HRESULT Load() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;

    int32_t FramesPerCapture() const { return m_framesPerCapture; }
    // round(1000 / rate / interval), at least 1; a rate of 0 or less is every
    // frame.
    static int32_t FramesPerCaptureOf(int32_t rate, float frameInterval);

private:
    void CaptureSize(int32_t* width, int32_t* height);

    lt::ComPtr<IDesktopArea> m_desktop;
    int32_t m_framesPerCapture = 1;
    lt::xwin::ScreenGrab m_grab;
};
