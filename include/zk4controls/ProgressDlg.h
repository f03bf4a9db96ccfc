// Progress reporting of long operations, and the ready progress dialog.
//
// A long operation reports to an IProgressWatcher on the thread that runs
// it. The dialog made by CreateProcessDlg belongs to the thread that created
// it: Begin and Progress turn that thread's event loop so the dialog repaints
// while the operation runs, so reports must come from that thread. An
// operation on a worker thread reports to a watcher of its own; a report that
// reaches the dialog from another thread anyway is queued to the dialog's
// thread, never handled on the caller's.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/hresult.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4controls_export.h"

class QWidget;

class IProgressDlg : public IProgressWatcher {
public:
    virtual HRESULT SetTitle(const QString& text) = 0;
    virtual HRESULT SetInfoText(const QString& text) = 0;
    // Over window, or over the dialog's owner when window is null.
    virtual HRESULT CenterWindow(QWidget* window) = 0;
    // Kinds of report that move the bar; -1 (the initial mask) takes every kind.
    virtual HRESULT SetWatchMask(int32_t mask) = 0;

protected:
    ~IProgressDlg() = default;
};

// Makes the hidden dialog with the given parent (may be null). lt::E_PARAM for
// a null out pointer, E_FAIL when the window cannot be made. Needs a
// QApplication on the calling thread.
ZK4CONTROLS_EXPORT HRESULT CreateProcessDlg(IProgressDlg** dialog, QWidget* parent);

// Destroys a dialog made by CreateProcessDlg; null does nothing. Returns 0.
ZK4CONTROLS_EXPORT HRESULT DestroyProcessDlg(IProgressDlg* dialog);
