// The editors of a timed command table: CAction (resource 200) lists a
// table's records and adds, edits and deletes them; COMADD_EDIT (resource
// 207) edits one record. The main window opens CAction on the local
// player's table, the player dialogs on a copy of a remote player's table,
// which they send afterwards. Both run modally on the interface thread.
//
//   CAction dialog(table, remote, config, parent);
//   dialog.exec();
//   if (dialog.Changed()) table.Save();
//   if (dialog.SendFlag()) ... send table.Path() ...
#pragma once

#include <QDialog>
#include <QStringList>
#include <array>
#include <cstdint>

class CTimingCmdTable;
class CZk4Config;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;
struct TimeData;

namespace lt::remote {

class COMADD_EDIT : public QDialog {
public:
    // A new record: the first command, the current time and day, no limits.
    explicit COMADD_EDIT(QWidget* parent = nullptr);

    // The command names offered, in list order.
    static const QStringList& OfferedCommands();

    // For editing: takes the record's times, limits, command and value. A
    // command the list does not offer leaves none selected.
    void LoadFrom(const TimeData& record);
    // Writes the editor back: times, limits, the chosen command with a new
    // parameter. With none chosen the record keeps its command.
    void StoreInto(TimeData& record) const;

    // A child by its control number, or null.
    template <class W>
    W* Control(int id) const {
        return dynamic_cast<W*>(FindControl(id));
    }
    // -1 when none is selected.
    int SelectedIndex() const;
    QString Value() const;

    // The handlers, reachable for the tests as the controls reach them.
    void OnCommandChosen(int index);
    void OnChooseFile();
    // OK: checks the value first.
    void accept() override;

private:
    QWidget* FindControl(int id) const;
    QString SelectedName() const;
    void ApplyValueControls();
    void EnableLimits();

    QComboBox* m_command = nullptr;
    QTimeEdit* m_time = nullptr;
    QRadioButton* m_anyDate = nullptr;
    QRadioButton* m_dateRange = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QRadioButton* m_anyDay = nullptr;
    QRadioButton* m_someDays = nullptr;
    std::array<QCheckBox*, 7> m_days{};
    QLabel* m_valueLabel = nullptr;
    QLineEdit* m_value = nullptr;
    QPushButton* m_choose = nullptr;
};

class CAction : public QDialog {
public:
    // remote 1: a copy for the direct connection, whose own enable flag the
    // check box shows; 0: the local table or a copy sent by FTP, for which it
    // shows the settings' timed-command switch. The table is not owned; the
    // local player's table (the one with a state path) is not sent, so it
    // has no Send button.
    CAction(CTimingCmdTable& table, int32_t remote, CZk4Config& config, QWidget* parent = nullptr);

    // Set by every add, edit, delete and delete-all: the maker saves.
    bool Changed() const { return m_changed; }
    // Set by the Send button.
    bool SendFlag() const { return m_send; }

    template <class W>
    W* Control(int id) const {
        return dynamic_cast<W*>(FindControl(id));
    }
    QTableWidget* List() const { return m_list; }
    // The texts of a row's columns.
    QStringList RowTexts(int row) const;
    // The record a row shows; null once the table no longer holds it.
    TimeData* RowRecord(int row) const;

    // The handlers, reachable for the tests as the controls reach them.
    // Add and Edit run an editor modally.
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnDeleteAll();
    void OnSwitch(bool on);
    void SortByTime();
    void OnSend();
    // Every way of closing ends here, as OK; a switch left off with records
    // in the list is asked about first.
    void done(int result) override;

private:
    QWidget* FindControl(int id) const;
    bool SwitchOn() const;
    void SetRowTexts(int row, const TimeData& record);
    // Keeps the record a row shows, with the table's generation.
    void Track(int row, TimeData* record);
    void Renumber(int fromRow);
    int SelectedRow() const;

    CTimingCmdTable& m_table;
    const int32_t m_remote;
    CZk4Config& m_config;
    QTableWidget* m_list = nullptr;
    QCheckBox* m_switch = nullptr;
    QPushButton* m_sendButton = nullptr;
    bool m_changed = false;
    bool m_send = false;
};

}  // namespace lt::remote
