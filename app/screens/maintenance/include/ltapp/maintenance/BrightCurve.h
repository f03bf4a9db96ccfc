// The brightness curve of a light-sensing multi-function card: a chain of 16
// cubic Bezier segments from a start level to an end level shaped by an
// exponent, sampled into the card's 128-entry brightness table over a sensor
// range and quantised by a sensitivity level. The curve, its parameters and
// the table live as long as the program; the brightness dialog sends the
// table.
#pragma once

#include <array>
#include <cstdint>

namespace lt::maintenance {

constexpr int kCurveSegments = 16;
constexpr int kCurvePoints = 3 * kCurveSegments + 1;
constexpr int kBrightTableBytes = 128;

// The exponents of the editor's five shape buttons: linear, then 2.2, 2.8
// and their inverses.
constexpr float kCurveExponents[5] = {1.0f, 2.2f, 2.8f, 1.0f / 2.2f, 1.0f / 2.8f};

struct SCurvePoint {
    float x = 0, y = 0;
};

struct SBrightCurve {
    // Point 3k is anchor k, 3k + 1 the control after it, 3k - 1 the one
    // before; in pixels of the drawing area.
    std::array<SCurvePoint, 128> points{};
    int32_t count = 0;  // 0: no curve yet
    float exponent = 1.0f;
    float startLevel = 0.15f;
    float endLevel = 0.85f;
    uint8_t rangeLow = 153, rangeHigh = 255;
    int32_t sensitivity = 1;  // 0..2
    std::array<uint8_t, kBrightTableBytes> table{};
};

// The program's one curve.
SBrightCurve& BrightCurve();

// Generates the curve for an area of width x height from its levels and
// exponent. A zero-sized area changes nothing (both are divisors).
void GenerateCurve(SBrightCurve& curve, float width, float height);
// Samples the curve into its table. A zero-sized area or a curve without
// points changes nothing.
void ComputeTable(SBrightCurve& curve, float width, float height);

}  // namespace lt::maintenance
