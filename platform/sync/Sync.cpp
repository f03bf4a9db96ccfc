/*
 * Implements events and semaphores on eventfd descriptors and waits on several of them with a
 * single poll. Poll only says that an object looks signalled; the waiter then has to consume the
 * signal through the object's TryConsume, and goes on waiting if another thread was quicker.
 * Single and multiple waits share that loop.
 */
#include "ltplatform/sync/Sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace lt {

namespace {

// Monotonic time, so setting the system clock neither cuts a wait short nor stretches it.
int64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// poll() over the objects until one can be consumed or the time is up.
int PollAny(CWaitable* const* objects, size_t count, uint32_t timeoutMs, bool (*consume)(CWaitable*)) {
    // Waits run on every frame of the send path: no allocation here.
    pollfd fds[kMaxWaitObjects];
    // With no objects and no time limit, poll would never return.
    if (count == 0 || count > kMaxWaitObjects) return kWaitFailed;
    for (size_t i = 0; i < count; ++i) {
        if (!objects[i] || !objects[i]->IsValid()) return kWaitFailed;
        fds[i] = {objects[i]->Fd(), POLLIN, 0};
    }
    // Fixed once, so interrupted polls and lost races do not restart the full timeout.
    const int64_t deadline = timeoutMs == kInfinite ? 0 : NowMs() + timeoutMs;
    for (;;) {
        int wait = -1;
        if (timeoutMs != kInfinite) {
            int64_t left = deadline - NowMs();
            wait = left > 0 ? int(left) : 0;
        }
        int n = poll(fds, nfds_t(count), wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            return kWaitFailed;
        }
        // The caller's order decides when several are signalled. A failed consume moves on to the
        // next object.
        for (size_t i = 0; i < count; ++i) {
            if ((fds[i].revents & POLLIN) && consume(objects[i])) return int(i);
            fds[i].revents = 0;
        }
        if (n == 0 && wait == 0) return kWaitTimeout;
        if (timeoutMs != kInfinite && NowMs() >= deadline) return kWaitTimeout;
    }
}

}  // namespace

// The friend through which the free functions here reach the protected TryConsume.
struct WaitAccess {
    static bool Consume(CWaitable* w);
};

CWaitable::CWaitable(bool semaphore) {
    // In semaphore mode a read takes one off the counter; otherwise it takes everything.
    // Non-blocking, so a waiter that lost the race fails its read instead of hanging in it.
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | (semaphore ? EFD_SEMAPHORE : 0));
}

CWaitable::~CWaitable() {
    if (m_fd >= 0) close(m_fd);
}

bool CWaitable::Wait(uint32_t timeoutMs) {
    CWaitable* self = this;
    return PollAny(&self, 1, timeoutMs, [](CWaitable* w) { return WaitAccess::Consume(w); }) == 0;
}

bool WaitAccess::Consume(CWaitable* w) {
    return w->TryConsume();
}

int WaitAny(std::initializer_list<CWaitable*> objects, uint32_t timeoutMs) {
    return PollAny(objects.begin(), objects.size(), timeoutMs,
                   [](CWaitable* w) { return WaitAccess::Consume(w); });
}

CEvent::CEvent(bool manualReset, bool initiallySet) : CWaitable(false), m_manual(manualReset) {
    if (initiallySet) Set();
}

void CEvent::Set() {
    // The counter only ever holds 0 or "some"; Reset drains it whatever its value.
    uint64_t one = 1;
    if (m_fd >= 0) (void)!write(m_fd, &one, sizeof one);
}

void CEvent::Reset() {
    uint64_t value;
    if (m_fd >= 0) (void)!read(m_fd, &value, sizeof value);
}

// Polls without reading, so looking does not consume an auto-reset event.
bool CEvent::IsSet() const {
    pollfd p{m_fd, POLLIN, 0};
    return m_fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

bool CEvent::TryConsume() {
    if (m_manual) return true;
    uint64_t value;
    return read(m_fd, &value, sizeof value) == sizeof value;
}

CSemaphore::CSemaphore(uint32_t initialCount, uint32_t maximumCount)
    : CWaitable(true), m_count(0), m_max(maximumCount) {
    // Starts from zero and releases, so m_count and the eventfd agree; an initial count above the
    // maximum stops at the maximum.
    for (uint32_t i = 0; i < initialCount && i < maximumCount; ++i) Release();
}

bool CSemaphore::Release(uint32_t* previousCount) {
    uint32_t current = m_count.load();
    do {
        if (current >= m_max) {
            if (previousCount) *previousCount = current;
            return false;
        }
    } while (!m_count.compare_exchange_weak(current, current + 1));
    // The place is reserved in m_count before the write, so racing releases cannot pass the
    // maximum; a failed write gives it back.
    if (previousCount) *previousCount = current;
    uint64_t one = 1;
    if (m_fd < 0 || write(m_fd, &one, sizeof one) != sizeof one) {
        m_count.fetch_sub(1);
        return false;
    }
    return true;
}

bool CSemaphore::TryConsume() {
    uint64_t value;
    if (read(m_fd, &value, sizeof value) != sizeof value) return false;
    m_count.fetch_sub(1);
    return true;
}

}  // namespace lt
