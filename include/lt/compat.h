// Records laid out as the files and frames of the system store them.
#pragma once

#include <cstdint>
#include <ctime>

using BOOL = int32_t;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using COLORREF = uint32_t;  // 0x00BBGGRR

// Red sits in the lowest byte: LtRgb(0x12, 0x34, 0x56) gives 0x00563412. The top byte stays zero.
constexpr COLORREF LtRgb(uint8_t r, uint8_t g, uint8_t b) {
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
constexpr uint8_t LtRValue(COLORREF c) {
    return uint8_t(c);
}
constexpr uint8_t LtGValue(COLORREF c) {
    return uint8_t(c >> 8);
}
constexpr uint8_t LtBValue(COLORREF c) {
    return uint8_t(c >> 16);
}

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

// The right and bottom edges lie outside the rectangle: left 10 and right 30 is 20 wide. Width and
// Height go negative when the edges are swapped, and IsEmpty counts such a rectangle as empty.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const RECT&, const RECT&) = default;
};
static_assert(sizeof(RECT) == 16);

// Device-independent bitmap header as bitmap files store it: 40 bytes. A
// positive height is a bottom-up bitmap (the first row in memory is the
// picture's bottom), a negative one top-down.
struct BITMAPINFOHEADER {
    uint32_t biSize = 0;  // 40 when filled
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;  // 0: uncompressed RGB
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
    friend bool operator==(const BITMAPINFOHEADER&, const BITMAPINFOHEADER&) = default;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// A default record is not a date: its month and day are 0, which SystemTimeToFileTime refuses.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;      // 1..12
    uint16_t wDayOfWeek = 0;  // 0 = Sunday
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};
static_assert(sizeof(SYSTEMTIME) == 16);

// GDI logical font as files and records store it: 92 bytes, face name in
// UTF-16 code units, zero-terminated.
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    // Room for 31 code units and the terminating zero.
    char16_t lfFaceName[32] = {};
    friend bool operator==(const LOGFONTW&, const LOGFONTW&) = default;
};
static_assert(sizeof(LOGFONTW) == 92);

// 100-nanosecond intervals since 1601-01-01.
struct FILETIME {
    // The low half is stored first; Value joins the halves, so times should be compared through
    // it.
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
    uint64_t Value() const { return uint64_t(dwHighDateTime) << 32 | dwLowDateTime; }
    static FILETIME FromValue(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }
    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

namespace lt {

// 134774 days from 1601 to 1970, times 86400 seconds, times 10000000.
constexpr int64_t kFileTimeUnixEpoch = 116444736000000000LL;  // 1970-01-01 in FILETIME units

inline bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A month outside 1..12 has 0 days, so a check of the form "day > DaysInMonth" refuses a bad month
// as well.
inline int DaysInMonth(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeapYear(y) ? 29 : d[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date.
inline int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The -399 makes the division round down for negative
    // years, so yoe stays in 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // March is month 0 here, and the fraction gives the days before a month: 0 for March, 31 for
    // April, 61 for May.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01: era 4 x 146097 + doe 135080
    // gives exactly that, so the result is 0.
    return era * 146097 + int64_t(doe) - 719468;
}

// False for a date that does not exist (month 13, 30 February ...).
inline bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft) {
    // The year limit keeps the result within a signed 64-bit count, which runs out during 30828.
    // wDayOfWeek is not looked at, and ft is left unchanged on failure.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth) ||
        st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
        return false;
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    int64_t secs = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    int64_t v = secs * 10000000 + int64_t(st.wMilliseconds) * 10000 + kFileTimeUnixEpoch;
    ft = FILETIME::FromValue(uint64_t(v));
    return true;
}

inline bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st) {
    uint64_t v = ft.Value();
    // The arithmetic below is signed, so a count with the top bit set is refused and st stays as
    // it was.
    if (v > 0x7FFFFFFFFFFFFFFFull) return false;
    int64_t rel = int64_t(v) - kFileTimeUnixEpoch;
    // This and the next two divisions round down, also before 1970, so that no remainder is
    // negative. One unit before the epoch gives ms -1, secs -1 and days -1, which reads
    // 23:59:59.999 on 31 December 1969. Fractions of a millisecond are lost.
    int64_t ms = rel >= 0 ? rel / 10000 : -((-rel + 9999) / 10000);
    int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t sod = secs - days * 86400;
    // civil_from_days
    int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // The corrections take out leap days before dividing by 365: day 1460, the last of the first
    // four years, gives 1459 / 365 = 3 and not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula of DaysFromCivil: doy 306 gives mp 10, hence January, and d 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    st.wYear = uint16_t(y);
    st.wMonth = uint16_t(m);
    st.wDay = uint16_t(d);
    st.wHour = uint16_t(sod / 3600);
    st.wMinute = uint16_t(sod / 60 % 60);
    st.wSecond = uint16_t(sod % 60);
    st.wMilliseconds = uint16_t(ms - secs * 1000);
    // Adding 11 (4 for Thursday plus 7) keeps the sum positive for days before 1970: day -1 gives
    // 10 % 7 = 3, a Wednesday.
    st.wDayOfWeek = uint16_t(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return true;
}

// Local wall-clock time, as GetLocalTime gives it.
inline SYSTEMTIME GetLocalTime() {
    // Seconds and milliseconds come from one clock reading, so they cannot disagree across a
    // second's turn.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    SYSTEMTIME st;
    st.wYear = uint16_t(t.tm_year + 1900);
    st.wMonth = uint16_t(t.tm_mon + 1);
    st.wDayOfWeek = uint16_t(t.tm_wday);
    st.wDay = uint16_t(t.tm_mday);
    st.wHour = uint16_t(t.tm_hour);
    st.wMinute = uint16_t(t.tm_min);
    st.wSecond = uint16_t(t.tm_sec);
    st.wMilliseconds = uint16_t(ts.tv_nsec / 1000000);
    return st;
}

}  // namespace lt
