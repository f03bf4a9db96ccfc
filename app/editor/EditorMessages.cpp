#include "ltapp/editor/EditorMessages.h"

#include <QCoreApplication>

#include "zk4common/MessageBus.h"

namespace lt::editor {

intptr_t SendToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    QObject* main = lt::MessageBus::MainWindow();
    return main ? lt::MessageBus::Send(main, message, wParam, lParam) : 0;
}

void PostToMainWindow(uint32_t message, uintptr_t wParam, const QString& name) {
    QObject* app = QCoreApplication::instance();
    if (!app) return;
    // The main window is looked up when the call runs: it may be gone or
    // replaced by then.
    QMetaObject::invokeMethod(
        app, [message, wParam, name] { SendToMainWindow(message, wParam, NameParam(name)); },
        Qt::QueuedConnection);
}

}  // namespace lt::editor
