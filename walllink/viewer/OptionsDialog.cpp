#include "OptionsDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "OptionsPages.h"
#include "ViewerApp.h"

namespace walllink {

OptionsDialog::OptionsDialog(VNCOptions& options, bool running, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("107"));
    setWindowTitle(QStringLiteral("Connection Options"));
    options.sessionRunning = running;
    const auto app = ViewerApp();
    VNCOptions& globals = app ? app->options : options;
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("1010"));
    m_connection = new ConnectionPage(options, m_tabs);
    m_globals = new GlobalsPage(globals, m_tabs);
    m_tabs->addTab(m_connection, QStringLiteral("Connection"));
    m_tabs->addTab(m_globals, QStringLiteral("Globals"));
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void OptionsDialog::accept() {
    m_connection->Apply();
    m_globals->Apply();
    QDialog::accept();
}

int ShowOptionsDialog(VNCOptions& options, bool running) {
    OptionsDialog dialog(options, running);
    // Centred on the work area, cut to it where larger.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog.adjustSize();
        dialog.resize(dialog.size().boundedTo(area.size()));
        dialog.move(area.center() - dialog.rect().center());
    }
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace walllink
