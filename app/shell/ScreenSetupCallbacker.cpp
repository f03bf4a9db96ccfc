/*
 * Carries out the calls that the screen setup makes back into the program, by changing the
 * settings, the main window's screens and the sending engine. The own-copy flag decides at each
 * call whether the shared receiver parameters or m_own are used, and the number kept by
 * SetCurrentScreen picks the screen for parameter writes and the wizard picture. SendRcvParam has
 * the longest path: it checks the link, looks for the cards, puts a parameter set together and
 * passes it to WriteParams, which turns it into bytes and sends them. RunRcvProgramSwitch does its
 * work with a short-lived object of the same class.
 */
#include "ScreenSetupCallbacker.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <array>
#include <vector>

#include "CardOperations.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvLayout.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using lt::maintenance::AccessCodes;
using lt::maintenance::ProtocolPause;

namespace {
constexpr uint32_t kMsgLineDirChanged = 1293;
constexpr uint32_t kMsgSendingCardResult = 1553;
// Both the size of the buffer and the limit told to SaveToBuffer, so the two have to stay equal.
constexpr int kImageBytes = 65536;

void Show(const char* key, QMessageBox::Icon icon = QMessageBox::Information) {
    lt::ui::MessageByKey(QString::fromLatin1(key), icon);
}
}  // namespace

CScreenSetupCallbacker::CScreenSetupCallbacker(CMainDialog& main, CZk4Config& config)
    : m_main(main), m_config(config) {}

CScreenSetupCallbacker::~CScreenSetupCallbacker() = default;

// The choice is made per call: a pointer fetched before SetEditOwnCopy still leads to the former
// set. The caller does not own it.
CHWParamReceiver* CScreenSetupCallbacker::GetRcvParam() {
    return m_editOwnCopy ? &m_own : &ReceiverParams();
}

CProductNameManager* CScreenSetupCallbacker::GetProductNameManager() {
    return &ProductNames();
}

QString CScreenSetupCallbacker::GetLanguageFile() {
    return lt::ui::LanguageFilePath();
}

int32_t CScreenSetupCallbacker::GetScreenCount() {
    return m_main.ScreenWndCount();
}

// Gives x, y, width, height and a fixed 0. The values lie in m_rect, so the next call overwrites
// them, for any screen; a caller that compares two screens has to copy the first. A number out of
// range or a screen without a window gives null.
const int32_t* CScreenSetupCallbacker::GetScreenRect(int32_t screen) {
    if (screen < 0 || screen >= GetScreenCount()) return nullptr;
    output::CScreenWnd* window = m_main.ScreenWnd(screen);
    if (!window) return nullptr;
    const QRect r = window->geometry();
    m_rect[0] = r.x();
    m_rect[1] = r.y();
    m_rect[2] = r.width();
    m_rect[3] = r.height();
    m_rect[4] = 0;
    return m_rect;
}

HRESULT CScreenSetupCallbacker::SetCurrentScreen(int32_t screen) {
    // Kept as given; WriteParams and StartWizardShow read it later.
    m_currentScreen = screen;
    return S_OK;
}

// Asks again after each wrong entry, so the only way out without a valid code is AskCode returning
// false, which gives E_FAIL.
HRESULT CScreenSetupCallbacker::AskAdminPassword(int32_t) {
    for (;;) {
        QString entered;
        if (!m_main.CardOps().AskCode(entered)) return E_FAIL;
        QString asAdmin = entered.toUpper();
        // The hardware password is compared as typed, the administration password in upper case:
        // "abc1" is tried as "abc1" first and then as "ABC1".
        const bool hardware =
            AccessCodes::Verify(m_config, CZk4Config::AccessCode::HardwarePassword, entered);
        const bool admin =
            !hardware && AccessCodes::Verify(m_config, CZk4Config::AccessCode::AdminPassword, asAdmin);
        // Wiped before the result is looked at, so the upper-case copy is gone on success and on
        // another round alike.
        lt::maintenance::WipeText(asAdmin);
        if (hardware || admin) return S_OK;
        Show("LedZk4_ScreenSetupCallbacker_Password_Err", QMessageBox::Warning);
    }
}

