// The runs of the main window's command rows (the states are MainCommands').
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "CardOperations.h"
#include "Commands.h"
#include "HueTuneCallbacker.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainMessages.h"
#include "ProgramObjects.h"
#include "ScreenSetupCallbacker.h"
#include "StorageCallbacker.h"
#include "Tools.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/HWSet.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/screentools/SreenNumSelect.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "render/IRenderEngine.h"
#include "screensetup/ILedSysInfoDetector.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "showmodel/ShowModel.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using lt::maintenance::AccessCodes;
using lt::ui::MessageByKey;

namespace {

struct SLanguageCommand {
    int32_t id;
    const char* name;
    int32_t index;
};
constexpr SLanguageCommand kLanguages[] = {
    {33067, "Auto", 0},   {33066, "Chinese", 1}, {33076, "Chinese_BIG5", 2}, {33078, "English", 3},
    {33147, "Korean", 6}, {33148, "Russian", 7}, {33150, "Spanish", 9},      {33307, "Swedish", 11},
};

struct SLedTestCommand {
    int32_t id, type, greyVariant;
};
constexpr SLedTestCommand kLedTests[] = {
    {32894, 2, 1}, {32897, 2, 0}, {32955, 4, 0}, {32898, 3, 0}, {33001, 5, 0}, {33393, 9, 0},
};

struct SToolCommand {
    int32_t id;
    const char* tool;
};
constexpr SToolCommand kTools[] = {
    {32919, "PowerPoint"}, {32916, "Paint"}, {32914, "WordPad"}, {32915, "Calculator"}};

// The first program's page list of the play-control popup.
constexpr int32_t kFirstPage = 50100, kLastPage = 51099;

lt::ComPtr<IProgram> ProgramAt(IProject* project, int32_t index) {
    lt::ComPtr<IProgram> program;
    if (!project || index < 0 || index >= project->GetProgramCount() ||
        LT_FAILED(project->GetProgram(program.Put(), index)))
        return {};
    return program;
}

// The administration library initialised with the window's callback, run
// and released; the notify window is the main window's again afterwards.
void WithScreenSetup(CMainDialog& w, const std::function<void(IZk4ScreenSetup*)>& run) {
    IZk4ScreenSetup* setup = ScreenSetup();
    if (!setup) return;
    if (LT_SUCCEEDED(setup->Init(w.AdminCallbacker()))) {
        run(setup);
        setup->Release();
    }
    lt::output::SetSenderNotifyWindow(&w);
}

}  // namespace

