// The administration library's one entry: a process-wide object without a
// reference count. The host fetches it, initialises it with its callback,
// calls one operation and calls Release, which does nothing.
#pragma once

#include <cstdint>

#include "lt/hresult.h"
#include "screensetup_export.h"

class IScreenSetupCallback;
class IShowSource;
class ILedSysInfoDetector;
class CHWParamSendingCard;

class IZk4ScreenSetup {
public:
    // 0xE0830002 for a null callback. Asks it for the parameter set, the
    // settings and the language file, in that order.
    virtual HRESULT Init(IScreenSetupCallback* callback) = 0;
    // The Show slots answer 0 whatever the dialog did, and 1 (nothing opened)
    // before Init.
    virtual HRESULT ShowScreenManager() = 0;
    // 0xE0830002 for a null out pointer; 0xE0830004 and null while the library
    // has none.
    virtual HRESULT GetShowSource(IShowSource** source) = 0;
    virtual HRESULT GetSysInfoDetector(ILedSysInfoDetector** detector) = 0;
    virtual HRESULT ShowRcvSetting() = 0;
    virtual HRESULT ShowRcvProgramSwitch() = 0;
    virtual HRESULT ShowIntelliModule(int32_t port) = 0;
    virtual HRESULT Release() = 0;
    virtual HRESULT ShowMonitoring() = 0;
    // The highest alarm level of the monitor records, 2 when there is none;
    // 0xE0830002 for a null out pointer.
    virtual HRESULT GetMaxAlarmLevel(uint32_t* level) = 0;
    virtual HRESULT AddMonitorRecord(const uint8_t* answer, int32_t answerSize, int32_t portIndex,
                                     int32_t portCount, int32_t cardCount, uint32_t* level) = 0;

protected:
    // The host never destroys the entry.
    virtual ~IZk4ScreenSetup() = default;

public:
    // The library's sending-card parameter block, changed in place by the
    // caller; 0xE0830002 for a null out pointer.
    virtual HRESULT GetSendingCardParam(CHWParamSendingCard** param) = 0;
};

// E_INVALIDARG for a null out pointer; every call answers the same object.
SCREENSETUP_EXPORT HRESULT GetZk4ScreenSetup(IZk4ScreenSetup** out);
