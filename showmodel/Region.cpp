// Regions and the notice and score documents.
#include "Item.h"
#include "Kinds.h"
#include "Tree.h"

namespace showmodel {
namespace {

// The items in m_children form a loop for playback: their order gives the start times, and
// transitions link neighbours and the last item back to the first. Picture items sit apart in
// m_picItems and count towards neither the duration nor the item count.
class CRegion : public TContainer<IRegion, IItem> {
public:
    CRegion() : TContainer(PRJ_NODE_REGION) {}
    ~CRegion() override {
        // AddPicItem made this region the parent of these items, and one of them may outlive the
        // region through a reference held elsewhere, so the link is undone before the list goes.
        for (auto& p : m_picItems) DetachChild(p.Get(), Self());
    }

    int32_t GetRegionType() override { return m_regionType; }
    SRegionRect GetRect() override { return m_rect; }
    int32_t GetLayer() override { return m_layer; }
    int32_t GetShow() override { return m_show; }
    // Count() - 1 is -1 for an empty region, so the sum runs over nothing and the duration is 0.
    int32_t GetDuration() override { return Clamp32(RunTotal(Count() - 1)); }
    int32_t GetBorderWidth() override { return m_borderWidth; }
    uint32_t GetBorderColor() override { return m_borderColor; }
    int32_t GetLocked() override { return m_locked; }
    int32_t GetItemStartTime(int32_t index) override {
        if (!InRange(index)) return 0;
        // For an enabled item RunTotal(index) is the time at which it ends, so taking off its own
        // duration gives its start. With enabled items of 5000 and 3000 and an exit transition of
        // 1000 on the first, the second starts at 7000 - 3000 = 4000.
        return Clamp32(RunTotal(index) - m_children[index]->GetDuration());
    }
    int32_t GetFileCount() override {
        int64_t n = 0;
        for (auto& c : m_children) n += c->GetFileSourceCount(0);
        return Clamp32(n);
    }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_rect = {x, y, width, height};
    }
    void SetRegionType(int32_t v) override { m_regionType = v; }
    void SetLayer(int32_t v) override { m_layer = v; }
    void SetShow(int32_t v) override { m_show = v; }
    void SetBorderWidth(int32_t v) override { m_borderWidth = v; }
    void SetBorderColor(uint32_t argb) override { m_borderColor = argb; }
    void SetLocked(int32_t v) override { m_locked = v; }
    int32_t GetItemCount() override { return Count(); }
    int32_t GetEnabledItemCount() override {
        int32_t n = 0;
        for (auto& c : m_children) n += c->GetEnabled() ? 1 : 0;
        return n;
    }
    HRESULT GetItem(IItem** out, int32_t index) override { return GetAt(out, index); }
    int32_t IndexOfId(const GUID& id) override { return IndexOfIdImpl(id); }
    int32_t IndexOf(IItem* item) override { return item ? IndexOfIdImpl(item->GetId()) : -1; }
    // Appending changes two links only: the new item follows the one before
    // it, and the first item follows the new last one. Relinking the whole
    // list on every append made loading a region quadratic in its items.
    int32_t AddItem(IItem* item) override {
        int32_t index = AddImpl(item);
        if (index >= 0) {
            IItem* added = m_children.back().Get();
            // Appending C to A and B links C to A here, then B to C below; the link from A to B
            // stands. A first item is linked to itself and has no predecessor to relink.
            added->LinkTransitionTo(m_children.front().Get());
            if (index > 0) m_children[size_t(index) - 1]->LinkTransitionTo(added);
        }
        return index;
    }
    HRESULT InsertItem(int32_t index, IItem* item) override {
        HRESULT hr = InsertImpl(index, item);
        if (LT_SUCCEEDED(hr)) LinkTransitions();
        return hr;
    }
    HRESULT RemoveItemById(IItem** out, const GUID& id) override {
        HRESULT hr = RemoveByIdImpl(out, id);
        if (LT_SUCCEEDED(hr)) LinkTransitions();
        return hr;
    }
    HRESULT RemoveItemAt(IItem** out, int32_t index) override {
        HRESULT hr = RemoveAtImpl(out, index);
        if (LT_SUCCEEDED(hr)) LinkTransitions();
        return hr;
    }
    HRESULT DeleteItemById(const GUID& id) override { return DeleteByIdImpl(id); }
    HRESULT DeleteItemAt(int32_t index) override { return DeleteAtImpl(index); }
    void RemoveAllItems() override { RemoveAllImpl(); }
    // Each item's entrance follows the exit of the item before it; the
    // first item's follows the last one's (the sequence loops).
    HRESULT LinkTransitions() override {
        if (m_children.empty()) return S_FALSE;
        // Starting from the last item closes the loop in one pass: for A, B, C the links made are
        // C to A, A to B, B to C. A lone item is linked to itself.
        IItem* prev = m_children.back().Get();
        for (auto& c : m_children) {
            prev->LinkTransitionTo(c.Get());
            prev = c.Get();
        }
        return S_OK;
    }
    void ApplyEffect(IEffect* effect) override {
        if (!effect) return;
        for (auto& c : m_children) {
            lt::ComPtr<IEffect> e;
            // The settings are copied into the effect the item already has, so the items do not
            // come to share the caller's object; an item that gives no effect is passed over.
            if (LT_SUCCEEDED(c->GetEffect(e.Put())) && e) e->CopyFrom(effect);
        }
    }
    int32_t IsSequential() override {
        switch (m_regionType) {
            case 5:
            case 6:
            case 9:
            case 10:
                return 0;
            default:
                return 1;
        }
    }
    int32_t GetFrameCount(float frameTimeMs) override {
        int64_t n = 0;
        for (auto& c : m_children) n += c->GetFrameCount(frameTimeMs);
        return Clamp32(n);
    }
    int32_t HasItemKind(int32_t kind) override {
        for (auto& c : m_children)
            if (c->GetKind() == kind) return 1;
        return 0;
    }
    int32_t NeedsUpdate() override {
        if (!m_picItems.empty()) return 1;
        for (auto& c : m_children)
            if (c->GetNeedUpdate()) return 1;
        return 0;
    }
    HRESULT AssignFrom(IRegion* other) override {
        if (!other) return lt::E_PARAM;
        // The old items go and the other region's are not brought over, so the region has no items
        // afterwards; FillCopy adds the clones as a second step. m_picItems is not touched.
        RemoveAllImpl();
        CopyNodeFrom(other);
        m_regionType = other->GetRegionType();
        m_rect = other->GetRect();
        m_layer = other->GetLayer();
        m_show = other->GetShow();
        m_borderWidth = other->GetBorderWidth();
        m_borderColor = other->GetBorderColor();
        m_locked = other->GetLocked();
        m_effectShared = other->IsEffectShared();
        return S_OK;
    }
    HRESULT GetPicItem(int32_t index, IItem** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (index < 0 || index >= int32_t(m_picItems.size())) return lt::E_PARAM;
        return m_picItems[index].CopyTo(out);
    }
    int32_t IndexOfPicItemId(const GUID& id) override {
        for (int32_t i = 0; i < int32_t(m_picItems.size()); ++i)
            if (m_picItems[i]->GetId() == id) return i;
        return -1;
    }
    int32_t AddPicItem(IItem* item) override {
        if (!item) return -1;
        // A picture item whose identifier is already stored is not added again: the caller gets
        // the position of the stored one, and the parent of the object passed in stays as it was.
        int32_t i = IndexOfPicItemId(item->GetId());
        if (i >= 0) return i;
        item->SetParent(Self());
        m_picItems.emplace_back(item);
        return int32_t(m_picItems.size()) - 1;
    }
    int32_t GetPicItemCount() override { return int32_t(m_picItems.size()); }
    int32_t IsEffectShared() override { return m_effectShared; }
    void SetEffectShared(int32_t v) override { m_effectShared = v; }

