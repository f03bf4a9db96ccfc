/*
 * Builds the main window and carries it from start-up to shutdown. The constructor creates the
 * project and runs OnInitDialog, which fills the command and message tables before the menu, bars
 * and panes that use them, then makes the screen windows; these open later, through
 * OpenScreenWnds. Commands from the menu and bars pass through OnCommand to the tree, the active
 * screen window and last the window's table, while daemon blocks go through the message table.
 * OnDestroy takes the parts down in a fixed order and runs its body once.
 */
#include "MainDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "CardOperations.h"
#include "Commands.h"
#include "DaemonLink.h"
#include "HueTuneCallbacker.h"
#include "LoginDialogs.h"
#include "MainAgent.h"
#include "MainCommands.h"
#include "MainDaemonBlocks.h"
#include "MainDialogPlayback.h"
#include "MainDialogRemote.h"
#include "MainEditorMessages.h"
#include "MainMenu.h"
#include "MainMessages.h"
#include "MainTimers.h"
#include "MainToolBars.h"
#include "PageSearch.h"
#include "RecentFiles.h"
#include "ScreenSetupCallbacker.h"
#include "SendingCardWatch.h"
#include "StorageCallbacker.h"
#include "SystemInhibit.h"
#include "UserFile.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/office/PlayPPT.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tools/GvxFileDlg.h"
#include "ltapp/editor/tools/PackProjectDlg.h"
#include "ltapp/editor/tools/TempHumidity.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/editor/weather/CityListUpdate.h"
#include "ltapp/maintenance/ByPointDetect.h"
#include "ltapp/maintenance/SystemTestDlg.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/remote/AgentClient.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "render/ID3D.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "walllink/Viewer.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

// The default level is warning, so the info lines of ReportWindow and PlayOpenedProject appear
// only when a logging rule turns them on.
Q_LOGGING_CATEGORY(lcShellWindow, "lt.shell.window", QtWarningMsg)

namespace lt::shell {
using namespace lt::ui;

namespace {

// After the main window shows, its screen windows open at its first paint,
// or after this at the latest.
constexpr int kScreensLatestMs = 1000;

// The status bar's text of a play mode.
QString PlayModeKey(int32_t mode) {
    // A mode other than 2 or 3, even one out of range, gets the text of mode 1.
    return mode == 2   ? QStringLiteral("IDS_CURR_MODE0")
           : mode == 3 ? QStringLiteral("VezodedOr4_MainDlg_CaptureAndPlay")
                       : QStringLiteral("IDS_CURR_MODE1");
}

}  // namespace

MainDialogOptions ParseCommandLine(const QStringList& arguments) {
    MainDialogOptions o;
    // Argument 0 is the program itself. The first argument that is not a flag becomes the file and
    // later ones are dropped: "-s a b -norecover" gives noMessageBoxes, file a and noRecover.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a.contains(QLatin1String("norecover"))) o.noRecover = true;
        // "/s" is a flag; a longer "/..." is an absolute path here.
        const bool flag = a.startsWith(u'-') || (a.startsWith(u'/') && a.size() == 2);
        if (!flag) {
            if (o.file.isEmpty()) o.file = a;
            continue;
        }
        const QString body = a.mid(1);
        // Only the first letter after the dash counts, so "-silent" works like "-s". A flag that
        // matches nothing here is ignored.
        if (body.startsWith(u's') || body.startsWith(u'S')) o.noMessageBoxes = true;
        if (body.startsWith(u'?')) o.help = true;
    }
    return o;
}

