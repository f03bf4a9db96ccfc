#include "ltplatform/controlkit/GridCtrl.h"

#include <QHeaderView>

bool CGridCellBase::IsMerged() const {
    const CCellID id = m_grid->GetMergeCellID(m_row, m_col);
    return id.row == m_row && id.col == m_col &&
           (m_grid->rowSpan(m_row, m_col) > 1 || m_grid->columnSpan(m_row, m_col) > 1);
}

CGridCtrl::CGridCtrl(QWidget* parent) : QTableWidget(parent) {
    // The grid's fixed rows are ordinary rows drawn as headers; Qt's own
    // headers stay hidden so row numbers match the grid's.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableWidget::itemSelectionChanged, this,
            [this] { emit SelectionChangedTo(GetSelectedCellRange().GetMinRow()); });
}

bool CGridCtrl::SetColumnCount(int count) {
    if (count < 0) return false;
    setColumnCount(count);
    return true;
}

bool CGridCtrl::SetRowCount(int count) {
    if (count < 0) return false;
    setRowCount(count);
    return true;
}

bool CGridCtrl::SetFixedRowCount(int count) {
    if (count < 0) return false;
    if (rowCount() < count) setRowCount(count);
    m_fixedRows = count;
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < columnCount(); ++c) {
            if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
            item(r, c)->setFlags(Qt::ItemIsEnabled);
            item(r, c)->setBackground(palette().button());
        }
    return true;
}

bool CGridCtrl::SetItemText(int row, int col, const QString& text) {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return false;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        if (row < m_fixedRows) it->setFlags(Qt::ItemIsEnabled);
        setItem(row, col, it);
    }
    it->setText(text);
    return true;
}

QString CGridCtrl::GetItemText(int row, int col) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

int CGridCtrl::InsertRow(const QString& text, int position) {
    if (position < 0 || position > rowCount()) position = rowCount();
    if (position < m_fixedRows) return -1;
    insertRow(position);
    SetItemText(position, 0, text);
    return position;
}

bool CGridCtrl::DeleteRow(int row) {
    if (row < m_fixedRows || row >= rowCount()) return false;
    removeRow(row);
    m_merges.clear();
    return true;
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

CCellRange CGridCtrl::GetSelectedCellRange() const {
    CCellRange range;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) return range;
    const QTableWidgetSelectionRange& r = ranges.front();
    range.minRow = r.topRow();
    range.minCol = r.leftColumn();
    range.maxRow = r.bottomRow();
    range.maxCol = r.rightColumn();
    return range;
}

std::unique_ptr<CGridCellBase> CGridCtrl::GetCell(int row, int col) const {
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
    return std::make_unique<CGridCellBase>(this, row, col);
}

void CGridCtrl::MergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    if (minRow < 0 || minCol < 0 || maxRow < minRow || maxCol < minCol || maxRow >= rowCount() ||
        maxCol >= columnCount())
        return;
    setSpan(minRow, minCol, maxRow - minRow + 1, maxCol - minCol + 1);
    m_merges.append({minRow, minCol, maxRow, maxCol});
}

CCellID CGridCtrl::GetMergeCellID(int row, int col) const {
    // A covered cell belongs to the area whose rectangle holds it.
    for (const CCellRange& m : m_merges)
        if (row >= m.minRow && row <= m.maxRow && col >= m.minCol && col <= m.maxCol)
            return {m.minRow, m.minCol};
    return {row, col};
}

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
    if (row >= m_fixedRows && row < rowCount()) selectRow(row);
}