    HRESULT Clone(REFIID iid, void** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        return CloneAs(CloneRegion(), iid, out);
    }

protected:
    // A new region of this class with the attributes and copies of the
    // items; the stored picture sources stay behind.
    virtual CRegion* CloneRegion() {
        auto* copy = new (std::nothrow) CRegion;
        if (copy) FillCopy(*copy);
        return copy;
    }
    void FillCopy(CRegion& copy) {
        // AssignFrom has to come first because it empties the copy; run after CloneChildrenFrom it
        // would throw the clones away.
        copy.AssignFrom(this);
        copy.CloneChildrenFrom(m_children);
    }

private:
    // Enabled items one after the other, each overlapping the one before by
    // that one's exit transition, over positions 0 to last.
    int64_t RunTotal(int32_t last) {
        // overlap carries the exit transition of one enabled item to the next enabled one.
        // Durations 5000, 4000 and 3000 with exits of 1000 on the first two give 5000 + 3000 +
        // 2000 = 10000. The exit of the final item is not taken off, though it leads back to the
        // first.
        int64_t total = 0, overlap = 0;
        for (int32_t i = 0; i <= last && i < Count(); ++i) {
            IItem* item = m_children[i].Get();
            // A disabled item adds nothing and leaves overlap as it is, so its neighbours overlap
            // each other directly.
            if (!item->GetEnabled()) continue;
            total += item->GetDuration();
            if (i != 0) total -= overlap;
            overlap = 0;
            lt::ComPtr<IEffect> e;
            if (LT_SUCCEEDED(item->GetEffect(e.Put())) && e) {
                const SEffectInfo* x = e->GetOutEffect();
                if (x->Type && x->IsTran) overlap = x->Time;
            }
        }
        return total;
    }

