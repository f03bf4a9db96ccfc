// Pages and their background audio.
#include "FileSource.h"
#include "Node.h"
#include "Tree.h"

namespace showmodel {
namespace {

// Implements a page that owns an ordered list of regions, along with the background sound the page
// holds as a separate reference-counted object. Child storage, parent links and lookup by id come
// from the container base; the page adds layer numbering, durations derived from its regions, and
// the background file and audio. Getters hand out references to the held file and audio objects,
// while setters and clones go through a cloning step. Objects start with a count of 0, so whoever
// creates one must take a reference.
class CAudio final : public IAudio, public CRefCounted {
public:
    CAudio() : m_file(NewFileSource()) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IAudio) return E_NOINTERFACE;
        *out = static_cast<IAudio*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefImpl(); }
    uint32_t Release() override { return ReleaseImpl(); }

    HRESULT GetFileSource(IFileSource** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_file) return E_FAIL;
        return m_file.CopyTo(out);
    }
    int32_t GetLength() override { return m_length; }
    int32_t GetInOffset() override { return m_inOffset; }
    int32_t GetPlayLength() override { return m_playLength; }
    float GetVolume() override { return m_volume; }
    int32_t GetLoop() override { return m_isLoop; }
    // A null source, or a clone that comes back null, leaves the current source in place, so this
    // call cannot be used to clear the audio; CPage::ClearBgAudio empties the path instead.
    void SetFileSource(IFileSource* src) override {
        if (!src) return;
        if (auto copy = CloneOf(src)) m_file = copy;
    }
    void SetLength(int32_t ms) override { m_length = ms; }
    void SetInOffset(int32_t ms) override { m_inOffset = ms; }
    void SetPlayLength(int32_t ms) override { m_playLength = ms; }
    void SetVolume(float v) override { m_volume = v; }
    void SetLoop(int32_t v) override { m_isLoop = v; }
    HRESULT Clone(REFIID, void** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        auto* copy = new (std::nothrow) CAudio;
        if (!copy) return lt::E_OUTOFMEMORY;
        // If cloning the source fails, the copy still succeeds but holds no source, and its
        // GetFileSource returns E_FAIL.
        copy->m_file = m_file ? CloneOf(m_file.Get()) : nullptr;
        copy->m_length = m_length;
        copy->m_inOffset = m_inOffset;
        copy->m_playLength = m_playLength;
        copy->m_volume = m_volume;
        copy->m_isLoop = m_isLoop;
        *out = static_cast<IAudio*>(copy);
        // The new object's count is 0; this makes it 1, and that reference belongs to the caller.
        copy->AddRef();
        return S_OK;
    }

    QString GetContentMD5(const QString& baseFolder) { return FingerprintOfSource(m_file.Get(), baseFolder); }

private:
    lt::ComPtr<IFileSource> m_file;
    int32_t m_length = 0;
    int32_t m_inOffset = 0;
    int32_t m_playLength = 0;
    float m_volume = 1.0f;
    int32_t m_isLoop = 1;
};

// A region's position in the child list and its layer number are separate: the position is its
// index in m_children, the layer is a value stored on the region itself. Methods that change the
// list have to keep the layers in step.
class CPage final : public TContainer<IPage, IRegion> {
public:
    CPage() : TContainer(PRJ_NODE_PAGE), m_bgFile(NewFileSource()), m_bgAudio(new CAudio) {}

