#pragma once

#include <QByteArray>
#include <QString>

namespace showmodel {

// The bytes a text-mode ANSI text file holds after writing text: the text up
// to its first zero character in the ANSI code page ("#" for characters it
// lacks), every "\n" as "\r\n", no mark.
QByteArray AnsiTextFileBytes(const QString& text);

}  // namespace showmodel
