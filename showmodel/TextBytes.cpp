/*
 * Cuts a text at its first zero character, converts the rest to the ANSI code page and expands
 * line ends byte by byte.
 */
#include "TextBytes.h"

#include <string>

#include "ltplatform/iconv/CodePage.h"

namespace showmodel {

QByteArray AnsiTextFileBytes(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(u'\0'));
    const qsizetype len = zero < 0 ? text.size() : zero;
    std::string bytes;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(len),
                            lt::codepage::AnsiCodePage(), bytes);
    QByteArray out;
    out.reserve(qsizetype(bytes.size()));
    for (char c : bytes) {
        // A preceding '\r' is not looked for, so "\r\n" becomes "\r\r\n", as in text mode.
        if (c == '\n') out.append('\r');
        out.append(c);
    }
    return out;
}

}  // namespace showmodel
