/*
 * Restricts what can be typed into a line edit, gives list rows a fixed height, and flattens a
 * grid into a list of cell records. In the edit, keys are tested against the text they would
 * produce, while one paste switch gates the paste key, the right and middle mouse buttons, the
 * context menu and drag and drop. The filter, switch and colour are members read as each event
 * arrives. The list and the grid export share no state with the edit.
 */
#include "zk4controls/EditEx.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "ltplatform/controlkit/GridCtrl.h"

// ---------------------------------------------------------------------------

CEditEx::CEditEx(QWidget* parent) : QLineEdit(parent) {}

// Judges a whole text but also passes unfinished ones: an empty text, "-" where a sign is allowed
// and "." where a point is, since typing has to go through them. With kDecimal "-1.5" passes,
// "1-5" fails on the place of the sign and "1.5.2" on the second point. A filter other than the
// four named here takes digits only.
bool CEditEx::IsAccepted(int32_t filter, const QString& text) {
    if (filter == kAnyText) return true;
    const bool sign = filter == kInteger || filter == kDecimal;
    const bool point = filter == kDecimal || filter == kUnsignedDecimal;
    bool seenPoint = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('-')) {
            if (i != 0 || !sign) return false;
        } else if (ch == QLatin1Char('.')) {
            if (!point || seenPoint) return false;
            seenPoint = true;
        } else if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

void CEditEx::keyPressEvent(QKeyEvent* e) {
    if (e->matches(QKeySequence::Paste)) {
        if (m_bAllowPaste) QLineEdit::keyPressEvent(e);
        return;
    }
    if (m_nFilter == kAnyText) return QLineEdit::keyPressEvent(e);
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return QLineEdit::keyPressEvent(e);
    }
    // These keys can carry a control character as their text, which the character test below would
    // swallow, so they pass first.
    if (e->key() == Qt::Key_Backspace || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo))
        return QLineEdit::keyPressEvent(e);
    const QString typed = e->text();
    // Keys that type nothing (the caret's, Delete) and those the dialog takes
    // before the box sees a character.
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Delete:
            return QLineEdit::keyPressEvent(e);
        default:
            break;
    }
    if (typed.isEmpty()) return QLineEdit::keyPressEvent(e);
    for (QChar ch : typed)
        if (ch != QLatin1Char('-') && ch != QLatin1Char('.') &&
            !(ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            return;
    // Judged on the text it would make: the selection replaced, or inserted at the caret.
    const QString now = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : cursorPosition();
    // In a kDecimal box holding "12.5", a minus at the start gives "-12.5" and goes through, while
    // one at position 2 gives "12-.5" and is dropped. With ".5" selected, a new point gives "12."
    // and is accepted.
    if (IsAccepted(m_nFilter, now.left(start) + typed + now.mid(end))) QLineEdit::keyPressEvent(e);
}

void CEditEx::mousePressEvent(QMouseEvent* e) {
    if (!m_bAllowPaste && (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton)) return;
    QLineEdit::mousePressEvent(e);
}

void CEditEx::mouseReleaseEvent(QMouseEvent* e) {
    // The middle button pastes the X selection.
    if (!m_bAllowPaste && (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton)) return;
    QLineEdit::mouseReleaseEvent(e);
}

void CEditEx::contextMenuEvent(QContextMenuEvent* e) {
    if (m_bAllowPaste) QLineEdit::contextMenuEvent(e);
}

void CEditEx::dragEnterEvent(QDragEnterEvent* e) {
    if (m_bAllowPaste)
        QLineEdit::dragEnterEvent(e);
    else
        e->ignore();
}

void CEditEx::dragMoveEvent(QDragMoveEvent* e) {
    if (m_bAllowPaste)
        QLineEdit::dragMoveEvent(e);
    else
        e->ignore();
}

void CEditEx::dropEvent(QDropEvent* e) {
    if (m_bAllowPaste)
        QLineEdit::dropEvent(e);
    else
        e->ignore();
}

void CEditEx::inputMethodEvent(QInputMethodEvent* e) {
    // Text committed by an input method does not come through keyPressEvent, so the test there
    // never sees it; here the commit is dropped and the preedit text kept.
    if (m_nFilter != kAnyText && !m_bAllowPaste && !e->commitString().isEmpty()) {
        // Keep the composition state consistent, without the committed text.
        QInputMethodEvent rest(e->preeditString(), e->attributes());
        return QLineEdit::inputMethodEvent(&rest);
    }
    QLineEdit::inputMethodEvent(e);
}

void CEditEx::paintEvent(QPaintEvent* e) {
    // The owner may change the colour member at any time: it shows from the next paint.
    const QColor text(LtRValue(m_clrText), LtGValue(m_clrText), LtBValue(m_clrText));
    QPalette pal = palette();
    // Setting a different palette sends a change event and asks for another paint, so it is done
    // only when a colour differs. setColor without a group covers the active, inactive and
    // disabled states alike.
    if (pal.color(QPalette::Text) != text || pal.color(QPalette::Base) != Qt::white) {
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::Base, Qt::white);
        setPalette(pal);
    }
    QLineEdit::paintEvent(e);
}

