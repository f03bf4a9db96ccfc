/*
 * Scales protocol pauses by one process-wide percentage, kept in an atomic that threads can change
 * while others wait.
 */
#include "ltapp/maintenance/ProtocolWait.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace lt::maintenance {
namespace {
std::atomic<int> g_percent{100};
}

void SetProtocolWaitPercent(int percent) {
    g_percent.store(std::clamp(percent, 0, 100));
}

int ProtocolWaitPercent() {
    return g_percent.load();
}

void ProtocolPause(int ms) {
    // Multiplies before dividing: 3 ms at 50 percent gives 1500 µs.
    const int64_t us = int64_t(ms) * 1000 * g_percent.load() / 100;
    if (us > 0) std::this_thread::sleep_for(std::chrono::microseconds(us));
}

}  // namespace lt::maintenance
