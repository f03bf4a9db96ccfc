// What the administration library asks of the main program: its shared
// objects, its screens, the administrator password, the sending engine's
// restarts, sending receiving-card parameters and showing pictures on the
// wall. The main program implements it and hands it to IZk4ScreenSetup::Init;
// the library never frees it. Every slot is called on the host's interface
// thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "lt/hresult.h"
#include "zk4common/HWParamSendingCard.h"

class QObject;
class CHWParamReceiver;
class CZk4Config;
class CProductNameManager;
class CRcvLayout;

class IScreenSetupCallback {
public:
    // Slots 0-3: the shared objects; 0, 1 and 3 are read once per Init.
    virtual CHWParamReceiver* GetRcvParam() = 0;
    virtual CZk4Config* GetConfig() = 0;
    virtual CProductNameManager* GetProductNameManager() = 0;
    // Full path of the chosen language's file.
    virtual QString GetLanguageFile() = 0;

    // Slots 4-6: the screens. GetScreenRect answers left, top, width,
    // height and 0, valid until the next call; null outside 0..count-1.
    virtual int32_t GetScreenCount() = 0;
    virtual const int32_t* GetScreenRect(int32_t screen) = 0;
    virtual HRESULT SetCurrentScreen(int32_t screen) = 0;
    // Slot 7: not used by the library.
    virtual HRESULT Reserved7() = 0;

    // Slot 8: 0 once the administrator password was entered, E_FAIL when the
    // prompt was cancelled (a wrong entry is the host's to repeat).
    virtual HRESULT AskAdminPassword(int32_t value) = 0;
    // Slots 9-11: the host stores, applies and restarts as needed.
    virtual HRESULT SetScreenRect(int32_t screen, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // 0xE0830002 for a count of 0 or less.
    virtual HRESULT SetScreenCount(int32_t count) = 0;
    virtual HRESULT SetScreenLineDir(int32_t screen, int32_t lineDir) = 0;
    virtual HRESULT DetectRcvCards(QObject* notifyWindow) = 0;
    // Slots 13-14: the sending way; 0 network adapter, 1 sending card.
    virtual HRESULT SetUseNetCard(int32_t use) = 0;
    virtual HRESULT SetSendingMode(int32_t mode) = 0;
    // Slot 15: non-zero starts the engine with the host's screens; 0 clears
    // the queue, stops it and destroys its screens.
    virtual HRESULT RestartSender(int32_t start) = 0;
    virtual HRESULT SetNetAdapter(const QString& number, const QString& name, const QString& description) = 0;
    // The index of the first adapter a receiving card answers on; E_FAIL for
    // lists of different or no length.
    virtual HRESULT FindNetAdapter(const QStringList& names, const QStringList& descriptions,
                                   int32_t* index) = 0;
    virtual HRESULT SetFpsSel(int32_t choice) = 0;
    // Slot 19: writes the parameter set to the receiving cards from card
    // firstCard on; scanMethod -1 keeps the set's own. The notify window gets
    // the host's progress messages.
    virtual HRESULT SendRcvParam(QObject* notifyWindow, int32_t firstCard, int32_t port,
                                 const QString* basicParamFile, int32_t scanMethod, int32_t markedOnly) = 0;
    // Slots 20-24: pictures on the wall instead of the played program.
    virtual HRESULT StartCardMapShow(CRcvLayout* layout) = 0;
    virtual HRESULT StopCardMapShow() = 0;
    virtual int32_t IsCardMapShowing() = 0;
    virtual HRESULT StartWizardShow() = 0;
    virtual HRESULT StopWizardShow() = 0;
    // Slot 25: a sending-card detection; port 0 no card, 1025 USB, else the
    // COM number.
    virtual intptr_t PostMonitorResult(int32_t port, SSCDetectBack record) = 0;
    // Slot 26: either pointer may be null.
    virtual HRESULT GetSenderVersion(uint8_t* major, uint8_t* minor) = 0;
    // Slot 27: from now on the engine's events reach this window as messages
    // (1527-1531, 1523, 1604 sent; 1533, 1535 posted); null stops them.
    virtual HRESULT SetNotifyWindow(QObject* window) = 0;
    virtual int32_t IsSendWayChoosable() = 0;
    virtual int32_t IsScanMethodChoosable() = 0;
    virtual int32_t GetEditionCode() = 0;
    // Slot 31: the library never destroys the host's object.
    virtual ~IScreenSetupCallback() = default;
};

// The window messages the host forwards the engine's events as.
namespace lt::screensetup {
constexpr uint32_t kMsgFlashProgress = 1523;  // event 10
constexpr uint32_t kMsgEvent3 = 1527;         // events 3 to 7 as 1527 to 1531
constexpr uint32_t kMsgRcvDetectAnswer = 1531;
constexpr uint32_t kMsgEvent8 = 1533;
constexpr uint32_t kMsgEvent9 = 1535;
constexpr uint32_t kMsgAllSent = 1604;  // event 12
// To the application's main window.
constexpr uint32_t kMsgRcvSettingOpen = 1295;
constexpr uint32_t kMsgScreenTest = 1424;
constexpr uint32_t kMsgDisplayOn = 3153;
}  // namespace lt::screensetup
