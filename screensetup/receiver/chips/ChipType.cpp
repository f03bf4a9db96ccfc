/*
 * Lists the chip names by series and writes the table row of the chosen one to the caller's slot.
 * A click only moves the mark and the pending row; OK writes that row, and a double click writes
 * its own cell's row at once. Every way out passes through done, which notes the name the slot
 * then stands for, so that the next exec, which fills the table anew, can mark it. Cells carry
 * names only, and a chosen cell is turned back into a table row by its text.
 */
#include "ChipType.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <array>
#include <vector>

#include "Controls.h"
#include "ReceiverTexts.h"
#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup {

namespace {

// A null table entry gives an empty name, which the callers treat as no chip.
QString NameOfRow(int row) {
    const SChipTypeName* chip = CHWParamRcvGeneral::GetChipType(row);
    return chip ? QString::fromUtf16(chip->name) : QString();
}

// Every cell is drawn here: the marked one on purple while the dialog itself
// holds the focus, else on red; the text from the cell's left edge.
class CMarkDelegate : public QStyledItemDelegate {
public:
    explicit CMarkDelegate(CChipType* dialog) : QStyledItemDelegate(dialog), m_dialog(dialog) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class is not called, so the view's own selection highlight never shows;
        // IsMarked alone decides which cell stands out.
        QRect r = option.rect;
        // Focus in the table or on a button does not count as the dialog's own, so the mark is red
        // then.
        if (m_dialog->IsMarked(index.row(), index.column()))
            painter->fillRect(
                r, QApplication::focusWidget() == m_dialog ? QColor(170, 0, 170) : QColor(255, 0, 0));
        // Moves the text only, as the background has been filled already.
        if (index.column() > 0) r.translate(5, 0);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }

private:
    CChipType* m_dialog;
};

}  // namespace

int CChipType::SeriesOf(int code) {
    // Only the low byte counts: 0x112 becomes 0x12, which is 18, and lands in column 1. Codes that
    // no range names, such as 4 to 7 or 21, go to the last column.
    const int c = code & 0xFF;
    if (c <= 3) return 0;
    if ((c >= 8 && c <= 18) || c == 27 || c == 28 || (c >= 36 && c <= 41)) return 1;
    if (c == 19 || c == 20 || c == 24 || c == 25 || (c >= 48 && c <= 50)) return 2;
    return 3;
}

// The slot is kept as a pointer and read again by Fill and done, so it must be valid here and
// outlive the dialog.
CChipType::CChipType(int* slot, QWidget* parent) : QDialog(parent), m_slot(slot) {
    setWindowTitle(QStringLiteral("芯片类型"));
    m_list = MakeControl<QTableWidget>(this, 8305);
    m_list->setGeometry(10, 10, 640, 330);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->setItemDelegate(new CMarkDelegate(this));
    m_list->viewport()->installEventFilter(this);
    m_label = MakeControl<QLabel>(this, 8308);
    m_label->setGeometry(10, 350, 400, 22);
    auto* ok = MakeControl<QPushButton>(this, 8025, QStringLiteral("确定"));
    ok->setGeometry(480, 350, 80, 24);
    auto* cancel = MakeControl<QPushButton>(this, 8055, QStringLiteral("取消"));
    cancel->setGeometry(570, 350, 80, 24);
    // An auto-default button that holds the focus would take Enter as a click; with this off the
    // key reaches keyPressEvent.
    for (auto* b : {ok, cancel}) b->setAutoDefault(false);
    resize(660, 384);
    // With no click before it, OK writes back the value Fill took from the slot. After a click on
    // an empty cell it writes kNoChipChosen.
    connect(ok, &QPushButton::clicked, this, [this] {
        *m_slot = m_pending;
        done(0);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
    connect(m_list, &QTableWidget::cellClicked, this, &CChipType::OnClick);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        *m_slot = RowOfCell(row, column);
        done(0);
    });
    LocalizeDialog(this, 8086);
    // Must come before Fill, which finds the cell to mark by this name.
    m_currentName = NameOfRow(*m_slot);
    Fill();
}

int CChipType::exec() {
    Fill();
    QDialog::exec();
    return 0;
}

