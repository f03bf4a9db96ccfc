// File references, multi-picture information and effect sets.
#pragma once

#include "Node.h"
#include "showmodel/PrjNode.h"

namespace showmodel {

// The reference itself: path, relative flag and fingerprint text, for class
// Self with interface I. A copy is Self's copy, with a count of its own.
template <class Self, class I>
class TFileSourceBase : public I, public CRefCounted {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IFileSource && iid != I::Iid()) return E_NOINTERFACE;
        *out = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefImpl(); }
    uint32_t Release() override { return ReleaseImpl(); }
    HRESULT Clone(REFIID iid, void** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        auto* copy = new (std::nothrow) Self(static_cast<const Self&>(*this));
        if (!copy) return lt::E_OUTOFMEMORY;
        HRESULT hr = copy->QueryInterface(iid, out);
        if (LT_FAILED(hr)) delete copy;
        return hr;
    }

    QString GetFullPath(const QString& baseFolder) override {
        if (!m_relative) return m_path;
        return CombinePath(baseFolder, m_path);
    }
    QString GetFilePath() override { return m_path; }
    int32_t IsRelative() override { return m_relative; }
    QString GetMD5() override { return m_md5; }
    void SetRelativePath(const QString& path) override {
        m_path = path;
        m_relative = 1;
    }
    void SetFilePath(const QString& path) override {
        m_path = path;
        m_relative = 0;
    }
    void SetRelative(int32_t flag) override { m_relative = flag; }
    void SetMD5(const QString& md5) override { m_md5 = md5; }

protected:
    QString m_path;
    int32_t m_relative = 0;
    QString m_md5;
};

class CFileSource final : public TFileSourceBase<CFileSource, IFileSource> {};

class CMultiPic final : public TFileSourceBase<CMultiPic, IMultiPic> {
public:
    int32_t GetSource() override { return m_source; }
    int32_t GetPicCount() override { return m_picCount; }
    int32_t GetOnePicDuration() override { return m_onePicDuration; }
    void SetSource(int32_t v) override { m_source = v; }
    void SetPicCount(int32_t v) override { m_picCount = v; }
    void SetOnePicDuration(int32_t ms) override { m_onePicDuration = ms; }

private:
    int32_t m_source = 0;
    int32_t m_picCount = 0;
    int32_t m_onePicDuration = 0;
};

class CEffect final : public IEffect, public CRefCounted {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    uint32_t AddRef() override { return AddRefImpl(); }
    uint32_t Release() override { return ReleaseImpl(); }
    int32_t GetIsStatic() override { return m_isStatic; }
    int32_t GetStayType() override { return m_stayType; }
    SEffectInfo* GetInEffect() override { return &m_in; }
    SEffectInfo* GetOutEffect() override { return &m_out; }
    int32_t GetEffectTime() override;
    void SetIsStatic(int32_t v) override { m_isStatic = v; }
    void SetStayType(int32_t v) override { m_stayType = v; }
    void SetInEffect(const SEffectInfo& e) override { m_in = e; }
    void SetOutEffect(const SEffectInfo& e) override { m_out = e; }
    HRESULT ClearEffects() override;
    int32_t MapEffectType(int32_t type) override;
    HRESULT Clone(IEffect** out) override;
    HRESULT CopyFrom(IEffect* other) override;

private:
    int32_t m_isStatic = 0;
    SEffectInfo m_in{0, 500, 1, 1, 0};
    int32_t m_stayType = 0;
    SEffectInfo m_out{0, 500, 1, 1, 1};
};

// New objects holding one reference for the caller's ComPtr.
lt::ComPtr<IFileSource> NewFileSource();
lt::ComPtr<IMultiPic> NewMultiPic();
lt::ComPtr<IEffect> NewEffect();

// A clone of src as I; null when src is null or the copy fails.
template <class I>
lt::ComPtr<I> CloneOf(I* src) {
    lt::ComPtr<I> copy;
    if (src && LT_FAILED(src->Clone(I::Iid(), copy.PutVoid()))) copy = nullptr;
    return copy;
}
lt::ComPtr<IEffect> CloneOf(IEffect* src);

// Fingerprint of the file a source names against a base folder; empty when
// the path is empty, names nothing or a folder, or cannot be read.
QString FingerprintOfSource(IFileSource* src, const QString& baseFolder);

}  // namespace showmodel
