// The checks and housekeeping of start-up and shut-down.
#pragma once

#include <QString>
#include <cstdint>

namespace lt::shell {

// Root, or a member of the system's group ($LUMENTIDE_GROUP, else
// "lumentide"). False when the group cannot be looked up.
bool IsRunAsAdmin();

// Milliseconds since boot, suspended time included.
// $LUMENTIDE_UPTIME_MS stands in for the clock in the start-up tests.
int64_t UptimeMs();

// Bytes of every regular file below folder; links are not followed.
int64_t GetFolderSize(const QString& folder);
// Removes everything inside folder; a link is removed, never its target.
void EmptyFolder(const QString& folder);
// Bytes free to the caller on the file system of path; -1 when unknown.
int64_t FreeBytes(const QString& path);
// Ensures programFolder/Temp; empties it when its size is 2 GiB or more or
// fewer than 2 GiB are free. Nothing without a program folder.
void CleanTempFolder(const QString& programFolder);
// Deletes "*.mtxtbmp", "*.stxtbmp" and "*.tbs" in folder.
void DeleteTempPictureFiles(const QString& folder);

// The start delay: 101 steps of 300 ms with a progress dialog whose title
// counts the seconds; Escape ends it. Answers false when Escape ended it.
bool RunStartDelay();

}  // namespace lt::shell
