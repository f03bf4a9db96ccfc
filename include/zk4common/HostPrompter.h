// What a library asks of the person at the machine, and the progress it shows
// them, goes through the host's prompter, so the libraries run headless and
// link no widgets: without one, messages are dropped, choices answer
// "cancelled" and long operations run without a progress display.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "zk4common/ProgressWatcher.h"
#include "zk4common_export.h"

class IHostPrompter {
public:
    // A message box with one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // Lets the user pick one of the names (data sources, ...); false when the
    // user cancels.
    virtual bool ChooseOne(const QString& title, const QStringList& names, QString& chosen) = 0;
    // A progress display for a long operation the calling thread is about to
    // run; watchMask: the kinds of report that move it (-1 every kind). Null
    // when the host shows none there (headless, or not its interface thread).
    // The operation reports to it, then hands it to CloseProgress.
    virtual IProgressWatcher* OpenProgress(int32_t watchMask) {
        (void)watchMask;
        return nullptr;
    }
    virtual void CloseProgress(IProgressWatcher* watcher) { (void)watcher; }

protected:
    ~IHostPrompter() = default;
};

// The host sets its prompter at start-up (null removes it); not owned.
ZK4COMMON_EXPORT void SetHostPrompter(IHostPrompter* prompter);
ZK4COMMON_EXPORT IHostPrompter* GetHostPrompter();
