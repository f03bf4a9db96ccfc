// The node base shared by every node class, and the child list of the four
// containers. Counts start at 0: a new object is handed out through
// QueryInterface, which takes the first reference.
#pragma once

#include <QString>
#include <atomic>
#include <new>
#include <vector>

#include "Util.h"
#include "showmodel/PrjNode.h"

namespace showmodel {

// Reference count of the objects of this library (nodes and the small
// objects they hold).
class CRefCounted {
protected:
    CRefCounted() = default;
    CRefCounted(const CRefCounted&) {}
    CRefCounted& operator=(const CRefCounted&) { return *this; }  // counts are never copied
    virtual ~CRefCounted() = default;
    uint32_t AddRefImpl() { return uint32_t(m_refs.fetch_add(1, std::memory_order_relaxed) + 1); }
    uint32_t ReleaseImpl() {
        int32_t n = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (n == 0) delete this;
        return uint32_t(n);
    }

private:
    std::atomic<int32_t> m_refs{0};
};

// What every node holds besides its interface. Not an interface itself, so a
// container can tell its own children from foreign nodes.
class CPrjNode : public CRefCounted {
public:
    IPrjNode* RawParent() const { return m_parent; }

protected:
    explicit CPrjNode(int32_t type) : m_type(type), m_id(NewGuid()) {}

    IPrjNode* m_parent = nullptr;  // weak
    int32_t m_type;
    GUID m_id;
    QString m_name;
};

// Clears a former child's link to this parent, unless it already points
// elsewhere (the child was added to another container meanwhile).
inline void DetachChild(IPrjNode* child, IPrjNode* parent) {
    if (!child) return;
    if (auto* n = dynamic_cast<CPrjNode*>(child)) {
        if (n->RawParent() == parent) child->SetParent(nullptr);
    } else {
        child->SetParent(nullptr);
    }
}

// IPrjNode for a node interface I (IProject, IProgram ... IItem).
template <class I>
class TNode : public I, public CPrjNode {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = QueryFace(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefImpl(); }
    uint32_t Release() override { return ReleaseImpl(); }

    int32_t GetType() override { return m_type; }
    GUID GetId() override { return m_id; }
    QString GetName() override { return m_name; }
    HRESULT GetParent(REFIID iid, void** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_parent) return E_FAIL;
        return m_parent->QueryInterface(iid, out);
    }
    HRESULT GetParentNode(IPrjNode** out) override {
        return GetParent(IID_IPrjNode, reinterpret_cast<void**>(out));
    }
    void SetType(int32_t type) override { m_type = type; }
    void SetId(const GUID& id) override { m_id = id; }
    void SetName(const QString& name) override { m_name = name; }
    HRESULT SetParent(IPrjNode* parent) override {
        m_parent = parent;
        return S_OK;
    }
    HRESULT CopyNodeFrom(IPrjNode* other) override {
        if (!other) return lt::E_PARAM;
        m_type = other->GetType();
        m_id = other->GetId();
        m_name = other->GetName();
        return S_OK;
    }

    HRESULT FindById(IPrjNode** out, const GUID& id, int32_t recursive) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (m_id == id) {
            *out = Self();
            AddRef();
            return S_OK;
        }
        if (!recursive) return E_FAIL;
        return FindInChildren(out, id, recursive);
    }
    HRESULT NewIds(int32_t recursive) override {
        m_id = NewGuid();
        if (recursive) NewChildIds(recursive);
        return S_OK;
    }
    HRESULT SwapChildren(const GUID&, const GUID&) override { return S_OK; }

protected:
    explicit TNode(int32_t type) : CPrjNode(type) {}
    IPrjNode* Self() { return static_cast<IPrjNode*>(static_cast<I*>(this)); }

    // Faces answered by QueryInterface, without a reference; kinds and
    // documents add theirs.
    virtual void* QueryFace(REFIID iid) {
        if (iid == IID_IUnknown || iid == IID_IPrjNode || iid == I::Iid()) return static_cast<I*>(this);
        return nullptr;
    }
    virtual HRESULT FindInChildren(IPrjNode**, const GUID&, int32_t) { return E_FAIL; }
    virtual void NewChildIds(int32_t) {}

    // Builds a copy of class C through its copy step and queries it; the
    // copy is destroyed when the query fails.
    template <class C>
    static HRESULT CloneAs(C* copy, REFIID iid, void** out) {
        if (!copy) return lt::E_OUTOFMEMORY;
        HRESULT hr = copy->QueryInterface(iid, out);
        if (LT_FAILED(hr)) delete copy;
        return hr;
    }
};

// A node with an ordered list of children of interface C.
template <class I, class C>
class TContainer : public TNode<I> {
public:
    ~TContainer() override { DetachAll(); }

