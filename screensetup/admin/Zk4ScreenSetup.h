// The library's entry object and what every dialog reads through it: the
// host's callback, settings and receiving-card parameter set (borrowed from
// the host), the language texts and the library's sending-card parameters.
#pragma once

#include <QString>
#include <memory>

#include "screensetup/IScreenSetupCallback.h"
#include "screensetup/IShowSource.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/Language.h"

class QWidget;

namespace lt::screensetup {

class CZk4ScreenSetup final : public IZk4ScreenSetup {
public:
    CZk4ScreenSetup() = default;
    ~CZk4ScreenSetup() override = default;

    HRESULT Init(IScreenSetupCallback* callback) override;
    HRESULT ShowScreenManager() override;
    HRESULT GetShowSource(IShowSource** source) override;
    HRESULT GetSysInfoDetector(ILedSysInfoDetector** detector) override;
    HRESULT ShowRcvSetting() override;
    HRESULT ShowRcvProgramSwitch() override;
    HRESULT ShowIntelliModule(int32_t port) override;
    HRESULT Release() override { return S_OK; }
    HRESULT ShowMonitoring() override;
    HRESULT GetMaxAlarmLevel(uint32_t* level) override;
    HRESULT AddMonitorRecord(const uint8_t* answer, int32_t answerSize, int32_t portIndex, int32_t portCount,
                             int32_t cardCount, uint32_t* level) override;
    HRESULT GetSendingCardParam(CHWParamSendingCard** param) override;

    // Null until Init.
    IScreenSetupCallback* Callback() const { return m_callback; }
    CZk4Config* Config() const { return m_config; }
    CHWParamReceiver* RcvParam() const { return m_rcvParam; }
    // The texts of the language file the host named in Init.
    const CLanguage& Language() const { return m_language; }
    CHWParamSendingCard& SendingCardParam() { return m_sendingCardParam; }
    // The smart-setting wizard's picture source, which the receiving-card
    // dialogs make at first use; it lives as long as the entry.
    IShowSource* ShowSource() const { return m_showSource.get(); }
    void SetShowSource(std::unique_ptr<IShowSource> source) { m_showSource = std::move(source); }

private:
    // Before Init the dialogs would find no callback, settings or parameters.
    bool Ready() const { return m_callback != nullptr; }

    IScreenSetupCallback* m_callback = nullptr;
    CLanguage m_language;
    CZk4Config* m_config = nullptr;
    CHWParamReceiver* m_rcvParam = nullptr;
    CHWParamSendingCard m_sendingCardParam;
    std::unique_ptr<IShowSource> m_showSource;
};

CZk4ScreenSetup& Entry();

// The text of key in the entry's language file ("Not found" when missing).
QString GetLangString(const QString& key);
// The dialog's caption and direct children from "ScreenSetup_IDD<id>_...".
void LocalizeDialog(QWidget* dialog, int dialogId);

}  // namespace lt::screensetup
