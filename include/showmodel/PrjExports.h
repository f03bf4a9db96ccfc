// Exported functions of the project library for files: the project file and
// template, region files, the notice and score documents, the file
// enumerator, the list of missing files and packing with media.
//
// Every function returns a status, catches everything inside and runs on the
// caller's thread; the caller must not change the tree while it is read or
// written. Paths are the caller's native paths; references stored in the
// tree keep the form the files carry ("\" and ".\show.files\a.jpg").
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "showmodel/PrjNode.h"
#include "showmodel_export.h"
#include "zk4common/ProgressWatcher.h"

// Visits every file reference of a subtree: page backgrounds, background
// audio and each item's file, depth first in list order.
struct IEnumPrjFile : IUnknown {
    LT_INTERFACE_ID(IID_IEnumPrjFile)
    // Back to the first reference: S_OK, E_NOMOREFILES when there is none,
    // E_BADENUMREQUEST for a root whose type is not a node type.
    virtual HRESULT Reset() = 0;
    virtual HRESULT Skip(int32_t count) = 0;  // E_NOIMPLEMENT
    // count must be 1. Hands out the current reference add-ref'd, sets
    // *fetched to 1 and moves on; E_NOMOREFILES at the end.
    virtual HRESULT Next(int32_t count, IFileSource** out, int32_t* fetched) = 0;
    virtual HRESULT Clone(IEnumPrjFile** out) = 0;  // E_NOIMPLEMENT
};

// One file of a pack.
struct SPackFileInfo {
    QString MD5;        // content fingerprint
    QString SrcPath;    // full path as the project refers to it
    QString DestPath;   // path of the copy; empty when the file already lies there
    QString FileName;   // name of the copy in the media folder
    QString FileTitle;  // the file's own name without its extension
    QString FileExt;    // the rest of the name: the extension with its dot, or empty
    int64_t FileSize = 0;
};

// Project file (".tdn") and template (".tdnt", template != 0: no items).
// Written atomically, and only when every node was written.
SHOWMODEL_EXPORT HRESULT SaveProject(IProject* project, const QString& path, int32_t isTemplate);
// Appends the programs of the file to the project. E_POINTER for a missing or
// broken file. A packed project comes in with absolute paths under the
// file's folder and BePacked 0; a relative reference that leads outside that
// folder stays relative (Prj_GetNotExistFiles lists it).
SHOWMODEL_EXPORT HRESULT LoadProject(IProject* project, const QString& path);

// Region file: the region as the root element; withoutItems != 0 leaves the
// items out. Loading appends the file's items to the region's.
SHOWMODEL_EXPORT HRESULT SaveRegion2File(const QString& path, IRegion* region, int32_t withoutItems);
SHOWMODEL_EXPORT HRESULT LoadRegionFromFile(const QString& path, IRegion* region);
// Notice document: loading replaces the notice's items by the file's.
SHOWMODEL_EXPORT HRESULT SaveNotify(INotifyData* notice, const QString& path);
SHOWMODEL_EXPORT HRESULT LoadNotify(INotifyData* notice, const QString& path);
// Score document: loading appends the file's items.
SHOWMODEL_EXPORT HRESULT SaveScoreData(IScoreData* score, const QString& path);
SHOWMODEL_EXPORT HRESULT LoadScoreData(IScoreData* score, const QString& path);

// An enumerator over root's subtree, positioned on the first reference.
SHOWMODEL_EXPORT HRESULT CreateEnumPrjFile(IPrjNode* root, IEnumPrjFile** out);

// Appends the full path (against baseFolder, which may be empty) of every
// reference whose path is empty, names nothing or names a folder, and of
// every relative reference that leads outside baseFolder; once per reference.
SHOWMODEL_EXPORT HRESULT Prj_GetNotExistFiles(IProject* project, const QString& baseFolder, QStringList& out);

// Copies every referenced file into destFolder/<title>.files/ and writes
// destFolder/<name> with references ".\<title>.files\<file>" and BePacked 1.
// Copies of different files get names distinct without case; a file that
// already lies in the media folder keeps its name.
// watcher may be null; cancel (may be null) is read between steps and
// between blocks of a copy: E_CANCELLED. E_FILENOTEXIST when a referenced
// file is missing (nothing copied), E_FINGERPRINT, and a failure status when
// a copy fails or an existing copy holds other content. A failed pack leaves
// the copies made so far and writes no project file. A name that is not a
// plain file name (empty, ".", "..", holding "/" or "\") is E_PARAM before
// anything is copied or written; so for Prj_DoSimulatePack.
SHOWMODEL_EXPORT HRESULT Prj_DoPack(IProject* project, const QString& name, const QString& baseFolder,
                                    const QString& destFolder, IProgressWatcher* watcher, int32_t* cancel);
// The same plan without copying, for uploads: files replaced by the distinct
// records (DestPath ".\<title>.files\<file>"), the packed project saved to
// path, and its own record appended (FileExt ".tdn").
SHOWMODEL_EXPORT HRESULT Prj_DoSimulatePack(IProject* project, const QString& name,
                                            std::vector<SPackFileInfo>& files, const QString& path,
                                            IProgressWatcher* watcher, int32_t* cancel);