// ---------------------------------------------------------------------------

namespace {

class TallRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), CListCtrlEx::kRowHeight};
    }
};

}  // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    // The tree may measure one row and use that for the rest, which holds because the delegate
    // gives each row the same height.
    setUniformRowHeights(true);
    // The view does not take ownership of a delegate; the parent passed here deletes it.
    setItemDelegate(new TallRows(this));
}

void CListCtrlEx::changeEvent(QEvent* e) {
    QTreeWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange) doItemsLayout();
}

// ---------------------------------------------------------------------------

int GetGridTableCells(const CGridCtrl& grid, TableCellList& cells) {
    // Row 0 is the header row and column 0 the row titles: neither is table data.
    for (int r = 1; r < grid.GetRowCount(); ++r)
        for (int c = 1; c < grid.GetColumnCount(); ++c) {
            const std::unique_ptr<CGridCellBase> cell = grid.GetCell(r, c);
            _Table_Cell rec;
            rec.nRow = r;
            rec.nCol = c;
            LtSetFixedText(rec.szText, grid.GetItemText(r, c));
            rec.lfFont = cell->GetFont();
            rec.nTextAlign = int32_t(cell->GetFormat());
            rec.clrText = cell->GetTextClr();
            rec.clrBack = cell->GetBackClr();
            rec.nRowHeight = grid.GetRowHeight(r);
            rec.nColWidth = grid.GetColumnWidth(c);
            rec.bMerged = cell->IsMerged();
            rec.bMergeWithOthers = cell->IsMergeWithOthers();
            if (rec.bMerged || rec.bMergeWithOthers) {
                // Each cell of a merged block reports the whole block, because the range is read
                // from the cell that GetMergeCellID names. A block over rows 1 to 2 and columns 1
                // to 3 gives six records with the same bounds.
                const CCellID top = grid.GetMergeCellID(r, c);
                const std::unique_ptr<CGridCellBase> start = grid.GetCell(top.row, top.col);
                const CCellRange range = start ? start->GetMergeRange() : CCellRange{};
                rec.nMergeMinRow = range.IsValid() ? range.minRow : -1;
                rec.nMergeMinCol = range.IsValid() ? range.minCol : -1;
                rec.nMergeMaxRow = range.IsValid() ? range.maxRow : -1;
                rec.nMergeMaxCol = range.IsValid() ? range.maxCol : -1;
                rec.nMergeHeight = grid.GetMergeCellHeight(r, c);
                rec.nMergeWidth = grid.GetMergeCellWidth(r, c);
            } else {
                // An unmerged cell is its own 1 by 1 block, so a reader can use the merge fields
                // without testing the flags.
                rec.nMergeMinRow = rec.nMergeMaxRow = r;
                rec.nMergeMinCol = rec.nMergeMaxCol = c;
                rec.nMergeHeight = rec.nRowHeight;
                rec.nMergeWidth = rec.nColWidth;
            }
            // Records are appended row by row after whatever the list already holds; it is not
            // cleared here.
            cells.append(rec);
        }
    return 1;
}
