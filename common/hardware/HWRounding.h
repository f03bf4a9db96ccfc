// Rounding of the parameter calculations. The cards' tables were made by
// adding 0.5 away from zero and truncating, and a quotient within 1e-30 of an
// integer counts as that integer. Results are kept inside int32; NaN reads 0.
#pragma once

#include <cmath>
#include <cstdint>

namespace zk4hw {

inline int32_t ClampToInt(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

inline int32_t RoundHalfAway(double v) {
    return ClampToInt(v >= 0 ? v + 0.5 : v - 0.5);
}

// In single precision throughout, as the chip-register encoders work.
inline int32_t RoundHalfAwayF(float v) {
    return ClampToInt(double(v >= 0 ? v + 0.5f : v - 0.5f));
}

// The largest integer not above v.
inline int32_t FloorExact(double v) {
    const double n = std::round(v);
    return ClampToInt(std::fabs(v - n) < 1e-30 ? n : std::floor(v));
}

// The smallest integer not below v.
inline int32_t CeilExact(double v) {
    const double n = std::round(v);
    return ClampToInt(std::fabs(v - n) < 1e-30 ? n : std::ceil(v));
}

}  // namespace zk4hw
