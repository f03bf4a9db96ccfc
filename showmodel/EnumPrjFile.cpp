// The walk over every file reference of a subtree, its enumerator, and the
// rebasing of packed projects that rides on it.
#include <QStringList>
#include <new>

#include "FileSource.h"
#include "Node.h"
#include "PrjFiles.h"

namespace showmodel {
namespace {

// Queries the node for interface I. The result stays null when the node does not support I, so
// callers test it before use.
template <class I>
lt::ComPtr<I> As(IPrjNode* node) {
    lt::ComPtr<I> p;
    node->QueryInterface(I::Iid(), p.PutVoid());
    return p;
}

// Skips null sources and those with an empty path, so a page without a background picture or sound
// adds no entry.
void AddIfNamed(IFileSource* src, std::vector<lt::ComPtr<IFileSource>>& out) {
    if (src && !src->GetFilePath().isEmpty()) out.emplace_back(src);
}

// Takes an item's source only when the item reports exactly one. CItem reports 0, and CFileItem
// reports 0 while its path is empty, so the path needs no second test here.
void FromItem(IItem* item, std::vector<lt::ComPtr<IFileSource>>& out) {
    if (!item || item->GetFileSourceCount(0) != 1) return;
    lt::ComPtr<IFileSource> src;
    if (LT_SUCCEEDED(item->GetFileSource(src.Put(), 0, 0)) && src) out.push_back(std::move(src));
}

void FromRegion(IRegion* region, std::vector<lt::ComPtr<IFileSource>>& out) {
    for (int32_t i = 0; i < region->GetItemCount(); ++i) {
        lt::ComPtr<IItem> item;
        if (LT_SUCCEEDED(region->GetItem(item.Put(), i))) FromItem(item.Get(), out);
    }
}

// Order of the result: background picture, background audio, then the items region by region. Each
// getter may fail on its own without ending the walk.
void FromPage(IPage* page, std::vector<lt::ComPtr<IFileSource>>& out) {
    lt::ComPtr<IFileSource> bg;
    if (LT_SUCCEEDED(page->GetBgFile(bg.Put()))) AddIfNamed(bg.Get(), out);
    lt::ComPtr<IAudio> audio;
    if (LT_SUCCEEDED(page->GetBgAudio(audio.Put())) && audio) {
        lt::ComPtr<IFileSource> file;
        if (LT_SUCCEEDED(audio->GetFileSource(file.Put()))) AddIfNamed(file.Get(), out);
    }
    for (int32_t i = 0; i < page->GetRegionCount(); ++i) {
        lt::ComPtr<IRegion> region;
        if (LT_SUCCEEDED(page->GetRegion(region.Put(), i)) && region) FromRegion(region.Get(), out);
    }
}

void FromProgram(IProgram* program, std::vector<lt::ComPtr<IFileSource>>& out) {
    for (int32_t i = 0; i < program->GetPageCount(); ++i) {
        lt::ComPtr<IPage> page;
        if (LT_SUCCEEDED(program->GetPage(page.Put(), i)) && page) FromPage(page.Get(), out);
    }
}

// The enumerator takes its snapshot of the references when it is reset.
class CEnumPrjFile final : public IEnumPrjFile, public CRefCounted {
public:
    explicit CEnumPrjFile(IPrjNode* root) : m_root(root) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IEnumPrjFile) return E_NOINTERFACE;
        *out = static_cast<IEnumPrjFile*>(this);
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return AddRefImpl(); }
    uint32_t Release() override { return ReleaseImpl(); }

