// The monotonic clock in the forms the engines use: the 32-bit millisecond
// tick (wrap arithmetic is relied on) and a pacing timer that fires on
// absolute deadlines, in place of the multimedia timer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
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

// A timer on its own thread that calls back at absolute deadlines of the
// monotonic clock (MonotonicNs): each call answers when the next one is due,
// so a schedule computed from a fixed start never drifts, and a call already
// due (after a late one) follows at once. The thread runs at real-time
// priority where the process may have it: keep the callback short.
class CPacingTimer {
public:
    CPacingTimer() = default;
    CPacingTimer(const CPacingTimer&) = delete;
    CPacingTimer& operator=(const CPacingTimer&) = delete;
    ~CPacingTimer() { Stop(); }

    // The first call is due at firstDueNs. False when running already or the
    // thread cannot be made.
    bool Start(int64_t firstDueNs, std::function<int64_t()> callback);
    // Returns after the last callback has returned. Must not be called from the callback.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

private:
    void Run(int64_t firstDueNs);

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_stop{false};
    std::function<int64_t()> m_callback;
};

}  // namespace lt
