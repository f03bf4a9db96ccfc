#include "ltapp/remote/TranTaskInfo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "DialogParts.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * kKiB;
constexpr int64_t kGiB = 1024 * kMiB;

struct SColumn {
    const char* key;
    int width;
    Qt::Alignment align;
};
constexpr SColumn kColumns[] = {
    {"IDS_SendTaskInfo_Name", 80, Qt::AlignLeft | Qt::AlignVCenter},
    {"IDS_SendTaskInfo_TotalSize", 70, Qt::AlignCenter},
    {"IDS_SendTaskInfo_Process", 70, Qt::AlignCenter},
    {"IDS_SendTaskInfo_Status", 70, Qt::AlignCenter},
    {"IDS_SendTaskInfo_DestDir", 100, Qt::AlignLeft | Qt::AlignVCenter},
    {"IDS_SendTaskInfo_Content", 300, Qt::AlignLeft | Qt::AlignVCenter},
};
constexpr int kColumnCount = int(std::size(kColumns));

// The state texts by state (0 running, 1 paused, 3 finished), looked up
// once a refresh: each lookup reads the language file.
struct SStateTexts {
    QString running = LangText("IDS_SendTaskInfo_Sending");
    QString paused = LangText("IDS_SendTaskInfo_Pause");
    QString finished = LangText("IDS_SendTaskInfo_SendFinished");

    QString Of(uint32_t state) const {
        switch (state) {
            case 0:
                return running;
            case 1:
                return paused;
            case 3:
                return finished;
            default:
                return QString();
        }
    }
};

// A cell rewritten in place; the tip shows a text the column cuts.
void SetCell(QTableWidget& table, int row, int column, const QString& text) {
    QTableWidgetItem* item = table.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(kColumns[column].align);
        table.setItem(row, column, item);
    }
    if (item->text() == text) return;
    item->setText(text);
    item->setToolTip(text);
}

}  // namespace

CDlgTranTaskInfo::CDlgTranTaskInfo(CZk4Config& config, IClientsCenter* centre, QWidget* parent)
    : QDialog(parent), m_config(config), m_centre(centre) {
    setWindowTitle(QStringLiteral("Transfer Tasks"));
    auto* column = new QVBoxLayout(this);
    m_entries = Numbered(new QComboBox(this), 1997);
    m_tasks = Numbered(new QTableWidget(0, kColumnCount, this), 1996);
    m_tasks->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tasks->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tasks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tasks->setShowGrid(true);
    m_tasks->verticalHeader()->hide();
    m_tasks->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList headers;
    for (int c = 0; c < kColumnCount; ++c) {
        headers << LangText(kColumns[c].key);
        m_tasks->setColumnWidth(c, kColumns[c].width);
    }
    m_tasks->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < kColumnCount; ++c)
        m_tasks->horizontalHeaderItem(c)->setTextAlignment(kColumns[c].align);
    column->addWidget(m_entries);
    column->addWidget(m_tasks);
    resize(720, 360);
    ui::Translator().TranslateWindow(this, kDialogId);

    connect(m_tasks, &QWidget::customContextMenuRequested, this, &CDlgTranTaskInfo::ShowMenuAt);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CDlgTranTaskInfo::Refresh);
    m_timer->start(kRefreshPeriodMs);
}

CDlgTranTaskInfo::~CDlgTranTaskInfo() {
    m_timer->stop();
}

QString CDlgTranTaskInfo::SizeText(int64_t bytes) {
    if (bytes <= kKiB) return QStringLiteral("%1 Bytes").arg(bytes);
    // Past a kilobyte the whole kilobytes count, past a megabyte the whole megabytes.
    if (bytes <= kMiB) return QString::asprintf("%.1f KB", double(bytes) / 1024.0);
    if (bytes <= kGiB) return QString::asprintf("%.1f MB", double(bytes / kKiB) / 1024.0);
    return QString::asprintf("%.1f GB", double(bytes / kMiB) / 1024.0);
}

QString CDlgTranTaskInfo::ProgressText(const STranTask& task) {
    if (task.finished) return QStringLiteral("100%");
    return QString::asprintf("%.1f%%", double(task.fraction * 100.0f));
}

void CDlgTranTaskInfo::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !m_opened) Open();
    QDialog::showEvent(event);
}

