#pragma once

#include "lt/compat.h"

namespace showmodel {

// The same moment a year later; 29 February becomes 28 February, never a
// date that does not exist.
inline SYSTEMTIME OneYearLater(SYSTEMTIME t) {
    t.wYear = uint16_t(t.wYear + 1);
    const int last = lt::DaysInMonth(t.wYear, t.wMonth);
    if (t.wDay > last) t.wDay = uint16_t(last);
    FILETIME ft;
    if (lt::SystemTimeToFileTime(t, ft)) lt::FileTimeToSystemTime(ft, t);  // weekday of the new date
    return t;
}

}  // namespace showmodel
