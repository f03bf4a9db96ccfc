// CMainDialog: the one main window. A thin owner: the project, the panes,
// menus, tool bars and status bar; each concern lives in its own file
// (MainMenu, MainToolBars, MainMessages); the project tree and the property
// pane are the editor's. Run modally by the application.
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "lt/unknown.h"
#include "ltapp/ui/CommandTable.h"
#include "showmodel/PrjNode.h"
#include "zk4common/Allotype.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class CButtonST;
class CTrueColorToolBar;
class CZk4Config;
class CDaemonLink;
class CLQdClient;
class CDaemonRegistration;
class CRcvCardsInfo;
class QWindow;
class IClientsCenter;
class IScreenSetupCallback;
class IZk4StorageCallbacker;
class QTimer;
class CRcvLayout;

namespace lt::output {
class CScreenWnd;
struct ScreenWndHost;
class CRcvCardRecorder;
}  // namespace lt::output

namespace lt::ledtestdlg {
class CLedTest;
}

namespace lt::remote {
class CAgentClient;
}  // namespace lt::remote

namespace lt::editor {
class CProjectTree;
class CPropertiesContainer;
}  // namespace lt::editor

namespace lt::shell {

class CPlaybackControl;
class CZk4StorageCallbacker;
class CSerialPortCreator;
class CPageSearch;
class CMainTimers;
class CMainTray;
class CPortDevices;
class CSendingCardWatch;
class CScreenSetupCallbacker;
class CHueTuneCallbacker;
class CUsbDriveWatch;
class CCardOperations;
class CMainHotKeys;
class SystemInhibit;
struct ToolBarState;

struct MainDialogOptions {
    QString file;  // the project named on the command line
    bool noMessageBoxes = false;
    bool help = false;
    bool noRecover = false;  // "norecover" in the command line
    bool direct3dUsable = true;
    QSize maxTexture{16384, 16384};   // no screen may be larger in play modes 1 and 3
    bool mustPow2Texture = false;     // textures need power-of-two sizes
    HRESULT videoRendererStatus = 0;  // IsSystemSupportVMR9's answer: 0 when video plays
    // The four above come from the graphics probe, run as the screen windows
    // open: it loads the GL driver, which the main window does not wait for.
    bool probeGraphics = false;
};

// The process-wide list of the screen windows' screens (index, left, top,
// width, height), rebuilt with the windows.
CRcvCardsInfo& ScreenInfoList();

// What a new screen geometry asks of playback and the sending engine; the
// playback side fills it. Empty functions do nothing; an empty
// startPlayback counts as success.
struct ScreenPlaybackHooks {
    std::function<void()> stopPlayback;
    std::function<void()> stopSender;        // empty its queue, stop it, destroy its screens
    std::function<void()> setRenderProject;  // the project and the windows to the render manager
    std::function<HRESULT(bool)> startPlayback;
    std::function<void()> restartSender;
};

// Open the first recent file and play it (when it still exists: -1 otherwise);
// open a project file and play it (wParam the path, lParam 1 to ask first).
inline constexpr uint32_t kMsgOpenFirstRecent = 1270, kMsgOpenProjectFile = 1271;

// Every relative file reference of the project made absolute against folder.
void MakeProjectFilesAbsolute(IProject* project, const QString& folder);

// Whether a remote player or FTP site of the settings has a transfer that
// has not finished.
bool HasRunningTransfers(IClientsCenter* centre, const CZk4Config& config);

// Parses the command line: "-s"/"/s" (any parameter starting with s after
// the flag mark) sets noMessageBoxes, "?" help, the first plain parameter is
// the file; "norecover" anywhere sets noRecover.
MainDialogOptions ParseCommandLine(const QStringList& arguments);

class CMainDialog : public QDialog {
    Q_OBJECT
public:
    CMainDialog(CZk4Config& config, MainDialogOptions options, QWidget* parent = nullptr);
    ~CMainDialog() override;

    // The options with the start-up probes' results once the screen windows opened.
    const MainDialogOptions& Options() const { return m_options; }

    // The window's commands and messages; modules add their rows at start.
    lt::ui::WindowTables& Tables() { return m_tables; }
    QMenuBar* MenuBar() const { return m_menu; }
    CTrueColorToolBar* FirstToolBar() const { return m_toolBar1; }
    CTrueColorToolBar* SecondToolBar() const { return m_toolBar2; }
    lt::editor::CProjectTree* ProjectTree() const { return m_tree; }
    CPageSearch* PageSearch() const { return m_pageSearchList; }
    QWidget* PropertyPane() const;
    IProject* Project() const { return m_project.Get(); }
    bool IsModified() const { return m_modified; }
    const QString& Title() const { return m_title; }
    // The command line asked for help or named a file that is missing: the
    // window is not shown.
    bool EndsAtOnce() const { return m_endsAtOnce; }

