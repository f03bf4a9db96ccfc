// The main window's side of the sending engine's events, its timers and the
// sending-card watch.
#include <QEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>

#include "CardOperations.h"
#include "DaemonLink.h"
#include "HueTuneCallbacker.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainDialogRemote.h"
#include "MainServices.h"
#include "MainTimers.h"
#include "MainTray.h"
#include "PortDevices.h"
#include "ProgramObjects.h"
#include "ScreenSetupCallbacker.h"
#include "SendingCardWatch.h"
#include "ltapp/output/EnviInfoDetector.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/Buttons.h"
#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using namespace lt::output;

void CMainDialog::InitEvents() {
    m_rcvRecorder = std::make_unique<CRcvCardRecorder>(ScreenInfoList(), &ProductNames());
    SetSenderMainWindow(this);
    SetSenderNotifyWindow(this);
    Zk4SetCallBackFun(&OnSenderEvent);

    CSendingCardWatch::SHooks watch;
    watch.screenSetup = [] { return ScreenSetup(); };
    watch.showAlarmIcon = [this](int icon) { ShowAlarmIcon(icon); };
    watch.pauseDetector = [this] { PauseCardDetector(); };
    watch.resumeDetector = [this] { ResumeCardDetector(); };
    watch.result = [this](int32_t port, const uint8_t* record) {
        m_tables.messages.Dispatch(kMsgSendingCardResult, uintptr_t(port),
                                   reinterpret_cast<intptr_t>(record));
    };
    watch.restartSender = [this] {
        if (m_playbackControl) m_playbackControl->RestartSender();
    };
    m_watch = std::make_unique<CSendingCardWatch>(std::move(watch));
    // A serial or USB device that arrives may be the sending card's.
    m_portDevices = new CPortDevices([this] { m_watch->PortArrived(); }, this);

    m_clients = CreateClientsCenter();
    AddSettingsPlayers(m_clients, m_config);

    CMainTimers::SHooks timers;
    timers.detectorTick = [] {
        if (ILedSysInfoDetector* detector = CardStateDetector()) detector->OnTimer();
    };
    timers.sendingCardWatch = [this] { m_watch->Tick(m_timers->TickCount()); };
    timers.pollSensors = [] { lt::output::CEnviInfoDetector::Instance().PollNext(); };
    timers.timedCommands = [this] { RunTimedCommandStep(*this); };
    timers.reconnectClients = [this] {
        if (m_clients) m_clients->ReconnectIdleClients();
    };
    timers.showRunTime = [this](const QString& text) { m_panes[3]->setText(text); };
    timers.restartSoftware = [this] { RestartSoftware(false); };
    timers.backup = [this] {
        lt::screentools::AutoBackupTick(m_project.Get(), m_config.GetBackupInterval());
    };
    // The daemon watches these too, beside the registration's own heartbeat.
    timers.daemonHeartbeat = [this] {
        if (!m_daemon) return;
        for (int kind : {kDaemonTextHandle, kDaemonTextAddress, kDaemonTextProcessId, kDaemonTextIsAlive})
            SendDaemonText(FormatDaemonText(kind, m_daemon->MainWindow()), m_daemon->MainWindow());
    };
    m_timers = new CMainTimers(m_config, this, std::move(timers));
    m_tray = new CMainTray(
        this, [this](int id) { m_tables.commands.Dispatch(id); },
        [this](int mouse) { m_tables.messages.Dispatch(kMsgTrayIcon, 1, mouse); });
}

void CMainDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
    // A minimised main window is never painted: the screen windows open now.
    if (!m_screensOpen) QTimer::singleShot(0, this, &CMainDialog::OpenScreenWnds);
    if (!m_tray) return;
    // Hidden once the state change is through: a hide within it is undone.
    QTimer::singleShot(0, this, [this] {
        if (!(windowState() & Qt::WindowMinimized) || m_tray->ToTray()) return;
        if (!m_options.noMessageBoxes)
            lt::ui::MessageByKey(QStringLiteral("IDS_LUCENTADLG_UASETTRAYICON"), QMessageBox::Information);
    });
}

