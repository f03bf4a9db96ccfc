#include "ltapp/ui/ShellPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QThread>

#include "ltapp/ui/Messages.h"
#include "zk4controls/ProgressDlg.h"
#include "zk4controls/RichEditCtrlEx.h"

namespace lt::ui {
namespace {

// Dialogs turn the calling thread's event loop: only the interface thread of
// a widget application may show them.
bool OnInterfaceThread() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::kInformation:
            return QMessageBox::Information;
        case PromptIcon::kQuestion:
            return QMessageBox::Question;
        case PromptIcon::kWarning:
            return QMessageBox::Warning;
        case PromptIcon::kCritical:
            return QMessageBox::Critical;
        case PromptIcon::kNone:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void ShellPrompter::ShowMessage(const QString& text) {
    ShowShellMessage({QString(), text});
}

bool ShellPrompter::ChooseOne(const QString& title, const QStringList& names, QString& chosen) {
    if (names.isEmpty() || !OnInterfaceThread()) return false;
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("chooseOne"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(title);
    dialog.setComboBoxItems(names);
    dialog.setComboBoxEditable(false);
    const int at = names.indexOf(chosen);
    dialog.setTextValue(names.value(at < 0 ? 0 : at));
    if (dialog.exec() != QDialog::Accepted || !names.contains(dialog.textValue())) return false;
    chosen = dialog.textValue();
    return true;
}

uint32_t ShellPrompter::Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) {
    if (!OnInterfaceThread()) return kPromptNone;
    ShellMessage m{QString(), text, BoxIcon(icon), QMessageBox::StandardButtons(buttons), caption};
    const QMessageBox::StandardButton chosen = ShowShellMessage(m);
    // Escape on a box without a cancel button answers no button.
    return uint32_t(chosen) & buttons;
}

QStringList ShellPrompter::ChooseFile(const FileRequest& r) {
    if (!OnInterfaceThread()) return {};
    const bool open = r.mode != FileRequest::kSave;
    uint32_t flags = open ? CFileDialogEx::kFileMustExist : 0;
    if (r.mode == FileRequest::kOpenMany) flags |= CFileDialogEx::kAllowMultiSelect;
    CFileDialogEx dialog(open, r.defaultExtension, r.name, flags, r.filter, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("chooseFile"));
    if (!r.title.isEmpty()) dialog.setWindowTitle(r.title);
    if (!r.folder.isEmpty()) dialog.setDirectory(r.folder);
    // A name with wildcards only narrows the list, which the filter does.
    if (!r.name.isEmpty() && !r.name.contains(u'*') && !r.name.contains(u'?')) dialog.selectFile(r.name);
    if (open && r.executablesOnly) dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable);
    if (dialog.exec() != QDialog::Accepted) return {};
    QStringList paths = dialog.selectedFiles();
    // A typed name passes the list's filter: check what came back.
    if (open && r.executablesOnly)
        paths.removeIf([](const QString& p) {
            const QFileInfo info(p);
            return !info.isFile() || !info.isExecutable();
        });
    if (r.mode != FileRequest::kOpenMany && paths.size() > 1) paths = paths.mid(0, 1);
    return paths;
}

QString ShellPrompter::ChooseFolder(const QString& title, const QString& startFolder) {
    if (!OnInterfaceThread()) return {};
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder);
    dialog.setObjectName(QStringLiteral("chooseFolder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

bool ShellPrompter::ChooseColor(const QString& title, COLORREF& colour) {
    if (!OnInterfaceThread()) return false;
    QColorDialog dialog(QColor(LtRValue(colour), LtGValue(colour), LtBValue(colour)),
                        QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("chooseColor"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QColor c = dialog.selectedColor();
    colour = LtRgb(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    return true;
}

IProgressWatcher* ShellPrompter::OpenProgress(int32_t watchMask) {
    if (!OnInterfaceThread()) return nullptr;
    IProgressDlg* dialog = nullptr;
    if (LT_FAILED(CreateProcessDlg(&dialog, QApplication::activeWindow())) || !dialog) return nullptr;
    dialog->SetWatchMask(watchMask);
    return dialog;
}

void ShellPrompter::CloseProgress(IProgressWatcher* watcher) {
    // Only dialogs made by OpenProgress come back here.
    DestroyProcessDlg(static_cast<IProgressDlg*>(watcher));
}

}  // namespace lt::ui