CMainDialog::CMainDialog(CZk4Config& config, MainDialogOptions options, QWidget* parent)
    : QDialog(parent), m_config(config), m_options(std::move(options)) {
    setObjectName(QStringLiteral("IDD102"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    // The libraries send to and parent their dialogs on this window.
    lt::MessageBus::SetMainWindow(this);
    // The project has to exist before OnInitDialog: the code it reaches uses m_project without a
    // null test.
    Prj_CreateProject(m_project.Put());
    OnInitDialog();
}

CMainDialog::~CMainDialog() {
    // Cleared only while it still points here, so that another window which has registered since
    // keeps its place.
    if (lt::MessageBus::MainWindow() == this) lt::MessageBus::SetMainWindow(nullptr);
    OnDestroy();
}

QWidget* CMainDialog::PropertyPane() const {
    return m_properties;
}

void CMainDialog::OnInitDialog() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    // 1. Page search with its completion.
    m_pageSearch = new QLineEdit(this);
    SetControlId(m_pageSearch, 2153);

    // 4, 5: keep the wall lit; register with the daemon.
    m_inhibit = std::make_unique<SystemInhibit>();
    RegisterWithDaemon();

    // 8. The window icon.
    const QString icon = FindShippedFile(QStringLiteral("Language/LUMENTIDE.ico"));
    if (QFileInfo(icon).isFile()) setWindowIcon(QIcon(icon));

    // 9, 10. Title, tool bars and menu.
    const QString title = LoadLangString(QStringLiteral("IDS_TITLE"));
    // A missing text comes back as "Not found"; the window then keeps the title it has.
    if (title != u"Not found") {
        m_title = title;
        setWindowTitle(title);
    }
    // Puts in the shell's own commands and the states of many others; RegisterCommandRows further
    // down supplies the runs for the rows that have only a state.
    RegisterShellCommands(m_tables, *this);
    // The editor's tools that command rows open (a test may have set its own).
    if (!MainHooks().temperatureDialog)
        MainHooks().temperatureDialog = [](QWidget* parent) { lt::editor::CTempHumidity(parent).exec(); };
    if (!MainHooks().conversionDialog)
        MainHooks().conversionDialog = [](QWidget* parent, IProgram* program, QWindow* screenWnd,
                                          int32_t width, int32_t height) {
            // The frame period is read each time the dialog opens, not when the hook is set, so it
            // follows the playback of the moment.
            lt::editor::CGvxFileDlg dialog(parent, lt::output::PlaybackValues().framePeriodMs.load());
            dialog.SetProgram(0, screenWnd, program, width, height);
            dialog.exec();
        };
    if (!MainHooks().powerPointShow) MainHooks().powerPointShow = &lt::editor::PlayPresentations;
    if (!MainHooks().packProjectDialog)
        MainHooks().packProjectDialog = [](QWidget* parent, IProject* project, const QString& path) {
            lt::editor::CPackProjectDlg(project, path, parent).exec();
        };
    // The maintenance dialogs that command rows open.
    if (!MainHooks().pointDetectionDialog)
        MainHooks().pointDetectionDialog = [](QWidget* parent) {
            lt::maintenance::CByPointDetectDlg(parent).exec();
        };
    // The probes run after this: the dialog takes them from the main window
    // of the moment.
    if (!MainHooks().pcInfoDialog)
        MainHooks().pcInfoDialog = [](QWidget* parent) {
            lt::maintenance::SVideoProbes probes;
            // If the registered main window is missing or of another class, the cast gives null
            // and the probes keep their defaults.
            if (const auto* main = qobject_cast<const CMainDialog*>(lt::MessageBus::MainWindow())) {
                const MainDialogOptions& o = main->Options();
                probes = {o.maxTexture, o.mustPow2Texture, o.videoRendererStatus};
            }
            lt::maintenance::CSystemTestDlg(probes, parent).exec();
        };
    RegisterCommandRows(m_tables.commands, *this);
    RegisterMainMessages(m_tables, *this);
    RegisterLedTestRows(m_tables, *this);
    RegisterEditorMessages(m_tables, *this);
    InitRemoteCommands(*this);
    // Comes after the registrations above, so the rows are in place when the table starts to
    // listen.
    m_tables.messages.Listen(this);
    // The preview windows, one per entry of the preview table.
    m_tables.messages.Dispatch(1550, 0, 0);
    m_menu = new QMenuBar(this);
    BuildMainMenu(m_menu);
    outer->setMenuBar(m_menu);
    m_toolBar1 = CreateFirstToolBar(this);
    // The second bar is made only if the first one was, and either may be null from here on; later
    // uses test for it.
    if (m_toolBar1) {
        m_toolBar2 = CreateSecondToolBar(this);
        outer->addWidget(m_toolBar1);
        connect(m_toolBar1, &CTrueColorToolBar::Command, this, &CMainDialog::OnCommand);
        if (m_toolBar2) connect(m_toolBar2, &CTrueColorToolBar::Command, this, &CMainDialog::OnCommand);
    }
    TranslateMainMenu(m_menu, m_config.GetLanguage() == u"Auto", LanguageIndex());
    // States are brought up to date just before a top menu opens. The index is captured by value
    // because UpdateMenu goes by the menu's position.
    for (int i = 0; i < m_menu->actions().size(); ++i)
        if (QMenu* m = m_menu->actions()[i]->menu())
            connect(m, &QMenu::aboutToShow, this, [this, i] { UpdateMenu(i); });
    // The menu bar reports the actions of its submenus too, so one connection serves the whole
    // menu. Entries that open a submenu and separators carry no command and are passed over.
    connect(m_menu, &QMenuBar::triggered, this, [this](QAction* a) {
        if (!a->menu() && !a->isSeparator()) OnCommand(a->data().toInt());
    });

    // The panes: search, second tool bar and tree on the left, the property
    // pane beside them.
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(m_pageSearch);
    if (m_toolBar2) left->addWidget(m_toolBar2);
    m_tree = new lt::editor::CProjectTree(this);
    SetControlId(m_tree, 1001);
    // The tree stays usable without the editing right (selection and
    // preview); only its context menu asks for the right.
    m_tree->SetHost({[] { return HasRight(kRightEdit); }, [this] { return ProjectFolder(); }, {}, {}});
    m_tree->AddEditorCommands();
    m_tree->AddDatabaseCommands();
    // Qt has no idle time: the tree's buttons follow each selection and
    // each command.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { m_tree->UpdateToolBar(m_toolBar2); });
    left->addWidget(m_tree, 1);
    body->addLayout(left, 1);
    // The chosen value packs two numbers into one, split at a thousand million: 3000000007 goes
    // out as the parameters 3 and 7.
    m_pageSearchList = new CPageSearch(m_pageSearch, m_tree, [this](uint64_t value) {
        m_tables.messages.Dispatch(kMsgPageSearchChosen, uintptr_t(value / 1000000000u),
                                   intptr_t(value % 1000000000u));
    });
    // 11. The property pane over frame 1653.
    m_properties = new lt::editor::CPropertiesContainer(this);
    SetControlId(m_properties, 1653);
    // A function rather than a text, so the pane sees the folder of whatever project is open when
    // it asks.
    m_properties->SetProjectFolderSource([this] { return ProjectFolder(); });
    body->addWidget(m_properties, 1);
    outer->addLayout(body, 1);
    // 12.
    InitProjectFiles();
    // 13.
    LoadLocalTimingTable();

    // 36. The hidden real-time decode button.
    m_realDec = new CButtonST(this);
    SetControlId(m_realDec, 2160);
    m_realDec->SetTooltipText(LoadLangString(QStringLiteral("IDS_RealDec")));
    m_realDec->setProperty("state", 2);
    m_realDec->hide();
    connect(m_realDec, &QAbstractButton::clicked, this, [this] { ShowMonitoringFromMain(); });

    // 15. Status bar: position, user, play mode, run time.
    m_status = new QStatusBar(this);
    // The first three panes are fixed at 230, 100 and 100 pixels; the fourth takes the width that
    // is left.
    for (int i = 0; i < 4; ++i) {
        m_panes[i] = new QLabel(m_status);
        if (i < 3) m_panes[i]->setFixedWidth(i == 0 ? 230 : 100);
        m_status->addWidget(m_panes[i], i == 3 ? 1 : 0);
    }
    m_panes[0]->setText(LoadLangString(QStringLiteral("IDS_LED_PLACE")));
    ShowPlayModePane();
    outer->addWidget(m_status);
    // 16, 18. The screen windows, over a project of one program per screen.
    m_screenWndsVisible = !m_config.IsStartHideScrnWnd();
    FillProgramsForScreens();
    CreateScreenWnds();
    InitPlayback();
    InitAgentCapture();
    InitEvents();
    InitCallbackers();
    InitUsbPlay();
    // A main window that is never shown opens the screen windows at once.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible()) OpenScreenWnds();
    });

    // 18. A new project; 19. the window's place.
    resize(900, 600);
    // 22.
    InitLayout();
    if (m_config.IsStartMinimize()) {
        // Queued because the constructor is still running; the window is minimised once the event
        // loop turns.
        QTimer::singleShot(0, this, [this] { showMinimized(); });
        // The pointer out of the way, near the screen's bottom-right corner.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            QCursor::setPos(screen->geometry().width() - 20, screen->geometry().height() - 20);
    } else {
        const POINT pos = m_config.GetPosLeftTop();
        const QRect desktop = QGuiApplication::primaryScreen()
                                  ? QGuiApplication::primaryScreen()->virtualGeometry()
                                  : QRect(0, 0, 1920, 1080);
        const QRect there(QPoint(pos.x, pos.y), size());
        // The stored corner is kept if part of the window would still touch the desktop, whose
        // rectangle spans the monitors. With a window of 900 by 600 on 1920 by 1080, the corner
        // (-800, 100) leaves 100 columns in view and stays, while (2000, 100) is dropped and the
        // window goes to (509, 239).
        if (there.intersects(desktop)) {
            move(there.topLeft());
        } else {
            const QPoint c = desktop.center() - QPoint(width() / 2, height() / 2);
            // A window larger than the desktop would get a negative corner; 0 keeps its top left
            // in reach.
            move(std::max(c.x(), 0), std::max(c.y(), 0));
        }
    }

    // 24. The command line.
    if (m_options.help) {
        // Help comes before a file given with it: nothing is opened and no new project is made.
        // The steps after this chain still run.
        ShowShellMessage({QString(),
                          QStringLiteral("LUMENTIDE [file path] [-s] [-?]\n-s   No Message Box Popup.\n"
                                         "-?   Popup Help Information.\n"),
                          QMessageBox::Information});
        m_endsAtOnce = true;
    } else if (!m_options.file.isEmpty()) {
        const QFileInfo f(m_options.file);
        if (!f.isFile()) {
            if (!m_options.noMessageBoxes)
                MessageByKey(QStringLiteral("IDS_CAN_NOT_OPEN_FILES"), QMessageBox::Information,
                             QMessageBox::Ok, {}, m_options.file);
            m_endsAtOnce = true;
        } else {
            // As message 1271 plays it, loaded once: played once a worker has
            // opened its media and the screen windows are made, so neither a
            // file that is slow to open nor the GL driver holds the window
            // back.
            if (LT_FAILED(OpenAndPlay(m_options.file, !m_options.noMessageBoxes)) &&
                !m_options.noMessageBoxes) {
                const QString file = m_options.file;
                // The notice is queued, with its own copy of the path, so a box waiting for an
                // answer does not hold up the rest of the start.
                QTimer::singleShot(0, this, [file] {
                    MessageByKey(QStringLiteral("IDS_CAN_NOT_OPEN_FILES"), QMessageBox::Information,
                                 QMessageBox::Ok, {}, file);
                });
            }
        }
    } else {
        // The question comes last in the condition, so the user is asked only when the flag of an
        // abnormal end is still set, a backup exists and recovery was not switched off. Any answer
        // but Yes leads to a new project.
        const QFileInfo recovery(lt::screentools::GetAutoBackupPath());
        if (m_config.IsExitOnException() && recovery.isFile() && !m_options.noRecover &&
            MessageByKey(QStringLiteral("IDS_CMainDailog2_RecoverProgram"), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            OpenProject(recovery.filePath(), false, true);
        } else {
            NewProject();
            if (m_config.IsStartAutoPlay())
                QTimer::singleShot(0, this,
                                   [this] { m_tables.messages.Dispatch(kMsgOpenFirstRecent, 0, 0); });
        }
    }

    // 25. The backup follows the setting.
    lt::screentools::BackupOnSetting(m_config.IsAutoBackup() != 0, m_config.GetBackupInterval());
    // 26. A run that ends abnormally leaves this on.
    m_config.SetIsExitOnException(1);
    // Only now, after the branch above may have opened it: removed earlier, there would be nothing
    // to recover. A backup the user declined goes as well.
    QFile::remove(lt::screentools::GetAutoBackupPath());
    // 27. The item renderers' texts: they read the process's language file,
    // which the language choice at start-up set.
    {
        // The settings are handed over as one filled structure; the answer limit in it also bounds
        // the city-list service.
        SWeatherSettings weather;
        for (int32_t i = 0; i < 3; ++i) weather.baseUrl[i] = m_config.GetWeatherBaseUrl(i);
        weather.appId = m_config.GetWeatherAppId();
        weather.key = m_config.GetWeatherKey();
        weather.answerLimit = m_config.GetWeatherAnswerLimit();
        SetWeatherSettings(weather);
        lt::editor::weather::SetCityListService(m_config.GetCityListUrl(), m_config.GetWeatherAnswerLimit());
    }
    // 28. The remote-connection program, found through PATH; no shell.
    if (m_config.IsRemoteConnect()) {
        const QString outpost = QStandardPaths::findExecutable(QStringLiteral("Outpost"));
        // Started detached, so it does not end with this program. If it is not found, the start
        // goes on without a word.
        if (!outpost.isEmpty()) QProcess::startDetached(outpost, {});
    }
    // 29.
    ArrangeScreenWndsOnMonitors();
    // 30. The command that opens the function-card dialog, and the local
    // agent's connection.
    InitRemote();
    // 31. The current user.
    ShowCurrentUser();
    // 32. The player network client and its viewer read their texts from the
    // chosen language file.
    SetWallLinkLanPath(LanguageFilePath());
    // 34.
    InitHotKeys();
    m_initialising = false;
}

