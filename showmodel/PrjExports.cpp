// Exported file functions of the project library. Nothing thrown inside
// leaves the library.
#include "PrjFiles.h"

using namespace showmodel;

namespace {

// Each exported call runs its work as a lambda inside Guarded, so an exception ends there and
// reaches the caller as an HRESULT: std::bad_alloc becomes E_OUTOFMEMORY, anything else E_FAIL. A
// result the work returns passes through unchanged, so the E_PARAM of SaveProjectFile for a null
// project arrives as it is. The int32_t flags for templates and regions without items become bool
// on the way, with every non-zero value as true.
template <class F>
HRESULT Guarded(F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return lt::E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

HRESULT SaveProject(IProject* project, const QString& path, int32_t isTemplate) {
    return Guarded([&] { return SaveProjectFile(project, path, isTemplate != 0); });
}

HRESULT LoadProject(IProject* project, const QString& path) {
    return Guarded([&] { return LoadProjectFile(project, path); });
}

HRESULT SaveRegion2File(const QString& path, IRegion* region, int32_t withoutItems) {
    return Guarded([&] { return SaveRegionFile(path, region, withoutItems != 0); });
}

HRESULT LoadRegionFromFile(const QString& path, IRegion* region) {
    return Guarded([&] { return LoadRegionFile(path, region); });
}

HRESULT SaveNotify(INotifyData* notice, const QString& path) {
    return Guarded([&] { return SaveNotifyFile(notice, path); });
}

HRESULT LoadNotify(INotifyData* notice, const QString& path) {
    return Guarded([&] { return LoadNotifyFile(notice, path); });
}

HRESULT SaveScoreData(IScoreData* score, const QString& path) {
    return Guarded([&] { return SaveScoreFile(score, path); });
}

HRESULT LoadScoreData(IScoreData* score, const QString& path) {
    return Guarded([&] { return LoadScoreFile(score, path); });
}

HRESULT CreateEnumPrjFile(IPrjNode* root, IEnumPrjFile** out) {
    // A null root is refused before *out is cleared, so in that case the caller's pointer keeps
    // its old value.
    if (!root || !out) return lt::E_PARAM;
    *out = nullptr;
    return Guarded([&]() -> HRESULT {
        IEnumPrjFile* e = NewEnumPrjFile(root);
        if (!e) return lt::E_OUTOFMEMORY;
        // The enumerator arrives with count 0 and hold takes the first reference. If Reset throws
        // or CopyTo fails, hold releases the object on the way out; after success the caller's
        // reference keeps it alive.
        lt::ComPtr<IEnumPrjFile> hold(e);
        e->Reset();
        return hold.CopyTo(out);
    });
}

HRESULT Prj_GetNotExistFiles(IProject* project, const QString& baseFolder, QStringList& out) {
    return Guarded([&] { return GetNotExistFiles(project, baseFolder, out); });
}

HRESULT Prj_DoPack(IProject* project, const QString& name, const QString& baseFolder,
                   const QString& destFolder, IProgressWatcher* watcher, int32_t* cancel) {
    return Guarded([&] { return DoPack(project, name, baseFolder, destFolder, watcher, cancel); });
}

HRESULT Prj_DoSimulatePack(IProject* project, const QString& name, std::vector<SPackFileInfo>& files,
                           const QString& path, IProgressWatcher* watcher, int32_t* cancel) {
    return Guarded([&] { return DoSimulatePack(project, name, files, path, watcher, cancel); });
}
