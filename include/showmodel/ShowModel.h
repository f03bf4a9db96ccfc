// Exported functions of the project library: node factories, ancestor
// lookups and the content fingerprint. Every function returns a status and
// catches everything inside; out pointers receive an add-ref'd interface only
// on success.
#pragma once

#include <QString>

#include "showmodel/ItemKinds.h"
#include "showmodel/PrjNode.h"
#include "showmodel_export.h"

SHOWMODEL_EXPORT HRESULT Prj_CreateProject(IProject** out);
SHOWMODEL_EXPORT HRESULT Prj_CreateProgram(IProgram** out);
// A page with an empty background file source and a new background audio.
SHOWMODEL_EXPORT HRESULT Prj_CreatePage(IPage** out);
SHOWMODEL_EXPORT HRESULT Prj_CreateRegion(IRegion** out);
// The notice document with its single-line text item.
SHOWMODEL_EXPORT HRESULT Prj_CreateNotifyData(INotifyData** out);
// The score document with its score board item.
SHOWMODEL_EXPORT HRESULT Prj_CreateScoreData(IScoreData** out);
// A new item of the kind with the kind's defaults; E_UNSUPPORT for a kind
// that does not exist.
SHOWMODEL_EXPORT HRESULT Prj_CreateItem(IItem** out, int32_t kind);

// Ancestors of a node, reached by GetParentNode step by step. The node itself
// when it is of the asked type; E_FAIL for a node above the asked level.
SHOWMODEL_EXPORT HRESULT Node_GetProject(IPrjNode* node, IProject** out);
SHOWMODEL_EXPORT HRESULT Node_GetProgram(IPrjNode* node, IProgram** out);
SHOWMODEL_EXPORT HRESULT Node_GetPage(IPrjNode* node, IPage** out);
SHOWMODEL_EXPORT HRESULT Node_GetRegion(IPrjNode* node, IRegion** out);
SHOWMODEL_EXPORT HRESULT Node_GetItem(IPrjNode* node, IItem** out);

// Content fingerprint of a file: MD5 over the whole file up to 1 MiB, above
// that over the 1024-byte blocks at 0, s, 2s ... with s = size / 1024, written
// in the identifier text form. "\" in the path is taken as "/". Returns false
// and leaves out alone when the file cannot be read.
SHOWMODEL_EXPORT bool GetFileMD5(const QString& path, QString& out);
// The same fingerprint over bytes in memory.
SHOWMODEL_EXPORT QString GetBytesMD5(const QByteArray& bytes);