// The block rows go into the table before the link opens, so a block that arrives at once finds
// its handler.
void CMainDialog::RegisterWithDaemon() {
    RegisterDaemonBlocks(m_tables, *this);
    m_daemon = std::make_unique<CDaemonLink>();
    CDaemonLink::SCallbacks callbacks;
    callbacks.quit = [this] { close(); };
    callbacks.text = [this](const QString& text) { OnDaemonText(*this, text); };
    // The address points into the link's own block, so the handler behind the message must be
    // finished with it when Dispatch returns.
    callbacks.block = [this](const SDaemonBlock& block) {
        m_tables.messages.Dispatch(block.message, reinterpret_cast<uintptr_t>(&block.block), 0);
    };
    callbacks.request = [this](uint32_t kind, uint32_t, const QByteArray& request, int32_t sender) {
        OnDaemonRequest(this, kind, request, sender);
    };
    // A link that cannot open is dropped, and the window runs without the daemon. A null m_daemon
    // is how the rest of the code recognises this.
    if (LT_FAILED(m_daemon->Open(std::move(callbacks)))) {
        m_daemon.reset();
        return;
    }
    // The heartbeat with it: the daemon restarts a program silent for 50 of
    // its 300 ms steps.
    m_registration = new CDaemonRegistration(m_daemon->MainWindow(), this);
    // 50 steps of 300 ms make 15 seconds of silence before a restart.
    m_registration->Start();
}

