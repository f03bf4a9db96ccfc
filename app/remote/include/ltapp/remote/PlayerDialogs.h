// The two player dialogs: the remote players dialog (resource 263) for the
// players reached over the player connection, and the FTP players dialog
// (resource 1570) for those reached through an FTP server. Each lists its
// entries of the settings with their states, adds, edits and deletes them,
// connects them and sends them work through the main window's clients
// centre, which may be null (everything that needs it then does nothing).
//
// Each dialog watches the centre from its construction to its destruction.
// The centre calls the watcher slots on its own threads under its lock: they
// only post copies of what they were told to the dialog's thread, where the
// report handlers below take them; reports still queued when the dialog goes
// are dropped with it. Everything else runs on the interface thread.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "ltapp/remote/RemoteServerSettings.h"
#include "walllink/ClientsCenter.h"

class CRemoteConfig;
class CTdnCommand;
class CZk4Config;
class QPushButton;
class QTableWidget;
class QTimer;

namespace lt::remote {

// What the two dialogs share; the kind of entry decides the rest.
class CPlayersDlg : public QDialog, public IClientsCenterWatcher {
public:
    static constexpr int kRefreshPeriodMs = 300;
    // What one kind of dialog is made of.
    struct SButton {
        int id;
        const char* caption;
    };
    struct SColumn {
        const char* key;
        int width;
    };
    struct SKind {
        int dialogId;
        CRemoteServerSettings::Mode mode;
        std::span<const SColumn> columns;
        std::span<const SButton> buttons;
        // The status key of each state the centre answers; others show nothing.
        std::span<const char* const> stateKeys;
        // The state in which the send buttons work.
        int32_t readyState;
        // Enabled only while at most one row is selected.
        std::span<const int> singleButtons;
        // Enabled only for a first selected entry in the ready state.
        std::span<const int> sendButtons;
        const char* deleteWithoutSelectionKey;
        // The dialog's list of the settings; append and erase save.
        int32_t (CZk4Config::*count)() const;
        CRemoteConfig* (CZk4Config::*at)(int32_t) const;
        void (CZk4Config::*append)(CRemoteConfig*);
        void (CZk4Config::*erase)(int32_t);
        // The centre's operations on an entry by its GUID.
        HRESULT (IClientsCenter::*remove)(const GUID*);
        HRESULT (IClientsCenter::*connect)(const GUID*);
        HRESULT (IClientsCenter::*resetAll)();
        HRESULT (IClientsCenter::*state)(const GUID*, int32_t*);
    };

    ~CPlayersDlg() override;

    template <class W>
    W* Control(int id) const {
        return dynamic_cast<W*>(FindControl(id));
    }
    QPushButton* Button(int id) const;
    // The centre the dialog was given (not owned).
    IClientsCenter* Centre() const { return m_centre; }
    // The list control 1941: row i shows entry i of the dialog's list.
    QTableWidget* List() const { return m_list; }
    QStringList RowTexts(int row) const;
    // The entry of the first selected row, or null.
    CRemoteConfig* SelectedEntry() const;

    // The handlers, reachable for the tests as the buttons reach them.
    void OnConnect();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    // The choosers, then the sending below.
    void OnSendCommand();
    void OnSendProject();
    // The timed-table editor over program folder + "action_remote.dat";
    // a changed table is saved there, and sent when the editor asks.
    void OnSendTable();
    // The transfer task list of the selected entry (all zero without one).
    void OnTaskList();
    // Asks the centre for every entry's state and shows it.
    void RefreshRows();

    // After the command chooser: sends the command to the selected entry.
    virtual void SendChosenCommand(const CTdnCommand& command) = 0;
    // After the project chooser: sends the project to the selected entry
    // with a new task GUID.
    virtual void SendChosenProject(const QString& project, const QString& target, bool play) = 0;

