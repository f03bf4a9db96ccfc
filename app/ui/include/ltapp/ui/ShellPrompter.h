// The main program's answer to what the libraries ask of the user: their
// messages as the program's own message boxes, their long operations as the
// ready progress dialog over the active window. The program sets it as the
// host's prompter at start-up (SetHostPrompter).
#pragma once

#include "zk4common/HostPrompter.h"

namespace lt::ui {

class ShellPrompter final : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override;
    // No chooser yet: every choice answers "cancelled".
    bool ChooseOne(const QString& title, const QStringList& names, QString& chosen) override;
    // The dialog turns its own thread's event loop, so only on the interface
    // thread of a widget application; null elsewhere.
    IProgressWatcher* OpenProgress(int32_t watchMask) override;
    void CloseProgress(IProgressWatcher* watcher) override;
};

}  // namespace lt::ui