    // The status bar's pane 1 and the panes' enabled state by the current user.
    void ShowCurrentUser();
    // The menu states of the popup at a top-level position, as it opens.
    void UpdateMenu(int position);
    // Opens a project file into the one project: the screens follow its
    // programs (messages tell how, when asked), the path may join the recent
    // files, playback starts again. A file that does not load leaves one
    // empty program per screen and no path. The status of the load.
    HRESULT OpenProject(const QString& path, bool addToRecent, bool messages);
    // One empty program per screen, no path.
    void NewProject();
    // Asks to save a modified project: false when the caller must stop
    // (Cancel, or a save that did not happen).
    bool AskSaveIfModified();
    // The caption: the title, the file's name or "new", " *" when modified.
    void UpdateTitle();
    const QString& ProjectPath() const { return m_projectPath; }
    // The file commands: New, Open, Open template, Save, Save As and the
    // recent entries (index 0-3; a file gone is dropped from the list).
    void FileNew();
    void FileOpen();
    void FileOpenTemplate();
    void FileSave();
    void FileSaveAs();
    void OpenRecentFile(int index);
    CMainHotKeys* HotKeys() const { return m_hotKeys; }

    // Screen windows over the LED area: one per program, index = screen
    // index (MainDialogScreens.cpp).
    void FillProgramsForScreens();
    HRESULT CreateScreenWnds();
    HRESULT CreateScreenWnd(int32_t index);
    void DestroyScreenWnds();
    // One plain popup per layout entry, created or destroyed to match.
    void SyncPreviewWnds(const QList<QRect>& layout);
    void ShowScreenWnds(bool show);
    QSize GetMaxScreenWndSize() const;
    // 0 accepted, 1 nothing to do, E_FAIL refused.
    HRESULT CheckScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                               bool quiet);
    HRESULT SetScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height, bool quiet);
    HRESULT SetScreenCount(int32_t count);
    void ArrangeScreenWndsOnMonitors();
    int32_t ScreenWndCount() const { return int32_t(m_screenWnds.size()); }
    lt::output::CScreenWnd* ScreenWnd(int32_t index) const;
    const std::vector<std::unique_ptr<QWindow>>& PreviewWnds() const { return m_previewWnds; }
    void SetPlaybackHooks(ScreenPlaybackHooks hooks) { m_playback = std::move(hooks); }
    // Playback, show modes and the sending engine (MainDialogPlayback.cpp).
    CPlaybackControl* Playback() const { return m_playbackControl.get(); }
    // What the storage recorder calls back; the recording commands set its
    // screen.
    CZk4StorageCallbacker* StorageCallbacker() const { return m_storage.get(); }
    // The engine's events, the timers and the sending-card watch
    // (MainDialogEvents.cpp).
    CMainTimers* Timers() const { return m_timers; }
    CSendingCardWatch* SendingCardWatch() const { return m_watch.get(); }
    IClientsCenter* ClientsCenter() const { return m_clients; }
    CMainTray* Tray() const { return m_tray; }
    // A play mode asked for from outside: 1265 may refuse it, else it is
    // stored and applied (1264).
    void SetPlayModeByRequest(int32_t mode);
    // After a change of play mode: layout, status, tool bar and playback.
    void ApplyPlayMode();
    void ShowAlarmIcon(int icon);
    void ShowMonitoringButton(bool show);
    // The administration callback the library is initialised with, and how
    // it is told to hand out its own copy of the parameter set; set by the
    // callback's module (none until then: the library's dialogs do not open).
    void SetAdminCallback(IScreenSetupCallback* callback, std::function<void(bool)> editOwnCopy);
    // The library's receiving-card settings over the callback's own copy of
    // the parameter set; an LED test show ends first.
    void ShowRcvSettingFromMain();
    // The library's monitoring dialog (the monitoring button): its status,
    // or the library's failure.
    HRESULT ShowMonitoringFromMain();
    // The administration and calibration callbacks and the card
    // preparations, made with the window.
    CScreenSetupCallbacker* AdminCallbacker() const { return m_adminCb.get(); }
    CHueTuneCallbacker* HueTuneCallbacker() const { return m_hueTune.get(); }
    CCardOperations& CardOps() { return *m_cardOps; }
    // After the sending mode changed: the project marked modified, the frame
    // period, the play-mode pane and playback restarted.
    void ApplyPlayModeChange();
    // The receiving-card map on the wall, through the hooks the LED test
    // module sets (none: E_FAIL).
    struct SCardMapHooks {
        std::function<HRESULT(CRcvLayout*)> begin;
        std::function<HRESULT()> end;
    };
    void SetCardMapHooks(SCardMapHooks hooks) { m_cardMap = std::move(hooks); }
    HRESULT BeginCardMapShow(CRcvLayout* layout);
    HRESULT EndCardMapShow();
    // The LED test window of the running show, or null.
    lt::ledtestdlg::CLedTest* LedTestWindow() const;
    // Commands with handling of their own (CommandRows.cpp, MainLayout.cpp).
    CZk4Config& Config() const { return m_config; }
    // Playing pauses, paused plays on; anything else does nothing.
    void OnPause();
    void OnStop();
    // Everything stopped, the program started anew and this one ended.
    void RestartApp();
    // ask: the question first (when boxes are allowed); then the save question.
    void RestartSoftware(bool ask);
    bool IsCompact() const { return m_compact; }
    void SwitchCompactLayout();
    int CompactHeight() const;
    void SwitchPageSearch();
    bool IsPageSearchShown() const { return m_pageSearchShown; }
    void TileScreenWnds();
    void CascadeScreenWnds();
    // The tool-bar states and the title (which follows the modified flag
    // many parts set): after each command and message and every 200 ms.
    void UpdateIdleStates();
    // The daemon's name for this window; 0 without a daemon link.
    uint32_t DaemonWindow() const;
    // The card-state detector off while the sending card is detected, then
    // back as it was.
    void PauseCardDetector();
    void ResumeCardDetector();
    // One complete message of the local agent (UI thread), answered through
    // the connection that brought it: open and play, close, capture a
    // screen, the device state, the screen power. Its status; 0xE0830001
    // for a state query before the screen power is known (no answer then).
    HRESULT OnAgentMessage(CLQdClient& agent, const uint8_t* message);
    // The frame receiver's capture hook (render threads): a frame of screen
    // completes a pending capture of that screen, sent on the window's thread.
    void ServeAgentCapture(int32_t screen, const uint8_t* pixels, int32_t byteCount);
    // Called before an agent connection is destroyed: nothing more is sent
    // through it.
    void ForgetAgent(CLQdClient* agent);
    // A drive mounted at root (ending in '/'), with USB playback on: plays
    // the project its "PlayConfig.ini" names, from the drive or from a copy.
    void PlayFromUsbDrive(const QString& root);
    // A drive gone, with USB playback on: an open project of it stops and a
    // new one starts.
    void OnUsbDriveRemoved(const QString& root);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Minimised: to the tray where there is one.
    void changeEvent(QEvent* event) override;

