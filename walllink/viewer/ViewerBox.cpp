#include "ViewerBox.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace walllink {

uint32_t ViewerBox(const QString& caption, const QString& text, PromptIcon icon) {
    uint32_t answer = kPromptNone;
    const auto ask = [&] {
        if (IHostPrompter* prompter = GetHostPrompter())
            answer = prompter->Ask(caption, text, icon, kPromptOk);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    else
        ask();
    return answer;
}

}  // namespace walllink
