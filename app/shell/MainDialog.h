// CMainDialog: the one main window. A thin owner: the project, the panes,
// menus, tool bars and status bar; each concern lives in its own file
// (MainMenu, MainToolBars, ProjectPanes). Run modally by the application.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>
#include <memory>

#include "lt/unknown.h"
#include "showmodel/PrjNode.h"

class QLabel;
class QLineEdit;
class QMenuBar;
class QStatusBar;
class CButtonST;
class CTrueColorToolBar;
class CZk4Config;
class CDaemonLink;

namespace lt::shell {

class CProjectTree;
class CPropertiesContainer;
class SystemInhibit;

struct MainDialogOptions {
    QString file;  // the project named on the command line
    bool noMessageBoxes = false;
    bool help = false;
    bool noRecover = false;  // "norecover" in the command line
    bool direct3dUsable = true;
};

// Parses the command line: "-s"/"/s" (any parameter starting with s after
// the flag mark) sets noMessageBoxes, "?" help, the first plain parameter is
// the file; "norecover" anywhere sets noRecover.
MainDialogOptions ParseCommandLine(const QStringList& arguments);

class CMainDialog : public QDialog {
    Q_OBJECT
public:
    CMainDialog(CZk4Config& config, MainDialogOptions options, QWidget* parent = nullptr);
    ~CMainDialog() override;

    QMenuBar* MenuBar() const { return m_menu; }
    CTrueColorToolBar* FirstToolBar() const { return m_toolBar1; }
    CTrueColorToolBar* SecondToolBar() const { return m_toolBar2; }
    CProjectTree* ProjectTree() const { return m_tree; }
    QWidget* PropertyPane() const;
    IProject* Project() const { return m_project.Get(); }
    const QString& Title() const { return m_title; }
    // The command line asked for help or named a file that is missing: the
    // window is not shown.
    bool EndsAtOnce() const { return m_endsAtOnce; }

    // The status bar's pane 1 and the panes' enabled state by the current user.
    void ShowCurrentUser();
    // The menu states of the popup at a top-level position, as it opens.
    void UpdateMenu(int position);
    // Opens a project file into the tree; false (with its message unless
    // quiet) when it cannot be read.
    bool OpenProject(const QString& path, bool quiet);
    void NewProject();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    void OnCommand(int command);
    void OnDestroy();
    void ReportWindow();
    void SwitchUser();
    void ManageUsers();
    void RegisterWithDaemon();
    void TellDaemon(int text);

    CZk4Config& m_config;
    MainDialogOptions m_options;
    QString m_title;
    QMenuBar* m_menu = nullptr;
    CTrueColorToolBar* m_toolBar1 = nullptr;
    CTrueColorToolBar* m_toolBar2 = nullptr;
    CProjectTree* m_tree = nullptr;
    CPropertiesContainer* m_properties = nullptr;
    QLineEdit* m_pageSearch = nullptr;
    CButtonST* m_realDec = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_panes[4] = {};
    std::unique_ptr<SystemInhibit> m_inhibit;
    std::unique_ptr<CDaemonLink> m_daemon;
    lt::ComPtr<IProject> m_project;
    QString m_projectPath;
    bool m_modified = false;
    bool m_reported = false;
    bool m_destroyed = false;
    bool m_endsAtOnce = false;
    qint64 m_creationMs = 0;
};

}  // namespace lt::shell
