/*
 * Presents a card layout as a count box and a table, and writes edits of either straight into the
 * canvas's layout. A count change goes through the layout, the canvas, a message to the parent
 * page and then the table; a cell edit takes the same path but leaves the table as typed.
 * Selections travel both ways between table and canvas. Rows follow the card index, not the
 * position in the layout, so row r stands for card index r - 1. Without a canvas there is no
 * layout, and the handlers change nothing.
 */
#include "LayoutSettingComplex.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Controls.h"
#include "DialogKit.h"
#include "ReceiverTexts.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup {
namespace {

constexpr int kMaxCards = 2048;

}  // namespace

CLayoutSettingComplex::CLayoutSettingComplex(CRcvLayoutWnd* canvas, QWidget* parent)
    : QWidget(parent),
      m_canvas(canvas),
      m_layout(canvas ? canvas->Layout() : nullptr),
      m_grid(new CGridCtrl(1, 5, 1, 1)) {
    MakeControl<QLabel>(this, 8098, QStringLiteral("接收卡数量"))->setGeometry(6, 8, 80, 22);
    auto* count = MakeControl<QLineEdit>(this, 8067);
    count->setGeometry(90, 8, 60, 22);
    for (auto [id, text, x] : {std::tuple{8025, "+", 156}, std::tuple{8026, "-", 184}}) {
        auto* b = MakeControl<QPushButton>(this, id, QString::fromLatin1(text));
        b->setGeometry(x, 8, 24, 22);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id = id] { OnButton(id); });
    }
    // This label is never seen: its rectangle marks where the grid goes, here and again in
    // resizeEvent.
    auto* frame = MakeControl<QLabel>(this, 8002);
    frame->setGeometry(4, 40, 280, 300);
    frame->hide();
    resize(290, 520);

    m_grid->Create(frame->geometry(), this, kGridId);
    m_grid->SetEditable(true);
    m_grid->SetDefCellWidth(53);
    m_grid->SetDefCellHeight(25);
    m_grid->SetColumnWidth(0, 40);
    m_grid->SetRowHeight(0, 25);
    const char* headers[] = {"IDS_CARD_NUMBER", "IDS_CARD_STARTX", "IDS_CARD_STARTY", "IDS_CARD_WIDTH",
                             "IDS_CARD_HEIGHT"};
    for (int c = 0; c < 5; ++c) m_grid->SetItemText(0, c, Text(QString::fromLatin1(headers[c])));
    // OnEndEdit's result is dropped here, so a refused value disappears only because OnEndEdit
    // puts the old text back itself.
    connect(m_grid, &CGridCtrl::Notify, this, [this](int code, int row, int col) {
        if (code == CGridCtrl::kEndEdit) OnEndEdit(row, col);
        if (code == CGridCtrl::kClick || code == CGridCtrl::kSelChanged) OnGridSelection();
    });
    connect(m_grid, &CGridCtrl::SelectionChangedTo, this, [this](int) { OnGridSelection(); });
    // textEdited fires for typing but not for setText, so the count written back by ChangeCount or
    // Reload does not start another change.
    connect(count, &QLineEdit::textEdited, this, [this] { OnCountTyped(); });
    MessageBus::Listen(this, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        if (message == kMsgLayoutSelChanged) OnCanvasSelection();
        if (message == kMsgLayoutReload) Reload();
        return 0;
    });
    LocalizeDialog(this, kDialogId);
    if (m_layout) m_count = m_layout->GetTotalCount();
    count->setText(QString::number(m_count));
    FillGrid();
}

void CLayoutSettingComplex::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect frame = FindControl(this, 8002)->geometry();
    m_grid->setGeometry(frame.x(), frame.y(), frame.width(), qMax(0, height() - frame.y()));
}

void CLayoutSettingComplex::Notify() {
    if (QWidget* page = parentWidget()) MessageBus::Send(page, kMsgLayoutChanged, 0, 0);
}

void CLayoutSettingComplex::FillGrid() {
    if (!m_layout) return;
    // Blocked signals keep the cells written below from coming back as edits or selection changes.
    const QSignalBlocker block(m_grid);
    const int total = m_layout->GetTotalCount();
    m_grid->SetRowCount(total + 1);
    for (int i = 0; i < total; ++i) {
        if (m_layout->FindByCardIndex(i) < 0) continue;
        m_grid->SetItemText(i + 1, 0, QString::number(i + 1));
        const SRcvRegionData* r = m_layout->GetRcvRegion(i);
        // The record at position i fills the row of its own card index: position 0 with card index
        // 2 goes to row 3, below the header in row 0.
        const int row = r->cardIndex + 1;
        if (row < 1 || row > total) continue;
        const int values[] = {r->x, r->y, r->width, r->height};
        for (int c = 0; c < 4; ++c) m_grid->SetItemText(row, c + 1, QString::number(values[c]));
    }
    m_grid->Refresh();
}

