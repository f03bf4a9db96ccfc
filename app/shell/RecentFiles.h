// The recent-file list: the project files opened or saved last, most recent
// first, kept in memory and in the private-profile file "MruFile.ini"
// (section "Mru File", "FileNum" and the keys "1".."FileNum"), which is
// rewritten at every change. Paths compare exactly: Linux names are
// case-sensitive, so "a.tdn" and "A.tdn" are two files. The user interface's
// thread alone uses it.
#pragma once

#include <QString>
#include <QStringList>

class QMenu;

namespace lt::shell {

// The File menu's entries and its clear item.
inline constexpr int kCmdRecentFirst = 33202, kCmdRecentLast = 33205, kCmdRecentClear = 33206;

// Empty list, no file, maximum 4 (process start-up).
void InitMruList();
// Reads file (keys of a longer list beyond "FileNum" stay unread); the
// maximum applies to later additions only. A missing file is an empty list.
void LoadMruList(const QString& file, int maximum = 4);
void SaveMruList();
// Index of the entry equal to path, else -1.
int FindInMruList(const QString& path);
// 1 when path is first already (nothing changes); else it moves or goes
// first, the entry past the maximum drops, the file is written and 0 comes
// back.
int AddToMruList(const QString& path);
// 0 when an entry was removed (and the file written), 1 when there was none.
int RemoveFromMruList(const QString& path);
// Empties the list and writes "FileNum" 0 when it had entries.
void ClearMruList();
// A copy of the entry; empty outside the list.
QString GetMruEntry(int index);
QStringList MruEntries();
// Replaces the recent items of menu by one item per entry (at most four,
// 33202..33205, the path as text) and the clear item 33206 last.
void UpdateMruMenu(QMenu* menu);

}  // namespace lt::shell
