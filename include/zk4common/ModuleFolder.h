// The program folder: the base of every file the system names as "program
// folder plus a relative name".
#pragma once

#include <QString>

#include "zk4common_export.h"

// Full path of the running program (/proc/self/exe); empty when unreadable.
ZK4COMMON_EXPORT QString GetModulePath();

// Folder of the running program, ending in '/'; empty when unreadable.
ZK4COMMON_EXPORT QString GetProgramFolder();

// $LUMENTIDE_HOME (ending in '/') when set, else the program folder. An
// installed, read-only program folder keeps its writable files there.
ZK4COMMON_EXPORT QString GetModuleFolder();

// A file shipped with the program, by its stored relative name ("\" or "/"):
// under GetModuleFolder() when it is there, else beside the program.
ZK4COMMON_EXPORT QString FindShippedFile(const QString& relativeName);
