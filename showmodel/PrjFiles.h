// What the file exports are built from: the document readers and writers,
// the walk over file references and packing.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "showmodel/PrjExports.h"

namespace showmodel {

HRESULT SaveProjectFile(IProject* project, const QString& path, bool isTemplate);
HRESULT LoadProjectFile(IProject* project, const QString& path);
HRESULT SaveRegionFile(const QString& path, IRegion* region, bool withoutItems);
HRESULT LoadRegionFile(const QString& path, IRegion* region);
HRESULT SaveNotifyFile(INotifyData* notice, const QString& path);
HRESULT LoadNotifyFile(INotifyData* notice, const QString& path);
HRESULT SaveScoreFile(IScoreData* score, const QString& path);
HRESULT LoadScoreFile(IScoreData* score, const QString& path);

// Every file reference of the subtree in enumeration order; false for a
// root whose type is not a node type.
bool CollectFileSources(IPrjNode* root, std::vector<lt::ComPtr<IFileSource>>& out);
IEnumPrjFile* NewEnumPrjFile(IPrjNode* root);  // count 0

// True when a relative path, once "." and ".." are resolved, names something
// outside the folder it is relative to (or is rooted itself).
bool LeavesFolder(const QString& relativePath);

// Makes the relative references of a packed project absolute under folder
// and clears BePacked; references that lead outside folder stay relative.
void RebasePackedProject(IProject* project, const QString& folder);

HRESULT GetNotExistFiles(IProject* project, const QString& baseFolder, QStringList& out);
HRESULT DoPack(IProject* project, const QString& name, const QString& baseFolder, const QString& destFolder,
               IProgressWatcher* watcher, int32_t* cancel);
HRESULT DoSimulatePack(IProject* project, const QString& name, std::vector<SPackFileInfo>& files,
                       const QString& path, IProgressWatcher* watcher, int32_t* cancel);

}  // namespace showmodel
