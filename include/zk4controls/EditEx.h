// Small controls the dialogs share: a number box, a list with tall rows, and
// the copy of a grid's cells into table-file records.
#pragma once

#include <QLineEdit>
#include <QTreeWidget>
#include <cstdint>

#include "lt/compat.h"
#include "zk4common/TableFile.h"
#include "zk4controls_export.h"

class CGridCtrl;

// An edit box that takes only numbers of one kind and draws in its text
// colour on white. The owner sets the members directly.
class ZK4CONTROLS_EXPORT CEditEx : public QLineEdit {
public:
    enum Filter : int32_t {
        kAnyText = 0,
        kInteger = 1,          // optional leading minus
        kUnsignedInteger = 2,  //
        kDecimal = 3,          // optional leading minus, at most one point
        kUnsignedDecimal = 4,  // at most one point
    };

    explicit CEditEx(QWidget* parent = nullptr);

    COLORREF m_clrText = 0;
    int32_t m_nFilter = kDecimal;
    // Paste, drops, the middle-button paste and input-method text are
    // refused without it (they would bypass the key filter).
    bool m_bAllowPaste = false;

    // Whether the whole text is a number of the kind.
    static bool IsAccepted(int32_t filter, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
};

// A list (a tree widget without branches) whose rows are 50 pixels high
// whatever its font.
class ZK4CONTROLS_EXPORT CListCtrlEx : public QTreeWidget {
public:
    static constexpr int kRowHeight = 50;
    explicit CListCtrlEx(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* e) override;
};

// Appends one record per cell below the fixed header row and right of column
// 0, row by row: text (at most 4095 code units), font, format word, colours,
// row height, column width and the merge it belongs to. Answers 1.
ZK4CONTROLS_EXPORT int GetGridTableCells(const CGridCtrl& grid, TableCellList& cells);
