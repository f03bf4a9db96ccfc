// Operator events: what someone running the wall must be able to find out
// afterwards (why a player was restarted, why frames were dropped). Each is
// counted process-wide here and logged at warning level in the category of the
// library it happens in ("lt.<library>", to stderr). The counters live in one
// shared library, so every library of the process counts into the same ones.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

#include "lt_diag_export.h"

namespace lt::diag {

enum class EEvent : uint32_t {
    PlayerKilled,     // the daemon's watchdog killed a hung main program
    PlayerRestarted,  // ... and started it again
    FrameRefused,     // a picture refused by a full send queue
    CardAnswerLost,   // a card's answer that no wait took (late or of another kind)
    FileRefused,      // a file the daemon did not take from a controller
    kCount
};

// Lock-free and allocation-free: fit for the send path.
LT_DIAG_EXPORT void Count(EEvent event, uint64_t n = 1) noexcept;
LT_DIAG_EXPORT uint64_t Counted(EEvent event) noexcept;

// Lets one report through per period: a flood of the same event logs once a
// second, not once an event. Lock-free; any thread.
class CRateGate {
public:
    // True when the caller should log now (nowMs: a monotonic clock).
    bool Pass(int64_t nowMs, int64_t periodMs = 1000) noexcept {
        int64_t last = m_last.load(std::memory_order_relaxed);
        if (last != kNever && nowMs - last < periodMs) return false;
        return m_last.compare_exchange_strong(last, nowMs, std::memory_order_relaxed);
    }

private:
    static constexpr int64_t kNever = INT64_MIN;
    std::atomic<int64_t> m_last{kNever};
};

}  // namespace lt::diag
