#include "ltplatform/controlkit/GridCtrl.h"

#include <QHeaderView>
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

Qt::Alignment ToAlignment(uint32_t dt) {
    Qt::Alignment a = dt & kDtCenter ? Qt::AlignHCenter : dt & kDtRight ? Qt::AlignRight : Qt::AlignLeft;
    a |= dt & kDtVCenter ? Qt::AlignVCenter : dt & kDtBottom ? Qt::AlignBottom : Qt::AlignTop;
    return a;
}

}  // namespace

bool CGridCellBase::IsMerged() const {
    const CCellID id = m_grid->GetMergeCellID(m_row, m_col);
    return id.row == m_row && id.col == m_col &&
           (m_grid->rowSpan(m_row, m_col) > 1 || m_grid->columnSpan(m_row, m_col) > 1);
}

QVariant CGridCellBase::Data(int role) const {
    const QTableWidgetItem* it = m_grid->item(m_row, m_col);
    return it ? it->data(role) : QVariant();
}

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
    show();
    return true;
}

void CGridCtrl::MarkFixedCells() {
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            if (!IsCellFixed(r, c)) continue;
            if (!item(r, c)) setItem(r, c, new QTableWidgetItem);
            item(r, c)->setFlags(Qt::ItemIsEnabled);
            if (!item(r, c)->data(kBackClrRole).isValid()) item(r, c)->setBackground(palette().button());
        }
}

bool CGridCtrl::SetColumnCount(int count) {
    if (count < 0) return false;
    setColumnCount(count);
    MarkFixedCells();
    return true;
}

bool CGridCtrl::SetRowCount(int count) {
    if (count < 0) return false;
    setRowCount(count);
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

int CGridCtrl::InsertRow(const QString& text, int position) {
    if (position < 0 || position > rowCount()) position = rowCount();
    if (position < m_fixedRows) return -1;
    insertRow(position);
    if (m_fixedCols) MarkFixedCells();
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

bool CGridCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= columnCount() || width < 0) return false;
    setColumnWidth(col, width);
    return true;
}

void CGridCtrl::SetDefCellWidth(int width) {
    horizontalHeader()->setMinimumSectionSize(std::min(width, horizontalHeader()->minimumSectionSize()));
    horizontalHeader()->setDefaultSectionSize(width);
}

void CGridCtrl::SetDefCellHeight(int height) {
    verticalHeader()->setMinimumSectionSize(std::min(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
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

void CGridCtrl::commitData(QWidget* editor) {
    QTableWidget::commitData(editor);
    const QModelIndex at = currentIndex();
    emit Notify(kEndEdit, at.row(), at.column());
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool redraw) {
    SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol, redraw);
}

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
    selectionModel()->setCurrentIndex(model()->index(row, col), QItemSelectionModel::NoUpdate);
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
    return std::make_unique<CGridCellBase>(const_cast<CGridCtrl*>(this), row, col);
}

void CGridCtrl::MergeCells(int minRow, int minCol, int maxRow, int maxCol) {
    if (minRow < 0 || minCol < 0 || maxRow < minRow || maxCol < minCol || maxRow >= rowCount() ||
        maxCol >= columnCount())
        return;
    setSpan(minRow, minCol, maxRow - minRow + 1, maxCol - minCol + 1);
    m_merges.append({minRow, minCol, maxRow, maxCol});
    for (int r = minRow; r <= maxRow; ++r)
        for (int c = minCol; c <= maxCol; ++c) GetCell(r, c)->SetMergeWithOthers(r != minRow || c != minCol);
    GetCell(minRow, minCol)->SetMergeRange({minRow, minCol, maxRow, maxCol});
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
