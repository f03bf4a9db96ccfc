#include "OptionsDialog.h"

#include <QBitmap>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "OptionsPages.h"
#include "ViewerApp.h"

namespace walllink {

namespace {

// Labels and buddies that show the help of their control.
const QHash<int, int> kHelpOf = {{1060, 1050}, {1106, 1050}, {1061, 1057}, {1108, 1057}, {1062, 1132},
                                 {1109, 1132}, {1078, 1035}, {1096, 1035}, {1097, 1035}, {1098, 1035},
                                 {1079, 1034}, {1099, 1034}, {1100, 1034}, {1101, 1034}, {1102, 1065},
                                 {1103, 1069}, {1104, 1069}};

const QHash<int, const char*> kHelp = {
    {1065,
     "The encoding asked of the player first. Tight and the zlib encodings use least bandwidth; "
     "Raw suits a fast local network only."},
    {32777, "Offer CopyRect: moved areas of the screen are sent as copies instead of their pixels."},
    {32785, "Swap mouse buttons 2 and 3 for this session."},
    {1002, "Restore the minimised session window when the player rings the bell."},
    {1029, "Do not exchange clipboard texts with the player."},
    {1013, "Ask the player for 8-bit colour: less traffic, fewer colours."},
    {1059, "Ask for a shared desktop, so that other viewers connected to the player stay connected."},
    {1005, "Show the player's screen only: mouse and keys are not sent."},
    {1028, "Show the session window on the whole screen."},
    {1027, "Pressing both buttons together acts as the middle button."},
    {32778, "Ask for the compression level set below (Zlib, Tight and ZlibHex only)."},
    {32779, "Allow JPEG compression at the quality set below (not with 8-bit colour)."},
    {1069, "Scale of the player's screen in per cent, or Auto to fit the window."},
    {1035, "Compression level: 1 is fastest, 9 smallest."},
    {1034, "JPEG quality: 1 is smallest, 9 best."},
    {1036, "Draw the player's cursor locally, following the shape the player sends."},
    {1037, "Let the player draw its cursor into the screen."},
    {1033, "Do not show the player's cursor."},
    {1070, "A dot as the local cursor in session windows."},
    {1121, "A small dot as the local cursor in session windows."},
    {1071, "No local cursor in session windows."},
    {1072, "The normal arrow as the local cursor in session windows."},
    {1048, "Warn before a session window switches to full-screen mode."},
    {1049, "Show the toolbar in session windows."},
    {1050, "How many connections the list of saved connections keeps (0 to 64)."},
    {1051, "Remove every saved connection and its options."},
    {1052, "Write the viewer's log to the file named below."},
    {1053, "The log file."},
    {1057, "How much the log records (0 to 12; higher records more)."},
    {1132, "Port of the listening mode (1 to 65536)."},
    {1139, "Choose the log file."},
};

void InstallHelp(QWidget* dialog) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        bool number = false;
        const int id = w->objectName().toInt(&number);
        if (!number) continue;
        const QString text = ControlHelp(id);
        if (!text.isEmpty()) w->setWhatsThis(text);
    }
}

QCursor DotCursor(int diameter) {
    const int size = 16;
    QPixmap dot(size, size);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    const int at = (size - diameter) / 2;
    p.drawEllipse(at, at, diameter, diameter);
    p.end();
    return QCursor(dot, size / 2, size / 2);
}

}  // namespace

QString ControlHelp(int id) {
    const char* text = kHelp.value(kHelpOf.value(id, id));
    return text ? QString::fromLatin1(text) : QString();
}

QCursor LocalCursorShape(int localCursor) {
    switch (localCursor) {
        case 0:
            return QCursor(Qt::BlankCursor);
        case 1:
            return DotCursor(5);
        case 3:
            return DotCursor(3);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}

OptionsDialog::OptionsDialog(VNCOptions& options, bool running, QWidget* parent)
    : QDialog(parent), m_options(options) {
    setObjectName(QStringLiteral("107"));
    setWindowTitle(QStringLiteral("Connection Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    options.sessionRunning = running;
    options.optionsDialog = this;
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
    InstallHelp(this);
}

void OptionsDialog::accept() {
    m_connection->Apply();
    m_globals->Apply();
    // The local cursor holds for every session window; this set's is the one
    // known here.
    if (auto* window = qobject_cast<QWidget*>(m_options.sessionWindow.data())) {
        const auto app = ViewerApp();
        window->setCursor(LocalCursorShape(app ? app->options.localCursor : m_options.localCursor));
    }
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
