// Replaces a file's content as one step: a crash or a full disk in the middle
// leaves the previous file as it was. An existing file keeps its permissions.
#pragma once

#include <QByteArray>
#include <QString>

#include "lt/hresult.h"

namespace lt {

// S_OK, or E_ACCESSDENIED when the temporary file cannot be created and
// E_FAIL when writing, syncing or renaming fails (the old file then stands).
// createFolder makes the missing folders of the path first.
HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder = false);

}  // namespace lt
