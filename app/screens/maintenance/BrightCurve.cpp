#include "ltapp/maintenance/BrightCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lt::maintenance {

namespace {

int RoundHalfAway(float v) {
    return int(std::lround(v));
}

struct SSample {
    float x, y;
};

SCurvePoint Bezier(const SCurvePoint* p, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
            a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

}  // namespace

SBrightCurve& BrightCurve() {
    static SBrightCurve curve;
    return curve;
}

void GenerateCurve(SBrightCurve& curve, float width, float height) {
    if (width <= 0 || height <= 0) return;
    const float p = curve.exponent, s = curve.startLevel, d = curve.endLevel - s;
    const float reach = 0.75f * width / 32;
    for (int i = 0; i <= kCurveSegments; ++i) {
        const float t = float(i) / kCurveSegments;
        const float x = width * t, y = (1 - (s + d * std::pow(t, p))) * height;
        // At t = 0 an exponent below 1 has an infinite slope.
        const float a = (i == 0 && p < 1) ? float(M_PI / 2) : std::atan(p * d * std::pow(t, p - 1));
        curve.points[size_t(3 * i)] = {x, y};
        if (i > 0) curve.points[size_t(3 * i - 1)] = {x - reach * std::cos(a), y + reach * std::sin(a)};
        if (i < kCurveSegments)
            curve.points[size_t(3 * i + 1)] = {x + reach * std::cos(a), y - reach * std::sin(a)};
    }
    curve.count = kCurvePoints;
}

void ComputeTable(SBrightCurve& curve, float width, float height) {
    if (width <= 0 || height <= 0 || curve.count < kCurvePoints) return;
    if (curve.rangeHigh < curve.rangeLow) curve.rangeLow = curve.rangeHigh;
    const int a = curve.rangeLow / 2, b = curve.rangeHigh / 2, n = b - a + 1;

    // The samples in rising order of the ambient value.
    std::vector<SSample> kept;
    for (int seg = 0; seg < kCurveSegments; ++seg) {
        for (int k = 0; k <= 63; ++k) {
            const SCurvePoint q = Bezier(&curve.points[size_t(3 * seg)], float(k) / 63);
            const SSample sample{q.x / width, 1 - q.y / height};
            if (kept.empty() || sample.x > kept.back().x) kept.push_back(sample);
        }
    }
    std::vector<float> v(static_cast<size_t>(n));
    v[0] = kept.front().y;
    v[size_t(n - 1)] = kept.back().y;
    for (int j = 1; j < n - 1; ++j) {
        const float u = float(j) / float(n - 1);
        if (kept.size() < 2) {
            v[size_t(j)] = kept.front().y;
            continue;
        }
        size_t right = 1;
        while (right + 1 < kept.size() && kept[right].x < u) ++right;
        const SSample& l = kept[right - 1];
        const SSample& r = kept[right];
        v[size_t(j)] = (u - l.x < r.x - u) ? l.y : r.y;
    }
    const int lo = RoundHalfAway(255 * kept.front().y), hi = RoundHalfAway(255 * kept.back().y);
    // The table runs from the brightest ambient down.
    std::reverse(v.begin(), v.end());

    static constexpr int kMask[3] = {0xFF, 0xF0, 0xC0};
    static constexpr int kOffset[3] = {0, 15, 63};
    const int level = std::clamp(curve.sensitivity, 0, 2);
    std::vector<int> entries(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        entries[size_t(j)] =
            kOffset[level] + (RoundHalfAway(255 * std::clamp(v[size_t(j)], 0.0f, 1.0f)) & kMask[level]);
    entries[size_t(n - 1)] -= kOffset[level];
    for (int j = 0; j < n; ++j) {
        int& e = entries[size_t(j)];
        e = std::max(std::min(e, hi), lo);
        curve.table[size_t(a + j)] = uint8_t(std::clamp(e, 0, 255));
    }
    for (int i = 0; i < a; ++i) curve.table[size_t(i)] = curve.table[size_t(a)];
    for (int i = b; i < kBrightTableBytes; ++i) curve.table[size_t(i)] = curve.table[size_t(b)];
}

}  // namespace lt::maintenance