// Needs a layout. The count is read back afterwards because the layout decides what it accepts,
// and box and table then show that result.
void CLayoutSettingComplex::ChangeCount(int count) {
    m_layout->ChangeTotalCount(count);
    m_canvas->UpdateView();
    m_count = m_layout->GetTotalCount();
    Notify();
    auto* edit = FindControl<QLineEdit>(this, 8067);
    // Rewriting equal text would move the cursor while the user is still typing.
    if (edit->text() != QString::number(m_count)) edit->setText(QString::number(m_count));
    FillGrid();
}

// Runs on each keystroke, so 12 typed into an empty box is applied as 1 and then as 12. An emptied
// box counts as out of range: it brings up the message and leaves the layout alone.
void CLayoutSettingComplex::OnCountTyped() {
    bool ok = false;
    const int v = FindControl<QLineEdit>(this, 8067)->text().trimmed().toInt(&ok);
    if (!ok || v < 1 || v > kMaxCards) {
        rare::ShowRangeMessage(1, kMaxCards);
        return;
    }
    if (m_layout) ChangeCount(v);
}

void CLayoutSettingComplex::OnButton(int id) {
    if (!m_layout) return;
    if (id == 8025 && m_layout->GetTotalCount() < kMaxCards) ChangeCount(m_count + 1);
    if (id == 8026 && m_layout->GetTotalCount() > 1) ChangeCount(m_count - 1);
}

void CLayoutSettingComplex::OnCanvasSelection() {
    if (!m_layout) return;
    // With nothing selected n is 0, so row 1 is highlighted.
    const int n =
        m_layout->GetSelectedCount() ? m_layout->GetRcvRegion(m_layout->GetFirstSelect())->cardIndex : 0;
    // Unblocked, this one-row selection would reach OnGridSelection, which clears the canvas's
    // selection and would reduce a multiple one to a single card.
    const QSignalBlocker block(m_grid);
    m_grid->SetSelectedRange(n + 1, 0, n + 1, 4, false);
}

void CLayoutSettingComplex::OnGridSelection() {
    if (!m_layout) return;
    const CCellRange range = m_grid->GetSelectedCellRange();
    m_layout->SelectNone();
    if (range.IsValid())
        for (int r = range.minRow; r <= range.maxRow; ++r) {
            const int n = m_layout->FindByCardIndex(r - 1);
            if (n < 0) continue;
            m_layout->SelectRcvRegion(n, 1);
            m_canvas->ScrollCardIntoView(n);
        }
    m_canvas->update();
}

// The header row and the card number column are passed over with 0; columns 1 to 4 are x, y, width
// and height.
int CLayoutSettingComplex::OnEndEdit(int row, int col) {
    if (!m_canvas || !m_layout) return -1;
    if (row <= 0 || row > m_layout->GetTotalCount() || col < 1 || col > 4) return 0;
    const int n = m_layout->FindByCardIndex(row - 1);
    bool ok = false;
    const int v = m_grid->GetItemText(row, col).trimmed().toInt(&ok);
    // Text that is no number stays in the cell until the next reload.
    if (!ok || n < 0) return 0;
    // The record's fields are 16 bits; a size below 1 or a negative start
    // would reach the cards as it is.
    const bool size = col >= 3;
    // Starts accept 0 to 32767 and sizes 1 to 32767. A width of 0 in column 3 puts values[2], the
    // old width, back into the cell and returns -1.
    if (v < (size ? 1 : 0) || v > 32767) {
        const SRcvRegionData* r = m_layout->GetRcvRegion(n);
        const int values[] = {r->x, r->y, r->width, r->height};
        const QSignalBlocker block(m_grid);
        m_grid->SetItemText(row, col, QString::number(values[col - 1]));
        return -1;
    }
    switch (col) {
        case 1:
            m_layout->SetRcvRegionStartX(n, v);
            break;
        case 2:
            m_layout->SetRcvRegionStartY(n, v);
            break;
        case 3:
            m_layout->SetRcvRegionWidth(n, v, 0);
            break;
        default:
            m_layout->SetRcvRegionHeight(n, v, 0);
    }
    m_canvas->UpdateView();
    Notify();
    return 0;
}

void CLayoutSettingComplex::Reload() {
    if (!m_layout) return;
    m_count = m_layout->GetTotalCount();
    FindControl<QLineEdit>(this, 8067)->setText(QString::number(m_count));
    FillGrid();
}

}  // namespace lt::screensetup
