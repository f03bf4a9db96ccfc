// Reads of a renderer's texture for the live-picture tests.
#pragma once

#include "IRBase.h"

namespace lt::testing {

// Pixel (x, y) of the renderer's texture, opaque; 0 without a texture.
inline uint32_t TexturePixel(CIRBase* r, int x, int y) {
    using namespace lt::gfx;
    lt::ComPtr<IGfxTexture> t;
    if (LT_FAILED(r->GetRenderTexture(t.Put(), nullptr, nullptr, nullptr, nullptr, nullptr))) return 0;
    LockedRect lr;
    if (LT_FAILED(t->LockRect(0, &lr, nullptr, 0))) return 0;
    const uint32_t p =
        *reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + x * 4);
    t->UnlockRect(0);
    return p | 0xFF000000u;
}

inline lt::gfx::SurfaceDesc TextureDesc(CIRBase* r) {
    lt::gfx::SurfaceDesc d;
    lt::ComPtr<lt::gfx::IGfxTexture> t;
    if (LT_SUCCEEDED(r->GetRenderTexture(t.Put(), nullptr, nullptr, nullptr, nullptr, nullptr)))
        t->GetLevelDesc(0, &d);
    return d;
}

}  // namespace lt::testing
