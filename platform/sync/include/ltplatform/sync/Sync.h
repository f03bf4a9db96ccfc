// Events and counting semaphores that one thread can wait on together, in
// place of the Windows kernel objects the threads of the engines wait on.
//
// Each object is an eventfd, so several of them can be waited on at once with
// WaitAny; the first signalled object in the caller's order wins, as the
// engines rely on (a send thread serves its queue before its stop request).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace lt {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

struct WaitAccess;

class CWaitable {
public:
    CWaitable(const CWaitable&) = delete;
    CWaitable& operator=(const CWaitable&) = delete;
    virtual ~CWaitable();

    // False when the kernel refused the object (out of descriptors).
    bool IsValid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Waits up to timeoutMs (kInfinite: no limit). True when signalled (and,
    // for objects that are consumed by a wait, consumed).
    bool Wait(uint32_t timeoutMs = kInfinite);

protected:
    explicit CWaitable(bool semaphore);
    // Consumes one signal after poll said the object is readable; false when
    // another waiter took it first. Manual-reset events are never consumed.
    virtual bool TryConsume() = 0;

    int m_fd = -1;

    friend struct WaitAccess;
};

// Manual-reset (stays set until Reset) or auto-reset (one waiter consumes it).
class CEvent final : public CWaitable {
public:
    explicit CEvent(bool manualReset = true, bool initiallySet = false);
    void Set();
    void Reset();
    bool IsSet() const;

private:
    bool TryConsume() override;
    bool m_manual;
};

// Counting semaphore with a maximum count.
class CSemaphore final : public CWaitable {
public:
    CSemaphore(uint32_t initialCount, uint32_t maximumCount);
    // Adds one to the count; false (and nothing changed) when the count
    // stands at its maximum. previousCount receives the count before.
    bool Release(uint32_t* previousCount = nullptr);
    uint32_t Count() const { return m_count.load(); }

private:
    bool TryConsume() override;
    std::atomic<uint32_t> m_count;
    uint32_t m_max;
};

// Waits until one of the objects (at most kMaxWaitObjects) is signalled.
// Returns the index of the first signalled object in the given order,
// kWaitTimeout, or kWaitFailed.
constexpr size_t kMaxWaitObjects = 8;
int WaitAny(std::initializer_list<CWaitable*> objects, uint32_t timeoutMs);

}  // namespace lt
