// How an effect render reaches an item's texture every frame. The item
// renderers implement it; the effect renders only read through it, so this
// header needs nothing of theirs or of the render engine.
#pragma once

#include <cstdint>

#include "lt/unknown.h"
#include "ltplatform/gfx/Gfx.h"

LT_DEFINE_GUID(IID_IRenderTextureProvider, 0x3DF4334F, 0x7A22, 0x4CED, 0x90, 0xEE, 0xAA, 0xDE, 0x00, 0x10,
               0xF7, 0x0F);

struct IRenderTextureProvider : IUnknown {
    LT_INTERFACE_ID(IID_IRenderTextureProvider)
    // The texture (add-refed), the centre of its texture-coordinate window,
    // the item's mirror mode (0..4), glare flag and alpha byte. 0xE0830300
    // before the texture exists.
    virtual HRESULT GetRenderTexture(lt::gfx::IGfxTexture** texture, float* centreU, float* centreV,
                                     int32_t* mirrorMode, int32_t* glare, uint8_t* alpha) = 0;
};
