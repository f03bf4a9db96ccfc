// CBufItemPaint: a frame buffer item (kind 100), a picture of 32-bit pixels
// held in memory; copied into a surface at Create and uploaded once.
#pragma once

#include "IRBase.h"
#include "showmodel/ItemKinds.h"

class CBufItemPaint final : public CIRBase {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    HRESULT Load() override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

private:
    ~CBufItemPaint() override = default;
    lt::ComPtr<IBufItem> m_buf;
    lt::ComPtr<lt::gfx::IGfxSurface> m_surface;
};
