// Message boxes of the main program: texts from the language file by key,
// the application's name as caption. Every box is reported on the logging
// category "lt.shell.message" (off by default) with its key, so a run can be
// followed from outside.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

namespace lt::ui {

struct ShellMessage {
    QString key;   // language key of the text ("" for a literal text)
    QString text;  // the text shown
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString caption = QString();           // empty: the application's name
    Qt::TextFormat format = Qt::AutoText;  // PlainText for texts from outside
};

// Shows the message and answers the button pressed.
QMessageBox::StandardButton ShowShellMessage(const ShellMessage& message);

// Shorthand: the text of key, with text before and after it.
QMessageBox::StandardButton MessageByKey(const QString& key, QMessageBox::Icon icon = QMessageBox::Warning,
                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                         const QString& before = {}, const QString& after = {});

// Replaces how messages are shown (tests answer them without a window);
// an empty function restores the message box.
using MessageSink = std::function<QMessageBox::StandardButton(const ShellMessage&)>;
void SetMessageSink(MessageSink sink);

}  // namespace lt::ui
