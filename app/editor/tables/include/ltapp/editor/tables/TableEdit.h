// The table editor: the modal dialog that creates and edits one table file
// (".tbs") in a grid whose row 0 and column 0 are the headers, with the
// table's name, fonts, colours, alignment, sizes, merged areas, line width
// and colour; tables are also imported from other table files and from
// spreadsheets. Its two small dialogs add and delete rows or columns. The
// grid and its formatting are shared with the database editor.
// Interface thread only.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <cstdint>
#include <functional>

#include "lt/compat.h"
#include "zk4common/TableFile.h"

class CButtonColor;
class CCustomFont;
class CGridCtrl;
class CListTables;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QRadioButton;

namespace lt::editor {

// The name box: a line edit drawn in a logical font and its own colours.
class CEditExtend final : public QLineEdit {
public:
    explicit CEditExtend(QWidget* parent = nullptr);
    void SetLogFont(const LOGFONTW& font);
    const LOGFONTW& GetLogFont() const { return m_font; }
    void SetColors(COLORREF text, COLORREF back);
    COLORREF TextColor() const { return m_text; }
    COLORREF BackColor() const { return m_back; }

private:
    LOGFONTW m_font;
    COLORREF m_text = 0, m_back = 0x00FFFFFF;
};

// Dialog 191: what to add, where, and how many.
class CAddTableItem final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 191;
    explicit CAddTableItem(QWidget* parent = nullptr);

    bool columns = false;  // radio 1030 (else rows, 1029)
    bool atEnd = false;    // radio 1032 (else the current place, 1031)
    int32_t count = 1;     // edit 1003

    QRadioButton* RadioButton(int id) const;
    QLineEdit* CountEdit() const { return m_count; }
    void accept() override;

private:
    void Show();
    QRadioButton *m_rows, *m_columns, *m_current, *m_end;
    QLineEdit* m_count;
};

// Dialog 192: delete the selected rows (1029, the default) or columns (1030).
class CDelTabItem final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 192;
    explicit CDelTabItem(QWidget* parent = nullptr);
    bool columns = false;
    QRadioButton* RadioButton(int id) const;
    void accept() override;

private:
    QRadioButton *m_rows, *m_columns;
};

// What the table editor and the database editor share: the grid, whose row
// 0 and column 0 are the headers, the name box and the two font pickers, the
// line width and colour, row and column spacing, merge, split and automatic
// size, and the selection's format shown in the cell picker. The grid starts
// as a new table: 8 rows by 7 columns, white text on black.
class CTableEditorBase : public QDialog {
    Q_OBJECT
public:
    // More cells than this are refused (from a file's head or a sheet)
    // before the grid grows.
    static constexpr int64_t kMaxCells = 4194304;

    ~CTableEditorBase() override;

    // The set-up, once: the texts and the new table, what the editor opens
    // with, then the pickers. false when the opening or a picker fails; the
    // dialog has then ended with Rejected. exec runs it first and answers
    // Rejected then.
    bool Init();
    int exec() override;
    // The close box, Escape and the window's close all come here.
    virtual void OnClose() = 0;

    // Set by the caller before the dialog runs, read afterwards.
    int32_t showName = 1;
    int32_t showHeader = 1;
    int32_t modified = 1;
    int32_t rowSpacing = 25;
    int32_t columnSpacing = 100;
    int32_t lineWidth = 1;

    void ReadSelectionFormat();
    void OnFontPickerChanged(uint32_t what, CCustomFont* picker);
    void OnMerge();
    void OnSplit();
    void OnShowHeader(bool checked);
    void OnLineColor();
    void OnAutoSize();

    CGridCtrl* Grid() const { return m_grid; }
    CEditExtend* NameEdit() const { return m_name; }
    CCustomFont* CellPicker() const { return m_cellPicker; }
    CCustomFont* NamePicker() const { return m_namePicker; }
    QComboBox* LineWidthList() const { return m_lineWidths; }
    QCheckBox* ShowHeaderBox() const { return m_showHeader; }
    QCheckBox* ShowNameBox() const { return m_showName; }
    QLineEdit* RowSpacingEdit() const { return m_rowSpacing; }
    QLineEdit* ColumnSpacingEdit() const { return m_columnSpacing; }
    CButtonColor* LineColorButton() const { return m_lineColor; }

protected:
    // guardHeaderRow: merging and the header box refuse a merged first row.
    CTableEditorBase(int dialogId, bool guardHeaderRow, QWidget* parent);

