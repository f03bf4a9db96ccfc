/*
 * Builds a spreadsheet-like grid on QTableWidget, with fixed rows and columns, merged areas and
 * cell formats. CGridCellBase is a handle of grid, row and column; fonts, formats and colours set
 * through it go into the table item's data roles, once in the raw form that is read back and once
 * in the form Qt draws. m_merges is the master list of merged areas, from which spans and cell
 * marks are derived. Inserting, deleting and setting row or column counts follow one order: lift
 * the merges, change the table, correct the list, lay the merges again.
 */
#include "ltplatform/controlkit/GridCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Cell values kept beside Qt's own roles, in the forms the table files store.
enum CellRole : int {
    kFontRole = Qt::UserRole + 1,
    kFormatRole,
    kTextClrRole,
    kBackClrRole,
    kCoveredRole,
    kMergeRangeRole,
};

constexpr uint32_t kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4, kDtBottom = 0x8;

QColor ToColor(COLORREF c) {
    return QColor(LtRValue(c), LtGValue(c), LtBValue(c));
}
COLORREF ToColorRef(const QColor& c) {
    return LtRgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

// Points become pixels at 96 per inch, so 9 points give 12 pixels and a height of -12. The name is
// cut to 31 units, one fewer than ToFont is ready to read.
LOGFONTW ToLogFont(const QFont& f) {
    LOGFONTW lf;
    const double px = f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * 96.0 / 72.0;
    lf.lfHeight = -int32_t(std::lround(px));
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic();
    lf.lfUnderline = f.underline();
    lf.lfStrikeOut = f.strikeOut();
    const QString face = f.family().left(31);
    for (qsizetype i = 0; i < face.size(); ++i) lf.lfFaceName[i] = face.at(i).unicode();
    return lf;
}

// A zero height or weight and an empty name keep the value of the base font. The name may fill all
// 32 places without a closing zero, so the count stops there; the sign of the height is dropped.
QFont ToFont(const LOGFONTW& lf, QFont base) {
    qsizetype n = 0;
    while (n < 32 && lf.lfFaceName[n]) ++n;
    if (n) base.setFamily(QString::fromUtf16(lf.lfFaceName, n));
    if (lf.lfHeight) base.setPixelSize(std::abs(lf.lfHeight));
    if (lf.lfWeight) base.setWeight(QFont::Weight(std::clamp<int32_t>(lf.lfWeight, 1, 1000)));
    base.setItalic(lf.lfItalic);
    base.setUnderline(lf.lfUnderline);
    base.setStrikeOut(lf.lfStrikeOut);
    return base;
}

// Centre wins over right, and vertical centre over bottom, if both bits are set. Format 0x6 gives
// right and vertically centred, and 0 gives left and top.
Qt::Alignment ToAlignment(uint32_t dt) {
    Qt::Alignment a = dt & kDtCenter ? Qt::AlignHCenter : dt & kDtRight ? Qt::AlignRight : Qt::AlignLeft;
    a |= dt & kDtVCenter ? Qt::AlignVCenter : dt & kDtBottom ? Qt::AlignBottom : Qt::AlignTop;
    return a;
}

// Draws each cell with its right and bottom line in the grid's width and
// colour, so neighbouring cells share one line as the table item draws them.
class LineDelegate : public QStyledItemDelegate {
public:
    explicit LineDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int w = std::max(1, m_grid->GetGridLineWidth());
        painter->save();
        const QColor c = ToColor(m_grid->GetGridLineColor());
        const QRect r = option.rect;
        painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
        painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
        painter->restore();
    }

private:
    CGridCtrl* m_grid;
};

}  // namespace

// True just for the top-left cell of an area; a covered cell gets the id of another cell and
// answers false.
bool CGridCellBase::IsMerged() const {
    const CCellID id = m_grid->GetMergeCellID(m_row, m_col);
    return id.row == m_row && id.col == m_col &&
           (m_grid->rowSpan(m_row, m_col) > 1 || m_grid->columnSpan(m_row, m_col) > 1);
}