private:
    friend void RegisterShellCommands(lt::ui::WindowTables& tables, CMainDialog& window);
    friend void RegisterMainMessages(lt::ui::WindowTables& tables, CMainDialog& window);
    friend void RegisterEditorMessages(lt::ui::WindowTables& tables, CMainDialog& window);
    friend intptr_t PlayPreview(CMainDialog& window, IPrjNode* node);
    friend void RegisterCommandRows(lt::ui::CommandTable& table, CMainDialog& window);
    friend class CMainCommandHost;

    void OnInitDialog();
    // What the screen and preview windows ask of the main window.
    lt::output::ScreenWndHost OutputWndHost();
    void OnCommand(int command);
    // The recent files and the title's refresh (MainProjectFiles.cpp); the
    // hot keys (MainHotKeys.cpp).
    void InitProjectFiles();
    void InitHotKeys();
    void Inform(const QString& key);
    void UpdateScrollTextDurations();
    // Saves, then takes path as the project's (its name with the extension
    // when named, else the file's title) and puts it first in the recent files.
    bool SaveTo(const QString& path, bool named);
    // The close box's questions and the wall blacked out; false keeps the window.
    bool MayClose();
    // Opens a file the user chose; says so when it does not load.
    void OpenOrTell(const QString& path, bool addToRecent);
    // Opens a file and plays it (1271, the command line).
    HRESULT OpenAndPlay(const QString& path, bool messages);
    // The project's folder with its "/", or empty for an unsaved project.
    QString ProjectFolder() const;
    void OnDestroy();
    void ReportWindow();
    // Makes the screen windows, once, and plays what waits for them.
    void OpenScreenWnds();
    void ProbeGraphics();
    // Plays the command-line project and says whether it plays.
    void PlayOpenedProject();
    // Plays the project just opened once its media are open and the screen
    // windows made.
    void PlayWhenReady();
    void ShowPlayModePane();
    void SwitchUser();
    void ManageUsers();
    void RegisterWithDaemon();
    void TellDaemon(int text);
    // The agent's pending capture (MainAgent.cpp) and the drives watched for
    // USB playback (MainUsbPlay.cpp).
    struct SAgentCapture;
    std::unique_ptr<SAgentCapture> m_capture;
    void InitAgentCapture();
    void EndAgentCapture();
    void SendCaptureLater(CLQdClient* agent, QByteArray answer, uint64_t epoch);
    CUsbDriveWatch* m_usbDrives = nullptr;  // a child of the window
    void InitUsbPlay();
    int32_t PlayMode() const;
    void StopOutput();
    void RestartOutput();
    void CommandToActiveScreenWnd(int32_t id);
    int32_t FirstProgramPageCount() const;
    ToolBarState BarState() const;

    CZk4Config& m_config;
    // Before the members whose going may still send the window a message.
    lt::ui::WindowTables m_tables{QStringLiteral("main window")};
    MainDialogOptions m_options;
    QString m_title;
    QMenuBar* m_menu = nullptr;
    CTrueColorToolBar* m_toolBar1 = nullptr;
    CTrueColorToolBar* m_toolBar2 = nullptr;
    lt::editor::CProjectTree* m_tree = nullptr;
    lt::editor::CPropertiesContainer* m_properties = nullptr;
    QLineEdit* m_pageSearch = nullptr;
    CPageSearch* m_pageSearchList = nullptr;  // a child of the edit
    CButtonST* m_realDec = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panes[4] = {};
    std::unique_ptr<SystemInhibit> m_inhibit;
    std::unique_ptr<CDaemonLink> m_daemon;
    CDaemonRegistration* m_registration = nullptr;  // a child of the window
    // The local agent's connection (MainRemoteControl.cpp): made at start-up,
    // followed on 1324, gone before the window.
    std::unique_ptr<lt::remote::CAgentClient> m_agent;
    void InitRemote();
    void FollowAgentSetting();
    void EndRemote();
    lt::ComPtr<IProject> m_project;
    QString m_projectPath;
    bool m_modified = false;
    bool m_reported = false;
    bool m_destroyed = false;
    bool m_endsAtOnce = false;
    bool m_initialising = true;
    CMainHotKeys* m_hotKeys = nullptr;  // a child of the window
    std::vector<std::unique_ptr<lt::output::CScreenWnd>> m_screenWnds;
    std::vector<std::unique_ptr<QWindow>> m_previewWnds;
    bool m_screenWndsVisible = true;
    // The screen windows are made once the main window is on screen (or
    // minimised, or never shown): they load the GL driver. The command-line
    // project, its media opened before, waits for them.
    bool m_screensOpen = false;
    bool m_playWhenOpen = false;
    ScreenPlaybackHooks m_playback;
    // The irregular areas of the screens, read at start; the sender reads them.
    std::unique_ptr<CAllotypeData> m_allotype;
    std::unique_ptr<CPlaybackControl> m_playbackControl;
    std::unique_ptr<CZk4StorageCallbacker> m_storage;  // destroyed before the playback
    std::unique_ptr<CSerialPortCreator> m_portCreator;
    void InitPlayback();
    void SetRenderProject();
    void InitEvents();
    void EndEvents();
    CMainTimers* m_timers = nullptr;  // a child of the window
    std::unique_ptr<CSendingCardWatch> m_watch;
    IClientsCenter* m_clients = nullptr;
    CMainTray* m_tray = nullptr;            // a child of the window
    CPortDevices* m_portDevices = nullptr;  // a child of the window
    std::unique_ptr<lt::output::CRcvCardRecorder> m_rcvRecorder;
    int32_t m_detectorWasEnabled = -1;  // -1: not paused
    IScreenSetupCallback* m_adminCallback = nullptr;
    std::function<void(bool)> m_editOwnCopy;
    std::unique_ptr<CScreenSetupCallbacker> m_adminCb;
    std::unique_ptr<CHueTuneCallbacker> m_hueTune;
    std::unique_ptr<CCardOperations> m_cardOps;
    SCardMapHooks m_cardMap;
    void InitCallbackers();
    // The LED test window (MainLedTest.cpp): made and destroyed with the show.
    QPointer<QDialog> m_ledTestWindow;
    void ShowLedTestWindow(int32_t type);
    void CloseLedTestWindow();
    // Commands and layouts.
    void InitLayout();
    void RunHardwareMaintenance();
    void RunCalibration(bool chroma);
    void RunStorageRecording(long (*record)(IZk4StorageCallbacker*), bool checkProgram);
    bool IsPlaying() const;
    bool m_compact = false;
    bool m_pageSearchShown = false;
    QSize m_fullSize;
    QTimer* m_idle = nullptr;  // a child of the window
};

}  // namespace lt::shell