    // What the editor opens with, over the new table; false when it cannot
    // open.
    virtual bool LoadContent() = 0;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // Whether to save the changes: Yes, No or Cancel.
    QMessageBox::StandardButton AskToSave();
    // The dialog's texts and the new table, its font, colours and line widths.
    void InitTable();
    // The pickers over their places; false when one cannot be made.
    bool PlacePickers();
    // The name box's colours and font and the grid's line from a head; the
    // grid takes the head's counts when both are above 0 (the header
    // column then headerColumnWidth wide). false, with nothing changed, for
    // counts past kMaxCells.
    bool ApplyHeadLayout(const _Table_Head& head, int headerColumnWidth);
    bool ApplyHeadLayout(const _DBTable_Head& head, int headerColumnWidth);
    // The name's colours and font, the counts, the line and the totals.
    void FillHeadLayout(_Table_Head& head) const;
    void FillHeadLayout(_DBTable_Head& head) const;
    // A record's text, sizes, font, colours, format and merge into the grid;
    // records outside it are skipped.
    void ApplyCell(const _Table_Cell& record, const QString& text);
    // The cell picker's face and size (when not mixed) into one cell.
    void GiveCellPickerFont(int row, int col);
    void SelectLineWidth();
    void ApplyGridFont(int firstRow, int firstCol);
    void Changed() { modified = 1; }

    QHBoxLayout* TopRow() const { return m_topRow; }
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }
    QGridLayout* Form() const { return m_form; }

    CGridCtrl* m_grid;
    CEditExtend* m_name;
    CCustomFont* m_cellPicker;
    CCustomFont* m_namePicker;
    LOGFONTW m_gridFont;

private:
    template <class H>
    bool ApplyLayout(const H& head, int headerColumnWidth);
    template <class H>
    void FillLayout(H& head) const;
    void SetNameFont(const LOGFONTW& font);
    void OnSpacing(bool rows, const QString& text);

    int m_dialogId;
    bool m_guardHeaderRow;
    bool m_initialised = false;
    bool m_closing = false;
    QCheckBox* m_showHeader;
    QCheckBox* m_showName;
    QComboBox* m_lineWidths;
    CButtonColor* m_lineColor;
    QLineEdit* m_rowSpacing;
    QLineEdit* m_columnSpacing;
    QGridLayout* m_form;
    QHBoxLayout* m_topRow;
    QHBoxLayout* m_buttonRow;
};

class CTableEdit final : public CTableEditorBase {
    Q_OBJECT
public:
    static constexpr int kDialogId = 179;

    explicit CTableEdit(QWidget* parent = nullptr);
    ~CTableEdit() override;

    // Set by the caller before the dialog runs, read afterwards.
    QString path;
    CListTables* tableList = nullptr;  // not owned; every save replaces its last table
    _Table_Head head;
    TableCellList cells;

    bool LoadTableFile(const QString& file);
    // false when the file cannot be written (the earlier file then stands);
    // the reason is kept for the message.
    bool WriteTableFile(const QString& file);
    // 1 saved, 0 not (nothing changed, the dialog cancelled, or a failed
    // write, which is told).
    int32_t Save();
    void SaveAs();
    void RelabelHeaders();

    // The buttons' work, also reached by their clicks.
    void OnAdd();
    void OnDelete();
    void OnImportTable();
    void OnImportExcel();
    // The close box: asks when there are changes.
    void OnClose() override;

    // How the small dialogs run (tests answer them); empty runs them modally.
    std::function<int(CAddTableItem&)> runAdd;
    std::function<int(CDelTabItem&)> runDelete;

private:
    // The table path names; false (after "IDS_TABLEEDIT_OPENFAIL") when it
    // cannot be loaded.
    bool LoadContent() override;
    bool WriteOrTell(const QString& file);

    QString m_writeError;
};

}  // namespace lt::editor