QVariant CGridCellBase::Data(int role) const {
    const QTableWidgetItem* it = m_grid->item(m_row, m_col);
    return it ? it->data(role) : QVariant();
}

// Creates the table item on the first write, since an untouched cell may have none. An item made
// inside the fixed part gets the same flags as in MarkFixedCells, so it cannot be selected or
// edited.
void CGridCellBase::SetData(int role, const QVariant& value) {
    QTableWidgetItem* it = m_grid->item(m_row, m_col);
    if (!it) {
        it = new QTableWidgetItem;
        if (m_grid->IsCellFixed(m_row, m_col)) it->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(m_row, m_col, it);
    }
    it->setData(role, value);
}

bool CGridCellBase::IsMergeWithOthers() const {
    return Data(kCoveredRole).toBool();
}
void CGridCellBase::SetMergeWithOthers(bool covered) {
    SetData(kCoveredRole, covered);
}

// Stored as minRow, minCol, maxRow, maxCol. LayMerges writes it to the top-left cell of an area;
// no value or a wrong length gives a default range.
CCellRange CGridCellBase::GetMergeRange() const {
    const QVariant v = Data(kMergeRangeRole);
    if (!v.isValid()) return {};
    const QList<int> r = v.value<QList<int>>();
    return r.size() == 4 ? CCellRange{r[0], r[1], r[2], r[3]} : CCellRange{};
}
void CGridCellBase::SetMergeRange(const CCellRange& range) {
    SetData(kMergeRangeRole,
            QVariant::fromValue(QList<int>{range.minRow, range.minCol, range.maxRow, range.maxCol}));
}

LOGFONTW CGridCellBase::GetFont() const {
    const QByteArray bytes = Data(kFontRole).toByteArray();
    if (bytes.size() != sizeof(LOGFONTW)) return ToLogFont(m_grid->font());
    LOGFONTW lf;
    std::memcpy(&lf, bytes.constData(), sizeof lf);
    return lf;
}
// The raw bytes give GetFont back exactly what was set, whereas Qt::FontRole is what the item is
// drawn with.
void CGridCellBase::SetFont(const LOGFONTW& font) {
    SetData(kFontRole, QByteArray(reinterpret_cast<const char*>(&font), sizeof font));
    SetData(Qt::FontRole, ToFont(font, m_grid->font()));
}

uint32_t CGridCellBase::GetFormat() const {
    return Data(kFormatRole).toUInt();
}
void CGridCellBase::SetFormat(uint32_t format) {
    SetData(kFormatRole, format);
    SetData(Qt::TextAlignmentRole, int(ToAlignment(format)));
}

// A cell with no colour of its own reports the grid's palette, so it follows SetTextColor.
COLORREF CGridCellBase::GetTextClr() const {
    const QVariant v = Data(kTextClrRole);
    return v.isValid() ? v.toUInt() : ToColorRef(m_grid->palette().color(QPalette::Text));
}
void CGridCellBase::SetTextClr(COLORREF colour) {
    SetData(kTextClrRole, colour);
    SetData(Qt::ForegroundRole, QBrush(ToColor(colour)));
}

COLORREF CGridCellBase::GetBackClr() const {
    const QVariant v = Data(kBackClrRole);
    return v.isValid() ? v.toUInt() : ToColorRef(m_grid->palette().color(QPalette::Base));
}
void CGridCellBase::SetBackClr(COLORREF colour) {
    SetData(kBackClrRole, colour);
    SetData(Qt::BackgroundRole, QBrush(ToColor(colour)));
}

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {
    // The grid's fixed rows are ordinary rows drawn as headers; Qt's own
    // headers stay hidden so row numbers match the grid's.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Listeners first get the top row of the selection and then the focus cell, which can lie in
    // another row.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        emit SelectionChangedTo(GetSelectedCellRange().GetMinRow());
        const CCellID focus = GetFocusCell();
        emit Notify(kSelChanged, focus.row, focus.col);
    });
    connect(this, &QTableWidget::cellClicked, this,
            [this](int row, int col) { emit Notify(kClick, row, col); });
}

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols, QWidget* parent) : CGridCtrl(parent) {
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int id) {
    if (!parent) return false;
    setParent(parent);
    setGeometry(rect);
    m_id = id;
    setProperty("controlId", id);
    // setParent hides a widget, so it has to be shown again.
    show();
    return true;
}

