// The grey and serial clocks the receiving cards take are 125 MHz divided by
// one of 30 dividers; the parameters page and the chip and grey-clock
// dialogs offer the same list and find a stored divider's entry alike.
#pragma once

#include <QString>
#include <array>

namespace lt::screensetup {

constexpr int kClockDividerCount = 30;

// 3, 4, ... 644: steps of at least 0.5 MHz above 1 MHz, 0.2 MHz below.
const std::array<int, kClockDividerCount>& ClockDividers();
// Leading entries of 4 MHz or more; lamp-driver chips take only the rest.
int HighFrequencyCount();
// The entry of a divider: the ends for values beyond them, else the nearer
// neighbour, a tie going to the lower index.
int NearestDividerIndex(int divider);
// "41.7 MHz" for the entry of divider 3.
QString ClockText(int index);

// Rounds halves away from zero.
inline long RoundToNearest(double v) {
    return v < 0 ? -long(-v + 0.5) : long(v + 0.5);
}

}  // namespace lt::screensetup
