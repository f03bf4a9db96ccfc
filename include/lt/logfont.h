// The 92-byte stored form of a LOGFONTW, little-endian field by field, as the
// table files and the page-picture cache keep it.
#pragma once

#include <cstring>

#include "lt/compat.h"
#include "lt/endian.h"

namespace lt {

constexpr size_t kLogFontBytes = 92;

inline void WriteLogFont(uint8_t* p, const LOGFONTW& f) {
    WriteLE32(p, uint32_t(f.lfHeight));
    WriteLE32(p + 4, uint32_t(f.lfWidth));
    WriteLE32(p + 8, uint32_t(f.lfEscapement));
    WriteLE32(p + 12, uint32_t(f.lfOrientation));
    WriteLE32(p + 16, uint32_t(f.lfWeight));
    const uint8_t bytes[8] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                              f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
    std::memcpy(p + 20, bytes, 8);
    for (size_t i = 0; i < 32; ++i) WriteLE16(p + 28 + 2 * i, f.lfFaceName[i]);
}

// The face name read always ends inside its field.
inline LOGFONTW ReadLogFont(const uint8_t* p) {
    LOGFONTW f;
    f.lfHeight = int32_t(ReadLE32(p));
    f.lfWidth = int32_t(ReadLE32(p + 4));
    f.lfEscapement = int32_t(ReadLE32(p + 8));
    f.lfOrientation = int32_t(ReadLE32(p + 12));
    f.lfWeight = int32_t(ReadLE32(p + 16));
    f.lfItalic = p[20];
    f.lfUnderline = p[21];
    f.lfStrikeOut = p[22];
    f.lfCharSet = p[23];
    f.lfOutPrecision = p[24];
    f.lfClipPrecision = p[25];
    f.lfQuality = p[26];
    f.lfPitchAndFamily = p[27];
    for (size_t i = 0; i < 32; ++i) f.lfFaceName[i] = ReadLE16(p + 28 + 2 * i);
    f.lfFaceName[31] = 0;
    return f;
}

}  // namespace lt
