// The monotonic clock in the forms the engines use: the 32-bit millisecond
// tick (wrap arithmetic is relied on) and a 1 ms pacing timer that fires on
// absolute deadlines, in place of the multimedia timer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace lt {

// CLOCK_MONOTONIC in nanoseconds and milliseconds.
int64_t MonotonicNs();
int64_t MonotonicMs();

// CLOCK_MONOTONIC milliseconds truncated to 32 bits; compare with an unsigned
// difference (now - then), never with < or >.
uint32_t GetTickCount32();

// Sleeps at least ms milliseconds (interrupted sleeps are resumed).
void SleepMs(uint32_t ms);

// Gives the rest of the time slice to another thread.
void YieldThread();

// The smallest period the pacing timer offers, in ms (the timer device's
// minimum period). False when the clock cannot be queried.
bool QueryTimerMinPeriod(uint32_t& periodMs);

// A periodic timer on its own thread. The callback runs once per period; the
// n-th call is due at start + n x period on the monotonic clock, so a late call
// is followed by the ones due meanwhile at once and the schedule never drifts.
// The thread runs at real-time priority where the process may have it: keep
// the callback short.
class CPacingTimer {
public:
    CPacingTimer() = default;
    CPacingTimer(const CPacingTimer&) = delete;
    CPacingTimer& operator=(const CPacingTimer&) = delete;
    ~CPacingTimer() { Stop(); }

    // False when running already or the thread cannot be made.
    bool Start(uint32_t periodMs, std::function<void()> callback);
    // Returns after the last callback has returned. Must not be called from the callback.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run(int64_t periodNs);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::function<void()> m_callback;
};

}  // namespace lt
