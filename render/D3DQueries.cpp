// Questions about the display adapter answered before any engine exists,
// through a temporary wrapper on the primary screen.
#include <exception>

#include "D3D.h"

namespace {
HRESULT InitProbe(CD3D& d3d) {
    return d3d.Init(nullptr, 0, lt::gfx::SwapEffect::Copy, 0, lt::gfx::Format::Unknown, 16, 16, 0, 0, 0);
}
}  // namespace

HRESULT GetMaxTextureSize(SIZE* size) {
    if (!size) return lt::E_PARAM;
    try {
        CD3D d3d;
        HRESULT hr = InitProbe(d3d);
        if (LT_FAILED(hr)) return hr;
        size->cx = int32_t(d3d.GetCaps()->maxTextureWidth);
        size->cy = int32_t(d3d.GetCaps()->maxTextureHeight);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

int IsMustPow2Texture() {
    try {
        CD3D d3d;
        if (LT_FAILED(InitProbe(d3d))) return 1;
        return d3d.MustPow2() ? 1 : 0;
    } catch (const std::exception&) {
        return 1;
    }
}
