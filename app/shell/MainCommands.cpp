#include "MainCommands.h"

#include "DaemonLink.h"
#include "HelpDialogs.h"
#include "MainDialog.h"
#include "MainMenu.h"
#include "MainToolBars.h"
#include "MainTray.h"
#include "SWSettingProperty.h"
#include "UserFile.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/screentools/DeskTopDlg.h"
#include "ltapp/screentools/PreviewManDlg.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
using lt::ui::Surface;

namespace {

// Shown by the menus and bars (or sent by the screen windows) but not acted
// on yet, with no state of their own: each leaves this list for a row when it
// is built. (The rows below with states only get their runs from
// RegisterCommandRows.)
constexpr int32_t kNotBuilt[] = {
    // File
    33220, 33181, 33180,
    // The second tool bar: the tree acts on those it has rows for
    32872, 32925, 32864, 32865, 32863, 33213, 33214, 33217, 33326};

constexpr int32_t kLanguageItems[] = {33067, 33066, 33076, 33078, 33145, 33146,
                                      33147, 33148, 33149, 33150, 33151, 33307};

}  // namespace

void RegisterShellCommands(lt::ui::WindowTables& tables, CMainDialog& w) {
    lt::ui::CommandTable& t = tables.commands;
    for (int32_t id : kNotBuilt) t.Add(id, {});

    t.Add(57665, [&w] { w.close(); });
    t.Add(kCmdTrayShow, [&w] { w.m_tray->Restore(); });
    t.Add(kCmdTrayExit, [&w] { w.close(); });
    t.Add(
        33303, [&w] { w.SwitchUser(); }, [] { return IsLoginActive(); });
    t.Add(33130, [&w] { w.ManageUsers(); });
    t.Add(32884, [&w] { CAbout(&w).exec(); });
    t.Add(33157, [&w] { CDayStudy(w.m_config, &w).exec(); });
    t.Add(33209, [&w] { CWizard(&w).exec(); });
    t.Add(51108, [&w] { lt::screentools::CPreviewManDlg(&w, &w).exec(); });
    t.Add(33275, [&w] { lt::screentools::CDeskTopDlg(true, &w).exec(); });
    t.Add(33277, [&w] { lt::screentools::CDeskTopDlg(false, &w).exec(); });

    auto twoPages = [&w] { return w.FirstProgramPageCount() >= 2; };
    t.Add(51101, [&w] {
        for (int32_t i = 0; i < w.ScreenWndCount(); ++i) w.ScreenWnd(i)->setPosition(0, 0);
    });
    t.Add(50050, {}, twoPages);
    t.Add(50051, {}, twoPages);

    // States of ids listed above, by surface: the menus grey what the user's
    // rights forbid, the first tool bar follows the play mode.
    auto notEmpty = [&w] { return w.Project()->IsEmpty() == 0; };
    t.Add(33266, {}, notEmpty);
    t.Add(33273, {}, notEmpty);
    auto editInMenu = [](Surface s) { return s != Surface::Menu || HasRight(kRightEdit); };
    for (int32_t id : {32934, 33282, 33247, 33248, 33252, 33271, 33100, 33106}) t.Add(id, {}, editInMenu);
    t.Add(
        33128,
        [&w] {
            SSettingsHost host;
            host.config = &w.m_config;
            host.mainWindow = &w;
            host.daemonSender = w.m_daemon ? w.m_daemon->MainWindow() : 0;
            host.direct3dUsable = w.m_options.direct3dUsable;
            CSWSettingProperty(host, &w).exec();
        },
        editInMenu);
    t.Add(33108, {}, editInMenu);
    t.Add(33246, {}, [&w](Surface s) {
        if (s == Surface::Menu) return HasRight(kRightEdit);
        const ToolBarState b = w.BarState();
        return (b.playMode == 1 || b.playMode == 3) && b.editRight && b.sendCardRecordable;
    });
    auto notCopyOnBar = [&w](Surface s) { return s != Surface::ToolBar || w.BarState().playMode != 2; };
    for (int32_t id : {33172, 32882, 32881, 33061}) t.Add(id, {}, notCopyOnBar, [] { return false; });
    t.Add(32879, {}, notCopyOnBar, [&w] {
        const ToolBarState b = w.BarState();
        return b.playMode != 2 && !b.playing;
    });
    t.Add(32877, {}, notCopyOnBar, [&w] { return w.BarState().playing; });
    t.Add(32776, {}, notCopyOnBar, [&w] { return w.BarState().compact; });
    t.Add(
        33264, {}, [&w] { return w.BarState().monitorCount > 1; },
        [&w] { return w.BarState().secondMonitor; });
    t.Add(32965, {}, {}, [&w] { return w.BarState().ledOff; });
    for (int32_t id : kLanguageItems)
        t.Add(id, {}, {}, [&w](int32_t item) {
            return item == CheckedLanguageItem(w.m_config.GetLanguage() == u"Auto", lt::ui::LanguageIndex());
        });

    tables.messages.Add(lt::output::kMsgCommand, [&w](uintptr_t id, intptr_t) {
        w.OnCommand(int(id));
        return intptr_t(0);
    });
}

}  // namespace lt::shell
