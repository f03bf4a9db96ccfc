/*
 * Implements what all show items share (timing, effects, naming, copying) and the file reference
 * added by CFileItem. An item plays either as one piece with its own duration or, when IsMultiPic
 * holds, as a series of pages timed by its multi-picture object; the duration and stay-time
 * methods branch on that. Effect and multi-picture objects are used without null tests, so each
 * method that replaces them must leave a valid one behind. Time sums run in 64 bits and are
 * clamped to 32 at the end.
 */
#include "Item.h"

#include <QStringList>

namespace showmodel {

LOGFONTW DefaultFont(int32_t weight) {
    LOGFONTW f;
    f.lfHeight = 16;
    f.lfWeight = weight;
    f.lfCharSet = 1;
    f.lfPitchAndFamily = 0x20;
    const char16_t face[] = u"System";
    // The range of the array includes the terminating zero, so the face name is copied with its
    // end mark.
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return f;
}

CItem::CItem(int32_t kind, const SItemDefaults& d)
    : TNode<IItem>(PRJ_NODE_ITEM),
      m_kind(kind),
      m_duration(d.duration),
      m_recordPlay(d.recordPlay),
      m_effect(NewEffect()),
      m_multiPic(NewMultiPic()) {
    m_effect->GetInEffect()->Type = d.effectType;
    m_effect->GetOutEffect()->Type = d.effectType;
    m_multiPic->SetOnePicDuration(d.onePicDuration);
}

int32_t CItem::GetAlphaByte() {
    // Rounding keeps the byte stable through the float: 128 is stored as about 0.50196 and comes
    // back as 128, where cutting off could give 127.
    return int32_t(std::lround(m_alpha * 255.0f));
}

int32_t CItem::SetAlphaByte(int32_t v) {
    // Only the low eight bits count, so 256 becomes 0 rather than fully opaque.
    m_alpha = float(v & 0xFF) / 255.0f;
    return v & 0xFF;
}

// A piece never plays shorter than its effects. For pages that floor applies to each one, and
// neighbours share the time of a transition exit: 3 pages of 5000 with a transition of 500 give
// 15000 - 2 * 500 = 14000.
int32_t CItem::GetDuration() {
    const int64_t e = EffectTime();
    if (!IsMultiPic()) return Clamp32(std::max<int64_t>(e, m_duration));
    const int64_t one = std::max<int64_t>(e, m_multiPic->GetOnePicDuration());
    const int64_t n = m_multiPic->GetPicCount();
    // Pages overlap only between one another: before any page exists (or
    // with a count a file got wrong) there is nothing to play, not the
    // negative overlap of -1 pages.
    if (n <= 0) return 0;
    int64_t total = one * n;
    const SEffectInfo* x = m_effect->GetOutEffect();
    if (x->Type && x->IsTran) total -= (n - 1) * int64_t(x->Time);
    return Clamp32(total);
}

HRESULT CItem::GetMultiPic(IMultiPic** out) {
    if (!out) return lt::E_PARAM;
    return m_multiPic.CopyTo(out);
}

HRESULT CItem::GetEffect(IEffect** out) {
    if (!out) return lt::E_PARAM;
    return m_effect.CopyTo(out);
}

int32_t CItem::GetFileSourceCount(int32_t) {
    return 0;
}

HRESULT CItem::GetFileSource(IFileSource** out, int32_t, int32_t) {
    if (out) *out = nullptr;
    return lt::E_NOFILEATINDEX;
}

// The time left once the effects are taken off. For pages it is that of one page, whose stored
// duration may be shorter than the effects, hence the floor at 0.
int32_t CItem::GetStayTime() {
    const int64_t play = IsMultiPic() ? m_multiPic->GetOnePicDuration() : GetDuration();
    return Clamp32(std::max<int64_t>(0, play - EffectTime()));
}

// Counterpart of GetStayTime: with effects of 1000, a stay of 3000 is stored as a duration of
// 4000. Changing the effects later changes the stay time, since only the sum is kept.
HRESULT CItem::SetStayTime(int32_t ms) {
    const int32_t v = Clamp32(int64_t(ms) + EffectTime());
    if (IsMultiPic())
        m_multiPic->SetOnePicDuration(v);
    else
        m_duration = v;
    return S_OK;
}

QString CItem::GetContentMD5(const QString&) {
    return {};
}

HRESULT CItem::SetDuration(int32_t ms) {
    if (IsMultiPic())
        m_multiPic->SetOnePicDuration(ms);
    else
        m_duration = ms;
    return S_OK;
}

void CItem::SetMultiPic(IMultiPic* mp) {
    // The caller's object is shared, not cloned. Null is ignored, so the item keeps the one it
    // has.
    if (mp) m_multiPic = lt::ComPtr<IMultiPic>(mp);
}

// Makes the next item's entrance match this item's exit by writing into its effect object. A
// transition exit is copied whole; a plain exit only clears the transition flag and keeps the
// entrance's type and time.
void CItem::LinkTransitionTo(IItem* next) {
    if (!next) return;
    lt::ComPtr<IEffect> nextEffect;
    if (LT_FAILED(next->GetEffect(nextEffect.Put())) || !nextEffect) return;
    const SEffectInfo x = *m_effect->GetOutEffect();
    SEffectInfo* n = nextEffect->GetInEffect();
    if (x.Type && x.IsTran) {
        *n = x;
        n->IsTran = 1;
    } else if (!x.IsTran) {
        n->IsTran = 0;
    }
    // An exit of type 0 that is still marked as a transition is the default
    // exit: it leaves the next entrance alone.
}

// Tests the stored duration, because GetDuration already raises its result to the effect time and
// would hide a value that is too short.
HRESULT CItem::CheckDuration() {
    const int64_t e = EffectTime();
    if (m_duration < e) return lt::E_TOOSHORTDURATION;
    if (IsMultiPic() && m_multiPic->GetPicCount() > 1) {
        const int64_t n = m_multiPic->GetPicCount();
        // All pages must fit their effects, less the shared transitions: 3 pages with effects of
        // 1000 and a transition of 500 need 3000 - 2 * 500 = 2000.
        int64_t b = n * e;
        const SEffectInfo* x = m_effect->GetOutEffect();
        if (x->Type && x->IsTran) b -= (n - 1) * int64_t(x->Time);
        if (m_duration < b) return lt::E_TOOSHORTDURATION;
    }
    return S_OK;
}

HRESULT CItem::ClearEffects() {
    return m_effect->ClearEffects();
}

void CItem::ResetEffectTypes() {
    // Type 1 counts as an effect, so HasEffect answers 1 afterwards; ClearEffects is the call that
    // removes them.
    m_effect->GetInEffect()->Type = 1;
    m_effect->GetOutEffect()->Type = 1;
}

int32_t CItem::HasEffect() {
    return m_effect->GetInEffect()->Type || m_effect->GetOutEffect()->Type || m_effect->GetStayType() ? 1 : 0;
}

int32_t CItem::GetFrameCount(float frameTimeMs) {
    return FramesOf(GetDuration(), frameTimeMs);
}

// Joins the names from project to item with backslashes, as in "Show\Morning\Page1\Left\Clock".
// Levels missing between are left out, but the project's place stays: an item with only a region
// above gives "\Left\Clock".
QString CItem::GetFullName() {
    QString names[PRJ_NODE_REGION + 1];
    bool present[PRJ_NODE_REGION + 1] = {};
    lt::ComPtr<IPrjNode> node;
    GetParentNode(node.Put());
    // Bounded walk: a tree is at most four levels above an item.
    for (int depth = 0; node && depth < 8; ++depth) {
        int32_t type = node->GetType();
        // The range test also protects the array index, and the first node met of each type wins.
        if (type >= PRJ_NODE_PROJECT && type <= PRJ_NODE_REGION && !present[type]) {
            present[type] = true;
            names[type] = node->GetName();
        }
        lt::ComPtr<IPrjNode> up;
        node->GetParentNode(up.Put());
        node = std::move(up);
    }
    QString full = names[PRJ_NODE_PROJECT];
    for (int type = PRJ_NODE_PROGRAM; type <= PRJ_NODE_REGION; ++type)
        if (present[type]) full += QLatin1Char('\\') + names[type];
    return full + QLatin1Char('\\') + m_name;
}

// Copies through the interface, so it works with any item implementation. The duration taken is
// the played length, which for pages is the computed total.
HRESULT CItem::AssignFrom(IItem* other) {
    if (!other) return lt::E_PARAM;
    CopyNodeFrom(other);
    m_kind = other->GetKind();
    m_version = other->GetVersion();
    m_backColor = other->GetBackColor();
    m_alpha = other->GetAlpha();
    m_duration = other->GetDuration();
    m_beGlaring = other->GetBeGlaring();
    m_needUpdate = other->GetNeedUpdate();
    m_updateInterval = other->GetUpdateInterval();
    lt::ComPtr<IEffect> effect;
    other->GetEffect(effect.Put());
    lt::ComPtr<IMultiPic> mp;
    other->GetMultiPic(mp.Put());
    // An item always holds both objects: a missing one becomes a fresh one.
    m_effect = effect ? CloneOf(effect.Get()) : nullptr;
    if (!m_effect) m_effect = NewEffect();
    m_multiPic = mp ? CloneOf(mp.Get()) : nullptr;
    if (!m_multiPic) m_multiPic = NewMultiPic();
    return S_OK;
}

// Reads the fields directly, so stored values arrive unchanged. The copy belongs to no parent and
// is enabled, whatever the source was.
void CItem::CopyItemFrom(CItem& src) {
    m_type = src.m_type;
    m_id = src.m_id;
    m_name = src.m_name;
    m_kind = src.m_kind;
    m_version = src.m_version;
    m_backColor = src.m_backColor;
    m_alpha = src.m_alpha;
    m_duration = src.m_duration;
    m_beGlaring = src.m_beGlaring;
    m_recordPlay = src.m_recordPlay;
    m_needUpdate = src.m_needUpdate;
    m_updateInterval = src.m_updateInterval;
    m_mirror = src.m_mirror;
    m_enabled = 1;
    m_parent = nullptr;
    // If cloning fails, the objects made by the constructor stay in place.
    if (auto e = CloneOf(src.m_effect.Get())) m_effect = e;
    if (auto mp = CloneOf(src.m_multiPic.Get())) m_multiPic = mp;
}

// An empty path counts as no file, which keeps such items out of CollectFileSources, although
// GetFileSource still hands the object out.
int32_t CFileItem::GetFileSourceCount(int32_t) {
    return m_source && !m_source->GetFilePath().isEmpty() ? 1 : 0;
}

HRESULT CFileItem::GetFileSource(IFileSource** out, int32_t index, int32_t) {
    if (!out || index < 0) return lt::E_PARAM;
    *out = nullptr;
    if (index > 0 || !m_source) return lt::E_NOFILEATINDEX;
    return m_source.CopyTo(out);
}

QString CFileItem::GetContentMD5(const QString& baseFolder) {
    return FingerprintOfSource(m_source.Get(), baseFolder);
}

HRESULT CFileItem::GetFileSourceImpl(IFileSource** out) {
    if (!out) return lt::E_PARAM;
    *out = nullptr;
    if (!m_source) return E_FAIL;
    return m_source.CopyTo(out);
}

void CFileItem::SetFileSourceImpl(IFileSource* src) {
    if (!src) return;
    // Stores a clone, so later changes to the caller's object do not reach the item. A failed
    // clone leaves the old source.
    if (auto copy = CloneOf(src)) m_source = copy;
}

}  // namespace showmodel
