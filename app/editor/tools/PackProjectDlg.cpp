/*
 * Packs a project into a folder on a worker thread and shows the progress in two rows of bars.
 * Start checks the project's files and the destination, then runs Prj_DoPack with a CWatcher,
 * whose reports come back as queued calls to OnBegin, OnProgress and OnEnd on the dialog's thread.
 * Cancelling only raises m_cancelFlag, whose address the worker was given; OnEnd later joins the
 * thread. The project, the watcher and the flag are held by the dialog, so its destructor joins
 * the worker before they go.
 */
#include "ltapp/editor/tools/PackProjectDlg.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "lt/hresult.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/PrjExports.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ProgressWatcher.h"

namespace lt::editor {

namespace {

template <class W>
W* Numbered(W* w, int id) {
    lt::ui::SetControlId(w, id);
    return w;
}

QString Text(const char* key) {
    return lt::ui::LoadLangString(QString::fromLatin1(key));
}

}  // namespace

// Packing's watcher on the worker: every report becomes a queued call of the
// dialog, which may be gone by then.
class CPackProjectDlg::CWatcher final : public IProgressWatcher {
public:
    explicit CWatcher(CPackProjectDlg* dialog) : m_dialog(dialog) {}
    HRESULT Begin() override {
        Post([](CPackProjectDlg* d) { d->OnBegin(); });
        return S_OK;
    }
    HRESULT Progress(float fraction, int32_t stage) override {
        Post([fraction, stage](CPackProjectDlg* d) { d->OnProgress(fraction, stage); });
        return S_OK;
    }
    HRESULT End(HRESULT result) override {
        Post([result](CPackProjectDlg* d) { d->OnEnd(result); });
        return S_OK;
    }

private:
    // The dialog outlives the worker (it joins it), and Qt drops calls queued
    // to an object that is gone.
    template <class F>
    void Post(F call) {
        // The queued call captures the dialog pointer and not the watcher, because Start may have
        // replaced the watcher by the time the call runs.
        CPackProjectDlg* dialog = m_dialog;
        QMetaObject::invokeMethod(
            dialog, [dialog, call] { call(dialog); }, Qt::QueuedConnection);
    }
    CPackProjectDlg* m_dialog;
};

CPackProjectDlg::CPackProjectDlg(IProject* project, const QString& projectPath, QWidget* parent)
    : QDialog(parent), m_project(project), m_projectPath(projectPath) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    // Without a project path the folder stays empty, which disables the in-place choice below.
    if (!projectPath.isEmpty()) m_projectFolder = QFileInfo(projectPath).absolutePath();
    auto* where = Numbered(new QLabel(this), 1010);
    m_inPlace = Numbered(new QRadioButton(this), kInPlace);
    m_shownFolder = Numbered(new QLineEdit(this), kProjectFolder);
    m_shownFolder->setReadOnly(true);
    m_chosen = Numbered(new QRadioButton(this), kChosen);
    m_folder = Numbered(new QLineEdit(this), kFolder);
    m_browse = Numbered(new QPushButton(QStringLiteral("..."), this), kBrowse);
    m_stageText = Numbered(new QLabel(this), kStageText);
    m_stageBar = Numbered(new QProgressBar(this), kStageBar);
    m_stagePercent = Numbered(new QLabel(this), kStagePercent);
    m_wholeText = Numbered(new QLabel(this), kWholeText);
    m_wholeBar = Numbered(new QProgressBar(this), kWholeBar);
    m_wholePercent = Numbered(new QLabel(this), kWholePercent);
    m_start = Numbered(new QPushButton(this), kStart);
    m_cancel = Numbered(new QPushButton(this), kCancel);
    for (QProgressBar* bar : {m_stageBar, m_wholeBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(where, 0, 0, 1, 3);
    grid->addWidget(m_inPlace, 1, 0);
    grid->addWidget(m_shownFolder, 1, 1, 1, 2);
    grid->addWidget(m_chosen, 2, 0);
    grid->addWidget(m_folder, 2, 1);
    grid->addWidget(m_browse, 2, 2);
    grid->addWidget(m_stageText, 3, 0, 1, 3);
    grid->addWidget(m_stageBar, 4, 0, 1, 2);
    grid->addWidget(m_stagePercent, 4, 2);
    grid->addWidget(m_wholeText, 5, 0, 1, 3);
    grid->addWidget(m_wholeBar, 6, 0, 1, 2);
    grid->addWidget(m_wholePercent, 6, 2);
    grid->addWidget(m_start, 7, 1);
    grid->addWidget(m_cancel, 7, 2);
    lt::ui::Translator().TranslateWindow(this, kDialogId);

    m_shownFolder->setText(m_projectFolder);
    m_inPlace->setEnabled(!m_projectFolder.isEmpty());
    // setChecked does not emit clicked, so the handlers below do not run for it; the folder field
    // and the browse button are enabled from the start anyway.
    m_chosen->setChecked(true);
    m_cancel->setEnabled(false);

    connect(m_inPlace, &QRadioButton::clicked, this, [this] {
        m_shownFolder->setText(m_projectFolder);
        m_folder->setEnabled(false);
        m_browse->setEnabled(false);
    });
    connect(m_chosen, &QRadioButton::clicked, this, [this] {
        m_folder->setEnabled(true);
        m_browse->setEnabled(true);
    });
    connect(m_browse, &QPushButton::clicked, this, [this] {
        m_chosen->setChecked(true);
        IHostPrompter* prompter = GetHostPrompter();
        if (!prompter) return;
        const QString folder =
            prompter->ChooseFolder(Text("VezodedOr4_PackProjectDlg_SelFolder"), m_folder->text());
        if (!folder.isEmpty()) m_folder->setText(folder);
    });
    connect(m_start, &QPushButton::clicked, this, [this] { Start(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
}

CPackProjectDlg::~CPackProjectDlg() {
    // Packing must not outlive the dialog it reports to.
    std::atomic_ref<int32_t>(m_cancelFlag).store(1, std::memory_order_relaxed);
    // The wait lasts until Prj_DoPack returns, which is why the flag is raised first.
    Join();
}

void CPackProjectDlg::Join() {
    if (m_worker.joinable()) m_worker.join();
}

void CPackProjectDlg::Start() {
    if (IsPacking() || !m_project) return;
    const QString destination = m_inPlace->isChecked() ? m_projectFolder : m_folder->text().trimmed();
    m_stageBar->setValue(0);
    m_wholeBar->setValue(0);
    QString name = QFileInfo(m_projectPath).fileName();
    if (name.isEmpty()) name = QStringLiteral("new.tdn");

    QStringList missing;
    // Checked before a thread is started: if files are missing, packing does not begin and the
    // message lists them one per line.
    Prj_GetNotExistFiles(m_project.Get(), QString(), missing);
    if (!missing.isEmpty()) {
        lt::ui::MessageByKey(QStringLiteral("IDS_FILES_LOST_PACK_CANNOT_CONTINUE"), QMessageBox::Critical,
                             QMessageBox::Ok, {}, QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
        return;
    }
    m_cancelFlag = 0;
    if (destination.isEmpty()) {
        lt::ui::MessageByKey(QStringLiteral("VezodedOr4_PackProjectDlg_SelRightPath"), QMessageBox::Warning);
        return;
    }
    // Assigning to a std::thread that is still joinable terminates the program, and the old worker
    // was given the old watcher, so it is joined before either is replaced.
    Join();
    m_watcher = std::make_unique<CWatcher>(this);
    m_ended = false;
    IProject* project = m_project.Get();
    IProgressWatcher* watcher = m_watcher.get();
    int32_t* cancel = &m_cancelFlag;
    // The name and destination are copied, while project, watcher and flag are raw pointers taken
    // from members; they stay valid because the destructor joins the worker first. The Start
    // button stays enabled until the worker's Begin arrives, so a second click is left to the
    // IsPacking test at the top.
    m_worker = std::thread([project, name, destination, watcher, cancel] {
        Prj_DoPack(project, name, QString(), destination, watcher, cancel);
    });
}

void CPackProjectDlg::Cancel() {
    // Relaxed order is enough, since the flag publishes no other data. Nothing waits here; the
    // result comes later through OnEnd.
    std::atomic_ref<int32_t>(m_cancelFlag).store(1, std::memory_order_relaxed);
    m_start->setEnabled(true);
    m_cancel->setEnabled(false);
}

void CPackProjectDlg::OnBegin() {
    m_start->setEnabled(false);
    m_cancel->setEnabled(true);
    m_stageBar->setValue(0);
    m_wholeBar->setValue(0);
}

void CPackProjectDlg::OnProgress(float fraction, int32_t stage) {
    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
    QLabel* percent = nullptr;
    const char* key = nullptr;
    // Stages 1 and 2 share the upper row, 4 drives the row for the whole pack, and any other
    // number is ignored.
    switch (stage) {
        case 1:
            text = m_stageText, bar = m_stageBar, percent = m_stagePercent,
            key = "VezodedOr4_PackProjectDlg_CaluMD5";
            break;
        case 2:
            text = m_stageText, bar = m_stageBar, percent = m_stagePercent,
            key = "VezodedOr4_PackProjectDlg_CopyFile";
            break;
        case 4:
            text = m_wholeText, bar = m_wholeBar, percent = m_wholePercent,
            key = "VezodedOr4_PackProjectDlg_PackProgress";
            break;
        default:
            return;
    }
    const QString caption = Text(key);
    // The caption is set only when it differs, as repeated reports of one stage carry the same
    // text.
    if (text->text().compare(caption, Qt::CaseInsensitive) != 0) text->setText(caption);
    // 0.125 becomes 12.5 and gives 13, where a plain cast would give 12.
    const int value = int(std::lround(double(fraction) * 100.0));  // half away from zero
    bar->setValue(std::clamp(value, 0, 100));
    percent->setText(QStringLiteral("%1%").arg(value));
}

void CPackProjectDlg::OnEnd(HRESULT result) {
    m_ended = true;
    // End was called on the worker, so this wait covers only what Prj_DoPack still does after that
    // report.
    Join();
    m_start->setEnabled(true);
    m_cancel->setEnabled(false);
    if (m_closeAfterEnd) {
        // The user asked to close during packing, so the base version closes the dialog now and no
        // result message is shown.
        QDialog::reject();
        return;
    }
    // Tested before the general failure so that a cancelled pack gets its own message.
    if (result == lt::E_CANCELLED) {
        lt::ui::MessageByKey(QStringLiteral("VezodedOr4_PackProjectDlg_PackCancle"),
                             QMessageBox::Information);
    } else if (result < 0) {
        lt::ui::MessageByKey(QStringLiteral("VezodedOr4_PackProjectDlg_PackFailed"), QMessageBox::Warning);
    } else {
        m_stageBar->setValue(100);
        m_wholeBar->setValue(100);
        lt::ui::MessageByKey(QStringLiteral("VezodedOr4_PackProjectDlg_PackOk"), QMessageBox::Information);
    }
}

// Qt also comes here for Escape and for closing the window. Escape at 40%, for example, raises the
// flag and leaves the dialog open; OnEnd then closes it.
void CPackProjectDlg::reject() {
    // Closing while packing stops it first and closes once it has ended.
    if (IsPacking()) {
        m_closeAfterEnd = true;
        Cancel();
        return;
    }
    QDialog::reject();
}

}  // namespace lt::editor
