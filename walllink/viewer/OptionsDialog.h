// The viewer's options dialog: a "Connection" page editing the given set
// and a "Globals" page editing the application's set. Control ids are the
// widgets' object names; each control has its context help (What's This).
#pragma once

#include <QCursor>
#include <QDialog>
#include <QString>

#include "VNCOptions.h"

class QTabWidget;

namespace walllink {

class ConnectionPage;
class GlobalsPage;

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(VNCOptions& options, bool running, QWidget* parent = nullptr);

    ConnectionPage* Connection() const { return m_connection; }
    GlobalsPage* Globals() const { return m_globals; }

    void accept() override;

private:
    VNCOptions& m_options;
    QTabWidget* m_tabs;
    ConnectionPage* m_connection;
    GlobalsPage* m_globals;
};

// The context help of a control of the dialog or its pages by id; labels and
// buddies give their control's. Empty for an id without help.
QString ControlHelp(int id);

// The session window's cursor for localCursor: 0 none, 1 dot, 2 arrow,
// 3 small dot.
QCursor LocalCursorShape(int localCursor);

// Runs the dialog modally on the set: 1 for OK, 0 for Cancel.
int ShowOptionsDialog(VNCOptions& options, bool running);

}  // namespace walllink
