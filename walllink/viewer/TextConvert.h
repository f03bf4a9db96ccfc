// Texts between UTF-16 and the system's ANSI code page, into the caller's
// buffer of capacity characters (with the terminator).
#pragma once

#include <cstdint>

namespace walllink {

// The converted length; -1, with nothing written, when the buffer is too
// small for the text and its terminator or the text does not convert.
int ToAnsi(int capacity, const char16_t* text, char* out);
int ToWide(int capacity, const char* text, char16_t* out);

}  // namespace walllink