HRESULT CScreenSetupCallbacker::SetScreenRect(int32_t screen, int32_t x, int32_t y, int32_t width,
                                              int32_t height) {
    return m_main.SetScreenWndRect(screen, x, y, width, height, false);
}

HRESULT CScreenSetupCallbacker::SetScreenCount(int32_t count) {
    if (count <= 0) return 0xE0830002;
    m_main.SetScreenCount(count);
    return S_OK;
}

HRESULT CScreenSetupCallbacker::SetScreenLineDir(int32_t screen, int32_t lineDir) {
    m_config.SetScreenLineDir(screen, lineDir);
    // The engine counts screens from 1, the settings and the message from 0: screen 0 here is 1
    // there.
    Zk4SetScreenConnectionStyle(screen + 1, lineDir);
    lt::MessageBus::Send(&m_main, kMsgLineDirChanged, uintptr_t(screen), 0);
    return S_OK;
}

HRESULT CScreenSetupCallbacker::DetectRcvCards(QObject* notifyWindow) {
    // Registered before the detection starts, so that its notifications do not go to the window
    // set earlier.
    output::SetSenderNotifyWindow(notifyWindow);
    Zk4Ctrl_DetectRcvCard(0, 255);
    return S_OK;
}

HRESULT CScreenSetupCallbacker::SetUseNetCard(int32_t use) {
    m_config.SetUseNetCard(use);
    if (use)
        RestartSender(1);
    else
        CCardOperations::StopSender();
    return S_OK;
}

// The mode itself goes to the detector only. Which sender runs is read from the settings, so these
// must already hold the new choice when this is called.
HRESULT CScreenSetupCallbacker::SetSendingMode(int32_t mode) {
    if (ILedSysInfoDetector* detector = CardStateDetector()) detector->SetMode(mode);
    if (m_config.IsUseSendCard()) {
        RestartSender(1);
        // With a sending card, screen 0 moves to the origin and keeps its size: a 640 x 480 window
        // at 100, 50 ends at 0, 0 with 640 x 480. The other branch leaves the window where it is.
        if (output::CScreenWnd* window = m_main.ScreenWnd(0))
            m_main.SetScreenWndRect(0, 0, 0, window->width(), window->height(), true);
        m_config.SetIsPermitMoveScrnWnd(0);
    } else {
        if (m_config.IsUseNetCard())
            RestartSender(1);
        else
            CCardOperations::StopSender();
        m_config.SetIsPermitMoveScrnWnd(1);
    }
    m_main.ApplyPlayModeChange();
    return S_OK;
}

// 0 stops the sender; any other value restarts it through the playback, and without a playback
// that is E_FAIL.
HRESULT CScreenSetupCallbacker::RestartSender(int32_t start) {
    if (!start) {
        CCardOperations::StopSender();
        return S_OK;
    }
    return m_main.Playback() ? m_main.Playback()->RestartSender() : E_FAIL;
}

HRESULT CScreenSetupCallbacker::SetNetAdapter(const QString& number, const QString& name,
                                              const QString& description) {
    // Stopped first, so the sender does not run while number, name and description are changed one
    // after the other. The number comes as decimal text; text that is no number is stored as 0.
    CCardOperations::StopSender();
    m_config.SetNicNum(number.toInt());
    m_config.SetNicName(name);
    m_config.SetNicDesp(description);
    RestartSender(1);
    return S_OK;
}

HRESULT CScreenSetupCallbacker::FindNetAdapter(const QStringList& names, const QStringList& descriptions,
                                               int32_t* index) {
    // CardOps takes the descriptions before the names, the reverse of this method's order. Both
    // are string lists, so the compiler would not notice a swap.
    return m_main.CardOps().FindNetAdapter(index, descriptions, names);
}

