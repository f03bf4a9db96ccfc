/*
 * Sleeps for a requested time scaled by one atomic percentage that the whole process shares.
 */
#include "StorageWaits.h"

#include <algorithm>
#include <atomic>

#include "ltplatform/clock/Clock.h"

namespace lt::storage {

namespace {
std::atomic<int> g_percent{100};
}

void SetWaitPercent(int percent) {
    g_percent.store(std::max(percent, 0));
}

int WaitPercent() {
    return g_percent.load();
}

void Wait(uint32_t ms) {
    const int percent = g_percent.load();
    if (ms == 0 || percent == 0) return;
    // Multiplied in 64 bits; 10 ms at 5 percent truncates to 0 and is raised to 1.
    const uint64_t scaled = std::max<uint64_t>(uint64_t(ms) * uint64_t(percent) / 100, 1);
    lt::SleepMs(uint32_t(std::min<uint64_t>(scaled, UINT32_MAX)));
}

}  // namespace lt::storage