void CDlgTranTaskInfo::Open() {
    m_opened = true;
    const int32_t count = ftp ? m_config.GetFtpTransRemoteCount() : m_config.GetRemoteCount();
    int selected = 0;
    for (int32_t i = 0; i < count; ++i) {
        const CRemoteConfig* entry = ftp ? m_config.GetFtpTransRemoteConfig(i) : m_config.GetRemoteConfig(i);
        if (!entry) continue;
        // One pass: a "%1" in a name stays as typed.
        m_entries->addItem(QStringLiteral("%1  %2  %3:%4")
                               .arg(QString::number(i + 1), entry->GetLedName(), entry->GetIP(),
                                    QString::number(entry->GetPort())));
        if (entry->GetId() == shown) selected = int(m_entryIds.size());
        m_entryIds.push_back(entry->GetId());
    }
    if (m_entryIds.empty()) {
        shown = GUID{};
        return;
    }
    m_entries->setCurrentIndex(selected);
    shown = m_entryIds[size_t(selected)];
    connect(m_entries, &QComboBox::currentIndexChanged, this, &CDlgTranTaskInfo::ChooseEntry);
    Refresh();
}

void CDlgTranTaskInfo::ChooseEntry(int index) {
    if (index < 0 || size_t(index) >= m_entryIds.size()) return;
    shown = m_entryIds[size_t(index)];
    m_tasks->setRowCount(0);
    m_records.clear();
    Refresh();
}

void CDlgTranTaskInfo::Refresh() {
    if (!m_centre || shown.IsNull()) return;
    std::vector<STranTask*> fetched;
    const HRESULT hr = ftp ? m_centre->GetFtpTasks(&shown, fetched) : m_centre->GetTasks(&shown, fetched);
    std::vector<std::unique_ptr<STranTask>> records;
    for (STranTask* t : fetched) records.emplace_back(t);
    if (hr != S_OK) return;
    m_records = std::move(records);

    // Rows past the fetched tasks go: they would show tasks that are gone.
    const int rows = int(m_records.size());
    const SStateTexts states;
    m_tasks->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const STranTask& t = *m_records[size_t(row)];
        SetCell(*m_tasks, row, 0, t.text);
        SetCell(*m_tasks, row, 1, SizeText(t.totalSize));
        SetCell(*m_tasks, row, 2, ProgressText(t));
        SetCell(*m_tasks, row, 3, states.Of(t.state));
        SetCell(*m_tasks, row, 4, t.target);
        SetCell(*m_tasks, row, 5, t.source);
    }
}

HRESULT CDlgTranTaskInfo::FetchTask(const GUID& task, STranTask& out) const {
    if (!m_centre) return E_FAIL;
    return ftp ? m_centre->GetFtpTask(&shown, &task, &out) : m_centre->GetTask(&shown, &task, &out);
}

std::unique_ptr<QMenu> CDlgTranTaskInfo::MenuFor(int row) {
    auto menu = std::make_unique<QMenu>(this);
    QAction* pause = menu->addAction(QStringLiteral("Pause"), this, &CDlgTranTaskInfo::OnPause);
    QAction* resume = menu->addAction(QStringLiteral("Resume"), this, &CDlgTranTaskInfo::OnResume);
    QAction* remove = menu->addAction(QStringLiteral("Delete"), this, &CDlgTranTaskInfo::OnDelete);
    pause->setData(int(kPause));
    resume->setData(int(kResume));
    remove->setData(int(kDelete));
    if (row < 0 || size_t(row) >= m_records.size()) {
        for (QAction* a : menu->actions()) a->setEnabled(false);
        return menu;
    }
    m_menuTask = m_records[size_t(row)]->task;
    STranTask task;
    if (FetchTask(m_menuTask, task) != S_OK) return nullptr;
    if (task.state == 0 || task.state == 3) resume->setEnabled(false);
    if (task.state == 1 || task.state == 3) pause->setEnabled(false);
    return menu;
}

void CDlgTranTaskInfo::ShowMenuAt(const QPoint& at) {
    const QModelIndex index = m_tasks->indexAt(at);
    std::unique_ptr<QMenu> menu = MenuFor(index.isValid() ? index.row() : -1);
    if (menu) menu->exec(m_tasks->viewport()->mapToGlobal(at));
}

void CDlgTranTaskInfo::OnPause() {
    if (!m_centre) return;
    ftp ? m_centre->PauseFtpTask(&shown, &m_menuTask) : m_centre->PauseTask(&shown, &m_menuTask);
}

void CDlgTranTaskInfo::OnResume() {
    if (!m_centre) return;
    ftp ? m_centre->ResumeFtpTask(&shown, &m_menuTask) : m_centre->ResumeTask(&shown, &m_menuTask);
}

void CDlgTranTaskInfo::OnDelete() {
    if (!m_centre) return;
    if (!AskedYes("IDS_SendTaskInfo_AskFor_Delete")) return;
    const HRESULT hr =
        ftp ? m_centre->CancelFtpTask(&shown, &m_menuTask) : m_centre->CancelTask(&shown, &m_menuTask);
    if (hr == S_OK) Refresh();
}

}  // namespace lt::remote