// With 10 rows, 5 columns, 2 fixed rows and 1 fixed column, rows 0 and 1 are walked in full and
// rows 2 to 9 just in column 0. This has to run again after lines are added, as new cells start
// without items.
void CGridCtrl::MarkFixedCells() {
    // Only the fixed rows and columns: a grid grown a row set at a time would
    // otherwise walk every cell on each growth.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0, end = r < m_fixedRows ? columnCount() : std::min(m_fixedCols, columnCount()); c < end;
             ++c) {
            if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
            item(r, c)->setFlags(Qt::ItemIsEnabled);
            // kBackClrRole is present once SetBackClr was called, and such a colour is kept.
            if (!item(r, c)->data(kBackClrRole).isValid()) item(r, c)->setBackground(palette().button());
        }
}

// Areas reaching past the new last column are dropped whole, not cut: with a count of 4, one whose
// maxCol is 4 goes. LayMerges relies on this, since it addresses each cell of the areas.
bool CGridCtrl::SetColumnCount(int count) {
    if (count < 0) return false;
    LiftMerges();
    setColumnCount(count);
    m_merges.removeIf([count](const CCellRange& m) { return m.maxCol >= count; });
    LayMerges();
    MarkFixedCells();
    return true;
}

bool CGridCtrl::SetRowCount(int count) {
    if (count < 0) return false;
    LiftMerges();
    setRowCount(count);
    m_merges.removeIf([count](const CCellRange& m) { return m.maxRow >= count; });
    LayMerges();
    MarkFixedCells();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int count) {
    if (count < 0) return false;
    if (rowCount() < count) setRowCount(count);
    m_fixedRows = count;
    MarkFixedCells();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int count) {
    if (count < 0) return false;
    if (columnCount() < count) setColumnCount(count);
    m_fixedCols = count;
    MarkFixedCells();
    return true;
}

bool CGridCtrl::SetItemText(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return false;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (IsCellFixed(row, col)) it->setFlags(Qt::ItemIsEnabled);
        setItem(row, col, it);
    }
    it->setText(text);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

// A position outside the table means append, and one among the fixed rows is refused with -1. The
// returned position is the one really used.
int CGridCtrl::InsertRow(const QString& text, int position) {
    if (position < 0 || position > rowCount()) position = rowCount();
    if (position < m_fixedRows) return -1;
    LiftMerges();
    insertRow(position);
    // The list is corrected after insertRow and before LayMerges, which would otherwise put the
    // spans on the old row numbers.
    MoveMerges(true, position, 1);
    LayMerges();
    // The new row has no items yet, so its cells in the fixed columns need their flags and colour.
    if (m_fixedCols) MarkFixedCells();
    SetItemText(position, 0, text);
    return position;
}

bool CGridCtrl::DeleteRow(int row) {
    if (row < m_fixedRows || row >= rowCount()) return false;
    LiftMerges();
    removeRow(row);
    MoveMerges(true, row, -1);
    LayMerges();
    return true;
}

int CGridCtrl::InsertColumn(const QString& text, int position) {
    if (position < 0 || position > columnCount()) position = columnCount();
    if (position < m_fixedCols) return -1;
    LiftMerges();
    insertColumn(position);
    MoveMerges(false, position, 1);
    LayMerges();
    if (m_fixedRows) MarkFixedCells();
    SetItemText(0, position, text);
    return position;
}

bool CGridCtrl::DeleteColumn(int col) {
    if (col < m_fixedCols || col >= columnCount()) return false;
    LiftMerges();
    removeColumn(col);
    MoveMerges(false, col, -1);
    LayMerges();
    return true;
}

