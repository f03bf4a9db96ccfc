#pragma once

#include "zk4common_export.h"

// The lock of one receiving-card parameter set. The set and its two parts
// (general parameters and layout) all implement it over the one recursive
// mutex of the set, so locking any of them locks the same mutex.
class ZK4COMMON_EXPORT IZk4Lock {
public:
    // Waits without time-out; nonzero when the lock was taken.
    virtual int Lock() = 0;
    // Releases one level of the recursive lock.
    virtual void Unlock() = 0;
    virtual ~IZk4Lock() = default;
};

// Scoped holder that releases only what it actually took, also when an
// exception passes.
class CZk4LockGuard {
public:
    explicit CZk4LockGuard(IZk4Lock* lock) : m_lock(lock), m_taken(lock && lock->Lock() != 0) {}
    ~CZk4LockGuard() {
        if (m_taken) m_lock->Unlock();
    }
    CZk4LockGuard(const CZk4LockGuard&) = delete;
    CZk4LockGuard& operator=(const CZk4LockGuard&) = delete;
    bool Taken() const { return m_taken; }

private:
    IZk4Lock* m_lock;
    bool m_taken;
};

// A part's pointer to the set that owns it. Copying a part copies its
// parameters, never its owner: a copy has none until it is given one.
template <class Owner>
class CZk4OwnerLink {
public:
    CZk4OwnerLink() = default;
    explicit CZk4OwnerLink(Owner* owner) : m_owner(owner) {}
    CZk4OwnerLink(const CZk4OwnerLink&) {}
    CZk4OwnerLink& operator=(const CZk4OwnerLink&) { return *this; }
    Owner* Get() const { return m_owner; }
    void Set(Owner* owner) { m_owner = owner; }

    // The parts lock and mark through their owner; without one nothing is
    // taken (Lock answers 0) and nothing is modified.
    int Lock() const { return m_owner ? m_owner->Lock() : 0; }
    void Unlock() const {
        if (m_owner) m_owner->Unlock();
    }
    int IsModified() const { return m_owner ? m_owner->IsModified() : 0; }
    void SetModified(int modified) const {
        if (m_owner) m_owner->SetModified(modified);
    }

private:
    Owner* m_owner = nullptr;
};
