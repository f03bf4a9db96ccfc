// The administration library's card-state detector: the host drives it from
// its window thread (its monitoring timer, card answers, its hardware dialogs
// and the sending-way switch). Not counted; it lives as long as the library.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

class ILedSysInfoDetector {
public:
    virtual HRESULT Reset() = 0;
    // One poll step.
    virtual HRESULT OnTimer() = 0;
    // A receiving card's monitor answer (114 bytes); value is not read.
    virtual HRESULT OnAnswer(const uint8_t* answer, int32_t value) = 0;
    // 0 waits for a running sending-card detection and finishes it first.
    virtual HRESULT Enable(int32_t enabled) = 0;
    virtual int32_t IsEnabled() = 0;
    // 0 network adapter, non-zero sending card; ends in Reset.
    virtual HRESULT SetMode(int32_t mode) = 0;

protected:
    virtual ~ILedSysInfoDetector() = default;
};
