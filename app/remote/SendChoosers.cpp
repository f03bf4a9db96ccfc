#include "ltapp/remote/SendChoosers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>

#include "DialogParts.h"
#include "zk4common/HostPrompter.h"

namespace lt::remote {

namespace {

constexpr int kTargetEdit = 1990;
constexpr int kBrowse = 1995;

struct SNetCommand {
    const char* name;
    const char* askKey;  // the question before it goes; null: none
};
constexpr SNetCommand kNetCommands[] = {
    {"TideCmd_PowerOnLEDScreen", nullptr},
    {"TideCmd_PowerOffLEDScreen", nullptr},
    {"TideCmd_Play", nullptr},
    {"TideCmd_Pause", nullptr},
    {"TideCmd_Stop", nullptr},
    {"TideCmd_RestartComputer", "IDS_NETCMD_ASKFOR_RESTART_PC"},
    {"TideCmd_ShutDownComputer", "IDS_NETCMD_ASKFOR_ShutDown_PC"},
    {"TideCmd_RestartApp", "IDS_NETCMD_ASKFOR_Restart_Lumentide"},
    {"TideCmd_CloseApp", "IDS_NETCMD_ASKFOR_Close_Lumentide"},
};

const char* AskKeyOf(const QString& name) {
    for (const SNetCommand& c : kNetCommands)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.askKey;
    return nullptr;
}

QStringList ChooseFiles(FileRequest::Mode mode, const QString& filter) {
    IHostPrompter* host = GetHostPrompter();
    if (!host) return {};
    FileRequest request;
    request.mode = mode;
    request.filter = filter;
    QStringList chosen = host->ChooseFile(request);
    chosen.removeAll(QString());
    return chosen;
}

// The target folder edit, kept in the dialog's member on every change.
QLineEdit* TargetEdit(QDialog* dialog, QString& target) {
    auto* edit = Numbered(new QLineEdit(dialog), kTargetEdit);
    QObject::connect(edit, &QLineEdit::textChanged, dialog,
                     [&target](const QString& text) { target = text; });
    return edit;
}

QLineEdit* ReadOnlyEdit(QDialog* dialog, int id) {
    auto* edit = Numbered(new QLineEdit(dialog), id);
    edit->setReadOnly(true);
    return edit;
}

// The caption and the controls, then the buttons inside their box.
void Translate(QDialog* dialog, QDialogButtonBox* buttons, int dialogId) {
    ui::Translator().TranslateWindow(dialog, dialogId);
    ui::Translator().TranslateWindow(buttons, dialogId);
}

}  // namespace

CDlgNetCommand::CDlgNetCommand(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send a command"));
    auto* grid = new QGridLayout(this);
    m_commands = Numbered(new QComboBox(this), 1988);
    for (const SNetCommand& c : kNetCommands) m_commands->addItem(LangText(c.name));
    m_commands->setCurrentIndex(0);
    auto* buttons = OkCancel(this, QStringLiteral("OK"));
    grid->addWidget(new QLabel(QStringLiteral("Command:"), this), 0, 0);
    grid->addWidget(m_commands, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
    Translate(this, buttons, kDialogId);
}

const QStringList& CDlgNetCommand::CommandNames() {
    static const QStringList names = [] {
        QStringList out;
        for (const SNetCommand& c : kNetCommands) out << QString::fromLatin1(c.name);
        return out;
    }();
    return names;
}

void CDlgNetCommand::accept() {
    const int at = m_commands->currentIndex();
    if (at < 0 || at >= CommandNames().size()) return reject();
    const QString name = CommandNames().at(at);
    if (const char* ask = AskKeyOf(name); ask && !AskedYes(ask)) return;
    command.SetType(name);
    command.SetParam(nullptr);
    QDialog::accept();
}

CNetSendFiles::CNetSendFiles(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send files"));
    auto* grid = new QGridLayout(this);
    m_target = TargetEdit(this, target);
    m_list = Numbered(new QListWidget(this), 1992);
    m_list->setSortingEnabled(true);
    auto* add = Numbered(new QPushButton(QStringLiteral("Add..."), this), 1374);
    auto* remove = Numbered(new QPushButton(QStringLiteral("Delete"), this), 1993);
    auto* clear = Numbered(new QPushButton(QStringLiteral("Delete all"), this), 1994);
    auto* buttons = OkCancel(this, QStringLiteral("Send"), &m_send);
    grid->addWidget(new QLabel(QStringLiteral("Target folder:"), this), 0, 0);
    grid->addWidget(m_target, 0, 1, 1, 2);
    grid->addWidget(m_list, 1, 0, 3, 2);
    grid->addWidget(add, 1, 2);
    grid->addWidget(remove, 2, 2);
    grid->addWidget(clear, 3, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);
    connect(add, &QPushButton::clicked, this, &CNetSendFiles::AddFiles);
    connect(remove, &QPushButton::clicked, this, [this] {
        qDeleteAll(m_list->selectedItems());
        EnableSend();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_list->clear();
        EnableSend();
    });
    Translate(this, buttons, kDialogId);
    EnableSend();
}

void CNetSendFiles::AddFiles() {
    for (const QString& path : ChooseFiles(FileRequest::kOpenMany, QString())) m_list->addItem(path);
    EnableSend();
}

void CNetSendFiles::EnableSend() {
    m_send->setEnabled(m_list->count() > 0);
}

void CNetSendFiles::accept() {
    if (m_list->count() == 0) return;
    files.clear();
    for (int i = 0; i < m_list->count(); ++i) files << m_list->item(i)->text();
    QDialog::accept();
}

CDlgNetSendDir::CDlgNetSendDir(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send a folder"));
    auto* grid = new QGridLayout(this);
    m_target = TargetEdit(this, target);
    m_source = ReadOnlyEdit(this, 1992);
    auto* browse = Numbered(new QPushButton(QStringLiteral("Browse..."), this), kBrowse);
    auto* buttons = OkCancel(this, QStringLiteral("Send"), &m_send);
    grid->addWidget(new QLabel(QStringLiteral("Target folder:"), this), 0, 0);
    grid->addWidget(m_target, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Folder to send:"), this), 1, 0);
    grid->addWidget(m_source, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(browse, &QPushButton::clicked, this, &CDlgNetSendDir::Browse);
    Translate(this, buttons, kDialogId);
    m_send->setEnabled(false);
}

void CDlgNetSendDir::Browse() {
    IHostPrompter* host = GetHostPrompter();
    const QString folder = host ? host->ChooseFolder(QString(), source) : QString();
    if (folder.isEmpty()) return;
    source = folder;
    m_source->setText(folder);
    m_send->setEnabled(true);
}

void CDlgNetSendDir::accept() {
    if (source.isEmpty()) return;
    QDialog::accept();
}

CDlgSendProject::CDlgSendProject(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Send a project"));
    auto* grid = new QGridLayout(this);
    auto* targetLabel = new QLabel(QStringLiteral("Target folder:"), this);
    m_target = TargetEdit(this, target);
    targetLabel->hide();
    m_target->hide();
    m_project = ReadOnlyEdit(this, 1999);
    auto* browse = Numbered(new QPushButton(QStringLiteral("Browse..."), this), kBrowse);
    m_play = Numbered(new QCheckBox(QStringLiteral("Play once received"), this), 2008);
    auto* buttons = OkCancel(this, QStringLiteral("Send"), &m_send);
    grid->addWidget(targetLabel, 0, 0);
    grid->addWidget(m_target, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Project:"), this), 1, 0);
    grid->addWidget(m_project, 1, 1);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(m_play, 2, 0, 1, 3);
    grid->addWidget(buttons, 3, 0, 1, 3);
    connect(browse, &QPushButton::clicked, this, &CDlgSendProject::Browse);
    connect(m_play, &QCheckBox::clicked, this, [this](bool checked) { play = checked; });
    Translate(this, buttons, kDialogId);
    m_send->setEnabled(false);
}

void CDlgSendProject::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) m_play->setChecked(play);
    QDialog::showEvent(event);
}

void CDlgSendProject::Browse() {
    const QStringList chosen = ChooseFiles(FileRequest::kOpen, QString::fromLatin1(kFilter));
    if (chosen.isEmpty()) return;
    project = chosen.first();
    m_project->setText(project);
    m_send->setEnabled(true);
}

void CDlgSendProject::accept() {
    if (project.isEmpty()) return;
    QDialog::accept();
}

}  // namespace lt::remote
