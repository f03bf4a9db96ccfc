// Replaces a file's content as one step: a crash or a full disk in the middle
// leaves the previous file as it was. An existing file keeps its permissions.
#pragma once

#include <QByteArray>
#include <QString>

#include "lt/hresult.h"

namespace lt {

// S_OK, or E_ACCESSDENIED when the temporary file cannot be created or the
// path names something other than a regular file (a folder, device, pipe or
// dangling link, left as it is), and E_FAIL when writing, syncing or renaming
// fails (the old file then stands). A link is written through to its target.
// createFolder makes the missing folders of the path first. The temporary,
// "<name>.lt-save-XXXXXX" beside the file, is locked while it is written; one
// left by a writer that died is removed by the next save of the same file.
HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder = false);

}  // namespace lt
