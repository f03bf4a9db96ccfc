// What the rare receiving-card dialogs share: the range message of a refused
// value and the rounding of their percentages.
#pragma once

#include <QString>
#include <cmath>

#include "zk4common/HostPrompter.h"

namespace lt::screensetup::rare {

// The framework's message for a number outside its range.
inline void ShowRangeMessage(int low, int high) {
    if (IHostPrompter* p = GetHostPrompter())
        p->ShowMessage(QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
}

// Halves up; the callers' values are never negative.
inline int RoundHalfUp(double v) {
    const double whole = std::floor(v);
    return int(whole) + (v - whole >= 0.5 ? 1 : 0);
}

}  // namespace lt::screensetup::rare
