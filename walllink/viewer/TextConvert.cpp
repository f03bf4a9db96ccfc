/*
 * Converts terminated texts through lt::codepage, in both directions into a string of its own
 * first, which is copied to the caller's buffer only once it is known to fit.
 */
#include "TextConvert.h"

#include <cstring>
#include <string>

#include "ltplatform/iconv/CodePage.h"

namespace walllink {

int ToAnsi(int capacity, const char16_t* text, char* out) {
    if (!text || !out) return -1;
    const size_t length = std::char_traits<char16_t>::length(text);
    std::string bytes;
    // Checked before any conversion: a text of 5 characters needs a capacity of at least 6.
    if (capacity < 0 || size_t(capacity) < length + 1 ||
        !lt::codepage::FromUtf16(text, length, lt::codepage::AnsiCodePage(), bytes))
        return -1;
    // A multi-byte code page may need more than one byte a character.
    if (bytes.size() + 1 > size_t(capacity)) return -1;
    std::memcpy(out, bytes.c_str(), bytes.size() + 1);
    return int(bytes.size());
}

int ToWide(int capacity, const char* text, char16_t* out) {
    if (!text || !out) return -1;
    const size_t length = std::strlen(text);
    std::u16string wide;
    if (capacity < 0 || size_t(capacity) < length + 1 ||
        !lt::codepage::ToUtf16(text, length, lt::codepage::AnsiCodePage(), wide))
        return -1;
    // Copies the terminator too; the size is in bytes, not characters.
    std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    return int(wide.size());
}

}  // namespace walllink
