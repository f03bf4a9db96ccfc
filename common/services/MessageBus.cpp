#include "zk4common/MessageBus.h"

#include <QHash>
#include <QMutex>

namespace lt {
namespace {

struct Registry {
    QMutex lock;
    QHash<QObject*, std::shared_ptr<MessageHandler>> handlers;
    QHash<QObject*, QMetaObject::Connection> watches;
    QPointer<QObject> mainWindow;
};

Registry& Reg() {
    static Registry r;
    return r;
}

}  // namespace

void MessageBus::Listen(QObject* receiver, MessageHandler handler) {
    if (!receiver) return;
    Registry& r = Reg();
    QMutexLocker hold(&r.lock);
    r.handlers.insert(receiver, std::make_shared<MessageHandler>(std::move(handler)));
    if (!r.watches.contains(receiver))
        r.watches.insert(receiver,
                         QObject::connect(receiver, &QObject::destroyed, [receiver] { Forget(receiver); }));
}

void MessageBus::Forget(QObject* receiver) {
    Registry& r = Reg();
    QMutexLocker hold(&r.lock);
    r.handlers.remove(receiver);
    if (auto it = r.watches.find(receiver); it != r.watches.end()) {
        QObject::disconnect(*it);
        r.watches.erase(it);
    }
}

intptr_t MessageBus::Send(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::shared_ptr<MessageHandler> h;
    {
        Registry& r = Reg();
        QMutexLocker hold(&r.lock);
        h = r.handlers.value(receiver);
    }
    // Called without the lock: a handler may send or listen in turn.
    return h && *h ? (*h)(message, wParam, lParam) : 0;
}

void MessageBus::Post(QObject* receiver, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!receiver) return;
    QPointer<QObject> target(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [target, message, wParam, lParam] {
            if (target) Send(target.data(), message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void MessageBus::SetMainWindow(QObject* window) {
    Registry& r = Reg();
    QMutexLocker hold(&r.lock);
    r.mainWindow = window;
}

QObject* MessageBus::MainWindow() {
    Registry& r = Reg();
    QMutexLocker hold(&r.lock);
    return r.mainWindow.data();
}

}  // namespace lt
