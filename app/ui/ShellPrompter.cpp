#include "ltapp/ui/ShellPrompter.h"

#include <QApplication>
#include <QThread>

#include "ltapp/ui/Messages.h"
#include "zk4controls/ProgressDlg.h"

namespace lt::ui {

void ShellPrompter::ShowMessage(const QString& text) {
    ShowShellMessage({QString(), text});
}

bool ShellPrompter::ChooseOne(const QString&, const QStringList&, QString&) {
    return false;
}

IProgressWatcher* ShellPrompter::OpenProgress(int32_t watchMask) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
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
