// Wide text and the bytes of the ANSI code page, for the services and controls
// that store or exchange 8-bit text (database sources, query values, RTF).
// Inline over lt_iconv: a user links lt_iconv.
#pragma once

#include <QString>
#include <algorithm>
#include <string>

#include "ltplatform/iconv/CodePage.h"

namespace lt::ansi {

inline std::string ToAnsi(const QString& text) {
    std::string out;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()),
                            lt::codepage::AnsiCodePage(), out);
    return out;
}

inline QString FromAnsi(const char* bytes, size_t size) {
    // Query results are converted value by value: plain ASCII and UTF-8 need
    // no converter of their own.
    if (std::all_of(bytes, bytes + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes, qsizetype(size));
    if (lt::codepage::Resolve(0) == lt::codepage::kUtf8) return QString::fromUtf8(bytes, qsizetype(size));
    std::u16string out;
    lt::codepage::ToUtf16(bytes, size, lt::codepage::AnsiCodePage(), out);
    return QString::fromUtf16(out.data(), qsizetype(out.size()));
}

inline QString FromAnsi(const std::string& s) {
    return FromAnsi(s.data(), s.size());
}

}  // namespace lt::ansi
