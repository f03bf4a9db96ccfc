// The transfer task list (dialog 362): the transfer tasks the clients centre
// keeps for one player or FTP site, refreshed every second, with a context
// menu that pauses, resumes and deletes a task. The caller sets ftp and
// shown, runs it with exec() and reads nothing back: it acts through the
// centre itself. The centre belongs to the caller and may be null, which
// leaves every command without effect. Interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <vector>

#include "lt/guid.h"
#include "walllink/ClientsCenter.h"

class CZk4Config;
class QComboBox;
class QMenu;
class QTableWidget;
class QTimer;

namespace lt::remote {

class CDlgTranTaskInfo final : public QDialog {
public:
    static constexpr int kDialogId = 362;
    static constexpr int kRefreshPeriodMs = 1000;
    // The context menu's commands, kept as its actions' data.
    enum MenuCommand { kPause = 33308, kResume = 33309, kDelete = 33310 };

    // config: the settings whose players (or FTP sites) the combo box lists.
    CDlgTranTaskInfo(CZk4Config& config, IClientsCenter* centre, QWidget* parent = nullptr);
    ~CDlgTranTaskInfo() override;

    // Set before exec(): list the settings' FTP sites and ask the centre for
    // their tasks; the entry to show first (all zero: the first). Once open,
    // shown follows the entry chosen in the combo box.
    bool ftp = false;
    GUID shown{};

    // The task list's texts: a size in bytes, KB, MB or GB, and a task's progress.
    static QString SizeText(int64_t bytes);
    static QString ProgressText(const STranTask& task);

    QComboBox* Entries() const { return m_entries; }
    QTableWidget* Tasks() const { return m_tasks; }
    // Fetches the shown entry's tasks and rewrites the rows; nothing changes
    // when nothing is shown or the fetch fails. The timer calls it.
    void Refresh();
    // The context menu for a row (-1: none, every item disabled), null when
    // the row's task cannot be fetched. Its items act on that task.
    std::unique_ptr<QMenu> MenuFor(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Open();
    void ChooseEntry(int index);
    void ShowMenuAt(const QPoint& at);
    void OnPause();
    void OnResume();
    void OnDelete();
    HRESULT FetchTask(const GUID& task, STranTask& out) const;

    CZk4Config& m_config;
    IClientsCenter* m_centre;
    QComboBox* m_entries;
    QTableWidget* m_tasks;
    QTimer* m_timer;
    std::vector<GUID> m_entryIds;  // of the combo box's lines
    std::vector<std::unique_ptr<STranTask>> m_records;
    GUID m_menuTask{};
    bool m_opened = false;
};

}  // namespace lt::remote
