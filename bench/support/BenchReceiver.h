// The base of the frame receivers the render benchmarks own: no interface
// but its own, no reference counting, nothing to do at the start or the end.
#pragma once

#include "render/IRenderEngine.h"

namespace lt::bench {

class CBenchReceiver : public IScrnBufReciever {
public:
    HRESULT QueryInterface(REFIID, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    HRESULT OnBegin() override { return S_OK; }
    HRESULT OnEnd() override { return S_OK; }
};

}  // namespace lt::bench