// Takes spans and marks off the table but leaves m_merges as it is. It must run while the list
// still matches the table's numbering, and LayMerges has to follow, or the list and the table
// disagree.
void CGridCtrl::LiftMerges() {
    for (const CCellRange& m : m_merges) {
        setSpan(m.minRow, m.minCol, 1, 1);
        for (int r = m.minRow; r <= m.maxRow; ++r)
            for (int c = m.minCol; c <= m.maxCol; ++c) {
                const std::unique_ptr<CGridCellBase> cell = GetCell(r, c);
                if (!cell) continue;
                cell->SetMergeWithOthers(false);
                cell->SetMergeRange({});
            }
    }
}

// Every cell of an area but the top-left one is marked as covered, and that one stores the range.
// GetCell's result is used without a test, so the areas must already lie inside the table.
void CGridCtrl::LayMerges() {
    for (const CCellRange& m : m_merges) {
        setSpan(m.minRow, m.minCol, m.maxRow - m.minRow + 1, m.maxCol - m.minCol + 1);
        for (int r = m.minRow; r <= m.maxRow; ++r)
            for (int c = m.minCol; c <= m.maxCol; ++c)
                GetCell(r, c)->SetMergeWithOthers(r != m.minRow || c != m.minCol);
        GetCell(m.minRow, m.minCol)->SetMergeRange(m);
    }
}

// delta 1: one line inserted at `at`, which cuts an area it lands inside in
// two; delta -1: the line at `at` removed, which shrinks an area holding it.
// An area left with one cell is no longer merged.
void CGridCtrl::MoveMerges(bool rows, int at, int delta) {
    QList<CCellRange> moved;
    for (const CCellRange& m : m_merges) {
        int lo = rows ? m.minRow : m.minCol, hi = rows ? m.maxRow : m.maxCol;
        QList<QPair<int, int>> parts;
        // For an insertion at 3, an area starting at 3 moves on by one. For a removal at 3 that
        // area holds the lost line, so the areas that just move start at 4 or later.
        if (lo >= at + (delta < 0 ? 1 : 0)) {
            parts.append({lo + delta, hi + delta});
        } else if (hi < at) {
            parts.append({lo, hi});
        } else if (delta > 0) {
            parts.append({lo, at - 1});
            parts.append({at + delta, hi + delta});
        } else {
            parts.append({lo, hi - 1});
        }
        for (const auto& [a, b] : parts) {
            // An area one line thick whose line is removed comes out as, say, 3 to 2 and vanishes.
            if (b < a) continue;
            CCellRange r = m;
            (rows ? r.minRow : r.minCol) = a;
            (rows ? r.maxRow : r.maxCol) = b;
            if (r.minRow == r.maxRow && r.minCol == r.maxCol) continue;
            moved.append(r);
        }
    }
    m_merges = moved;
}

void CGridCtrl::AutoSize() {
    resizeColumnsToContents();
    resizeRowsToContents();
}

bool CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= rowCount() || height < 0) return false;
    setRowHeight(row, height);
    return true;
}

int CGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < rowCount() ? rowHeight(row) : -1;
}
int CGridCtrl::GetColumnWidth(int col) const {
    return col >= 0 && col < columnCount() ? columnWidth(col) : -1;
}

bool CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= columnCount() || width < 0) return false;
    setColumnWidth(col, width);
    return true;
}

void CGridCtrl::SetDefCellWidth(int width) {
    // The minimum is lowered when the new width is smaller, and not raised, so that the default
    // does not fall below it.
    horizontalHeader()->setMinimumSectionSize(std::min(width, horizontalHeader()->minimumSectionSize()));
    horizontalHeader()->setDefaultSectionSize(width);
}

void CGridCtrl::SetDefCellHeight(int height) {
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
}

int CGridCtrl::GetDefCellWidth() const {
    return horizontalHeader()->defaultSectionSize();
}