HRESULT CScreenSetupCallbacker::SetFpsSel(int32_t choice) {
    // Stored first, since ApplyFrameRate is not given the choice. Without a playback the setting
    // is all that changes.
    m_config.SetFpsSel(choice);
    if (m_main.Playback()) m_main.Playback()->ApplyFrameRate();
    return S_OK;
}

// Sends one parameter set to as many cards as its layout counts valid. An empty layout shows a
// message and returns S_OK, with nothing sent.
HRESULT CScreenSetupCallbacker::WriteParams(CHWParamReceiver& params, int32_t firstCard, int32_t port,
                                            int32_t markedOnly, bool pauseFirst) {
    const int cards = params.GetRcvLayOut()->GetValidCount();
    if (cards == 0) {
        Show("IDS_ZERO_CARD");
        return S_OK;
    }
    std::vector<uint8_t> image(kImageBytes);
    const HRESULT saved = params.SaveToBuffer(image.data(), kImageBytes, 255);
    if (LT_FAILED(saved)) return saved;
    // Asked with the same 255 as the save, so the length belongs to the image just written; only
    // that part of the buffer is sent.
    const int length = params.GetFileLength(255);
    // Copied, so a later SetCurrentScreen does not redirect this write.
    const int32_t screen = m_currentScreen;
    return RunAside([&] {
        if (pauseFirst) ProtocolPause(100);
        return Zk4WriteHWParamToRcvCard(image.data(), length, screen, firstCard, cards, port, markedOnly);
    });
}