    // Must run before the first Next: the constructor collects nothing, so until then the list is
    // empty and Next reports the end. Calling it again takes a new snapshot and restarts at the
    // first entry.
    HRESULT Reset() override {
        m_files.clear();
        m_next = 0;
        try {
            // Fails for a null root or a node type the walk does not know, which differs from a
            // valid subtree without files.
            if (!CollectFileSources(m_root.Get(), m_files)) return lt::E_BADENUMREQUEST;
        } catch (const std::bad_alloc&) {  // called from outside the library
            // Drops the part collected before memory ran out, so Next cannot serve an incomplete
            // list.
            m_files.clear();
            return lt::E_OUTOFMEMORY;
        }
        // A subtree without references is reported here already, with the same code Next uses at
        // the end.
        return m_files.empty() ? lt::E_NOMOREFILES : S_OK;
    }
    HRESULT Skip(int32_t) override { return lt::E_NOIMPLEMENT; }
    HRESULT Next(int32_t count, IFileSource** out, int32_t* fetched) override {
        if (!out || !fetched) return lt::E_PARAM;
        *fetched = 0;
        *out = nullptr;
        // One reference per call; any other count is refused, with the outputs already set to 0
        // and null.
        if (count != 1) return lt::E_BADENUMREQUEST;
        if (m_next >= m_files.size()) return lt::E_NOMOREFILES;
        m_files[m_next++].CopyTo(out);
        *fetched = 1;
        return S_OK;
    }
    HRESULT Clone(IEnumPrjFile** out) override {
        if (out) *out = nullptr;
        return lt::E_NOIMPLEMENT;
    }

private:
    lt::ComPtr<IPrjNode> m_root;
    // Holds a reference to each source, so entries outlive a change of the tree made during the
    // enumeration.
    std::vector<lt::ComPtr<IFileSource>> m_files;
    size_t m_next = 0;
};

bool IsSep(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

// Appends to out without clearing it, so the caller decides whether to start empty. The result
// tells whether the root was a known node type, not whether files were found: an empty page gives
// true and adds nothing.
bool CollectFileSources(IPrjNode* root, std::vector<lt::ComPtr<IFileSource>>& out) {
    if (!root) return false;
    switch (root->GetType()) {
        case PRJ_NODE_PROJECT:
            if (auto project = As<IProject>(root)) {
                for (int32_t i = 0; i < project->GetProgramCount(); ++i) {
                    lt::ComPtr<IProgram> program;
                    // A program that cannot be fetched is passed over; the others are still
                    // collected.
                    if (LT_SUCCEEDED(project->GetProgram(program.Put(), i)) && program)
                        FromProgram(program.Get(), out);
                }
            }
            return true;
        case PRJ_NODE_PROGRAM:
            if (auto p = As<IProgram>(root)) FromProgram(p.Get(), out);
            return true;
        case PRJ_NODE_PAGE:
            if (auto p = As<IPage>(root)) FromPage(p.Get(), out);
            return true;
        case PRJ_NODE_REGION:
            if (auto r = As<IRegion>(root)) FromRegion(r.Get(), out);
            return true;
        case PRJ_NODE_ITEM:
            if (auto i = As<IItem>(root)) FromItem(i.Get(), out);
            return true;
        default:
            return false;
    }
}

// The object comes back with no reference taken for the caller, or as null when memory runs out.
IEnumPrjFile* NewEnumPrjFile(IPrjNode* root) {
    return new (std::nothrow) CEnumPrjFile(root);
}

// Judges the text alone, without touching the disk, and takes both slashes as separators. "a/../b"
// stays inside (depth 1, 0, 1), while "a/../../b" leaves (1, 0, -1) even though it goes down again
// afterwards.
bool LeavesFolder(const QString& relativePath) {
    const QString& p = relativePath;
    if (!p.isEmpty() && IsSep(p[0])) return true;                                   // rooted
    if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) return true;  // a drive
    int depth = 0;
    QString part;
    // Runs one step past the last character so that the final part is also weighed; otherwise a
    // path of just ".." would pass.
    for (int i = 0; i <= p.size(); ++i) {
        if (i < p.size() && !IsSep(p[i])) {
            part += p[i];
            continue;
        }
        if (part == QLatin1String("..")) {
            // The test belongs at each step: the depth at the end would miss a path that climbs
            // out and then enters another folder.
            if (--depth < 0) return true;
        } else if (!part.isEmpty() && part != QLatin1String(".")) {
            ++depth;
        }
        part.clear();
    }
    return false;
}

// Turns the relative references of a packed project into full paths under folder, then clears the
// packed mark. The project must not be null, as it is used after the walk without a test.
void RebasePackedProject(IProject* project, const QString& folder) {
    std::vector<lt::ComPtr<IFileSource>> files;
    CollectFileSources(project, files);
    for (auto& src : files) {
        if (!src->IsRelative()) continue;
        // A reference that climbs out of the pack is not the pack's: leave it
        // relative, so the missing-files check reports it.
        if (LeavesFolder(src->GetFilePath())) continue;
        // The full path is built while the source is still relative; SetFilePath then clears that
        // flag. A source listed twice is therefore joined to the folder only once, because the
        // second pass skips it.
        src->SetFilePath(src->GetFullPath(folder));
    }
    project->SetBePacked(0);
}

}  // namespace showmodel
