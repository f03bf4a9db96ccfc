// Private-profile (INI) files: language files, "UsbConfig", "MruFile.ini".
//
// Sections and keys compare without regard to case; the first section and the
// first key of a name count. A value is the text after '=' with surrounding
// blanks removed and one pair of matching surrounding quotes dropped. Lines
// starting with ';' are comments. Files in UTF-16 (with its byte-order mark)
// stay UTF-16 when written; every other file is read and written as UTF-8.
//
// A file name without a folder lives in the profile folder,
// $XDG_CONFIG_HOME/lumentide (default ~/.config/lumentide).
#pragma once

#include <QString>

#include "lt/hresult.h"

namespace lt::profile {

// The value of key in section, or defaultText (less its trailing blanks) when
// the file, section or key is missing. At most bufferChars - 1 characters
// come back, as a buffer of that size would hold.
QString GetString(const QString& section, const QString& key, const QString& defaultText, int bufferChars,
                  const QString& file);

// Sets key in section, adding the section and key where missing, and rewrites
// the file atomically; other lines are kept as they were. E_INVALIDARG for an
// empty section or key, or a line break in any of the three texts (it would
// make keys of its own); E_ACCESSDENIED or E_FAIL when the file cannot be
// written, or an existing file cannot be read or holds bytes that are not
// UTF-8 (rewriting would damage its other lines).
HRESULT WriteString(const QString& section, const QString& key, const QString& value, const QString& file);

// Where a file name resolves to.
QString ResolvePath(const QString& file);

}  // namespace lt::profile