int CGridCtrl::GetDefCellHeight() const {
    return verticalHeader()->defaultSectionSize();
}

void CGridCtrl::SetTextColor(COLORREF colour) {
    QPalette p = palette();
    p.setColor(QPalette::Text, ToColor(colour));
    setPalette(p);
}

void CGridCtrl::SetTextBkColor(COLORREF colour) {
    QPalette p = palette();
    p.setColor(QPalette::Base, ToColor(colour));
    setPalette(p);
}

COLORREF CGridCtrl::GetTextColor() const {
    return ToColorRef(palette().color(QPalette::Text));
}

COLORREF CGridCtrl::GetTextBkColor() const {
    return ToColorRef(palette().color(QPalette::Base));
}

// The first call replaces Qt's grid lines with LineDelegate, as showing both would draw two sets
// of lines. Later calls just store the width, which the delegate reads at each paint.
void CGridCtrl::SetGridLineWidth(int width) {
    m_lineWidth = std::max(1, width);
    if (!m_ownLines) {
        m_ownLines = true;
        setShowGrid(false);
        setItemDelegate(new LineDelegate(this));
    }
    Refresh();
}

void CGridCtrl::SetGridLineColor(COLORREF colour) {
    m_lineColor = colour;
    SetGridLineWidth(m_lineWidth);
}

bool CGridCtrl::SetItemFont(int row, int col, const LOGFONTW& font) {
    const std::unique_ptr<CGridCellBase> cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetFont(font);
    return true;
}

// Takes 0 for left, 1 for centre and 2 for right, and leaves the vertical bits alone: format 0x6
// with align 1 becomes 0x5.
bool CGridCtrl::SetItemTextAlign(int row, int col, int align) {
    const std::unique_ptr<CGridCellBase> cell = GetCell(row, col);
    if (!cell || align < 0 || align > 2) return false;
    const uint32_t horizontal = align == 1 ? kDtCenter : align == 2 ? kDtRight : 0;
    cell->SetFormat((cell->GetFormat() & ~(kDtCenter | kDtRight)) | horizontal);
    return true;
}

int CGridCtrl::GetItemTextAlign(int row, int col) const {
    const std::unique_ptr<CGridCellBase> cell = GetCell(row, col);
    if (!cell) return 0;
    const uint32_t f = cell->GetFormat();
    return f & kDtCenter ? 1 : f & kDtRight ? 2 : 0;
}

bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour) {
    const std::unique_ptr<CGridCellBase> cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetTextClr(colour);
    return true;
}

bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour) {
    const std::unique_ptr<CGridCellBase> cell = GetCell(row, col);
    if (!cell) return false;
    cell->SetBackClr(colour);
    return true;
}

void CGridCtrl::Refresh() {
    viewport()->update();
}

void CGridCtrl::SetEditable(bool editable) {
    setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

void CGridCtrl::SetRangeSelection(bool ranges) {
    setSelectionBehavior(ranges ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setSelectionMode(ranges ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool CGridCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool editing = QTableWidget::edit(index, trigger, event);
    if (editing && trigger != QAbstractItemView::NoEditTriggers)
        emit Notify(kBeginEdit, index.row(), index.column());
    return editing;
}

void CGridCtrl::commitData(QWidget* editor) {
    // The base class runs first, so listeners to kEndEdit are told after the editor's data was
    // handed over.
    QTableWidget::commitData(editor);
    m_modified = true;
    const QModelIndex at = currentIndex();
    emit Notify(kEndEdit, at.row(), at.column());
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool redraw) {
    SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol, redraw);
}

// An invalid range, or one reaching outside the table, just clears the selection.
void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool redraw) {
    clearSelection();
    if (minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol && maxRow < rowCount() &&
        maxCol < columnCount())
        setRangeSelected(QTableWidgetSelectionRange(minRow, minCol, maxRow, maxCol), true);
    if (redraw) Refresh();
}

CCellID CGridCtrl::GetFocusCell() const {
    const QModelIndex at = currentIndex();
    return at.isValid() ? CCellID{at.row(), at.column()} : CCellID{};
}

void CGridCtrl::SetFocusCell(int row, int col) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return;
    // NoUpdate moves the focus without touching the selection.
    selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::NoUpdate);
}

