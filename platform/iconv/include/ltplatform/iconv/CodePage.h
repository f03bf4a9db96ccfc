// "ANSI" text: conversions between UTF-16 and the byte encodings of Windows
// code page numbers, over glibc iconv.
//
// The ANSI code page is one process-wide value held here: read once, at the
// first use, from the environment variable LUMENTIDE_ANSI_CODEPAGE (a number
// such as 936 or 1252; 65001, UTF-8, when it is unset or not a number), or
// given by SetAnsiCodePage from a setting at start-up. The environment is
// never written: setenv would race getenv on other threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "lt_iconv_export.h"

namespace lt::codepage {

constexpr uint32_t kUtf8 = 65001;
constexpr char kDefaultChar = '#';

LT_ICONV_EXPORT uint32_t AnsiCodePage();
LT_ICONV_EXPORT void SetAnsiCodePage(uint32_t codePage);

// 0, 3 (the thread's ANSI code page) and 0xFFFFFFFF stand for the ANSI code
// page; every other number is itself.
LT_ICONV_EXPORT uint32_t Resolve(uint32_t codePage);

// True when iconv knows the code page.
LT_ICONV_EXPORT bool IsSupported(uint32_t codePage);

// Bytes to UTF-16. Bytes that do not form a character of the code page become
// U+FFFD; an unknown code page gives false and an empty result.
LT_ICONV_EXPORT bool ToUtf16(const char* bytes, size_t size, uint32_t codePage, std::u16string& out);

// UTF-16 to bytes. Characters the code page lacks become kDefaultChar (for
// UTF-8, a lone surrogate becomes U+FFFD); *usedDefault tells whether that
// happened. An unknown code page gives false and an empty result.
LT_ICONV_EXPORT bool FromUtf16(const char16_t* text, size_t size, uint32_t codePage, std::string& out,
                               bool* usedDefault = nullptr);

}  // namespace lt::codepage
