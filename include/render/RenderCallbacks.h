// Host-side callbacks of the render tree. Plain abstract classes without
// reference counting: the host keeps them alive while an engine runs.
#pragma once

#include <cstdint>

#include "lt/compat.h"
#include "lt/guid.h"
#include "lt/hresult.h"

// Render events raised towards the host.
enum : int32_t {
    kRenderEventDeviceLost = 1,  // the device can be reset (text null, parameter 0); once per engine
    kRenderEventNotice = 2,      // a text notice from an item renderer, with its parameter
};

class IRenderCallBacker {
public:
    // Any thread of the engine; the callers ignore the result.
    virtual HRESULT OnRenderEvent(int32_t type, const char16_t* text, int32_t parameter) = 0;

protected:
    ~IRenderCallBacker() = default;
};

// The play recorder handed to every item renderer.
class IRenderRecorder {
public:
    // An item started playing. fullName: the names of the nodes above the item
    // and its own, joined by backslashes. The reserved values are 0.
    virtual HRESULT RecordPlayStart(const GUID* rendererId, const SYSTEMTIME* startTime,
                                    const SYSTEMTIME* time, int32_t reserved1, const char16_t* itemName,
                                    int32_t reserved2, int32_t reserved3, const char16_t* fullName) = 0;
    // The item is still playing, or stopped, at this time.
    virtual HRESULT RecordPlayStop(const GUID* rendererId, const SYSTEMTIME* time) = 0;

protected:
    ~IRenderRecorder() = default;
};