// Escape and the window's close button arrive here through reject, so they too end with 0 and
// leave the slot as it is.
void CChipType::done(int) {
    // The next run compares with the name of the row the slot then holds.
    m_currentName = NameOfRow(*m_slot);
    QDialog::done(0);
}

void CChipType::Fill() {
    // m_entry keeps the slot's value for the label while the pending row names no chip.
    m_pending = m_entry = *m_slot;
    m_markedRow = m_markedColumn = -1;
    const char* const headers[kColumns] = {
        "IDS_ScreenSetup_Chip_Series_GeneralType", "IDS_ScreenSetup_Chip_Series_MBIType",
        "IDS_ScreenSetup_Chip_Series_MYType", "IDS_ScreenSetup_Chip_Series_OtherType"};
    const int widths[kColumns] = {170, 150, 150, 150};
    std::array<std::vector<QString>, kColumns> columns;
    for (int row = 0; row < CHWParamRcvGeneral::GetChipTypeCount(); ++row) {
        const SChipTypeName* chip = CHWParamRcvGeneral::GetChipType(row);
        if (!chip) continue;
        const QString name = QString::fromUtf16(chip->name);
        auto& column = columns[size_t(SeriesOf(chip->code))];
        // The column's size before the push is the row this name is about to take. If names
        // repeat, the last one is marked.
        if (name == m_currentName && !m_currentName.isEmpty()) {
            m_markedRow = int(column.size());
            m_markedColumn = SeriesOf(chip->code);
        }
        column.push_back(name);
    }
    // The longest column sets the row count; the shorter ones end in cells without an item, which
    // RowOfCell reports as kNoChipChosen.
    size_t rows = 0;
    for (const auto& c : columns) rows = std::max(rows, c.size());
    // clear drops the header items as well, so the loop below sets them on each run.
    m_list->clear();
    m_list->setColumnCount(kColumns);
    m_list->setRowCount(int(rows));
    for (int c = 0; c < kColumns; ++c) {
        auto* header = new QTableWidgetItem(Text(QString::fromLatin1(headers[c])));
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_list->setHorizontalHeaderItem(c, header);
        m_list->setColumnWidth(c, widths[c]);
        for (size_t r = 0; r < columns[size_t(c)].size(); ++r)
            m_list->setItem(int(r), c, new QTableWidgetItem(columns[size_t(c)][r]));
    }
    ShowLabel();
}

int CChipType::RowOfCell(int row, int column) const {
    // Row or column can be -1 when the call comes from a click beside the cells.
    const QTableWidgetItem* item = row >= 0 && column >= 0 ? m_list->item(row, column) : nullptr;
    const QString text = item ? item->text() : QString();
    // The first row with this name wins; an empty text ends the search before it starts.
    for (int r = 0; r < CHWParamRcvGeneral::GetChipTypeCount() && !text.isEmpty(); ++r)
        if (NameOfRow(r) == text) return r;
    return kNoChipChosen;
}

void CChipType::OnClick(int row, int column) {
    m_pending = RowOfCell(row, column);
    m_markedRow = row;
    m_markedColumn = column;
    // The delegate reads the mark while painting, so moving it needs a repaint of both the old and
    // the new cell.
    m_list->viewport()->update();
    ShowLabel();
}

void CChipType::ShowLabel() {
    // After a click that names no chip the label goes back to the one the run started with.
    const int shown = m_pending == kNoChipChosen ? m_entry : m_pending;
    m_label->setText(Text(QStringLiteral("IDS_ScreenSetup_Current_Chip_Type")) + NameOfRow(shown));
}

// A click beside the rows chooses no chip.
bool CChipType::eventFilter(QObject* watched, QEvent* event) {
    // The table sends no cellClicked for a point outside its cells. Right of the last column at
    // row 3, rowAt gives 3 and columnAt -1, so the mark disappears and the pending row becomes
    // kNoChipChosen.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_list->indexAt(mouse->position().toPoint()).isValid())
            OnClick(m_list->rowAt(int(mouse->position().y())), m_list->columnAt(int(mouse->position().x())));
    }
    return QDialog::eventFilter(watched, event);
}

// Enter ends the run without writing, as Escape does.
void CChipType::keyPressEvent(QKeyEvent* event) {
    // The pending row is dropped, even after a click on a chip.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return done(0);
    QDialog::keyPressEvent(event);
}

}  // namespace lt::screensetup
