// The progress sink of long operations. Reports come on the thread that runs
// the operation; whoever implements the watcher owns it (no reference count).
#pragma once

#include <cstdint>

#include "lt/hresult.h"

class IProgressWatcher {
public:
    // The operation starts.
    virtual HRESULT Begin() = 0;
    // fraction from 0.0 to 1.0; kind: one bit per measure of an operation that
    // reports several (0 or 1 where there is only one).
    virtual HRESULT Progress(float fraction, int32_t kind) = 0;
    // The operation ended with that status.
    virtual HRESULT End(HRESULT result) = 0;
    // Every result is ignored by the callers.

protected:
    ~IProgressWatcher() = default;
};
