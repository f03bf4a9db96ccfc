// A watcher of WallLink's clients centre that takes every call and does
// nothing with it: a test overrides only what it looks at.
#pragma once

#include "walllink/ClientsCenter.h"

namespace ltsupport {

class CCentreWatcher : public IClientsCenterWatcher {
public:
    HRESULT OnConnectionChanged(const GUID*) override { return S_OK; }
    HRESULT OnLoggedOn(const GUID*, int32_t, const int32_t*) override { return S_OK; }
    HRESULT OnStatusRecord(const GUID*, const GUID*, uint32_t) override { return S_OK; }
    HRESULT OnDataBlock(const GUID*, const uint8_t*) override { return S_OK; }
    HRESULT OnBlockResult(const GUID*, int32_t) override { return S_OK; }
    HRESULT OnFileResult(const GUID*, int32_t) override { return S_OK; }
    HRESULT OnPlayerValues(const GUID*, uint32_t, uint32_t) override { return S_OK; }
    HRESULT OnFtpConnectionChanged(const GUID*) override { return S_OK; }
    HRESULT OnFtpEvent(const GUID*) override { return S_OK; }

protected:
    ~CCentreWatcher() = default;
};

}  // namespace ltsupport