// Without a link or a registration the text is dropped silently, so callers need not test for a
// daemon.
void CMainDialog::TellDaemon(int text) {
    if (m_daemon && m_registration) m_registration->Tell(text);
}

// Has to run after each change of user. The second bar and the property pane are switched as a
// whole by the editing right, while the first bar's buttons take their states one by one from the
// command table.
void CMainDialog::ShowCurrentUser() {
    QString text = LoadLangString(QStringLiteral("IDS_CURR_USER"));
    if (CurrentUser* u = GetCurrentUser()) text += u' ' + u->info.Name();
    m_panes[1]->setText(text);
    const bool edit = HasRight(kRightEdit);
    if (m_toolBar2) m_toolBar2->setEnabled(edit);
    m_properties->setEnabled(edit);
    if (m_toolBar1) m_tables.commands.UpdateStates(m_toolBar1->actions(), lt::ui::Surface::ToolBar);
}

// The check message is sent first and a negative answer vetoes the change. The mode is stored
// before the changed message goes out, so its handlers read the new one.
void CMainDialog::SetPlayModeByRequest(int32_t mode) {
    if (m_tables.messages.Dispatch(kMsgPlayModeCheck, uintptr_t(mode), 1) < 0) return;
    m_config.SetPlayMode(mode);
    m_tables.messages.Dispatch(kMsgPlayModeChanged, 0, 0);
}

