// C10MoonsVCSeriesRender: the live video of a capture card (kind 25). Frames
// arrive converted on the capture SDK's thread, are copied into a
// system-memory surface and uploaded into the texture; the item's colours
// and frame rate go to the device.
#pragma once

#include <memory>
#include <mutex>

#include "IRBase.h"
#include "framegrab/FrameGrab.h"
#include "showmodel/ItemKinds.h"

class C10MoonsVCSeriesRender final : public CIRBase, public IVidCapCallbacker {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Load() override;
    HRESULT ReleaseTexture() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;

    long OnVideoFrame(int width, int height, uint8_t* pixels, unsigned long bytes) override;
    int GetDeviceIndex() override;

private:
    ~C10MoonsVCSeriesRender() override = default;

    lt::ComPtr<I10MoonnsVCSeries> m_face;
    std::unique_ptr<C10MoonsVCDeviceClient> m_client;
    // The surface and the texture as the capture thread uses them.
    std::mutex m_frameLock;
    lt::ComPtr<lt::gfx::IGfxSurface> m_surface;
};
