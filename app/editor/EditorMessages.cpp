#include "ltapp/editor/EditorMessages.h"

#include "zk4common/MessageBus.h"

namespace lt::editor {

intptr_t SendToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    QObject* main = lt::MessageBus::MainWindow();
    return main ? lt::MessageBus::Send(main, message, wParam, lParam) : 0;
}

}  // namespace lt::editor
