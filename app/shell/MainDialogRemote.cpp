// The main window's side of remote control: the host the command executor
// runs against, and the hooks through which the window's rows reach it.
#include "MainDialogRemote.h"

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPointer>

#include "CardOperations.h"
#include "Commands.h"
#include "DaemonLink.h"
#include "HueTuneCallbacker.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "SystemInhibit.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/remote/TdnCommand.h"
#include "ltapp/remote/TideCommandExecutor.h"
#include "ltapp/remote/TideCommandHost.h"
#include "ltapp/remote/TimingCmdDialogs.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltplatform/clock/SettableClock.h"
#include "screensetup/IShowSource.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace lt::shell {

namespace {

// How long ago the kernel started this process, in ms; 0 when unknown.
uint32_t ProcessAgeMs() {
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // The fields after the command name, which may hold spaces and brackets;
    // the start time (in clock ticks after boot) is the 22nd field.
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qulonglong startTicks = fields.value(19).toULongLong(&ok);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!ok || ticksPerSecond <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return 0;
    const double ageMs = double(boot.tv_sec) * 1000.0 + double(boot.tv_nsec) / 1e6 -
                         double(startTicks) * 1000.0 / double(ticksPerSecond);
    return ageMs > 0 ? uint32_t(ageMs) : 0;
}

}  // namespace

class CMainCommandHost final : public QObject, public ITideCommandHost {
public:
    static constexpr const char* kName = "lt.shell.commandhost";
    // The start tick is the program's: a slow start must not stretch the
    // first ten seconds in which a restart command is ignored.
    explicit CMainCommandHost(CMainDialog& window)
        : QObject(&window), m_w(window), m_start(lt::Tick() - ProcessAgeMs()) {
        setObjectName(QLatin1String(kName));
    }
    // The window's host; null before InitRemoteCommands.
    static CMainCommandHost* Of(CMainDialog& window) {
        return dynamic_cast<CMainCommandHost*>(window.findChild<QObject*>(QLatin1String(kName)));
    }

    uint32_t MsSinceStart() override { return lt::Tick() - m_start; }
    void Quit() override {
        // Posted: the command's reply still goes out before the loop ends.
        // exit(), not quit(): the window runs modally outside the
        // application's own loop, where quit() does nothing.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }
    void RestartApp() override { m_w.RestartApp(); }
    HRESULT ShutDownComputer(bool reboot) override { return RequestSystemPower(reboot); }
    CZk4Config& Config() override { return m_w.Config(); }

    void Play() override {
        if (m_w.Playback()) m_w.Playback()->Play(true);
    }
    void Pause() override { m_w.OnPause(); }
    intptr_t SendMainMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return lt::MessageBus::Send(&m_w, message, wParam, lParam);
    }
    void ShowScreenWnds(bool show) override {
        m_w.m_screenWndsVisible = show;
        m_w.ShowScreenWnds(show);
    }
    HRESULT CheckScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) override {
        return m_w.CheckScreenWndRect(index, x, y, width, height, true);
    }
    HRESULT SetScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height) override {
        return m_w.SetScreenWndRect(index, x, y, width, height, true);
    }
    HRESULT SetBrightness(float brightness) override {
        output::PlaybackValues().brightness = brightness;
        return output::SendBrightness();
    }

    int32_t ShowMode() override { return m_w.Playback() ? m_w.Playback()->ShowMode() : 0; }
    IShowSource* CalibrationShowSource() override {
        const HueTuneEntries& entries = HueTuneEntryPoints();
        IShowSource* source = nullptr;
        if (!entries.getShowSource || LT_FAILED(entries.getShowSource(&source))) return nullptr;
        return source;
    }
    HRESULT BeginCalibrationShow() override {
        IShowSource* source = CalibrationShowSource();
        if (!source || !m_w.Playback()) return E_FAIL;
        return m_w.Playback()->BeginCalibrationShow(source);
    }
    HRESULT EndCalibrationShow() override {
        if (!m_w.Playback()) return E_FAIL;
        m_w.Playback()->EndCalibrationShow();
        return S_OK;
    }
    void LoadCoefFiles() override {
        if (CHueTuneCallbacker* hue = m_w.HueTuneCallbacker()) hue->LoadCoefFiles();
    }
    void SaveCoefFiles() override {
        if (CHueTuneCallbacker* hue = m_w.HueTuneCallbacker()) hue->SaveCoefFiles();
    }
    HRESULT GetCorrectCoef(CHueTuneCoef** coef) override {
        CHueTuneCallbacker* hue = m_w.HueTuneCallbacker();
        return hue ? hue->GetCorrectCoef(coef) : E_FAIL;
    }
    HRESULT SendScreenCorrectCoef(CHueTuneCoef& coef) override {
        return Zk4SendScreenCorrectCoef(1, coef.Get4BytesCoef());
    }
    HRESULT FillCalibrationScrnInfo() override {
        return m_w.CardOps().FillCalibrationScrnInfo() ? S_OK : E_FAIL;
    }
    HRESULT WriteCoefToRcvCards() override {
        CHueTuneCallbacker* hue = m_w.HueTuneCallbacker();
        if (!hue) return E_FAIL;
        const HRESULT hr = hue->WriteCoefToRcvCard(hue->MsgWindow(), 0xFFFF, 255);
        output::SetSenderNotifyWindow(&m_w);
        return hr;
    }
    void OpenCalibrationMsgWindow(const GUID& controller) override {
        if (CHueTuneCallbacker* hue = m_w.HueTuneCallbacker()) {
            hue->CreateMsgWindow();
            hue->SetControllerGuid(controller);
        }
    }
    void CloseCalibrationMsgWindow() override {
        if (CHueTuneCallbacker* hue = m_w.HueTuneCallbacker()) {
            hue->CloseMsgWindow();
            hue->SetControllerGuid(GUID{});
        }
    }

    CHWParamReceiver& ReceiverParams() override { return lt::shell::ReceiverParams(); }
    void SetHwCalibrationSwitch(uint32_t on, uint32_t after) override {
        output::HwCalibrationSwitch().on = int32_t(on);
        output::HwCalibrationSwitch().next = int32_t(after);
    }
    HRESULT ReadHWParamToBuffer(int32_t card, int32_t port, uint8_t* buffer, int32_t* length) override {
        return Zk4ReadHWParamToBuffer(card, port, buffer, length);
    }
    HRESULT LoadRcvCCCoef(int32_t port) override { return Zk4LoadRcvCCCoef(port); }
    HRESULT SendSendingCmd(const uint8_t* command, int32_t length) override {
        return Zk4SendSendingCmd(command, length);
    }
    void SetDisplayOff(bool off) override { output::PlaybackValues().screenOff = off; }
    int32_t IsSenderRunning() override { return Zk4IsSenderRunning(255); }
    void ChangeFunCardBlock(const std::function<void(uint8_t* block)>& change) override {
        // Every writer of the block runs on this thread; the lock keeps the
        // engine's reads whole.
        std::array<uint8_t, output::kFunCardConfigBytes> block = output::FunCardConfig();
        change(block.data());
        output::SetFunCardConfig(block);
    }
    HRESULT ExecFunPower() override {
        const std::array<uint8_t, output::kFunCardConfigBytes> block = output::FunCardConfig();
        return Zk4Ctrl_ExecFunPower(block.data(), int(block.size()));
    }

    bool SendDaemonBlock(uint32_t kind, const QByteArray& block) override {
        const uint32_t window = m_w.DaemonWindow();
        return window != 0 && ::SendDaemonBlock(kind, &block, window);
    }

