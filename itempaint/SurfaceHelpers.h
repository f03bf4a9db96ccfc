// Surface helpers of the media renderers: clearing a surface, the formats
// that carry alpha, and the picture loader that fits an image file into a
// surface, stretched or kept in its aspect.
#pragma once

#include <QtCore/QString>
#include <cstdint>

#include "ltplatform/gfx/Gfx.h"

struct SPictureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hasAlpha = 0;
};

// All bytes 0. 0xE0830003 for a null surface.
HRESULT ClearSurface(lt::gfx::IGfxSurface* surface);
bool FormatHasAlpha(uint32_t d3dFormat);
// The image file into a 32-bit surface: stretched over it, or kept in its
// aspect and centred with the margins cleared. E_FAIL when the file is no
// readable image (the surface is left as it was).
HRESULT LoadPictureIntoSurface(lt::gfx::IGfxSurface* surface, int32_t keepAspect, const QString& file,
                               SPictureInfo* info);
