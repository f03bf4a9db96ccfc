// The main program's answer to what the libraries ask of the user: their
// messages and questions as the program's own message boxes, their choices
// as its file, folder, colour and list dialogs, their long operations as the
// ready progress dialog over the active window. Dialogs need the interface
// thread of a widget application: elsewhere every choice answers
// "cancelled". The program sets it as the host's prompter at start-up
// (SetHostPrompter).
#pragma once

#include "zk4common/HostPrompter.h"

namespace lt::ui {

class ShellPrompter final : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override;
    // A list of the names to pick from (none typed in).
    bool ChooseOne(const QString& title, const QStringList& names, QString& chosen) override;
    uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) override;
    QStringList ChooseFile(const FileRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& startFolder) override;
    bool ChooseColor(const QString& title, COLORREF& colour) override;
    // The dialog turns its own thread's event loop, so only on the interface
    // thread of a widget application; null elsewhere.
    IProgressWatcher* OpenProgress(int32_t watchMask) override;
    void CloseProgress(IProgressWatcher* watcher) override;
};

}  // namespace lt::ui