    int32_t m_regionType = 0;
    SRegionRect m_rect;
    int32_t m_layer = 0;
    int32_t m_show = 1;
    int32_t m_borderWidth = 0;
    uint32_t m_borderColor = 0xFFFFFF00;
    int32_t m_locked = 0;
    int32_t m_effectShared = 1;
    std::vector<lt::ComPtr<IItem>> m_picItems;
};

// A region with a second face D, shown above a program's pages. The search
// by identifier and renewing identifiers are not offered on documents.
template <class Doc, class D>
class TDocument : public CRegion, public D {
public:
    // CRegion and D both declare these three, so one set of overrides sends calls through either
    // face to the same reference count.
    HRESULT QueryInterface(REFIID iid, void** out) override { return CRegion::QueryInterface(iid, out); }
    uint32_t AddRef() override { return CRegion::AddRef(); }
    uint32_t Release() override { return CRegion::Release(); }
    HRESULT FindById(IPrjNode** out, const GUID&, int32_t) override {
        if (out) *out = nullptr;
        return lt::E_NOIMPLEMENT;
    }
    HRESULT NewIds(int32_t) override { return lt::E_NOIMPLEMENT; }
    void SetScreenNum(int32_t v) override { m_screenNum = v; }
    int32_t GetScreenNum() override { return m_screenNum; }

protected:
    void* QueryFace(REFIID iid) override {
        // D is the second base, so its part of the object lies at another address than CRegion's;
        // the cast shifts the pointer, which can no longer be done once it is a void*.
        if (iid == D::Iid()) return static_cast<D*>(this);
        return CRegion::QueryFace(iid);
    }
    template <class K>
    HRESULT FirstItemAs(K** out) {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (m_children.empty()) return E_FAIL;
        // The document's constructor puts its item at the front, and the getters rely on it
        // staying there; with another item in that place the result depends on whether that one
        // offers K.
        return m_children.front()->QueryInterface(K::Iid(), reinterpret_cast<void**>(out));
    }
    CRegion* CloneRegion() override {
        auto* copy = new (std::nothrow) Doc;
        if (!copy) return nullptr;
        // The constructor of Doc has already added a default item. AssignFrom, called from
        // FillCopy, removes it, so the copy ends up with the clones alone.
        FillCopy(*copy);
        copy->CopyDocumentFrom(static_cast<Doc&>(*this));
        return copy;
    }

    int32_t m_screenNum = 0;
};

class CNotifyData final : public TDocument<CNotifyData, INotifyData> {
public:
    CNotifyData() {
        SetRegionType(100);
        if (IItem* text = NewSingleLineText()) AddItem(text);
    }
    HRESULT GetText(ISingleLineText** out) override { return FirstItemAs(out); }
    void CopyDocumentFrom(const CNotifyData& o) { m_screenNum = o.m_screenNum; }
};

class CScoreData final : public TDocument<CScoreData, IScoreData> {
public:
    CScoreData() {
        SetRegionType(101);
        if (IItem* score = NewScore()) {
            lt::ComPtr<IItem> hold(score);
            score->SetDuration(2147483647);
            // Read back from the item instead of repeating the number, so the play length starts
            // equal to the duration the score reports.
            m_playLength = score->GetDuration();
            AddItem(score);
        }
    }
    int32_t GetPlayLength() override { return m_playLength; }
    void SetPlayLength(int32_t ms) override { m_playLength = ms; }
    HRESULT GetScore(IScore** out) override { return FirstItemAs(out); }
    void CopyDocumentFrom(const CScoreData& o) {
        m_screenNum = o.m_screenNum;
        m_playLength = o.m_playLength;
    }

private:
    int32_t m_playLength = 0;
};

}  // namespace

IRegion* NewRegion() {
    return new (std::nothrow) CRegion;
}
INotifyData* NewNotifyData() {
    return new (std::nothrow) CNotifyData;
}
IScoreData* NewScoreData() {
    return new (std::nothrow) CScoreData;
}

}  // namespace showmodel
