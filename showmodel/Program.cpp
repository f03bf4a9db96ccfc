// Projects and programs.
#include "Node.h"
#include "Tree.h"

namespace showmodel {
namespace {

// Implements the top two levels of the tree: a project holds programs and a program holds pages.
// Both keep their children in the container base, to which adding, inserting, removing and looking
// up are forwarded, and add their own attributes and the sums and searches over the children. A
// program's duration follows from its pages and is summed anew by each GetDuration call, which
// also refreshes the record that GetInfo hands out. New objects come from NewProject, NewProgram
// or Clone.
class CProgram final : public TContainer<IProgram, IPage> {
public:
    CProgram() : TContainer(PRJ_NODE_PROGRAM) {}

    int32_t GetVersion() override { return m_version; }
    // Hidden pages count too; the record keeps the last sum for the writer.
    int32_t GetDuration() override {
        // Summed in 64 bits because pages together can pass the int32_t range: two pages of
        // 2000000000 make 4000000000, above the limit of 2147483647.
        int64_t total = 0;
        for (auto& p : m_children) total += p->GetDuration();
        const int32_t d = Clamp32(total);
        // GetInfo does not recompute this, so call GetDuration before relying on the record. A
        // float is exact for whole numbers only up to 16777216; beyond that the record may be
        // rounded while the returned value is not.
        m_info.Duration = float(d);
        return d;
    }
    int32_t GetWidth() override { return m_info.Width; }
    int32_t GetHeight() override { return m_info.Height; }
    // Points at the member itself: ReadProgram fills the record through it, and it must not be
    // used after the program is gone.
    SProgramInfo* GetInfo() override { return &m_info; }
    void SetVersion(int32_t v) override { m_version = v; }
    void SetWidth(int32_t v) override { m_info.Width = v; }
    void SetHeight(int32_t v) override { m_info.Height = v; }
    int32_t GetPageCount() override { return Count(); }
    int32_t GetVisiblePageCount() override {
        int32_t n = 0;
        for (auto& p : m_children) n += p->GetVisible() ? 1 : 0;
        return n;
    }
    HRESULT GetPageById(IPage** out, const GUID& id) override { return GetByIdImpl(out, id); }
    HRESULT GetPage(IPage** out, int32_t index) override { return GetAt(out, index); }
    int32_t IndexOfId(const GUID& id) override { return IndexOfIdImpl(id); }
    int32_t AddPage(IPage* page) override { return AddImpl(page); }
    HRESULT InsertPage(int32_t index, IPage* page) override { return InsertImpl(index, page); }
    HRESULT RemovePageById(IPage** out, const GUID& id) override { return RemoveByIdImpl(out, id); }
    HRESULT RemovePageAt(IPage** out, int32_t index) override { return RemoveAtImpl(out, index); }
    HRESULT DeletePageById(const GUID& id) override { return DeleteByIdImpl(id); }
    HRESULT DeletePageAt(int32_t index) override { return DeleteAtImpl(index); }
    void RemoveAllPages() override { RemoveAllImpl(); }
    // Goes through GetDuration and so refreshes the record as well.
    int32_t GetFrameCount(float frameTimeMs) override { return FramesOf(GetDuration(), frameTimeMs); }
    int32_t HasItemKind(int32_t kind) override {
        for (auto& p : m_children)
            if (p->HasItemKind(kind)) return 1;
        return 0;
    }
    HRESULT AssignFrom(IProgram* other) override {
        // Checked before the pages are removed, so a null argument leaves the program unchanged.
        if (!other) return lt::E_PARAM;
        RemoveAllImpl();
        CopyNodeFrom(other);
        m_version = other->GetVersion();
        // Copied as other last stored it; its Duration is only as recent as other's last
        // GetDuration call.
        if (const SProgramInfo* info = other->GetInfo()) m_info = *info;
        return S_OK;
    }
    HRESULT Clone(REFIID iid, void** out) override { return CloneContainer<CProgram>(iid, out); }

private:
    int32_t m_version = 1;
    SProgramInfo m_info;
};

// The root of the tree. Besides its programs it carries the packed flag and the frame time, which
// the project file stores directly under its root element.
class CProject final : public TContainer<IProject, IProgram> {
public:
    CProject() : TContainer(PRJ_NODE_PROJECT) {}

    void SetBePacked(int32_t v) override { m_bePacked = v; }
    void SetFrameTime(float ms) override { m_frameTime = ms; }
    int32_t GetBePacked() override { return m_bePacked; }
    float GetFrameTime() override { return m_frameTime; }
    int32_t GetProgramCount() override { return Count(); }
    HRESULT GetProgramById(IProgram** out, const GUID& id) override { return GetByIdImpl(out, id); }
    HRESULT GetProgram(IProgram** out, int32_t index) override { return GetAt(out, index); }
    int32_t IndexOfId(const GUID& id) override { return IndexOfIdImpl(id); }
    // Compares object pointers, not identifiers: a different program object with an equal Id is
    // not found and gives -1.
    int32_t IndexOf(IProgram* program) override {
        for (int32_t i = 0; i < Count(); ++i)
            if (m_children[i].Get() == program) return i;
        return -1;
    }
    int32_t AddProgram(IProgram* program) override { return AddImpl(program); }
    HRESULT InsertProgram(int32_t index, IProgram* program) override { return InsertImpl(index, program); }
    HRESULT RemoveProgramById(IProgram** out, const GUID& id) override { return RemoveByIdImpl(out, id); }
    HRESULT RemoveProgramAt(IProgram** out, int32_t index) override { return RemoveAtImpl(out, index); }
    HRESULT DeleteProgramById(const GUID& id) override { return DeleteByIdImpl(id); }
    HRESULT DeleteProgramAt(int32_t index) override { return DeleteAtImpl(index); }
    void RemoveAllPrograms() override { RemoveAllImpl(); }
    HRESULT RenewId() override {
        m_id = NewGuid();
        return S_OK;
    }
    // The project goes on under a new identifier, without programs or name; the packed flag and
    // the frame time keep their values.
    HRESULT Clear() override {
        RemoveAllImpl();
        m_id = NewGuid();
        m_name.clear();
        return S_OK;
    }
    int32_t HasItemKind(int32_t kind) override {
        for (auto& p : m_children)
            if (p->HasItemKind(kind)) return 1;
        return 0;
    }
    // Pages decide, not programs: a project with three programs and no page in them is still
    // empty.
    int32_t IsEmpty() override {
        for (auto& p : m_children)
            if (p->GetPageCount() > 0) return 0;
        return 1;
    }
    // The project's own attributes, without its programs.
    void AssignFrom(IProject* other) {
        // Unlike the program's AssignFrom this one needs a non-null other.
        RemoveAllImpl();
        CopyNodeFrom(other);
        m_bePacked = other->GetBePacked();
        m_frameTime = other->GetFrameTime();
    }
    HRESULT Clone(REFIID iid, void** out) override { return CloneContainer<CProject>(iid, out); }

private:
    int32_t m_bePacked = 0;
    // Milliseconds per frame; 40 means 25 frames a second.
    float m_frameTime = 40.0f;
};

}  // namespace

IProject* NewProject() {
    // Gives null when memory runs out. The object starts at count 0, so the caller has to take the
    // first reference.
    return new (std::nothrow) CProject;
}
IProgram* NewProgram() {
    return new (std::nothrow) CProgram;
}

}  // namespace showmodel
