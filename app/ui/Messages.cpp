#include "ltapp/ui/Messages.h"

#include <QLoggingCategory>

#include "ltapp/ui/LangText.h"

Q_LOGGING_CATEGORY(lcShellMessage, "lt.shell.message", QtWarningMsg)

namespace lt::ui {
namespace {
MessageSink& Sink() {
    static MessageSink sink;
    return sink;
}
}  // namespace

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

QMessageBox::StandardButton ShowShellMessage(const ShellMessage& m) {
    qCInfo(lcShellMessage).noquote() << "message" << (m.key.isEmpty() ? QStringLiteral("-") : m.key);
    if (Sink()) return Sink()(m);
    const QString caption =
        m.caption.isEmpty() ? LoadLangString(QStringLiteral("IDS_LUMENTIDE_NAME")) : m.caption;
    QMessageBox box(m.icon, caption, m.text, m.buttons);
    box.setTextFormat(m.format);
    box.setObjectName(QStringLiteral("shellMessage"));
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton MessageByKey(const QString& key, QMessageBox::Icon icon,
                                         QMessageBox::StandardButtons buttons, const QString& before,
                                         const QString& after) {
    return ShowShellMessage({key, before + LoadLangString(key) + after, icon, buttons});
}

}  // namespace lt::ui
