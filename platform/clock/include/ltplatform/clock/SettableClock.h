// The clocks the renderers, updaters and timers read: the 32-bit millisecond
// tick and the wall clock. They are the system's unless a host or a test puts
// its own in place through SetClockSource, the one place that does so. The
// state lives in one shared library, so every library of the process sees the
// same source.
#pragma once

#include <cstdint>

#include "lt_clocksource_export.h"

namespace lt {

struct SClockSource {
    // Milliseconds, compared with unsigned differences; null: GetTickCount32.
    uint32_t (*tick)() = nullptr;
    // Seconds since 1970-01-01 UTC; null: the system's time.
    int64_t (*wall)() = nullptr;
};

// Replaces the source; members left null use the system's clocks.
LT_CLOCKSOURCE_EXPORT void SetClockSource(const SClockSource& source);
LT_CLOCKSOURCE_EXPORT SClockSource GetClockSource();

LT_CLOCKSOURCE_EXPORT uint32_t Tick();
LT_CLOCKSOURCE_EXPORT int64_t WallSeconds();
// The wall clock in local time (the TZ of the process): minutes since
// midnight (0..1439) and the second of the minute (0..59).
LT_CLOCKSOURCE_EXPORT int32_t LocalMinutesOfDay();
LT_CLOCKSOURCE_EXPORT int32_t LocalSecond();

}  // namespace lt
