// A stand-in for the administration library in the main window's tests.
#pragma once

#include <string>
#include <vector>

#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IScreenSetupCallback.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvLayout.h"

namespace lt::shell::test {

class CFakeDetector final : public ILedSysInfoDetector {
public:
    int timers = 0;
    std::vector<std::vector<uint8_t>> answers;
    int32_t enabled = 1;

    HRESULT Reset() override { return S_OK; }
    HRESULT OnTimer() override {
        ++timers;
        return S_OK;
    }
    HRESULT OnAnswer(const uint8_t* answer, int32_t) override {
        answers.emplace_back(answer, answer + 114);
        return S_OK;
    }
    HRESULT Enable(int32_t on) override {
        enabled = on;
        return S_OK;
    }
    int32_t IsEnabled() override { return enabled; }
    HRESULT SetMode(int32_t) override { return S_OK; }
};

// The administration library as the main window's tests need it: the
// monitor records added, the alarm level it answers, and a card-state
// detector that records what it is told.
class CFakeScreenSetup final : public IZk4ScreenSetup {
public:
    struct SRecord {
        const uint8_t* answer;
        int32_t size, portIndex, portCount, cardCount;
    };
    std::vector<SRecord> records;
    uint32_t maxLevel = 2;
    bool hasDetector = false;
    CFakeDetector detector;
    // What the dialogs' openers asked, in order.
    std::vector<std::string> calls;
    IScreenSetupCallback* initWith = nullptr;
    HRESULT initAnswer = E_NOTIMPL;

    HRESULT Init(IScreenSetupCallback* callback) override {
        calls.push_back("Init");
        initWith = callback;
        return initAnswer;
    }
    HRESULT ShowScreenManager() override { return E_NOTIMPL; }
    HRESULT GetShowSource(IShowSource**) override { return E_NOTIMPL; }
    HRESULT GetSysInfoDetector(ILedSysInfoDetector** out) override {
        if (!out) return 0xE0830002;
        *out = hasDetector ? &detector : nullptr;
        return hasDetector ? S_OK : 0xE0830004;
    }
    HRESULT ShowRcvSetting() override {
        calls.push_back("ShowRcvSetting");
        return S_OK;
    }
    // The parameter set the program switch was shown over, and its cards then.
    CHWParamReceiver* switchParams = nullptr;
    int switchCards = -1;
    HRESULT ShowRcvProgramSwitch() override {
        calls.push_back("ShowRcvProgramSwitch");
        switchParams = initWith ? initWith->GetRcvParam() : nullptr;
        if (switchParams) switchCards = switchParams->GetRcvLayOut()->GetValidCount();
        return S_OK;
    }
    HRESULT ShowIntelliModule(int32_t) override { return E_NOTIMPL; }
    HRESULT Release() override {
        calls.push_back("Release");
        return S_OK;
    }
    HRESULT ShowMonitoring() override {
        calls.push_back("ShowMonitoring");
        return 7;
    }
    HRESULT GetMaxAlarmLevel(uint32_t* level) override {
        if (!level) return 0xE0830002;
        *level = maxLevel;
        return S_OK;
    }
    HRESULT AddMonitorRecord(const uint8_t* answer, int32_t size, int32_t portIndex, int32_t portCount,
                             int32_t cardCount, uint32_t* level) override {
        records.push_back({answer, size, portIndex, portCount, cardCount});
        if (level) *level = 2;
        return S_OK;
    }
    HRESULT GetSendingCardParam(CHWParamSendingCard**) override { return E_NOTIMPL; }
};

// The library the entry below hands out (null: none).
inline CFakeScreenSetup*& FakeSetup() {
    static CFakeScreenSetup* setup = nullptr;
    return setup;
}
inline HRESULT FakeEntry(IZk4ScreenSetup** out) {
    if (!out || !FakeSetup()) return E_FAIL;
    *out = FakeSetup();
    return S_OK;
}

// n cards of w x h side by side from (0, y), indices 0..n-1.
inline bool MakeLayout(CHWParamReceiver& params, int n, int w, int h, int y = 0) {
    CRcvLayout* layout = params.GetRcvLayOut();
    layout->SetSimpleStyle(false);
    if (layout->ChangeTotalCount(n) != 1) return false;
    for (int i = 0; i < n; ++i) {
        layout->InitRcv(i, w, h);
        layout->SetRcvRegionStartX(i, i * w);
        layout->SetRcvRegionStartY(i, y);
    }
    layout->ResetIndex();
    return layout->GetValidCount() == n;
}
}  // namespace lt::shell::test