HRESULT CScreenSetupCallbacker::SendRcvParam(QObject* notifyWindow, int32_t firstCard, int32_t port,
                                             const QString* basicParamFile, int32_t, int32_t markedOnly) {
    // The link that has to be running follows the settings: serial for a sending card, otherwise
    // Ethernet.
    if (m_config.IsUseSendCard()) {
        if (Zk4IsSenderRunning(ZK4_LINK_SERIAL) != S_OK) {
            Show("Lumentide_ScreenSetupCallBacker");
            return E_FAIL;
        }
    } else if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != S_OK) {
        Show("IDS_VezodedOr4_Commen_SenderRunFail");
        return E_FAIL;
    }
    // Only the result code of the detection counts here; the bytes answered are not read.
    std::array<uint8_t, 2048> answer{};
    HRESULT detected = RunAside([&] { return Zk4Ctrl_DetectRcvCardEx2(0, answer.data(), port); });
    if (detected != S_OK) {
        // A failed detection is repeated once after a pause of 500. If that fails too the user
        // decides: Yes sends all the same, any other answer returns the detection's result.
        detected = RunAside([&] {
            ProtocolPause(500);
            return Zk4Ctrl_DetectRcvCardEx2(0, answer.data(), port);
        });
        if (detected != S_OK &&
            lt::ui::MessageByKey(QStringLiteral("IDS_DetectRcvFailed_SendParamFail"), QMessageBox::Question,
                                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return detected;
    }
    output::SetSenderNotifyWindow(notifyWindow);
    // The shared set goes out whole. With an own copy only the layout of m_own is used, and the
    // rest comes from the cards or from the given file.
    if (!m_editOwnCopy) return WriteParams(ReceiverParams(), firstCard, port, markedOnly, false);

    CHWParamReceiver params;
    if (!basicParamFile) {
        const QString path = GetModuleFolder() + QStringLiteral("Temp/RcvParam0.rcv");
        QDir().mkpath(GetModuleFolder() + QStringLiteral("Temp"));
        // The engine decodes the path as the locale's 8-bit text.
        const QByteArray encoded = QFile::encodeName(path);
        HRESULT hr = RunAside([&] { return Zk4ReadHWParamToFile(encoded.constData(), 0, port); });
        // Loaded only after a successful read; otherwise a file left by an earlier call could be
        // taken for the cards' present values.
        if (LT_SUCCEEDED(hr)) hr = params.LoadFromFile(path, 255);
        if (LT_FAILED(hr)) {
            Show("VEZODEDOR4_LoadBasicParamError", QMessageBox::Warning);
            return hr;
        }
    } else {
        // Only the general part of the given file: the layout is ours. A
        // file that does not load sends nothing rather than the defaults.
        const HRESULT hr = params.LoadFromFile(*basicParamFile, 1);
        if (LT_FAILED(hr)) {
            Show("VEZODEDOR4_LoadBasicParamError", QMessageBox::Warning);
            return hr;
        }
    }
    *params.GetRcvLayOut() = *m_own.GetRcvLayOut();
    // Has to follow the copy above, as it works on the layout now in place.
    params.GetRcvLayOut()->ReCalSimpleTopLeft();
    return WriteParams(params, firstCard, port, markedOnly, true);
}

HRESULT CScreenSetupCallbacker::StartCardMapShow(CRcvLayout* layout) {
    return m_main.BeginCardMapShow(layout);
}

HRESULT CScreenSetupCallbacker::StopCardMapShow() {
    return m_main.EndCardMapShow();
}

int32_t CScreenSetupCallbacker::IsCardMapShowing() {
    return m_main.Playback() && m_main.Playback()->ShowMode() == output::kShowCardMap ? 1 : 0;
}

HRESULT CScreenSetupCallbacker::StartWizardShow() {
    IZk4ScreenSetup* setup = ScreenSetup();
    IShowSource* source = nullptr;
    // The checks run from left to right, so GetShowSource is called only on an existing setup, and
    // a success that leaves the source null is refused too.
    if (!setup || LT_FAILED(setup->GetShowSource(&source)) || !source || !m_main.Playback()) return E_FAIL;
    // The screen is chosen before the show begins on it.
    m_main.Playback()->SetCurrentScreen(m_currentScreen);
    return m_main.Playback()->BeginAdminPictureShow(source);
}

HRESULT CScreenSetupCallbacker::StopWizardShow() {
    if (!m_main.Playback()) return E_FAIL;
    m_main.Playback()->EndCalibrationShow();
    return S_OK;
}

// The message carries the address of this call's own copy of the record, which ends with the call;
// a receiver that needs it longer must copy it.
intptr_t CScreenSetupCallbacker::PostMonitorResult(int32_t port, SSCDetectBack record) {
    return lt::MessageBus::Send(&m_main, kMsgSendingCardResult, uintptr_t(port),
                                reinterpret_cast<intptr_t>(&record));
}

HRESULT CScreenSetupCallbacker::GetSenderVersion(uint8_t* major, uint8_t* minor) {
    // The high byte is the major number, the low byte the minor: 0x0203 gives 2 and 3. Either
    // pointer may be null.
    const uint16_t version = output::SendingCardState().version;
    if (major) *major = uint8_t(version >> 8);
    if (minor) *minor = uint8_t(version & 0xFF);
    return S_OK;
}

HRESULT CScreenSetupCallbacker::SetNotifyWindow(QObject* window) {
    output::SetSenderNotifyWindow(window);
    return S_OK;
}

void RunRcvProgramSwitch(CMainDialog& main, CZk4Config& config) {
    CScreenSetupCallbacker callbacker(main, config);
    // Set before Init, so the library meets the empty own set from its first GetRcvParam on and
    // not the shared one.
    callbacker.SetEditOwnCopy(true);
    IZk4ScreenSetup* setup = nullptr;
    const ScreenSetupEntry entry = ScreenSetupEntryPoint();
    if (!entry || LT_FAILED(entry(&setup)) || !setup) return;
    setup->Init(&callbacker);
    setup->ShowRcvProgramSwitch();
    // The callbacker lives on this function's stack, so the setup is released before it goes.
    setup->Release();
    // Comes last, so the bus is left with this main window whatever was registered during the run.
    lt::MessageBus::SetMainWindow(&main);
}

}  // namespace lt::shell
