// The reference-counted interface base of every library but Zk4Common and
// Zk4Sender, and the one smart pointer our code holds interfaces through.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "lt/guid.h"
#include "lt/hresult.h"

// {00000000-0000-0000-C000-000000000046}, as the interface base has always been named.
LT_DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

struct IUnknown {
    // Fills *out with an added reference on success; E_NOINTERFACE otherwise.
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

// Each interface names its id with LT_INTERFACE_ID so templates can find it.
#define LT_INTERFACE_ID(guidName)        \
    static constexpr const GUID& Iid() { \
        return guidName;                 \
    }

namespace lt {

// Atomic reference count for a class implementing one or more interfaces.
// The object deletes itself when the count reaches zero.
class CRefCount {
public:
    uint32_t AddRefImpl() { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    // Returns the count after release; the caller deletes at zero.
    uint32_t ReleaseImpl() { return m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    uint32_t RefCount() const { return m_refs.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> m_refs{1};
};

// Implements IUnknown for a class deriving from the listed interfaces.
// Construction leaves one reference, owned by whoever created the object.
template <class Derived, class... Interfaces>
class CUnknownImpl : public Interfaces... {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown) {
            *out = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
        } else if (!(TryInterface<Interfaces>(iid, out) || ...)) {
            if (!static_cast<Derived*>(this)->QueryExtra(iid, out)) return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return m_count.AddRefImpl(); }
    uint32_t Release() override {
        uint32_t n = m_count.ReleaseImpl();
        if (n == 0) delete static_cast<Derived*>(this);
        return n;
    }
    // Hook for interfaces reached through a base of an interface (for example
    // IPrjNode through IItem); fills out without AddRef and returns true.
    bool QueryExtra(REFIID, void**) { return false; }

protected:
    CUnknownImpl() = default;
    virtual ~CUnknownImpl() = default;

private:
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;
    template <class I>
    bool TryInterface(REFIID iid, void** out) {
        if (iid == I::Iid()) {
            *out = static_cast<I*>(this);
            return true;
        }
        return false;
    }
    CRefCount m_count;
};

// Holds one reference. Attach adopts a reference the caller already owns.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(const ComPtr& o) : m_p(o.m_p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : m_p(o.Get()) {
        if (m_p) m_p->AddRef();
    }
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& o) {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    static ComPtr Adopt(T* p) {
        ComPtr c;
        c.m_p = p;
        return c;
    }
    void Attach(T* p) {
        Reset();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    // Releases the current reference and hands out the slot for an out pointer.
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }

    // Copies the reference into an out pointer (with AddRef).
    HRESULT CopyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }

    template <class U>
    ComPtr<U> As() const {
        ComPtr<U> r;
        if (m_p) m_p->QueryInterface(U::Iid(), r.PutVoid());
        return r;
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

}  // namespace lt
