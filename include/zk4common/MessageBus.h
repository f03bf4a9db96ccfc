// Window messages between controls, dialogs and their owners keep their
// numbers: a receiver listens with a handler, a sender sends by number with
// two parameters, synchronously on the sender's thread (the interface thread).
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>

#include "zk4common_export.h"

namespace lt {

// Font bar change notice (word: what changed; long: the bar).
constexpr uint32_t kMsgFontChanged = 1251;
// Time edit change notice of controls built as arrays (word: the control's id).
constexpr uint32_t kMsgTimeEditChanged = 1924;

using MessageHandler = std::function<intptr_t(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

class ZK4COMMON_EXPORT MessageBus {
public:
    // One handler per receiver, replaced by a later call; dropped when the
    // receiver is destroyed.
    static void Listen(QObject* receiver, MessageHandler handler);
    static void Forget(QObject* receiver);
    // The handler's answer; 0 when the receiver does not listen.
    static intptr_t Send(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sends later on the receiver's thread (a queued call); nothing when the
    // receiver is gone by then.
    static void Post(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // The application's main window, which libraries send to and parent their
    // top-level dialogs on: set by the main window while it lives (null
    // clears it) and null once it is destroyed.
    static void SetMainWindow(QObject* window);
    static QObject* MainWindow();
};

}  // namespace lt