void CMainDialog::InitCallbackers() {
    m_cardOps = std::make_unique<CCardOperations>(*this, m_config);
    m_adminCb = std::make_unique<CScreenSetupCallbacker>(*this, m_config);
    m_hueTune = std::make_unique<CHueTuneCallbacker>(*this, m_config);
    m_hueTune->SetDaemonWindow([this] { return DaemonWindow(); });
    SetAdminCallback(m_adminCb.get(), [this](bool own) { m_adminCb->SetEditOwnCopy(own); });
    // Several screens: their parameters come from the cards.
    if (ScreenWndCount() > 1) m_config.SetUseRcvParam(1);
    if (IZk4ScreenSetup* setup = ScreenSetup()) setup->Init(m_adminCb.get());
}

uint32_t CMainDialog::DaemonWindow() const {
    return m_daemon ? m_daemon->MainWindow() : 0;
}

HRESULT CMainDialog::BeginCardMapShow(CRcvLayout* layout) {
    return m_cardMap.begin ? m_cardMap.begin(layout) : E_FAIL;
}

HRESULT CMainDialog::EndCardMapShow() {
    return m_cardMap.end ? m_cardMap.end() : E_FAIL;
}

void CMainDialog::SetAdminCallback(IScreenSetupCallback* callback, std::function<void(bool)> editOwnCopy) {
    m_adminCallback = callback;
    m_editOwnCopy = std::move(editOwnCopy);
}

void CMainDialog::ShowRcvSettingFromMain() {
    IZk4ScreenSetup* setup = ScreenSetup();
    if (!setup) return;
    if (m_editOwnCopy) m_editOwnCopy(true);
    if (LT_FAILED(setup->Init(m_adminCallback))) return;
    if (m_playbackControl && m_playbackControl->ShowMode() == kShowLedTest) {
        PlaybackValues().showMode = kShowPlayback;
        m_playbackControl->StartPlayback(false);
    }
    setup->ShowRcvSetting();
    setup->Release();
    // The library's dialogs may have taken the role.
    lt::MessageBus::SetMainWindow(this);
}

HRESULT CMainDialog::ShowMonitoringFromMain() {
    IZk4ScreenSetup* setup = nullptr;
    const ScreenSetupEntry entry = ScreenSetupEntryPoint();
    const HRESULT got = entry ? entry(&setup) : E_FAIL;
    if (LT_FAILED(got) || !setup) return LT_FAILED(got) ? got : E_FAIL;
    // A serial link lets the card finish what it was sent first.
    if (Zk4IsSenderRunning(ZK4_LINK_SERIAL) == S_OK) QThread::msleep(1000);
    setup->Init(m_adminCallback);
    return setup->ShowMonitoring();
}

void CMainDialog::EndEvents() {
    Zk4SetCallBackFun(nullptr);
    if (SenderNotifyWindow() == this) SetSenderNotifyWindow(nullptr);
    SetSenderMainWindow(nullptr);
    delete m_timers;
    m_timers = nullptr;
    delete m_portDevices;
    m_portDevices = nullptr;
    m_watch.reset();
    if (m_clients) DestoryClientsCenter();
    m_clients = nullptr;
}

void CMainDialog::ShowAlarmIcon(int icon) {
    m_realDec->setProperty("alarmIcon", icon);
}

void CMainDialog::ShowMonitoringButton(bool show) {
    m_realDec->setVisible(show);
}

void CMainDialog::PauseCardDetector() {
    ILedSysInfoDetector* detector = CardStateDetector();
    if (!detector || m_detectorWasEnabled >= 0) return;
    m_detectorWasEnabled = detector->IsEnabled();
    detector->Enable(0);
}

void CMainDialog::ResumeCardDetector() {
    ILedSysInfoDetector* detector = CardStateDetector();
    if (detector && m_detectorWasEnabled >= 0) detector->Enable(m_detectorWasEnabled);
    m_detectorWasEnabled = -1;
}

}  // namespace lt::shell