// Command 32776 is sent only when the compact state and the mode disagree, since the same command
// serves both directions. Playback is stopped before the project is touched; mode 2 with
// m_modified set refills the project and does not restart here, and the other cases start playback
// again.
void CMainDialog::ApplyPlayMode() {
    const int32_t mode = PlayMode();
    // The compact layout goes with the desktop copy.
    if (BarState().compact != (mode == 2)) m_tables.commands.Dispatch(32776);
    m_panes[2]->setText(LoadLangString(PlayModeKey(mode)));
    if (m_toolBar1) m_tables.commands.UpdateStates(m_toolBar1->actions(), lt::ui::Surface::ToolBar);
    if (!m_playbackControl) return;
    m_playbackControl->StopPlayback();
    if (mode == 2 && m_modified) {
        // The desktop copy plays one empty program per screen.
        m_project->Clear();
        FillProgramsForScreens();
        m_modified = false;
        lt::screentools::BackupOnPlayMode2();
        // The refilled project has no file behind it, so ProjectFolder gives an empty text from
        // here on.
        m_projectPath.clear();
        // The renderer and then the tree are handed the refilled project, so both follow its new
        // programs and not the cleared ones.
        SetRenderProject();
        m_tree->SetProject(m_project.Get());
        m_tree->RebuildTree();
    } else {
        m_playbackControl->StartPlayback(false);
    }
}

// Unlike ApplyPlayMode, this keeps the project and marks it modified. The settings are published
// before playback is stopped and started, so the restart comes after they are out.
void CMainDialog::ApplyPlayModeChange() {
    m_modified = true;
    if (m_playbackControl) m_playbackControl->PublishSettings();
    const int32_t mode = PlayMode();
    if (mode < 1 || mode > 3) {
        if (m_playbackControl) {
            m_playbackControl->StopPlayback();
            m_playbackControl->StartPlayback(false);
        }
    }
    m_panes[2]->setText(LoadLangString(PlayModeKey(mode)));
    if (!m_playbackControl) return;
    m_playbackControl->StopPlayback();
    m_playbackControl->StartPlayback(false);
}