    uint32_t GetBgColor() override { return m_bgColor; }
    // A nonzero loop type makes the page last as long as its longest region and ignores the
    // appointed duration. With regions of 5000 and 8000 ms the result is 8000; with no regions it
    // is 0.
    int32_t GetDuration() override { return m_loopType ? GetMaxRegionDuration() : m_appointDuration; }
    int32_t GetAppointDuration() override { return m_appointDuration; }
    int32_t GetVisible() override { return m_visible; }
    int32_t GetLoopType() override { return m_loopType; }
    void SetBgColor(uint32_t argb) override { m_bgColor = argb; }
    HRESULT GetBgAudio(IAudio** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_bgAudio) return E_FAIL;
        return m_bgAudio.CopyTo(out);
    }
    HRESULT GetBgFile(IFileSource** out) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        if (!m_bgFile) return E_FAIL;
        return m_bgFile.CopyTo(out);
    }
    // Recomputed from the regions on each call and stored, so a value given to SetPlayOneTime is
    // replaced at the next read.
    int32_t GetPlayOneTime() override {
        m_playOneTime = GetMaxRegionDuration();
        return m_playOneTime;
    }
    void SetAppointDuration(int32_t ms) override { m_appointDuration = ms; }
    void SetVisible(int32_t v) override { m_visible = v; }
    // Unlike the audio's setter, null is accepted here and drops the file; GetBgFile then returns
    // E_FAIL.
    void SetBgFile(IFileSource* src) override { m_bgFile = src ? CloneOf(src) : nullptr; }
    void ClearBgAudio() override {
        if (!m_bgAudio) return;
        lt::ComPtr<IFileSource> file;
        // GetFileSource hands out the audio's own source, not a copy, so emptying the path here
        // changes the audio itself. Volume, offsets and loop flag stay as they were.
        if (LT_SUCCEEDED(m_bgAudio->GetFileSource(file.Put())) && file) file->SetFilePath(QString());
    }
    void SetLoopType(int32_t v) override { m_loopType = v; }
    void SetPlayOneTime(int32_t ms) override { m_playOneTime = ms; }
    int32_t GetRegionCount() override { return Count(); }
    HRESULT GetRegion(IRegion** out, int32_t index) override { return GetAt(out, index); }
    int32_t IndexOfId(const GUID& id) override { return IndexOfIdImpl(id); }

    // Layers stay dense: the newcomer on top is layer 1 and the others move
    // up; an inserted region takes the layer of its position.
    int32_t AddRegion(IRegion* region, int32_t onTop) override {
        // Checked before the loop so that a null region does not shift the existing layers.
        // Without onTop the region keeps the layer it came with.
        if (!region) return -1;
        if (onTop) {
            for (auto& r : m_children) r->SetLayer(r->GetLayer() + 1);
            region->SetLayer(1);
        }
        return AddImpl(region);
    }
    HRESULT InsertRegion(int32_t index, IRegion* region) override {
        if (!region) return lt::E_PARAM;
        // InsertImpl makes the same check, but by then the layers would already have moved. An
        // index equal to the count is valid and appends.
        if (index < 0 || index > Count()) return lt::E_INVALIDINDEX;
        // Runs before the region joins the list, so the newcomer is not shifted too. Inserting at
        // index 1 into layers 1, 2, 3 turns them into 1, 3, 4 and gives the new region layer 2.
        for (auto& r : m_children)
            if (r->GetLayer() >= index + 1) r->SetLayer(r->GetLayer() + 1);
        region->SetLayer(index + 1);
        return InsertImpl(index, region);
    }
    HRESULT RemoveRegionById(IRegion** out, const GUID& id) override {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        int32_t index = IndexOfIdImpl(id);
        if (index < 0) return E_FAIL;
        return RemoveRegionAt(out, index);
    }
    HRESULT RemoveRegionAt(IRegion** out, int32_t index) override {
        if (!out) return lt::E_PARAM;
        if (!InRange(index)) {
            *out = nullptr;
            return lt::E_INVALIDINDEX;
        }
        CloseLayerGap(index);
        return RemoveAtImpl(out, index);
    }
    HRESULT DeleteRegionById(const GUID& id) override { return DeleteRegionAt(IndexOfIdImpl(id)); }
    // Returns S_FALSE when a region was deleted and S_OK when the index is out of range. An
    // unknown id arrives from DeleteRegionById as -1 and so also gives S_OK.
    HRESULT DeleteRegionAt(int32_t index) override {
        if (!InRange(index)) return S_OK;
        CloseLayerGap(index);
        return DeleteAtImpl(index);
    }
    int32_t GetMaxRegionDuration() override {
        int32_t longest = 0;
        for (auto& r : m_children) longest = std::max(longest, r->GetDuration());
        return longest;
    }
    void GetRegionsByLayer(QList<lt::ComPtr<IRegion>>& out) override {
        for (auto& r : m_children) {
            const int32_t layer = r->GetLayer();
            // Insertion sort by ascending layer. The scan stops only at a strictly greater layer,
            // so regions with equal layers keep their list order: layers 3, 1, 3 come out as 1,
            // first 3, second 3. The list is not cleared first, so entries already in it stay.
            qsizetype at = 0;
            while (at < out.size() && !(out[at] && out[at]->GetLayer() > layer)) ++at;
            out.insert(at, r);
        }
    }
    int32_t GetFrameCount(float frameTimeMs) override { return FramesOf(GetDuration(), frameTimeMs); }
    int32_t HasItemKind(int32_t kind) override {
        for (auto& r : m_children)
            if (r->HasItemKind(kind)) return 1;
        return 0;
    }
    // Copies the page's own attributes, including its id, but not the regions: this page ends up
    // empty. CloneContainer calls it first and then adds the region copies.
    HRESULT AssignFrom(IPage* other) override {
        if (!other) return lt::E_PARAM;
        RemoveAllImpl();
        CopyNodeFrom(other);
        m_bgColor = other->GetBgColor();
        lt::ComPtr<IFileSource> file;
        if (LT_SUCCEEDED(other->GetBgFile(file.Put())) && file) {
            // If the other page has no file or the copy fails, this page keeps the source it
            // already had; the audio below is treated the same way.
            if (auto copy = CloneOf(file.Get())) m_bgFile = copy;
        }
        lt::ComPtr<IAudio> audio;
        if (LT_SUCCEEDED(other->GetBgAudio(audio.Put())) && audio) {
            lt::ComPtr<IAudio> copy;
            if (LT_SUCCEEDED(audio->Clone(IID_IAudio, copy.PutVoid())) && copy) m_bgAudio = copy;
        }
        m_visible = other->GetVisible();
        m_appointDuration = other->GetAppointDuration();
        m_loopType = other->GetLoopType();
        m_playOneTime = other->GetPlayOneTime();
        return S_OK;
    }
    HRESULT Clone(REFIID iid, void** out) override { return CloneContainer<CPage>(iid, out); }

private:
    void CloseLayerGap(int32_t index) {
        for (auto& r : m_children)
            if (r->GetLayer() > index + 1) r->SetLayer(r->GetLayer() - 1);
    }

    uint32_t m_bgColor = 0xFF000000;
    lt::ComPtr<IFileSource> m_bgFile;
    lt::ComPtr<IAudio> m_bgAudio;
    int32_t m_visible = 1;  // "Visibale" in the project file
    // In milliseconds, one hour; it has no effect on GetDuration until the loop type is set to 0.
    int32_t m_appointDuration = 3600000;
    int32_t m_loopType = 1;
    int32_t m_playOneTime = 0;
};

}  // namespace

// Returns null when the page cannot be allocated. The page comes back with a count of 0 and
// deletes itself when a Release brings the count back to 0.
IPage* NewPage() {
    return new (std::nothrow) CPage;
}

}  // namespace showmodel
