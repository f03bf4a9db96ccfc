/*
 * Builds the divider table on first use and answers lookups from it. The other functions index
 * this one table, so a position means the same clock in all of them.
 */
#include "ClockDividers.h"

namespace lt::screensetup {
namespace {

// Dividers run 3 to 16, then 18, 20, 22. A 31st entry would never be found: 125 / 644 is already
// under 0.2, so the second loop could not end.
std::array<int, kClockDividerCount> BuildDividers() {
    std::array<int, kClockDividerCount> d{};
    d[0] = 3;
    for (int i = 1; i < kClockDividerCount; ++i) {
        const double previous = 125.0 / d[i - 1];
        int v = d[i - 1] + 1;
        if (125.0 / v > 1) {
            while (125.0 / v > 1 && previous - 125.0 / v < 0.5) ++v;
        } else {
            while (previous - 125.0 / v < 0.2) ++v;
        }
        d[i] = v;
    }
    return d;
}

}  // namespace

const std::array<int, kClockDividerCount>& ClockDividers() {
    static const std::array<int, kClockDividerCount> table = BuildDividers();
    return table;
}

int HighFrequencyCount() {
    static const int count = [] {
        int last = -1;
        for (int i = 0; i < kClockDividerCount; ++i)
            if (125.0 / ClockDividers()[size_t(i)] >= 4) last = i;
        return last + 1;
    }();
    return count;
}

// Relies on ascending dividers: 17 lies midway between 16 and 18 and gives 16's index, 13.
int NearestDividerIndex(int divider) {
    const auto& d = ClockDividers();
    if (divider <= d.front()) return 0;
    if (divider >= d.back()) return kClockDividerCount - 1;
    for (int i = 0; i + 1 < kClockDividerCount; ++i) {
        if (d[size_t(i)] == divider) return i;
        if (divider < d[size_t(i + 1)])
            return divider - d[size_t(i)] <= d[size_t(i + 1)] - divider ? i : i + 1;
    }
    return kClockDividerCount - 1;
}

QString ClockText(int index) {
    if (index < 0 || index >= kClockDividerCount) return {};
    // Rounded beforehand because printf would turn 31.25 into 31.2, not 31.3.
    const long tenths = RoundToNearest(1250.0 / ClockDividers()[size_t(index)]);
    return QString::asprintf("%.1f MHz", double(tenths) / 10);
}

}  // namespace lt::screensetup
