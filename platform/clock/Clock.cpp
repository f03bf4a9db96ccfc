#include "ltplatform/clock/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace lt {

namespace {
timespec ToTimespec(int64_t ns) {
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

// Pulses are the playback's clock, and on a busy machine a thread of ordinary
// weight wakes milliseconds late. Like a multimedia timer's, the thread runs
// at real-time priority where the process may ask for it (its callbacks only
// count and post), else with the most weight it may take.
void RaiseCallingThread() {
    sched_param fifo{};
    fifo.sched_priority = sched_get_priority_min(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0) return;
    const id_t self = id_t(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, self);
    for (int nice = -20; nice < now; nice += 5)
        if (setpriority(PRIO_PROCESS, self, nice) == 0) return;
}
}  // namespace

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int64_t MonotonicMs() {
    return MonotonicNs() / 1000000;
}

uint32_t GetTickCount32() {
    return uint32_t(uint64_t(MonotonicMs()));
}

void SleepMs(uint32_t ms) {
    timespec due = ToTimespec(MonotonicNs() + int64_t(ms) * 1000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

void YieldThread() {
    sched_yield();
}

bool QueryTimerMinPeriod(uint32_t& periodMs) {
    timespec res{};
    if (clock_getres(CLOCK_MONOTONIC, &res) != 0) return false;
    // The pacing timer works in whole milliseconds; a finer clock still gives 1 ms.
    int64_t ms = (int64_t(res.tv_sec) * 1000000000 + res.tv_nsec + 999999) / 1000000;
    periodMs = uint32_t(ms < 1 ? 1 : ms);
    return true;
}

bool CPacingTimer::Start(int64_t firstDueNs, std::function<int64_t()> callback) {
    if (m_thread.joinable() || !callback) return false;
    m_callback = std::move(callback);
    m_stop = false;
    try {
        m_thread = std::thread(&CPacingTimer::Run, this, firstDueNs);
    } catch (...) {
        m_callback = nullptr;
        return false;
    }
    return true;
}

void CPacingTimer::Stop() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_callback = nullptr;
}

void CPacingTimer::Run(int64_t firstDueNs) {
    RaiseCallingThread();
    // Waits on the steady clock, which is CLOCK_MONOTONIC: Stop ends a long
    // wait at once.
    using Steady = std::chrono::steady_clock;
    int64_t due = firstDueNs;
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        const Steady::time_point at{std::chrono::nanoseconds(due)};
        if (m_wake.wait_until(guard, at, [this] { return m_stop.load(); })) break;
        guard.unlock();
        due = m_callback();
        guard.lock();
    }
}

}  // namespace lt