// Built afresh on each call from the configuration, the user's rights and the playback values, so
// the state functions of the command rows see the present situation and have nothing to
// invalidate.
ToolBarState CMainDialog::BarState() const {
    ToolBarState state;
    state.playMode = m_config.GetPlayMode(m_options.direct3dUsable);
    state.editRight = HasRight(kRightEdit);
    state.secondMonitor = m_config.IsShowOnSecondMonitor();
    state.monitorCount = int(QGuiApplication::screens().size());
    state.compact = m_compact;
    state.playing = IsPlaying();
    state.ledOff = lt::output::PlaybackValues().screenOff;
    return state;
}

// An empty project, a program that cannot be fetched and a null program all count as 0 pages,
// which leaves the commands that need two pages grey.
int32_t CMainDialog::FirstProgramPageCount() const {
    lt::ComPtr<IProgram> first;
    if (m_project->GetProgramCount() <= 0 || LT_FAILED(m_project->GetProgram(first.Put(), 0)) || !first)
        return 0;
    return first->GetPageCount();
}

void CMainDialog::UpdateMenu(int position) {
    QMenu* menu = TopMenu(m_menu, position);
    if (!menu) return;
    const QList<QAction*> items = menu->actions();
    // The menu's shape is tested before entry 11 is taken for the recent files: there must be
    // enough entries, the first must be command 33172 and entry 11 must have a submenu.
    if (position == 0 && items.size() > 11 && items[0]->data().toInt() == 33172 && items[11]->menu())
        UpdateMruMenu(items[11]->menu());
    if (position == 1) {
        // The play-control popup lists the first program's pages.
        for (QAction* a : menu->actions()) {
            // The popup is recognised by the 13 in its action's data, not by its text, which
            // changes with the language.
            if (!a->menu() || a->data().toInt() != 13) continue;
            const QList<QAction*> inner = a->menu()->actions();
            if (inner.size() < 2 || !inner[1]->menu()) break;
            QMenu* pages = inner[1]->menu();
            pages->clear();
            lt::ComPtr<IProgram> first;
            if (m_project->GetProgramCount() > 0 && LT_SUCCEEDED(m_project->GetProgram(first.Put(), 0))) {
                const int count = first->GetPageCount();
                for (int i = 0; i < count; ++i) {
                    lt::ComPtr<IPage> page;
                    if (LT_FAILED(first->GetPage(page.Put(), i))) continue;
                    // The id is 50100 plus the page's index, so the third page gets 50102. A page
                    // that cannot be fetched leaves a gap and does not shift the ids after it.
                    pages->addAction(page->GetName())->setData(50100 + i);
                }
            }
        }
    }
    // Done last, so the entries added above get their states too.
    m_tables.commands.UpdateStates(menu);
}

void CMainDialog::OnCommand(int command) {
    // The tree first (its commands work from the menus, both bars and its own
    // pop-ups), then the active screen window, then the window's table.
    if (!m_tree->OnCommand(command)) {
        bool done = false;
        // Only an active window is asked, and the search ends at the first that takes the command.
        for (auto& wnd : m_screenWnds)
            if (wnd->isActive() && wnd->OnCommand(command)) {
                done = true;
                break;
            }
        if (!done) m_tables.commands.Dispatch(command);
    }
    // Runs whichever of them took the command, since each may have changed what the buttons should
    // show.
    UpdateIdleStates();
}

// For a project at /shows/a/b the folder is "/shows/a/", with the slash so that a file name can be
// appended. A project without a file gives an empty text.
QString CMainDialog::ProjectFolder() const {
    return m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).absolutePath() + u'/';
}

// Unlike OnCommand, this tries neither the tree nor the table: if no active window takes the
// command, it is lost.
void CMainDialog::CommandToActiveScreenWnd(int32_t id) {
    for (auto& wnd : m_screenWnds)
        if (wnd->isActive() && wnd->OnCommand(id)) return;
}

void CMainDialog::SwitchUser() {
    CLogin login(this);
    if (login.exec() != QDialog::Accepted) return;
    std::unique_ptr<CurrentUser> user = MakeLoginUser(login.Chosen());
    CurrentUser* cur = GetCurrentUser();
    // Choosing the user who is already logged in changes nothing, so the present user object
    // stays.
    if (cur && cur->info.Name() == user->info.Name()) return;
    SetCurrentUser(std::move(user));
    ShowCurrentUser();
}

