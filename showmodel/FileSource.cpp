/*
 * Implements the effect set of an item, the factories for effects, file references and picture
 * information, and the fingerprint of a referenced file. Effects start with a count of 0, and the
 * ComPtr a factory returns takes the first reference. Copies go through Clone, so the copy can
 * change without touching its source.
 */
#include "FileSource.h"

#include <QFileInfo>

#include "showmodel/ShowModel.h"

namespace showmodel {

HRESULT CEffect::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IEffect) return E_NOINTERFACE;
    *out = static_cast<IEffect*>(this);
    AddRef();
    return S_OK;
}

// A side of type 0 adds nothing, whatever its time says. With both types set and the default times
// of 500 the result is 1000.
int32_t CEffect::GetEffectTime() {
    int64_t t = 0;
    if (m_in.Type) t += m_in.Time;
    if (m_out.Type) t += m_out.Time;
    return Clamp32(t);
}

// Only the types are reset; times and transition flags stay.
HRESULT CEffect::ClearEffects() {
    m_in.Type = 0;
    m_out.Type = 0;
    m_stayType = 0;
    return S_OK;
}

// Example: 3 gives 2, 21 gives 24, and 1, 2 or 52 give 0. The mapping cannot be reversed, as 22
// and 28 both give 27.
int32_t CEffect::MapEffectType(int32_t type) {
    if (type == 0) return 1;
    if ((type >= 3 && type <= 20) || (type >= 29 && type <= 51)) return type - 1;
    switch (type) {
        case 21:
            return 24;
        case 22:
        case 28:
            return 27;
        case 23:
            return 22;
        case 24:
            return 23;
        case 25:
        case 26:
            return 25;
        case 27:
            return 26;
        default:
            return 0;
    }
}

HRESULT CEffect::Clone(IEffect** out) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    auto* copy = new (std::nothrow) CEffect;
    if (!copy) return lt::E_OUTOFMEMORY;
    *copy = *this;
    *out = copy;
    copy->AddRef();
    return S_OK;
}

HRESULT CEffect::CopyFrom(IEffect* other) {
    if (!other) return lt::E_PARAM;
    m_in = *other->GetInEffect();
    m_stayType = other->GetStayType();
    m_out = *other->GetOutEffect();
    m_isStatic = other->GetIsStatic();
    return S_OK;
}

lt::ComPtr<IFileSource> NewFileSource() {
    // Plain new throws instead of giving null, so CItem can use the results untested.
    return lt::ComPtr<IFileSource>(new CFileSource);
}
lt::ComPtr<IMultiPic> NewMultiPic() {
    return lt::ComPtr<IMultiPic>(new CMultiPic);
}
lt::ComPtr<IEffect> NewEffect() {
    return lt::ComPtr<IEffect>(new CEffect);
}

lt::ComPtr<IEffect> CloneOf(IEffect* src) {
    lt::ComPtr<IEffect> copy;
    if (src && LT_FAILED(src->Clone(copy.Put()))) copy = nullptr;
    return copy;
}

QString FingerprintOfSource(IFileSource* src, const QString& baseFolder) {
    // An empty path names nothing, even where joining it gives the base.
    if (!src || src->GetFilePath().isEmpty()) return {};
    QString full = src->GetFullPath(baseFolder);
    if (full.isEmpty()) return {};
    QFileInfo info(NativePath(full));
    if (!info.exists() || info.isDir()) return {};
    QString md5;
    // Takes the path before NativePath, because GetFileMD5 converts it itself.
    if (!GetFileMD5(full, md5)) return {};
    return md5;
}

}  // namespace showmodel
