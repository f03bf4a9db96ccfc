// The database editor: the modal dialog that builds a set of database tables
// (".dbs") over an open connection. Each table is a statement and a stored
// layout of its result: row heights, column widths, which result columns
// show in which order, fonts, colours, merged areas. Texts are never stored;
// they are read from the database whenever a table is shown.
//
// While it runs, each listed table lives in a working file under
// GetModuleFolder() + "Temp/"; the set file is put together from them and
// replaced only when every part was written. Interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "ltapp/editor/tables/TableEdit.h"
#include "zk4common/DBSource.h"

class QListWidget;
class QPushButton;

namespace lt::editor {

class CDatabaseExtend2;
class CDBTableSelector;
class CDatabaseTableNewDlg;

class CDBEdit final : public CTableEditorBase {
    Q_OBJECT
public:
    static constexpr int kDialogId = 1566;
    static constexpr int kMaxStatement = 2047;
    static constexpr int kMaxName = 255;

    explicit CDBEdit(QWidget* parent = nullptr);
    ~CDBEdit() override;

    // Set by the caller before the dialog runs (path empty for a new set);
    // path, showName and showHeader are read afterwards. The connection is
    // the caller's and stays open for the whole run.
    CDatabaseExtend2* connection = nullptr;
    CDBSource source;
    QString path;

    QStringList statements;  // per listed table, in list order
    int32_t current = -1;    // the table shown
    QString currentStatement = QStringLiteral("SELECT * FROM ");
    std::vector<int> columnMap;   // the shown table's; empty for none
    std::vector<uint8_t> hidden;  // per table column: 1 when its width is 0
    int32_t hideColumn = 0;
    int32_t columnWidth = 0;

    // A set read only in part (a table cut short, a working file not made):
    // told at opening, and the next save asks for a new file, since writing
    // over the old one would drop the unread tables.
    bool ReadWhole() const { return m_readWhole; }

    void LoadDatabaseFile();
    void AddChosenTables(const QStringList& names);
    // false, with nothing changed, when the file cannot be read whole.
    bool LoadWorkingTable(const QString& file);
    // The grid as the working file of list entry index, under that entry's
    // name and statement.
    bool WriteWorkingTable(int index);
    // Inside Temp whatever the name: bytes outside [A-Za-z0-9_.-] are
    // percent-encoded, and a name longer than 200 bytes so is its SHA-256.
    QString WorkingTablePath(int index) const;
    static QString WorkingFileName(const QString& tableName);
    // 0 when a path was chosen, E_ABORT when cancelled.
    HRESULT AskDatabasePath();
    bool WriteDatabaseFile();
    // The shown table to its working file, then the set file (asking for a
    // path when there is none); false on any failure, which is told.
    bool Save();

    void MoveColumnsLeft();
    void MoveColumnsRight();

    // The controls' work, also reached through them.
    void OnSave();
    void OnAddTable();
    void OnEditTable();
    void OnDeleteTable();
    void OnTableSelected(int index);
    void OnColumnChosen(int index);
    void OnHideColumn(bool hide);
    void OnColumnWidth(const QString& text);
    // The close box.
    void OnClose() override;

    QListWidget* TableList() const { return m_tables; }
    QComboBox* ColumnList() const { return m_columns; }
    QCheckBox* HideBox() const { return m_hide; }
    QLineEdit* WidthEdit() const { return m_width; }

    // How the chooser and the table dialog run (tests answer them); empty
    // runs them modally.
    std::function<int(CDBTableSelector&)> runSelector;
    std::function<int(CDatabaseTableNewDlg&)> runTableDialog;

private:
    // The set file path names, or the tables chosen over the connection;
    // false when the chooser was cancelled.
    bool LoadContent() override;
    // The table dialog over the connection's proposals, for list entry index
    // (-1: a new table); false when it was cancelled, found nothing to
    // propose for a new table, or its statement or name was refused. name:
    // the list's name for the table.
    bool AskTable(int index, QString& name, QString& statement);
    QString TableName(int index) const;
    // Shows list entry index as switching does; the shown one is written
    // first when writeShown.
    void ShowTable(int index, bool writeShown);
    void SelectQuietly(int index);
    void ResetGrid();
    void RenewHidden();
    void SetColumnNames(const QStringList& names);
    void ShowChosenColumn(int column);
    int ChosenColumn() const;
    // The connection's table names and a select-all statement for each.
    QStringList Proposals(QStringList& names);
    // false, after its message, for a statement that does not open or is
    // too long to store.
    bool CheckStatement(const QString& statement);
    // true, after its message, when another entry than except has the name.
    bool NameTaken(const QString& name, int except);
    // The shown entry (current) takes the statement's whole result.
    void FillFromStatement(const QString& statement);
    void TellNotSaved(const QString& file);
    void MoveColumns(bool left);

    QListWidget* m_tables;
    QComboBox* m_columns;
    QCheckBox* m_hide;
    QLineEdit* m_width;
    QString m_writeError;
    bool m_readWhole = true;
};

}  // namespace lt::editor
