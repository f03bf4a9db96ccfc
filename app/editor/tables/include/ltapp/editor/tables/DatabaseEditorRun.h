// One run of the database editor over a connection of its own, the one entry
// of the module that carries the editor and unixODBC (libEditorDatabase.so in
// the program folder), so the program loads unixODBC only when a database
// item is added or edited. The caller fills the request; the editor answers
// in it. Interface thread only.
#pragma once

#include <QString>
#include <cstdint>

#include "zk4common/DBSource.h"

class QWidget;

namespace lt::editor {

struct SDatabaseEditorRun {
    QWidget* parent = nullptr;
    // The source to open; a data source chosen as it opens is stored in it.
    CDBSource source;
    QString folder;  // base of relative paths
    // The set's file (empty for a new set) and the item's flags, read and
    // written by the editor.
    QString path;
    int32_t showName = 1;
    int32_t showHeader = 1;
    // The driver's text when the connection did not open.
    QString error;
};

enum EDatabaseEditorResult : int32_t {
    kDatabaseNotOpened = -1,
    kDatabaseEditorRejected = 0,
    kDatabaseEditorAccepted = 1,
};

using DatabaseEditorEntry = int32_t (*)(SDatabaseEditorRun* run);
inline constexpr char kDatabaseEditorModule[] = "libEditorDatabase.so";
inline constexpr char kDatabaseEditorEntryName[] = "LtRunDatabaseEditor";

}  // namespace lt::editor

// Opens the connection and runs the editor modally over it.
extern "C" __attribute__((visibility("default"))) int32_t LtRunDatabaseEditor(
    lt::editor::SDatabaseEditorRun* run);
