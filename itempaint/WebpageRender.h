// The web page item: the picture of its hidden browser window copied into
// the item's texture every 66.7 ms of frames.
#pragma once

#include <QtCore/QPointer>

#include "HtmlView.h"
#include "IRBase.h"
#include "showmodel/ItemKinds.h"

class CWebpageRender : public CIRBase {
public:
    // The capture, in place of the base frame step: no entrance, stay or exit
    // effect is applied.
    HRESULT PrepareFrame() override;
    HRESULT Load() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;

    // The page rectangle: the item's "Rect" at its own size, or at the
    // item's size when "SameSizeAsDest" is set.
    QRect GetPageRect();
    CWebpageWnd* Window() const { return m_window; }
    int32_t CaptureInterval() const { return m_interval; }
    static int32_t CaptureIntervalOf(float frameInterval);

protected:
    ~CWebpageRender() override;

private:
    void CaptureSize(int32_t* width, int32_t* height);
    HRESULT Upload(const QImage& picture);

    lt::ComPtr<IWebpage> m_web;
    QPointer<CWebpageWnd> m_window;
    int32_t m_interval = 1;
};