void CMainDialog::ManageUsers() {
    CLogin login(this);
    if (login.exec() != QDialog::Accepted) return;
    // The right is asked of the user just chosen in the login dialog, not of the current user, who
    // stays logged in whatever the outcome.
    if (!(RightsOfKind(login.Chosen().Kind()) & kRightManageUsers)) {
        MessageByKey(QStringLiteral("IDS_ADMIN_REQ"), QMessageBox::Warning, QMessageBox::Ok,
                     login.Chosen().Name());
        return;
    }
    CLoginAdmin admin(this);
    admin.exec();
    // The administration dialog may have changed whether a login is needed. If it no longer is,
    // the current user is dropped and the window refreshed to match.
    SetLoginActive(IsLoginRequired());
    if (!IsLoginActive() && GetCurrentUser()) {
        DropCurrentUser();
        ShowCurrentUser();
    }
}

void CMainDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window gets a show event each time it reappears; the report and the timer belong to the
    // first one only.
    if (!m_reported) {
        m_reported = true;
        QTimer::singleShot(0, this, &CMainDialog::ReportWindow);
        // A main window that X never exposes (covered from the start by
        // another one) is never painted: the screen windows do not wait for it.
        QTimer::singleShot(kScreensLatestMs, this, &CMainDialog::OpenScreenWnds);
    }
}

void CMainDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Queued, so this paint finishes before the screen windows start to open. Several paints may
    // queue several calls, and the first one does the work.
    if (!m_screensOpen) QTimer::singleShot(0, this, &CMainDialog::OpenScreenWnds);
}

void CMainDialog::ShowPlayModePane() {
    // Without usable Direct3D the pane says that acceleration is off and does not name a mode.
    const QString modeKey = m_options.direct3dUsable
                                ? PlayModeKey(m_config.GetPlayMode(m_options.direct3dUsable))
                                : QStringLiteral("IDS_HWACCELORATOR_CLOSE");
    m_panes[2]->setText(LoadLangString(modeKey));
}

// Playing needs both the media opened and the screen windows open, in whichever order they come.
// If the media is ready first, m_playWhenOpen is set and OpenScreenWnds starts the playing.
void CMainDialog::PlayWhenReady() {
    m_playbackControl->RenderManager().OpenMediaThen(this, [this] {
        if (m_screensOpen)
            PlayOpenedProject();
        else
            m_playWhenOpen = true;
    });
}

void CMainDialog::PlayOpenedProject() {
    m_playbackControl->PlayProject();
    // -1 stays if there is no engine or it does not answer, and the line then reports playing=0.
    int32_t state = -1;
    if (IRenderEngine* engine = m_playbackControl->RenderManager().Engine()) engine->GetState(&state);
    qCInfo(lcShellWindow).noquote() << QStringLiteral("window playing=%1").arg(state == kEnginePlaying);
}

// Called from OpenScreenWnds before the first window opens, so the windows open with the results
// known.
void CMainDialog::ProbeGraphics() {
    SIZE maxTexture{};
    m_options.direct3dUsable = LT_SUCCEEDED(GetMaxTextureSize(&maxTexture));
    if (m_options.direct3dUsable) m_options.maxTexture = QSize(maxTexture.cx, maxTexture.cy);
    m_options.mustPow2Texture = IsMustPow2Texture() != 0;
    m_options.videoRendererStatus = IsSystemSupportVMR9();
    // Mode 2 is the only one kept when Direct3D is unusable. For another mode the user is told and
    // the stored setting becomes 2, before playback learns of the result below.
    if (!m_options.direct3dUsable && m_config.GetPlayMode(0) != 2) {
        MessageByKey(QStringLiteral("IDS_VezodedOr4_CLucenta_CreateD3DFailed"));
        m_config.SetPlayMode(2);
    }
    m_playbackControl->SetDirect3dUsable(m_options.direct3dUsable);
    ShowPlayModePane();
}

void CMainDialog::OpenScreenWnds() {
    // The first paint, the timer and the start without a shown window can each lead here. The flag
    // is set before the work because the message box in ProbeGraphics runs an event loop in which
    // a queued call could come in again; m_destroyed stops a call that comes after OnDestroy.
    if (m_screensOpen || m_destroyed) return;
    m_screensOpen = true;
    if (m_options.probeGraphics) ProbeGraphics();
    // A screen window that fails to open is not shown, and the others still get their turn.
    for (auto& wnd : m_screenWnds)
        if (LT_SUCCEEDED(wnd->Open())) wnd->setVisible(m_screenWndsVisible);
    if (m_playWhenOpen) {
        // Cleared before playing, so one request plays once.
        m_playWhenOpen = false;
        PlayOpenedProject();
    }
}

