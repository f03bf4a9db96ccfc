// The item base every kind class builds on, and the templates that join a
// kind's data interface to it.
#pragma once

#include "FileSource.h"
#include "Node.h"
#include "showmodel/ItemKinds.h"

namespace showmodel {

// Item defaults a kind puts into the base when it is constructed.
struct SItemDefaults {
    int32_t duration = 0;
    int32_t recordPlay = 0;
    int32_t effectType = 0;      // entrance and exit Type
    int32_t onePicDuration = 0;  // ms of one generated page
};

// The default font of text, timer, sensor and score items.
LOGFONTW DefaultFont(int32_t weight = 0);

class CItem : public TNode<IItem> {
public:
    int32_t GetKind() override { return m_kind; }
    int32_t GetVersion() override { return m_version; }
    uint32_t GetBackColor() override { return m_backColor; }
    float GetAlpha() override { return m_alpha; }
    int32_t GetAlphaByte() override;
    int32_t GetDuration() override;
    int32_t GetEnabled() override { return m_enabled; }
    int32_t IsMultiPic() override { return 0; }
    int32_t GetBeGlaring() override { return m_beGlaring; }
    HRESULT GetMultiPic(IMultiPic** out) override;
    HRESULT GetEffect(IEffect** out) override;
    int32_t GetFileSourceCount(int32_t reserved) override;
    HRESULT GetFileSource(IFileSource** out, int32_t index, int32_t reserved) override;
    int32_t GetStayTime() override;
    HRESULT SetStayTime(int32_t ms) override;
    QString GetContentMD5(const QString& baseFolder) override;
    int32_t GetNeedUpdate() override { return m_needUpdate; }
    int32_t GetRecordPlay() override { return m_recordPlay; }
    int32_t GetUpdateInterval() override { return m_updateInterval; }
    int32_t GetMirrorOrHandstand() override { return m_mirror; }
    void SetKind(int32_t kind) override { m_kind = kind; }
    void SetVersion(int32_t v) override { m_version = v; }
    void SetBackColor(uint32_t argb) override { m_backColor = argb; }
    void SetAlpha(float a) override { m_alpha = a; }
    int32_t SetAlphaByte(int32_t v) override;
    void SetBeGlaring(int32_t v) override { m_beGlaring = v; }
    HRESULT SetDuration(int32_t ms) override;
    void SetEnabled(int32_t v) override { m_enabled = v; }
    void SetMultiPic(IMultiPic* mp) override;
    void SetNeedUpdate(int32_t v) override { m_needUpdate = v; }
    void SetRecordPlay(int32_t v) override { m_recordPlay = v; }
    void SetUpdateInterval(int32_t ms) override { m_updateInterval = ms; }
    void SetMirrorOrHandstand(int32_t v) override { m_mirror = v; }
    void LinkTransitionTo(IItem* next) override;
    HRESULT CheckDuration() override;
    HRESULT ClearEffects() override;
    void ResetEffectTypes() override;
    int32_t HasEffect() override;
    int32_t GetFrameCount(float frameTimeMs) override;
    QString GetFullName() override;
    HRESULT AssignFrom(IItem* other) override;

    // The copy step every kind's Clone starts with.
    void CopyItemFrom(CItem& src);

protected:
    CItem(int32_t kind, const SItemDefaults& d);

    int32_t StoredDuration() const { return m_duration; }
    void StoreDuration(int32_t ms) { m_duration = ms; }
    int32_t EffectTime() { return m_effect ? m_effect->GetEffectTime() : 0; }
    IMultiPic* MultiPic() { return m_multiPic.Get(); }

private:
    int32_t m_kind;
    int32_t m_version = 1;
    uint32_t m_backColor = 0xFF000000;
    float m_alpha = 1.0f;
    int32_t m_enabled = 1;
    int32_t m_duration = 0;
    int32_t m_beGlaring = 0;
    int32_t m_recordPlay = 0;
    int32_t m_needUpdate = 0;
    int32_t m_updateInterval = 10000;
    int32_t m_mirror = 0;
    lt::ComPtr<IEffect> m_effect;
    lt::ComPtr<IMultiPic> m_multiPic;
};

// An item with one file reference, created empty.
class CFileItem : public CItem {
public:
    int32_t GetFileSourceCount(int32_t reserved) override;
    HRESULT GetFileSource(IFileSource** out, int32_t index, int32_t reserved) override;
    QString GetContentMD5(const QString& baseFolder) override;

    void CopyFileFrom(CFileItem& src) { m_source = CloneOf(src.m_source.Get()); }

protected:
    CFileItem(int32_t kind, const SItemDefaults& d) : CItem(kind, d), m_source(NewFileSource()) {}

    HRESULT GetFileSourceImpl(IFileSource** out);
    void SetFileSourceImpl(IFileSource* src);
    IFileSource* Source() { return m_source.Get(); }

private:
    lt::ComPtr<IFileSource> m_source;
};

// Joins kind interface K to item base B (CItem or CFileItem) for class Self,
// which provides a default constructor and CopyKindFrom(const Self&).
template <class Self, class B, class K>
class TKind : public B, public K {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override { return B::QueryInterface(iid, out); }
    uint32_t AddRef() override { return B::AddRef(); }
    uint32_t Release() override { return B::Release(); }

    HRESULT Clone(REFIID iid, void** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        Self* copy = new (std::nothrow) Self;
        if (!copy) return lt::E_OUTOFMEMORY;
        Self& self = static_cast<Self&>(*this);
        copy->CopyItemFrom(self);
        if constexpr (std::is_base_of_v<CFileItem, B>) copy->CopyFileFrom(self);
        copy->CopyKindFrom(self);
        HRESULT hr = copy->QueryInterface(iid, out);
        if (LT_FAILED(hr)) delete copy;
        return hr;
    }

protected:
    TKind(int32_t kind, const SItemDefaults& d) : B(kind, d) {}

    void* QueryFace(REFIID iid) override {
        if (iid == K::Iid()) return static_cast<K*>(this);
        if constexpr (std::is_base_of_v<IFileItem, K>) {
            if (iid == IID_IFileItem) return static_cast<K*>(this);
        }
        return B::QueryFace(iid);
    }
};

// A kind whose data interface derives from IFileItem.
template <class Self, class K>
class TFileKind : public TKind<Self, CFileItem, K> {
public:
    using CFileItem::GetFileSource;
    HRESULT GetFileSource(IFileSource** out) override { return this->GetFileSourceImpl(out); }
    void SetFileSource(IFileSource* src) override { this->SetFileSourceImpl(src); }

protected:
    TFileKind(int32_t kind, const SItemDefaults& d) : TKind<Self, CFileItem, K>(kind, d) {}
};

template <class Self, class K>
using TPlainKind = TKind<Self, CItem, K>;

}  // namespace showmodel
