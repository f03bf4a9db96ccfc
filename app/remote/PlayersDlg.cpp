#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "DialogParts.h"
#include "PlayerControls.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/SendChoosers.h"
#include "ltapp/remote/TimingCmdDialogs.h"
#include "ltapp/remote/TimingCmdTable.h"
#include "ltapp/remote/TranTaskInfo.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

using namespace controls;

CPlayersDlg::CPlayersDlg(const SKind& kind, CZk4Config& config, IClientsCenter* centre, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_config(config), m_centre(centre) {
    auto* grid = new QGridLayout(this);
    m_list = Numbered(new QTableWidget(0, int(kind.columns.size()), this), kList);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    QStringList headers;
    for (size_t c = 0; c < kind.columns.size(); ++c) {
        headers << LangText(kind.columns[c].key);
        m_list->setColumnWidth(int(c), kind.columns[c].width);
    }
    m_list->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < m_list->columnCount(); ++c)
        m_list->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_list, 0, 0);

    auto* buttons = new QVBoxLayout;
    for (const SButton& b : kind.buttons) {
        auto* button = Numbered(new QPushButton(QString::fromLatin1(b.caption), this), b.id);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* close = Numbered(new QPushButton(QStringLiteral("Close"), this), kClose);
    close->setAutoDefault(false);
    buttons->addWidget(close);
    grid->addLayout(buttons, 0, 1);
    resize(900, 420);

    connect(Button(kConnect), &QPushButton::clicked, this, [this] { OnConnect(); });
    connect(Button(kAdd), &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(Button(kEdit), &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(Button(kDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(Button(kSendCommand), &QPushButton::clicked, this, [this] { OnSendCommand(); });
    connect(Button(kSendProject), &QPushButton::clicked, this, [this] { OnSendProject(); });
    connect(Button(kSendTable), &QPushButton::clicked, this, [this] { OnSendTable(); });
    connect(Button(kTaskList), &QPushButton::clicked, this, [this] { OnTaskList(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { EnableForSelection(); });
}

CPlayersDlg::~CPlayersDlg() = default;

void CPlayersDlg::Start() {
    ui::Translator().TranslateWindow(this, m_kind.dialogId);
    Button(kConnect)->setText(LangText("IDD263_1379"));
    m_list->setRowCount(Count());
    for (int row = 0; row < Count(); ++row) SetRowTexts(row);
    if (Count()) m_list->selectRow(0);
    EnableForSelection();
    if (m_centre) {
        m_centre->AddWatcher(this);
        m_watching = true;
        RefreshRows();
    }
    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshPeriodMs);
    connect(m_timer, &QTimer::timeout, this, [this] { RefreshRows(); });
    m_timer->start();
}

void CPlayersDlg::Stop() {
    if (m_timer) m_timer->stop();
    // After this no slot runs: the centre removes under its lock.
    if (m_watching) m_centre->RemoveWatcher(this);
    m_watching = false;
}

QWidget* CPlayersDlg::FindControl(int id) const {
    return remote::FindControl(this, id);
}

QPushButton* CPlayersDlg::Button(int id) const {
    return Control<QPushButton>(id);
}

QStringList CPlayersDlg::RowTexts(int row) const {
    QStringList out;
    for (int c = 0; c < m_list->columnCount(); ++c) {
        const QTableWidgetItem* item = m_list->item(row, c);
        out << (item ? item->text() : QString());
    }
    return out;
}

CRemoteConfig* CPlayersDlg::SelectedEntry() const {
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty()) return nullptr;
    int first = rows.front().row();
    for (const QModelIndex& i : rows) first = std::min(first, i.row());
    return At(first);
}

int CPlayersDlg::Count() const {
    return (m_config.*m_kind.count)();
}

CRemoteConfig* CPlayersDlg::At(int index) const {
    return (m_config.*m_kind.at)(index);
}

int32_t CPlayersDlg::CentreState(const GUID& id) {
    int32_t state = 1;
    (m_centre->*m_kind.state)(&id, &state);
    return state;
}

CRemoteConfig* CPlayersDlg::SelectedOrSay() const {
    CRemoteConfig* entry = SelectedEntry();
    if (!entry) MessageByKey("IDD263_SEL_FIRST");
    return entry;
}

int CPlayersDlg::RowOf(const GUID& id) const {
    for (int i = 0; i < Count(); ++i)
        if (At(i)->GetId() == id) return i;
    return -1;
}

void CPlayersDlg::SetRowTexts(int row) {
    const CRemoteConfig* entry = At(row);
    if (!entry) return;
    // An FTP site's row is the first five columns of a player's.
    const QStringList texts{
        QString::number(row + 1), entry->GetLedName(),
        entry->GetScreenSize(),   QStringLiteral("%1 : %2").arg(entry->GetIP()).arg(entry->GetPort()),
        entry->GetConnStatus(),   entry->GetLedStatus(),
        entry->GetUserNameW(),    QualityText(entry->GetVncQuality())};
    for (int c = 0; c < m_list->columnCount() && c < texts.size(); ++c) {
        QTableWidgetItem* item = m_list->item(row, c);
        if (!item) m_list->setItem(row, c, item = new QTableWidgetItem);
        item->setText(texts[c]);
        item->setToolTip(texts[c]);  // the whole text of a narrow column
    }
}

void CPlayersDlg::Renumber() {
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (QTableWidgetItem* item = m_list->item(row, 0)) item->setText(QString::number(row + 1));
}

void CPlayersDlg::EnableForSelection() {
    const bool single = m_list->selectionModel()->selectedRows().size() <= 1;
    for (int id : m_kind.singleButtons)
        if (QPushButton* b = Button(id)) b->setEnabled(single);
    if (m_centre)
        if (const CRemoteConfig* entry = SelectedEntry()) RefreshRow(RowOf(entry->GetId()));
}

void CPlayersDlg::RefreshRows() {
    if (!m_centre) return;
    for (int row = 0; row < Count() && row < m_list->rowCount(); ++row) RefreshRow(row);
}

void CPlayersDlg::RefreshRow(int row) {
    CRemoteConfig* entry = At(row);
    if (!m_centre || !entry) return;
    const int32_t state = CentreState(entry->GetId());
    const QString text = state >= 0 && size_t(state) < m_kind.stateKeys.size()
                             ? LangText(m_kind.stateKeys[size_t(state)])
                             : QString();
    if (entry == SelectedEntry()) {
        // Several selected rows keep the buttons off that the selection turned off.
        const bool single = m_list->selectionModel()->selectedRows().size() <= 1;
        for (int id : m_kind.sendButtons)
            if (QPushButton* b = Button(id)) b->setEnabled(single && state == m_kind.readyState);
        Button(kConnect)->setText(
            LangText(state == 0 || state == 1 ? "IDD263_1379" : "IDD263_1379_RECONNECT"));
    }
    if (entry->GetConnStatus() != text) {
        entry->SetConnStatus(text);
        SetRowTexts(row);
    }
}

void CPlayersDlg::Post(std::function<void()> report) {
    // Queued to this object: dropped unrun when the dialog is gone first.
    QMetaObject::invokeMethod(this, std::move(report), Qt::QueuedConnection);
}

void CPlayersDlg::OnConnect() {
    const CRemoteConfig* entry = SelectedOrSay();
    if (!entry) return;
    if (!m_centre) return;
    const GUID id = entry->GetId();
    const int32_t state = CentreState(id);
    if (state == 0 || state == 1)
        (m_centre->*m_kind.connect)(&id);
    else
        (m_centre->*m_kind.resetAll)();
}

void CPlayersDlg::OnAdd() {
    CRemoteServerSettings settings(m_config, m_kind.mode, nullptr, this);
    if (settings.exec() != QDialog::Accepted) return;
    const int before = Count();
    (m_config.*m_kind.append)(new CRemoteConfig(settings.Entry()));
    if (Count() == before) return;  // the settings hold no more entries
    m_list->setRowCount(Count());
    SetRowTexts(Count() - 1);
    if (m_centre) CentreAdd(*At(Count() - 1));
}

void CPlayersDlg::OnEdit() {
    CRemoteConfig* entry = SelectedOrSay();
    if (!entry) return;
    CRemoteServerSettings settings(m_config, m_kind.mode, entry, this);
    if (settings.exec() != QDialog::Accepted) return;
    if (m_centre) CentreUpdate(*entry);
    SetRowTexts(RowOf(entry->GetId()));
}

void CPlayersDlg::OnDelete() {
    std::set<int> rows;
    for (const QModelIndex& i : m_list->selectionModel()->selectedRows()) rows.insert(i.row());
    if (rows.empty()) {
        MessageByKey(m_kind.deleteWithoutSelectionKey);
        return;
    }
    {
        // The selection follows each removed row; the rows and the settings
        // agree again only after the loop.
        const QSignalBlocker quiet(m_list);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const int row = *it;
            const CRemoteConfig* entry = At(row);
            if (!entry) continue;
            m_list->removeRow(row);
            const GUID id = entry->GetId();
            if (m_centre) (m_centre->*m_kind.remove)(&id);
            (m_config.*m_kind.erase)(row);
        }
    }
    Renumber();
    EnableForSelection();
}

void CPlayersDlg::OnSendCommand() {
    if (!m_centre || !SelectedEntry()) return;
    CDlgNetCommand chooser(this);
    if (chooser.exec() == QDialog::Accepted) SendChosenCommand(chooser.command);
}

void CPlayersDlg::OnSendProject() {
    if (!m_centre || !SelectedEntry()) return;
    CDlgSendProject chooser(this);
    chooser.play = true;
    if (chooser.exec() == QDialog::Accepted) SendChosenProject(chooser.project, chooser.target, chooser.play);
}

void CPlayersDlg::OnSendTable() {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    // A player over its connection takes the table's own switch with it; an
    // FTP player keeps its own.
    const bool direct = m_kind.mode == CRemoteServerSettings::kPlayer;
    const QString path = GetModuleFolder() + QStringLiteral("action_remote.dat");
    CTimingCmdTable table;
    table.SetWriteEnableFlag(direct ? 1 : 0);
    table.Load(path);
    CAction editor(table, direct ? 1 : 0, m_config, this);
    editor.exec();
    // A table that could not be saved is not sent in its old form.
    if (editor.Changed() && LT_FAILED(table.Save())) {
        MessageByKey("IDS_TIME_TALBE_SEND_FAILED", QMessageBox::Critical);
        return;
    }
    if (editor.result() == QDialog::Accepted && editor.SendFlag()) CentreSendTable(*entry, table.Path());
}

void CPlayersDlg::OnTaskList() {
    if (!m_centre) return;
    CDlgTranTaskInfo tasks(m_config, m_centre, this);
    tasks.ftp = m_kind.mode == CRemoteServerSettings::kFtpSite;
    if (const CRemoteConfig* entry = SelectedEntry()) tasks.shown = entry->GetId();
    tasks.exec();
}

}  // namespace lt::remote
