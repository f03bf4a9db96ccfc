#include "ltplatform/clock/Clock.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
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

bool CPacingTimer::Start(uint32_t periodMs, std::function<void()> callback) {
    if (m_thread.joinable() || periodMs == 0 || !callback) return false;
    m_callback = std::move(callback);
    m_stop = false;
    try {
        m_thread = std::thread(&CPacingTimer::Run, this, int64_t(periodMs) * 1000000);
    } catch (...) {
        m_callback = nullptr;
        return false;
    }
    return true;
}

void CPacingTimer::Stop() {
    if (!m_thread.joinable()) return;
    m_stop = true;
    m_thread.join();
    m_callback = nullptr;
}

void CPacingTimer::Run(int64_t periodNs) {
    RaiseCallingThread();
    int64_t due = MonotonicNs();
    while (!m_stop.load(std::memory_order_relaxed)) {
        due += periodNs;
        timespec ts = ToTimespec(due);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
        if (m_stop.load(std::memory_order_relaxed)) break;
        m_callback();
    }
}

}  // namespace lt
