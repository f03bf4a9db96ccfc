// CGridCtrl: a grid of text cells with fixed header rows and columns, on
// QTableWidget. Rows and columns count the fixed ones as in the grid's own
// numbering: row 0 is the first fixed row. Merged areas span cells of the
// table and move with the rows and columns around them. Colours are Windows
// colour values (0x00BBGGRR).
#pragma once

#include <QList>
#include <QString>
#include <QTableWidget>
#include <memory>

#include "lt/compat.h"

struct CCellID {
    int row = -1;
    int col = -1;
};

struct CCellRange {
    int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
    int GetMinRow() const { return minRow; }
    int GetMinCol() const { return minCol; }
    int GetMaxRow() const { return maxRow; }
    int GetMaxCol() const { return maxCol; }
    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    bool Intersects(const CCellRange& o) const {
        return minRow <= o.maxRow && o.minRow <= maxRow && minCol <= o.maxCol && o.minCol <= maxCol;
    }
    friend bool operator==(const CCellRange&, const CCellRange&) = default;
};

class CGridCtrl;

// A view of one cell; what it sets is kept with the cell in the grid.
class CGridCellBase {
public:
    CGridCellBase(CGridCtrl* grid, int row, int col) : m_grid(grid), m_row(row), m_col(col) {}
    // True when this cell starts a merged area.
    bool IsMerged() const;
    // True when the cell lies under another cell's merged area.
    bool IsMergeWithOthers() const;
    void SetMergeWithOthers(bool covered);
    // The area a merge's top-left cell starts; invalid for other cells.
    CCellRange GetMergeRange() const;
    void SetMergeRange(const CCellRange& range);

    // Unset, the font is the grid's and the colours its palette's text and base.
    LOGFONTW GetFont() const;
    void SetFont(const LOGFONTW& font);
    // DT_* text format word: 0x1 centre, 0x2 right, 0x4 middle, 0x8 bottom.
    uint32_t GetFormat() const;
    void SetFormat(uint32_t format);
    COLORREF GetTextClr() const;
    void SetTextClr(COLORREF colour);
    COLORREF GetBackClr() const;
    void SetBackClr(COLORREF colour);

private:
    QVariant Data(int role) const;
    void SetData(int role, const QVariant& value);

    CGridCtrl* m_grid;
    int m_row, m_col;
};

class CGridCtrl : public QTableWidget {
    Q_OBJECT
public:
    // Notification codes of Notify.
    static constexpr int kClick = -2;
    static constexpr int kSelChanged = -101;
    static constexpr int kColumnClick = -108;
    static constexpr int kBeginEdit = -175;
    static constexpr int kEndEdit = -176;

    // Whole-row single selection, no editing: the list form.
    explicit CGridCtrl(QWidget* parent = nullptr);
    // Cell selection of ranges; editing stays off until SetEditable.
    CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent = nullptr);
    // Makes it a child of parent over rect (parent's client coordinates),
    // known by its control id.
    bool Create(const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_id; }

    bool SetColumnCount(int count);
    bool SetRowCount(int count);
    bool SetFixedRowCount(int count);
    int GetRowCount() const { return rowCount(); }
    int GetColumnCount() const { return columnCount(); }
    int GetFixedRowCount() const { return m_fixedRows; }
    bool SetFixedColumnCount(int count);
    int GetFixedColumnCount() const { return m_fixedCols; }
    bool IsCellFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    // Text of column 0; position -1 appends. Answers the new row or -1.
    int InsertRow(const QString& text, int position = -1);
    bool DeleteRow(int row);
    // Text of row 0; position -1 appends. Answers the new column or -1.
    int InsertColumn(const QString& text, int position = -1);
    bool DeleteColumn(int col);
    // Every row and column, fixed ones too, sized to its contents.
    void AutoSize();
    bool SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    bool SetColumnWidth(int col, int width);
    // Sizes of rows and columns not sized one by one.
    void SetDefCellWidth(int width);
    void SetDefCellHeight(int height);
    int GetDefCellWidth() const;
    int GetDefCellHeight() const;
    // Text and background of the cells that have no colour of their own.
    void SetTextColor(COLORREF colour);
    void SetTextBkColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF GetTextBkColor() const;
    // The lines between cells, drawn in this width (pixels, at least 1) and
    // colour once either is set.
    void SetGridLineWidth(int width);
    void SetGridLineColor(COLORREF colour);
    int GetGridLineWidth() const { return m_lineWidth; }
    COLORREF GetGridLineColor() const { return m_lineColor; }
    bool SetItemFont(int row, int col, const LOGFONTW& font);
    // 0 left, 1 centre, 2 right; the vertical placement stays.
    bool SetItemTextAlign(int row, int col, int align);
    int GetItemTextAlign(int row, int col) const;
    bool SetItemFgColour(int row, int col, COLORREF colour);
    bool SetItemBkColour(int row, int col, COLORREF colour);
    void Refresh();
    // In-place editing of the non-fixed cells.
    void SetEditable(bool editable);
    // Rectangles of cells (true) or single whole rows (false, the list form).
    void SetRangeSelection(bool ranges);
    // Set by an in-place edit; the owner clears it after saving.
    bool GetModified() const { return m_modified; }
    void SetModified(bool modified = true) { m_modified = modified; }
    // The selected cells (the rectangle around them); invalid when nothing is
    // chosen.
    CCellRange GetSelectedCellRange() const;
    // The whole grid, fixed cells included.
    CCellRange GetCellRange() const;
    // Replaces the selection; an invalid range clears it.
    void SetSelectedRange(const CCellRange& range, bool redraw = true);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redraw = true);
    CCellID GetFocusCell() const;
    void SetFocusCell(int row, int col);
    // The cell, or none outside the grid.
    std::unique_ptr<CGridCellBase> GetCell(int row, int col) const;
    // Merges a rectangle of cells (its top-left cell starts it and keeps the
    // range; the others are marked covered). Areas it overlaps are split
    // first; a rectangle outside the grid or of one cell merges nothing.
    void MergeCells(int minRow, int minCol, int maxRow, int maxCol);
    void MergeSelectedCells();
    // Splits every merged area that the selection touches.
    void UnMergeSelectedCells();
    const QList<CCellRange>& MergedAreas() const { return m_merges; }
    CCellID GetMergeCellID(int row, int col) const;
    int GetMergeCellWidth(int row, int col) const;
    int GetMergeCellHeight(int row, int col) const;
    void SelectRow(int row);
    using QTableWidget::edit;

signals:
    // The selection moved (the row of its first cell).
    void SelectionChangedTo(int row);
    // What the parent dialog hears: a code above with the cell concerned.
    void Notify(int code, int row, int col);

protected:
    void commitData(QWidget* editor) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void MarkFixedCells();
    // Merged areas are taken off before rows or columns move and put back,
    // moved or cut, after.
    void LiftMerges();
    void LayMerges();
    void MoveMerges(bool rows, int at, int delta);

    int m_id = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    bool m_modified = false;
    int m_lineWidth = 1;
    COLORREF m_lineColor = 0x00C0C0C0;
    bool m_ownLines = false;
    QList<CCellRange> m_merges;
};
