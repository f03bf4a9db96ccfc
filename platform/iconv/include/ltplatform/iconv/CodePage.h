// "ANSI" text: conversions between UTF-16 and the byte encodings of Windows
// code page numbers, over glibc iconv.
//
// The ANSI code page is one process-wide setting: the environment variable
// LUMENTIDE_ANSI_CODEPAGE (a number such as 936 or 1252), 65001 (UTF-8) when
// it is unset or not a number. Keeping it in the environment lets every
// library that links this layer see the same value. SetAnsiCodePage changes
// it; call it at start-up before other threads run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lt::codepage {

constexpr uint32_t kUtf8 = 65001;
constexpr char kDefaultChar = '#';

uint32_t AnsiCodePage();
void SetAnsiCodePage(uint32_t codePage);

// 0, 3 (the thread's ANSI code page) and 0xFFFFFFFF stand for the ANSI code
// page; every other number is itself.
uint32_t Resolve(uint32_t codePage);

// True when iconv knows the code page.
bool IsSupported(uint32_t codePage);

// Bytes to UTF-16. Bytes that do not form a character of the code page become
// U+FFFD; an unknown code page gives false and an empty result.
bool ToUtf16(const char* bytes, size_t size, uint32_t codePage, std::u16string& out);

// UTF-16 to bytes. Characters the code page lacks become kDefaultChar (for
// UTF-8, a lone surrogate becomes U+FFFD); *usedDefault tells whether that
// happened. An unknown code page gives false and an empty result.
bool FromUtf16(const char16_t* text, size_t size, uint32_t codePage, std::string& out,
               bool* usedDefault = nullptr);

}  // namespace lt::codepage