    // The watcher slots do nothing unless a dialog says otherwise: 1.
    HRESULT OnConnectionChanged(const GUID*) override { return 1; }
    HRESULT OnLoggedOn(const GUID*, int32_t, const int32_t*) override { return 1; }
    HRESULT OnStatusRecord(const GUID*, const GUID*, uint32_t) override { return 1; }
    HRESULT OnDataBlock(const GUID*, const uint8_t*) override { return 1; }
    HRESULT OnBlockResult(const GUID*, int32_t) override { return 1; }
    HRESULT OnFileResult(const GUID*, int32_t) override { return 1; }
    HRESULT OnPlayerValues(const GUID*, uint32_t, uint32_t) override { return 1; }
    HRESULT OnFtpConnectionChanged(const GUID*) override { return 1; }
    HRESULT OnFtpEvent(const GUID*) override { return 1; }

protected:
    CPlayersDlg(const SKind& kind, CZk4Config& config, IClientsCenter* centre, QWidget* parent);
    // The most derived constructor and destructor call these, so that the
    // centre never calls a slot of a dialog half made or half gone.
    void Start();
    void Stop();

    // The centre's record of an entry differs by kind.
    virtual void CentreAdd(const CRemoteConfig& entry) = 0;
    virtual void CentreUpdate(const CRemoteConfig& entry) = 0;
    // The saved table file to the entry.
    virtual void CentreSendTable(const CRemoteConfig& entry, const QString& path) = 0;

    int Count() const;
    CRemoteConfig* At(int index) const;
    // 1 when the centre cannot tell.
    int32_t CentreState(const GUID& id);
    // The selected entry, or null after saying one must be selected first.
    CRemoteConfig* SelectedOrSay() const;
    int RowOf(const GUID& id) const;
    void RefreshRow(int row);
    void SetRowTexts(int row);
    void Post(std::function<void()> report);
    void EnableForSelection();
    QWidget* FindControl(int id) const;
    void Renumber();

    const SKind& m_kind;
    CZk4Config& m_config;
    IClientsCenter* m_centre;
    QTableWidget* m_list = nullptr;
    QTimer* m_timer = nullptr;

private:
    bool m_watching = false;
};

// Dialog 263: the players of the settings' remote list.
class CRemoteOp final : public CPlayersDlg {
public:
    CRemoteOp(CZk4Config& config, IClientsCenter* centre, QWidget* parent = nullptr);
    ~CRemoteOp() override;

    void OnRemoteDesktop();
    void OnSendFiles();
    void OnSendFolder();
    void SendChosenCommand(const CTdnCommand& command) override;
    void SendChosenProject(const QString& project, const QString& target, bool play) override;
    void SendChosenFiles(const QStringList& files, const QString& target);
    void SendChosenFolder(const QString& source, const QString& target);

    // The report handlers (on the dialog's thread).
    // loggedOn: the player logged on with its screens' text, else its
    // connection changed. Reports for players not listed are dropped.
    void OnPlayerReport(const GUID& player, bool loggedOn, const QString& screenSize);
    void OnCommandResult(const GUID& player, const GUID& record, int32_t value);
    void OnTableResult(int32_t result);
    // "(w,h) " for each of the first eight screens.
    static QString ScreenSizeText(int32_t count, const int32_t* sizes);

    HRESULT OnConnectionChanged(const GUID* player) override;
    HRESULT OnLoggedOn(const GUID* player, int32_t screenCount, const int32_t* sizes) override;
    HRESULT OnStatusRecord(const GUID* player, const GUID* record, uint32_t value) override;
    HRESULT OnFileResult(const GUID* player, int32_t result) override;

private:
    void CentreAdd(const CRemoteConfig& entry) override;
    void CentreUpdate(const CRemoteConfig& entry) override;
    void CentreSendTable(const CRemoteConfig& entry, const QString& path) override;
};

// Dialog 1570: the FTP sites of the settings' FTP relay list. An entry's LED
// name is its player's folder on the server.
class CFtpTransDlg final : public CPlayersDlg {
public:
    CFtpTransDlg(CZk4Config& config, IClientsCenter* centre, QWidget* parent = nullptr);
    ~CFtpTransDlg() override;

    // Writes the command to program folder + "temp/<GUID>.xml" and has the
    // centre upload it as the site's next command file.
    void SendChosenCommand(const CTdnCommand& command) override;
    void SendChosenProject(const QString& project, const QString& target, bool play) override;

    // The report handler: E_FAIL for a site not listed.
    HRESULT OnSiteReport(const GUID& site);

    HRESULT OnFtpConnectionChanged(const GUID* site) override;
    HRESULT OnFtpEvent(const GUID* site) override;

private:
    void CentreAdd(const CRemoteConfig& entry) override;
    void CentreUpdate(const CRemoteConfig& entry) override;
    void CentreSendTable(const CRemoteConfig& entry, const QString& path) override;
};

}  // namespace lt::remote
