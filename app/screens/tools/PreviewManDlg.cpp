#include "ltapp/screentools/PreviewManDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "ltapp/screentools/PreviewConfig.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/MessageBus.h"

namespace lt::screentools {
namespace {
constexpr int kMaxPreviews = 4;
}

CPreviewManDlg::CPreviewManDlg(QWidget* parent, QObject* owner)
    : QDialog(parent),
      m_owner(owner),
      m_countCombo(new QComboBox(this)),
      m_list(new QTableWidget(this)),
      m_rotation(new QComboBox(this)),
      m_set(new QPushButton(this)) {
    ui::SetControlId(m_countCombo, 1867);
    ui::SetControlId(m_list, 1879);
    ui::SetControlId(m_rotation, 1882);
    ui::SetControlId(m_set, 1878);
    m_set->setText(QStringLiteral("Set"));
    auto* hidden = new QPushButton(this);
    ui::SetControlId(hidden, 1927);
    hidden->hide();
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_countCombo, 0, 0, 1, 2);
    layout->addWidget(m_list, 1, 0, 1, 7);
    for (int i = 0; i < 5; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setValidator(new QIntValidator(m_edits[i]));
        ui::SetControlId(m_edits[i], 1873 + i);
        layout->addWidget(m_edits[i], 2, i);
        connect(m_edits[i], &QLineEdit::textEdited, this, [this] { ReadEdits(); });
    }
    layout->addWidget(m_rotation, 2, 5);
    layout->addWidget(m_set, 2, 6);
    m_count = GetPreviewCount();
    connect(m_countCombo, &QComboBox::activated, this, [this] { OnCountChosen(); });
    connect(m_list, &QTableWidget::cellClicked, this, [this](int row, int) { OnRowClicked(row); });
    connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
}

int CPreviewManDlg::exec() {
    InitDialog();
    return QDialog::exec();
}

void CPreviewManDlg::InitDialog() {
    ui::Translator().TranslateWindow(this, 365);
    m_countCombo->clear();
    for (int i = 0; i <= kMaxPreviews; ++i) m_countCombo->addItem(QString::number(i));
    m_rotation->clear();
    for (int i = 1; i <= 4; ++i)
        m_rotation->addItem(
            ui::LoadLangString(QStringLiteral("LUMENTIDE_LUMENTIDE_PreviewManDlg_AS%1").arg(i)));
    m_rotation->setCurrentIndex(0);
    m_rotate = 0;

    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    static const char* const kColumns[] = {"IDS_DEPUTY_INDEX",
                                           "IDS_DEPUTY_START_X",
                                           "IDS_DEPUTY_START_Y",
                                           "IDS_DEPUTY_WIDTH",
                                           "IDS_DEPUTY_HEIGHT",
                                           "IDS_DEPUTY_SOURCE",
                                           "IDS_Lumentide_PreviewManDlg_Rotate"};
    m_list->setColumnCount(7);
    for (int c = 0; c < 7; ++c) {
        auto* head = new QTableWidgetItem(ui::LoadLangString(QLatin1String(kColumns[c])));
        head->setTextAlignment(Qt::AlignCenter);
        m_list->setHorizontalHeaderItem(c, head);
        m_list->setColumnWidth(c, c < 5 ? 80 : 100);
    }
    RefreshList();
}

void CPreviewManDlg::RefreshList() {
    m_count = GetPreviewCount();
    m_list->setRowCount(m_count);
    auto cell = [this](int row, int column, const QString& text) {
        QTableWidgetItem* item = m_list->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            m_list->setItem(row, column, item);
        }
        item->setText(text);
    };
    for (int32_t i = 0; i < m_count; ++i) {
        SPreviewWnd e;
        if (!GetPreviewWndInfo(i, &e)) continue;
        cell(i, 0, QString::number(i + 1));
        const int32_t values[] = {e.x, e.y, e.width, e.height, e.srcIndex + 1};
        for (int c = 0; c < 5; ++c) cell(i, c + 1, QString::number(values[c]));
        cell(i, 6, m_rotation->itemText(e.rotate));
    }
    m_countCombo->setCurrentIndex(m_count);
    for (int i = 0; i < 5; ++i) m_edits[i]->setText(QString::number(m_values[i]));
    m_rotation->setCurrentIndex(m_rotate);
}

bool CPreviewManDlg::ReadEdits() {
    int32_t values[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        values[i] = m_edits[i]->text().toInt(&ok);
        if (!ok) return false;
    }
    std::copy(values, values + 5, m_values);
    m_rotate = std::max(0, m_rotation->currentIndex());
    return true;
}

void CPreviewManDlg::Send(uint32_t message, uintptr_t wParam) {
    QObject* to = m_owner ? m_owner : lt::MessageBus::MainWindow();
    if (to) lt::MessageBus::Send(to, message, wParam, 0);
}

void CPreviewManDlg::OnCountChosen() {
    ReadEdits();
    const int32_t chosen = m_countCombo->currentIndex();
    if (chosen < 0 || chosen == GetPreviewCount()) return;
    SetPreviewCount(chosen);
    RefreshList();
    Send(kMsgPreviewCountChanged, 0);
}

void CPreviewManDlg::OnRowClicked(int row) {
    SPreviewWnd e;
    if (!GetPreviewWndInfo(row, &e)) return;
    const int32_t values[] = {e.x, e.y, e.width, e.height, e.srcIndex + 1};
    std::copy(values, values + 5, m_values);
    for (int i = 0; i < 5; ++i) m_edits[i]->setText(QString::number(values[i]));
    m_rotate = e.rotate;
    m_rotation->setCurrentIndex(e.rotate);
}

void CPreviewManDlg::OnSet() {
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    SPreviewWnd e;
    const int row = ranges.isEmpty() ? -1 : ranges.front().topRow();
    if (row < 0 || !GetPreviewWndInfo(row, &e)) {
        RefreshList();
        return;
    }
    // A value that is no integer is refused, as the data exchange would.
    if (!ReadEdits()) return;
    const int32_t source = m_values[4] - 1;
    const bool moved =
        m_values[0] != e.x || m_values[1] != e.y || m_values[2] != e.width || m_values[3] != e.height;
    const bool sourceChanged = source != e.srcIndex;
    const bool rotated = m_rotate != e.rotate;
    if (!moved && !sourceChanged && !rotated) return;
    SetPreviewWndInfo(row, m_values[0], m_values[1], m_values[2], m_values[3], source, m_rotate);
    if (sourceChanged) Send(kMsgPreviewSourceChanged, 0);
    if (moved) Send(kMsgPreviewMoved, uintptr_t(row));
    if (rotated) Send(kMsgPreviewRotated, uintptr_t(row));
    RefreshList();
}

}  // namespace lt::screentools