void RegisterCommandRows(lt::ui::CommandTable& t, CMainDialog& w) {
    // Paused rows give the card-state detector back its state afterwards.
    auto set = [&t, &w](int32_t id, std::function<void()> run) {
        const SCommandRow* row = FindCommandRow(id);
        if (row && row->paused)
            t.SetRun(id, [&w, run = std::move(run)] {
                w.PauseCardDetector();
                run();
                w.ResumeCardDetector();
            });
        else
            t.SetRun(id, std::move(run));
    };
    auto hook = [&w](auto member) {
        return [&w, member] {
            if (const auto& h = MainHooks().*member) h(&w);
        };
    };

    // File: the packing and conversion dialogs.
    set(33266, [&w] {
        if (const auto& h = MainHooks().packProjectDialog) h(&w, w.Project(), w.m_projectPath);
    });
    set(33273, [&w] {
        const auto& h = MainHooks().conversionDialog;
        if (!h) return;
        int32_t screen = 0;
        if (w.ScreenWndCount() >= 2) {
            lt::screentools::CSreenNumSelect choose(w.ScreenWndCount(), &w);
            if (choose.exec() == QDialog::Accepted) screen = choose.ChosenIndex();
        }
        lt::ComPtr<IProgram> program = ProgramAt(w.Project(), screen);
        lt::output::CScreenWnd* wnd = w.ScreenWnd(screen);
        if (!program || !wnd || !CCardOperations::IsProgramRecordable(program.Get())) return;
        h(&w, program.Get(), wnd, wnd->width(), wnd->height());
    });

    // Control.
    set(32934, [&w] {
        w.m_adminCb->SetEditOwnCopy(false);
        WithScreenSetup(w, [](IZk4ScreenSetup* setup) { setup->ShowScreenManager(); });
    });
    set(33282, [&w] {
        if (!w.m_config.IsUseRcvParam()) {
            if (MessageByKey(QStringLiteral("VEZODEDOR4_MainDlg_IsUseRcvParam"), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            w.m_config.SetUseRcvParam(1);
        }
        QString entered;
        if (!w.CardOps().AskCode(entered)) return;
        if (AccessCodes::Verify(w.m_config, CZk4Config::AccessCode::HardwarePassword, entered))
            w.ShowRcvSettingFromMain();
        else
            MessageByKey(QStringLiteral("IDS_KEYERROR"));
    });
    set(33321, [&w] {
        int32_t port = 0;
        if (!w.CardOps().AskModuleSettingAccess(port)) return;
        WithScreenSetup(w, [port](IZk4ScreenSetup* setup) { setup->ShowIntelliModule(port); });
    });
    set(33010, hook(&SMainHooks::timedTableEditor));
    set(33241, [] {});
    set(32947, [] {});
    set(33362, hook(&SMainHooks::pointDetectionDialog));
    set(33247, [&w] { w.RunCalibration(false); });
    set(33319, [&w] { w.RunCalibration(true); });
    set(33248, [] {
        MessageByKey(QStringLiteral("IDS_MENU_CAMERA_CORRECT_DELETE_INFO"), QMessageBox::Information);
    });
    set(33246, [&w] { w.RunStorageRecording(StorageEntryPoints().doRecordProgram, true); });
    set(33252, [&w] { w.RunStorageRecording(StorageEntryPoints().doRecordPicVideo, false); });
    set(33271, [&w] { w.RunStorageRecording(StorageEntryPoints().doRecordGvxFile, false); });
    set(32877, [&w] {
        if (w.Playback()) w.Playback()->Play(false);
    });
    t.AddRange(kFirstPage, kLastPage,
               [&w](int32_t id) { w.m_tables.messages.Dispatch(1267, 0, id - kFirstPage); });
    set(50051, [&w] { w.m_tables.messages.Dispatch(1269, 0, 0); });
    set(50050, [&w] { w.m_tables.messages.Dispatch(1268, 0, 0); });
    set(33061, [&w] { w.OnPause(); });
    set(32879, [&w] { w.OnStop(); });
    for (int32_t id : {33257, 33259, 32917, 32918})
        set(id, [&w, id] {
            if (const CommandHandler h = RegisteredCommandHandler(id)) h(&w);
        });
    set(33155, [&w] {
        const auto& h = MainHooks().powerPointShow;
        if (!h || w.ScreenWndCount() < 1) return;
        if (w.PlayMode() == 1 && !w.m_config.IsUseSendCard()) {
            if (MessageByKey(QStringLiteral("IDS_CMainDailog_CaptureScrn"), QMessageBox::Question,
                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
                return;
            if (w.m_tables.messages.Dispatch(kMsgPlayModeCheck, 2, 1) < 0) return;
            w.m_config.SetPlayMode(2);
            w.m_tables.messages.Dispatch(kMsgPlayModeChanged, 0, 0);
        }
        h(&w, w.ScreenWnd(0));
    });
    set(32965, [&w] {
        // The new display state is the current screen-off flag: off turns on.
        const bool on = lt::output::PlaybackValues().screenOff;
        const bool card = lt::output::SendingCardState().port != 0;
        if (card) w.PauseCardDetector();
        SwitchScreenOutput(on);
        if (card) w.ResumeCardDetector();
    });
    set(33139, [&w] {
        if (const auto& h = MainHooks().remoteOperationDialog) h(&w, w.ClientsCenter());
    });
    set(33313, [&w] {
        if (const auto& h = MainHooks().ftpRelayDialog) h(&w, w.ClientsCenter());
    });

    // Tools: outside programs by their argument lists, never a shell.
    for (const SToolCommand& c : kTools) set(c.id, [tool = QLatin1String(c.tool)] { StartTool(tool); });

    // Languages: stored, taking effect in the restarted program.
    for (const SLanguageCommand& c : kLanguages)
        set(c.id, [&w, c] {
            w.m_config.SetLanguage(QLatin1String(c.name));
            lt::ui::SetLanguageIndex(c.index);
            w.RestartSoftware(true);
        });
    for (int32_t id : {33145, 33146, 33149, 33151}) set(id, [] {});

    // Settings.
    set(33100, [&w] { w.RunHardwareMaintenance(); });
    set(33106, hook(&SMainHooks::remoteControlDialog));
    set(33108, hook(&SMainHooks::brightnessDialog));
    set(33286, hook(&SMainHooks::temperatureDialog));

    // Debug: the LED test show.
    for (const SLedTestCommand& c : kLedTests)
        set(c.id, [&w, c] {
            if (const auto& h = MainHooks().ledTestShow) h(&w, c.type, c.greyVariant);
        });
    set(32896, [&w] {
        const auto& h = MainHooks().ledTestEnd;
        if (h && h()) w.OnStop();
    });

    // Help.
    for (int32_t id : {33086, 33088})
        set(id,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(HelpFilePath(lt::ui::LanguageIndex()))); });
    set(33160, hook(&SMainHooks::pcInfoDialog));

    // Layout and the screen windows.
    set(32776, [&w] { w.SwitchCompactLayout(); });
    set(32775, [&w] {
        w.m_screenWndsVisible = !w.m_screenWndsVisible;
        w.ShowScreenWnds(w.m_screenWndsVisible);
    });
    set(33264, [&w] {
        w.m_config.SetIsShowOnSecondMonitor(!w.m_config.IsShowOnSecondMonitor());
        w.ArrangeScreenWndsOnMonitors();
    });
    set(33306, [&w] {
        w.m_config.SetIsScrnWndTopMost(!w.m_config.IsScrnWndTopMost());
        w.m_tables.messages.Dispatch(1259, 0, 0);
    });
    set(33357, [&w] {
        w.m_config.SetIsShowTableCloth(!w.m_config.IsShowTableCloth());
        w.m_tables.messages.Dispatch(1261, 0, 0);
    });
    set(33359, [&w] { w.m_config.SetIsPermitMoveScrnWnd(!w.m_config.IsPermitMoveScrnWnd()); });
    set(51102, [&w] { w.TileScreenWnds(); });
    set(51103, [&w] { w.CascadeScreenWnds(); });
    set(32782, [&w] { w.SwitchPageSearch(); });
}

void CMainDialog::OnPause() {
    if (m_playbackControl) m_playbackControl->Pause();
}

void CMainDialog::OnStop() {
    if (m_playbackControl) m_playbackControl->StopPlayback();
    // The adapter feeds the wall itself: look for the cards again, on every port.
    if (m_config.IsUseNetCard() && !m_config.IsUseSendCard()) Zk4Ctrl_DetectRcvCard(0, 255);
    if (m_compact && PlayMode() != 2) SwitchCompactLayout();
}

void CMainDialog::RestartApp() {
    if (m_playbackControl) m_playbackControl->StopPlayback();
    CCardOperations::StopSender();
    // Lets the next instance pass the single-instance test once.
    m_config.SetIsRebooting(1);
    hide();
    if (const RestartEntry entry = RestartEntryPoint()) entry();
}

void CMainDialog::RestartSoftware(bool ask) {
    if (ask && m_config.IsCanShowHintDialog() &&
        lt::ui::ShowShellMessage({QStringLiteral("IDS_SOFTWARE_REBOOT"),
                                  lt::ui::LoadLangString(QStringLiteral("IDS_SOFTWARE_REBOOT")),
                                  QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                  lt::ui::LoadLangString(QStringLiteral("IDS_REBOOT_NOTIFY"))}) !=
            QMessageBox::Yes)
        return;
    if (!AskSaveIfModified()) return;
    RestartApp();
}

void CMainDialog::RunHardwareMaintenance() {
    // Repeats until cancelled: the maintenance code opens the dialog and ends
    // the prompt, the hardware password opens the receiving-card settings.
    for (;;) {
        QString entered;
        if (!CardOps().AskCode(entered)) return;
        QString again = entered;
        if (AccessCodes::Verify(m_config, CZk4Config::AccessCode::MaintenanceCode, entered)) {
            lt::maintenance::WipeText(again);
            ILedSysInfoDetector* detector = CardStateDetector();
            const int32_t wasEnabled = detector ? detector->IsEnabled() : 0;
            if (detector) detector->Enable(0);
            {
                lt::maintenance::CHWSet dialog(m_config, &ProductNames(), this);
                lt::maintenance::CHWSet::SHooks hooks;
                hooks.askCode = [this](QString& code) { return CardOps().AskCode(code); };
                hooks.programSwitch = [this] { RunRcvProgramSwitch(*this, m_config); };
                dialog.SetHooks(std::move(hooks));
                dialog.exec();
            }
            if (detector) detector->Enable(wasEnabled);
            if (m_toolBar1)
                for (QAction* a : m_toolBar1->actions())
                    if (a->data().toInt() == 32877) a->setEnabled(true);
            return;
        }
        if (AccessCodes::Verify(m_config, CZk4Config::AccessCode::HardwarePassword, again)) {
            ShowRcvSettingFromMain();
            continue;
        }
        MessageByKey(QStringLiteral("IDS_KEYERROR"));
    }
}

void CMainDialog::RunCalibration(bool chroma) {
    const HueTuneEntries& entries = HueTuneEntryPoints();
    const HueTuneEntries::Entry tool = chroma ? entries.doChroamCalibration : entries.doManualCorrection;
    if (entries.setColLanguagePara) entries.setColLanguagePara(m_hueTune.get());
    if (!m_adminCb || LT_FAILED(m_adminCb->AskAdminPassword(0))) return;
    PauseCardDetector();
    m_hueTune->ScreenInfo() = CScrnInfo();
    CScrnInfo screen;
    if (CardOps().PrepareCalibration(screen, chroma)) {
        m_hueTune->ScreenInfo() = screen;
        m_hueTune->LoadCoefFiles();
        if (tool) tool(m_hueTune.get());
        m_hueTune->SaveCoefFiles();
    }
    ResumeCardDetector();
}

void CMainDialog::RunStorageRecording(long (*record)(IZk4StorageCallbacker*), bool checkProgram) {
    const StorageEntries& entries = StorageEntryPoints();
    if (entries.setLanguagePara) entries.setLanguagePara(m_storage.get());
    PauseCardDetector();
    CScrnInfo screen;
    if (CardOps().PrepareStorageRecording(screen, checkProgram)) {
        m_storage->SetScreenInfo(screen);
        if (record) record(m_storage.get());
    }
    ResumeCardDetector();
}

}  // namespace lt::shell
