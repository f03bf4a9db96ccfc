// Play times in milliseconds as counts of render frames, the one rounding
// every renderer and render tree uses.
#pragma once

#include <cmath>
#include <cstdint>

namespace lt {

// Halves round away from zero.
inline int64_t RoundHalfAway(double v) {
    return int64_t(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// The frames of frameInterval milliseconds that ms lasts, to the nearest;
// none without a positive period.
inline int32_t MsToFrames(double ms, float frameInterval) {
    if (!(frameInterval > 0)) return 0;
    return int32_t(RoundHalfAway(ms / double(frameInterval)));
}

}  // namespace lt