private:
    CMainDialog& m_w;
    const uint32_t m_start;
};

ITideCommandHost& InitRemoteCommands(CMainDialog& window) {
    auto* host = new CMainCommandHost(window);
    window.Tables().messages.Add(kMsgTimedCommand, [host](uintptr_t command, intptr_t) -> intptr_t {
        return lt::remote::ExecuteTideCommand(reinterpret_cast<const CTdnCommand*>(command), *host);
    });
    // Process-wide hooks: they find the host of the window they are given.
    MainHooks().daemonCommandBlock = [](const QByteArray& block, CMainDialog& w) {
        if (CMainCommandHost* h = CMainCommandHost::Of(w)) lt::remote::HandleDaemonCommandBlock(block, *h);
    };
    MainHooks().executeCommand = [](const CTdnCommand& command, CMainDialog& w) -> int32_t {
        CMainCommandHost* h = CMainCommandHost::Of(w);
        return h ? lt::remote::ExecuteTideCommand(&command, *h) : E_FAIL;
    };
    // A controller's table: only one that loads replaces "action.dat" and
    // the records, and then sets the switch.
    MainHooks().replaceTimedTable = [w = QPointer<CMainDialog>(&window)](const QByteArray& bytes) -> int32_t {
        if (!w) return E_FAIL;
        CTimingCmdTable& table = LocalTimingTable();
        // A table sent without its switch (a copy sent by FTP) keeps the
        // player's own; one that does not load changes nothing.
        const int32_t before = table.EnableFlag();
        table.SetEnableFlag(w->Config().IsTimeCmd() ? 1 : 0);
        const HRESULT hr = table.Replace(bytes, GetModuleFolder() + QStringLiteral("action.dat"));
        if (LT_SUCCEEDED(hr))
            w->Config().SetIsTimeCmd(table.EnableFlag() ? 1 : 0);
        else
            table.SetEnableFlag(before);
        return hr;
    };
    if (!MainHooks().timedTableEditor)
        MainHooks().timedTableEditor = [](QWidget* parent) {
            auto* w = qobject_cast<CMainDialog*>(parent);
            if (!w) return;
            CTimingCmdTable& table = LocalTimingTable();
            lt::remote::CAction dialog(table, 0, w->Config(), parent);
            dialog.exec();
            if (dialog.Changed()) table.Save();
        };
    return *host;
}

ITideCommandHost* CommandHostOf(CMainDialog& window) {
    return CMainCommandHost::Of(window);
}

CTimingCmdTable& LocalTimingTable() {
    static CTimingCmdTable table;
    return table;
}

void LoadLocalTimingTable() {
    CTimingCmdTable& table = LocalTimingTable();
    const QString folder = GetModuleFolder();
    const QString ini = folder + QStringLiteral("action.ini");
    const QString dat = folder + QStringLiteral("action.dat");
    table.SetStatePath(folder + QStringLiteral("action.state"));
    if (QFileInfo(ini).isFile() && !QFileInfo::exists(dat))
        table.ImportIni(ini);
    else
        table.Load(dat);
}

bool RunTimedCommandStep(CMainDialog& window) {
    return ExecuteDueTimingCmd(LocalTimingTable(), window.Config(), [&window](const TimeData& record) {
        // The handler reads a command: the record's own.
        return HRESULT(
            lt::MessageBus::Send(&window, kMsgTimedCommand, reinterpret_cast<uintptr_t>(&record.command), 0));
    });
}

}  // namespace lt::shell
