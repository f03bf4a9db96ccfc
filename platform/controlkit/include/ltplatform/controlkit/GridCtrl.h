// CGridCtrl: a grid of text cells with fixed header rows, on QTableWidget.
// Rows and columns count the fixed rows as in the grid's own numbering:
// row 0 is the first fixed row. Merged areas span cells of the table.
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
    bool IsValid() const { return minRow >= 0 && minCol >= 0; }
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
    explicit CGridCtrl(QWidget* parent = nullptr);

    bool SetColumnCount(int count);
    bool SetRowCount(int count);
    bool SetFixedRowCount(int count);
    int GetRowCount() const { return rowCount(); }
    int GetColumnCount() const { return columnCount(); }
    int GetFixedRowCount() const { return m_fixedRows; }
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    // Text of column 0; position -1 appends. Answers the new row or -1.
    int InsertRow(const QString& text, int position = -1);
    bool DeleteRow(int row);
    bool SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    int GetColumnWidth(int col) const;
    // The selected cells; invalid when nothing below the fixed rows is chosen.
    CCellRange GetSelectedCellRange() const;
    // The cell, or none outside the grid.
    std::unique_ptr<CGridCellBase> GetCell(int row, int col) const;
    // Merges a rectangle of cells (its top-left cell starts it and keeps the
    // range; the others are marked covered).
    void MergeCells(int minRow, int minCol, int maxRow, int maxCol);
    CCellID GetMergeCellID(int row, int col) const;
    int GetMergeCellWidth(int row, int col) const;
    int GetMergeCellHeight(int row, int col) const;
    void SelectRow(int row);

signals:
    // The selection moved (the row of its first cell).
    void SelectionChangedTo(int row);

private:
    int m_fixedRows = 0;
    QList<CCellRange> m_merges;  // cleared when rows move
};
