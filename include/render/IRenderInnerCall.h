// The face a pacing thread drives: the render engines implement it and the
// frame-pacing thread of the common thread bases calls it.
#pragma once

#include "lt/guid.h"
#include "lt/hresult.h"
#include "lt/unknown.h"

// {F8383AEA-B622-4114-89AB-DCD6C04472DD}
LT_DEFINE_GUID(IID_IRenderInnerCall, 0xF8383AEA, 0xB622, 0x4114, 0x89, 0xAB, 0xDC, 0xD6, 0xC0, 0x44, 0x72,
               0xDD);

// Results are statuses the pacing thread ignores.
struct IRenderInnerCall : IUnknown {
    LT_INTERFACE_ID(IID_IRenderInnerCall)
    // Advance the timeline by one frame, draw it and hand it on (pacing thread).
    virtual HRESULT DrawFrame() = 0;
    // Advance the timeline by one frame without drawing (pacing thread).
    virtual HRESULT SkipFrame() = 0;
    // The render tree's refresh, driven by the owner's message timer on its
    // own thread, never by the pacing thread.
    virtual HRESULT UiTick() = 0;

protected:
    ~IRenderInnerCall() = default;
};
