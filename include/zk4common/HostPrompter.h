// What a library asks of the person at the machine, and the progress it shows
// them, goes through the host's prompter, so the libraries run headless and
// link no widgets: without one, messages are dropped, choices answer
// "cancelled" and long operations run without a progress display.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "lt/compat.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4common_export.h"

// The icon and buttons of a question; the button values are Qt's standard
// buttons, so a prompter hands them to its message box as they are.
enum class PromptIcon { kNone, kInformation, kQuestion, kWarning, kCritical };
enum PromptButton : uint32_t {
    kPromptNone = 0,
    kPromptOk = 0x00000400,
    kPromptYes = 0x00004000,
    kPromptNo = 0x00010000,
    kPromptAbort = 0x00040000,
    kPromptRetry = 0x00080000,
    kPromptIgnore = 0x00100000,
    kPromptCancel = 0x00400000,
};

// What a file dialog asks for.
struct FileRequest {
    enum Mode { kOpen, kOpenMany, kSave };
    Mode mode = kOpen;
    QString title;
    QString folder;                // where the dialog starts; empty: the dialog's own choice
    QString name;                  // the proposed name ("new.rcvp", "*.rcvp")
    QString defaultExtension;      // added to a typed name without one
    QString filter;                // "Text (*.txt)|*.txt|All Files (*.*)|*.*||"
    bool executablesOnly = false;  // open: only files that may be run
};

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

    // A question with the buttons given (PromptButton flags); the button
    // chosen, kPromptNone when the box was closed without one.
    virtual uint32_t Ask(const QString& caption, const QString& text, PromptIcon icon, uint32_t buttons) {
        (void)caption, (void)text, (void)icon, (void)buttons;
        return kPromptNone;
    }
    // The chosen paths: one, or several for kOpenMany; saving over an
    // existing file asks first. None when cancelled.
    virtual QStringList ChooseFile(const FileRequest& request) {
        (void)request;
        return {};
    }
    // The chosen folder; empty when cancelled.
    virtual QString ChooseFolder(const QString& title, const QString& startFolder) {
        (void)title, (void)startFolder;
        return {};
    }
    // colour (0x00BBGGRR) is the start and the answer; false when cancelled.
    virtual bool ChooseColor(const QString& title, COLORREF& colour) {
        (void)title, (void)colour;
        return false;
    }

protected:
    ~IHostPrompter() = default;
};

// The host sets its prompter at start-up (null removes it); not owned.
ZK4COMMON_EXPORT void SetHostPrompter(IHostPrompter* prompter);
ZK4COMMON_EXPORT IHostPrompter* GetHostPrompter();
