#pragma once

// What the settings file shares with the system side of the settings object.

#include <QString>

#include "lt/hresult.h"

namespace zk4settings {

// Passwords on disk: Base64 of the protected UTF-16LE characters; the empty
// password is the empty text.
HRESULT SealPassword(const QString& plain, QString& text);

// A stored text that is not a protected value is the password itself (files
// written before passwords were protected, or edited by hand).
QString OpenPassword(const QString& text);

// As OpenPassword, but an older value that is not protected is the Base64 of
// the plain password in the ANSI code page (line breaks skipped); a text that
// is not Base64 stands as it is.
QString OpenPasswordOrBase64(const QString& text);

}  // namespace zk4settings