    HRESULT SwapChildren(const GUID& a, const GUID& b) override {
        int ia = -1, ib = -1;
        for (int i = 0; i < int(m_children.size()); ++i) {
            GUID id = m_children[i]->GetId();
            if (id == a) ia = i;
            if (id == b) ib = i;
        }
        if (ia < 0 || ib < 0) return S_OK;
        std::swap(m_children[ia], m_children[ib]);
        return S_FALSE;
    }

protected:
    using TNode<I>::TNode;
    using TNode<I>::Self;

    HRESULT FindInChildren(IPrjNode** out, const GUID& id, int32_t recursive) override {
        // Copies of the references: a callee may not change this list, but a
        // reference keeps each child alive for its own search.
        for (const lt::ComPtr<C>& c : m_children) {
            HRESULT hr = c->FindById(out, id, recursive);
            if (LT_SUCCEEDED(hr)) return hr;
        }
        return E_FAIL;
    }
    void NewChildIds(int32_t recursive) override {
        for (const lt::ComPtr<C>& c : m_children) c->NewIds(recursive);
    }

    int32_t Count() const { return int32_t(m_children.size()); }
    bool InRange(int32_t index) const { return index >= 0 && index < Count(); }

    HRESULT GetAt(C** out, int32_t index) {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!InRange(index)) return lt::E_INVALIDINDEX;
        return m_children[index].CopyTo(out);
    }
    int32_t IndexOfIdImpl(const GUID& id) {
        for (int32_t i = 0; i < Count(); ++i)
            if (m_children[i]->GetId() == id) return i;
        return -1;
    }
    HRESULT GetByIdImpl(C** out, const GUID& id) {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        int32_t i = IndexOfIdImpl(id);
        if (i < 0) return E_FAIL;
        return m_children[i].CopyTo(out);
    }
    int32_t AddImpl(C* child) {
        if (!child) return -1;
        child->SetParent(Self());
        m_children.emplace_back(child);
        return Count() - 1;
    }
    HRESULT InsertImpl(int32_t index, C* child) {
        if (!child) return lt::E_PARAM;
        if (index < 0 || index > Count()) return lt::E_INVALIDINDEX;
        child->SetParent(Self());
        m_children.insert(m_children.begin() + index, lt::ComPtr<C>(child));
        return S_OK;
    }
    HRESULT RemoveAtImpl(C** out, int32_t index) {
        HRESULT hr = GetAt(out, index);
        if (LT_FAILED(hr)) return hr;
        lt::ComPtr<C> gone = std::move(m_children[index]);
        m_children.erase(m_children.begin() + index);
        DetachChild(gone.Get(), Self());
        return S_OK;
    }
    HRESULT RemoveByIdImpl(C** out, const GUID& id) {
        if (!out) return lt::E_PARAM;
        int32_t i = IndexOfIdImpl(id);
        if (i < 0) {
            *out = nullptr;
            return E_FAIL;
        }
        return RemoveAtImpl(out, i);
    }
    HRESULT DeleteAtImpl(int32_t index) {
        if (!InRange(index)) return S_OK;
        lt::ComPtr<C> gone = std::move(m_children[index]);
        m_children.erase(m_children.begin() + index);
        DetachChild(gone.Get(), Self());
        return S_FALSE;
    }
    HRESULT DeleteByIdImpl(const GUID& id) { return DeleteAtImpl(IndexOfIdImpl(id)); }
    void RemoveAllImpl() {
        std::vector<lt::ComPtr<C>> gone;
        gone.swap(m_children);
        for (auto& c : gone) DetachChild(c.Get(), Self());
    }
    // Clone of a container of class Self: a new Self that took over this
    // node's attributes (its AssignFrom) and holds copies of the children.
    template <class Self>
    HRESULT CloneContainer(REFIID iid, void** out) {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        auto* copy = new (std::nothrow) Self;
        if (copy) {
            copy->AssignFrom(static_cast<Self*>(this));
            copy->CloneChildrenFrom(m_children);
        }
        return TNode<I>::CloneAs(copy, iid, out);
    }
    // Adds copies of another container's children, leaving out any whose copy
    // fails.
    void CloneChildrenFrom(const std::vector<lt::ComPtr<C>>& from) {
        for (const lt::ComPtr<C>& c : from) {
            lt::ComPtr<C> copy;
            if (LT_SUCCEEDED(c->Clone(C::Iid(), copy.PutVoid())) && copy) {
                copy->SetParent(Self());
                m_children.push_back(std::move(copy));
            }
        }
    }

    std::vector<lt::ComPtr<C>> m_children;

private:
    void DetachAll() {
        for (auto& c : m_children) DetachChild(c.Get(), Self());
    }
};

}  // namespace showmodel