// What the window shows, on the diagnostics category, once it is on screen.
void CMainDialog::ReportWindow() {
    // Gathering the values walks the menus and labels, so it is skipped unless the lines would be
    // written.
    if (!lcShellWindow().isInfoEnabled()) return;
    QStringList menus;
    for (QAction* a : m_menu->actions()) menus << a->text();
    bool notFound = windowTitle() == u"Not found";
    QStringList greyed;
    for (int i = 0; i < m_menu->actions().size(); ++i) {
        // Menu states are otherwise refreshed only on opening, so each menu is brought up to date
        // before its greyed entries are read.
        UpdateMenu(i);
        QMenu* m = TopMenu(m_menu, i);
        for (QAction* a : m->findChildren<QAction*>()) {
            if (a->text() == u"Not found") notFound = true;
            if (!a->isEnabled() && !a->isSeparator() && !a->menu())
                greyed << QString::number(a->data().toInt());
        }
    }
    for (QLabel* l : findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QLatin1String("Not found"))) notFound = true;
    // The ids are sorted as text, so "33100" comes before "50050" and "57665". This makes the line
    // independent of the order in the menus.
    greyed.sort();
    qCInfo(lcShellWindow).noquote() << "window title=" + windowTitle();
    qCInfo(lcShellWindow).noquote() << "window menus=" + menus.join(u'|');
    qCInfo(lcShellWindow).noquote() << QStringLiteral("window toolbars=%1,%2 enabled2=%3")
                                           .arg(m_toolBar1 && m_toolBar1->isVisible())
                                           .arg(m_toolBar2 && m_toolBar2->isVisible())
                                           .arg(m_toolBar2 && m_toolBar2->isEnabled());
    qCInfo(lcShellWindow).noquote() << QStringLiteral(
                                           "window panes tree=%1 treeEnabled=%2 nodes=%3 property=%4")
                                           .arg(m_tree->isVisible())
                                           .arg(m_tree->isEnabled())
                                           .arg(m_tree->NodeCount())
                                           .arg(m_properties->isVisible());
    qCInfo(lcShellWindow).noquote() << "window greyed=" + greyed.join(u',');
    qCInfo(lcShellWindow).noquote() << QStringLiteral("window notfound=%1").arg(notFound);
    qCInfo(lcShellWindow).noquote() << QStringLiteral("window shown id=%1").arg(winId());
}

void CMainDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would end the dialog past OnClose; the main window stays.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void CMainDialog::closeEvent(QCloseEvent* event) {
    // A refusal ignores the event, which keeps the window open with nothing taken down.
    if (!MayClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // The event is accepted first and the dialog then ended through reject(); QDialog's own
    // closeEvent is not called.
    reject();
}

// The flag makes a second call return at once, so the destructor can call this whether or not it
// has run before. It also tells a late OpenScreenWnds to do nothing.
void CMainDialog::OnDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    EndRemote();
    const QPoint corner = pos();
    m_config.SetPosLeftTop(POINT{corner.x(), corner.y()});
    // With the scheduled start on the daemon stays and only stops watching.
    TellDaemon(m_config.IsMonitorStart() ? kDaemonTextRebootOff : kDaemonTextClose);
    // Closed only after the text above has been handed over. The link object itself stays, so
    // m_daemon is not null yet.
    if (m_daemon) m_daemon->Close();
    // 6. Stored without saving; the save below writes them.
    if (m_config.IsRememberPreviewPos()) {
        for (int32_t i = 0; i < ScreenWndCount(); ++i) {
            // Read while the screen windows still exist; they are destroyed further down. A window
            // without a configuration entry is skipped.
            const QRect r = m_screenWnds[size_t(i)]->geometry();
            if (CScrnConfig* screen = m_config.GetScrnConfig(i)) screen->SetScreenRect(lt::output::ToRECT(r));
        }
    }
    // 4. Saves the file, the corner with it.
    m_config.SetIsExitOnException(0);
    EndEvents();
    EndAgentCapture();
    // 7, 8.
    StopOutput();
    // Output has been stopped by now, so the windows go after the playback that used them.
    DestroyScreenWnds();
    m_previewWnds.clear();
    // Released last, so the wall is kept lit until the output and its windows are gone.
    m_inhibit.reset();
}

}  // namespace lt::shell
