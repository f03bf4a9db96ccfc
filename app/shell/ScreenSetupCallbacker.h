// The main program's side of the administration library: its shared
// objects, the screens and the sending engine, the administration password,
// receiving-card parameters sent to the cards and the pictures on the wall.
// One object, owned by the main window; a local one with a parameter set of
// its own serves the program switch of the hardware maintenance dialog.
#pragma once

#include <functional>

#include "screensetup/IScreenSetupCallback.h"
#include "zk4common/HWParamReceiver.h"

namespace lt::shell {

class CMainDialog;

class CScreenSetupCallbacker final : public IScreenSetupCallback {
public:
    CScreenSetupCallbacker(CMainDialog& main, CZk4Config& config);
    ~CScreenSetupCallbacker() override;

    // 1 before the receiving-card settings open, 0 before the screen manager.
    void SetEditOwnCopy(bool own) { m_editOwnCopy = own; }
    bool EditOwnCopy() const { return m_editOwnCopy; }
    CHWParamReceiver& OwnParams() { return m_own; }
    int32_t CurrentScreen() const { return m_currentScreen; }

    CHWParamReceiver* GetRcvParam() override;
    CZk4Config* GetConfig() override { return &m_config; }
    CProductNameManager* GetProductNameManager() override;
    QString GetLanguageFile() override;
    int32_t GetScreenCount() override;
    const int32_t* GetScreenRect(int32_t screen) override;
    HRESULT SetCurrentScreen(int32_t screen) override;
    HRESULT Reserved7() override { return S_OK; }
    HRESULT AskAdminPassword(int32_t value) override;
    HRESULT SetScreenRect(int32_t screen, int32_t x, int32_t y, int32_t width, int32_t height) override;
    HRESULT SetScreenCount(int32_t count) override;
    HRESULT SetScreenLineDir(int32_t screen, int32_t lineDir) override;
    HRESULT DetectRcvCards(QObject* notifyWindow) override;
    HRESULT SetUseNetCard(int32_t use) override;
    HRESULT SetSendingMode(int32_t mode) override;
    HRESULT RestartSender(int32_t start) override;
    HRESULT SetNetAdapter(const QString& number, const QString& name, const QString& description) override;
    HRESULT FindNetAdapter(const QStringList& names, const QStringList& descriptions,
                           int32_t* index) override;
    HRESULT SetFpsSel(int32_t choice) override;
    HRESULT SendRcvParam(QObject* notifyWindow, int32_t firstCard, int32_t port,
                         const QString* basicParamFile, int32_t scanMethod, int32_t markedOnly) override;
    HRESULT StartCardMapShow(CRcvLayout* layout) override;
    HRESULT StopCardMapShow() override;
    int32_t IsCardMapShowing() override;
    HRESULT StartWizardShow() override;
    HRESULT StopWizardShow() override;
    intptr_t PostMonitorResult(int32_t port, SSCDetectBack record) override;
    HRESULT GetSenderVersion(uint8_t* major, uint8_t* minor) override;
    HRESULT SetNotifyWindow(QObject* window) override;
    int32_t IsSendWayChoosable() override { return 1; }
    int32_t IsScanMethodChoosable() override { return 0; }
    int32_t GetEditionCode() override { return 0; }

private:
    HRESULT WriteParams(CHWParamReceiver& params, int32_t firstCard, int32_t port, int32_t markedOnly,
                        bool pauseFirst);

    CMainDialog& m_main;
    CZk4Config& m_config;
    int32_t m_rect[5] = {};
    int32_t m_currentScreen = 0;
    bool m_editOwnCopy = false;
    CHWParamReceiver m_own;
};

// The administration library's receiving-card program switch over a
// callbacker of its own with an empty parameter set (the hardware
// maintenance dialog's 2206).
void RunRcvProgramSwitch(CMainDialog& main, CZk4Config& config);

}  // namespace lt::shell
