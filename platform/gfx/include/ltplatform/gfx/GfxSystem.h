// Entry point of the OpenGL implementation of the device layer (lt_gfx).
// Only the library that makes devices (Render) links it; everything else
// draws through the interfaces of Gfx.h.
#pragma once

#include "ltplatform/gfx/Gfx.h"

namespace lt::gfx {

// Makes the system object. E_FAIL when there is no QGuiApplication.
HRESULT CreateGfxSystem(IGfxSystem** system);

}  // namespace lt::gfx
