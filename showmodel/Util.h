// Small helpers shared by the node classes.
#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "lt/guid.h"

namespace showmodel {

GUID NewGuid();

// Durations are 32-bit: sums are taken in 64 bits and held to that range.
inline int32_t Clamp32(int64_t v) {
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Duration in frames, rounded half away from zero; 0 for a frame time that
// is not a positive number.
inline int32_t FramesOf(int64_t durationMs, float frameTimeMs) {
    if (!(frameTimeMs > 0.0f) || !std::isfinite(frameTimeMs)) return 0;
    double frames = std::round(double(durationMs) / double(frameTimeMs));
    return Clamp32(int64_t(std::clamp(frames, -2147483648.0, 2147483647.0)));
}

// A stored path as the file system takes it: "\" becomes "/".
inline QString NativePath(const QString& stored) {
    QString p = stored;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Joins a base folder and a relative path, resolving "." and "..", with the
// separator the base folder uses ("/" when it shows none). An absolute second
// part stands alone. Empty when both parts are empty.
QString CombinePath(const QString& base, const QString& relative);

}  // namespace showmodel
