// The viewer's options dialog: a "Connection" page editing the given set
// and a "Globals" page editing the application's set. Control ids are the
// widgets' object names.
#pragma once

#include <QDialog>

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

// Runs the dialog modally on the set: 1 for OK, 0 for Cancel.
int ShowOptionsDialog(VNCOptions& options, bool running);

}  // namespace walllink