// Returns the smallest rectangle around all selected ranges, which may hold unselected cells: rows
// 1 to 2 in columns 1 to 2 together with row 4 in columns 0 to 3 give rows 1 to 4, columns 0 to 3.
CCellRange CGridCtrl::GetSelectedCellRange() const {
    CCellRange range;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) return range;
    range = {ranges.front().topRow(), ranges.front().leftColumn(), ranges.front().bottomRow(),
             ranges.front().rightColumn()};
    for (const QTableWidgetSelectionRange& r : ranges) {
        range.minRow = std::min(range.minRow, r.topRow());
        range.minCol = std::min(range.minCol, r.leftColumn());
        range.maxRow = std::max(range.maxRow, r.bottomRow());
        range.maxCol = std::max(range.maxCol, r.rightColumn());
    }
    return range;
}

CCellRange CGridCtrl::GetCellRange() const {
    return {0, 0, rowCount() - 1, columnCount() - 1};
}

// Makes a new handle owned by the caller, or null outside the table. It stores a position and not
// the item, so after lines are inserted or removed it may refer to another cell. The const_cast
// lets a const grid hand out handles that can write.
std::unique_ptr<CGridCellBase> CGridCtrl::GetCell(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
    return std::make_unique<CGridCellBase>(const_cast<CGridCtrl*>(this), row, col);
}

// Ignores a single cell and areas outside the table. Older areas that overlap the new one are
// dropped, so the areas in m_merges do not overlap and GetMergeCellID can stop at its first hit.
void CGridCtrl::MergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    const CCellRange area{minRow, minCol, maxRow, maxCol};
    if (!area.IsValid() || maxRow >= rowCount() || maxCol >= columnCount() ||
        (minRow == maxRow && minCol == maxCol))
        return;
    LiftMerges();
    m_merges.removeIf([&](const CCellRange& m) { return m.Intersects(area); });
    m_merges.append(area);
    LayMerges();
}

void CGridCtrl::MergeSelectedCells() {
    const CCellRange s = GetSelectedCellRange();
    MergeCells(s.minRow, s.minCol, s.maxRow, s.maxCol);
}

void CGridCtrl::UnMergeSelectedCells() {
    const CCellRange s = GetSelectedCellRange();
    if (!s.IsValid()) return;
    LiftMerges();
    // An area is undone as a whole even if the selection touches just part of it.
    m_merges.removeIf([&](const CCellRange& m) { return m.Intersects(s); });
    LayMerges();
}

CCellID CGridCtrl::GetMergeCellID(int row, int col) const {
    // A covered cell belongs to the area whose rectangle holds it.
    for (const CCellRange& m : m_merges)
        if (row >= m.minRow && row <= m.maxRow && col >= m.minCol && col <= m.maxCol)
            return {m.minRow, m.minCol};
    return {row, col};
}

// Any cell of an area gives the full width: the id is first moved to the top-left cell, whose
// spanned columns are then summed. An unmerged cell has a span of 1 and gives its own column
// width.
int CGridCtrl::GetMergeCellWidth(int row, int col) const {
    const CCellID id = GetMergeCellID(row, col);
    int w = 0;
    for (int c = id.col; c < id.col + columnSpan(id.row, id.col); ++c) w += columnWidth(c);
    return w;
}

int CGridCtrl::GetMergeCellHeight(int row, int col) const {
    const CCellID id = GetMergeCellID(row, col);
    int h = 0;
    for (int r = id.row; r < id.row + rowSpan(id.row, id.col); ++r) h += rowHeight(r);
    return h;
}

void CGridCtrl::SelectRow(int row) {
    // Rows in the fixed part are ignored, as are numbers past the end.
    if (row >= m_fixedRows && row < rowCount()) selectRow(row);
}
