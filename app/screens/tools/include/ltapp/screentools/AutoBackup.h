// Automatic project backup: one recovery file, a minute countdown and the
// backup-pending flag, driven by the main window's events and its one-minute
// tick. The user interface's thread alone uses them.
#pragma once

#include <QString>
#include <cstdint>

struct IProject;

namespace lt::screentools {

inline constexpr int32_t kBackupIdle = 0x7FFFFFFF;

// Recovery file in the program folder, countdown at the interval, flag clear.
void InitAutoBackup(int32_t interval);
// One minute passed: without the flag the recovery file goes; with it the
// countdown runs down and at 0 the project is saved there (nothing without a
// project) and the countdown starts again at interval.
void AutoBackupTick(IProject* project, int32_t interval);
QString GetAutoBackupPath();
int32_t AutoBackupCountdown();
bool AutoBackupPending();

// The main window's events.
void BackupOnSetting(bool on, int32_t interval);  // initialisation, the settings' check box
void BackupOnModified(int32_t interval);
// New (an empty path) or a project opened; opening the recovery file itself
// changes nothing.
void BackupOnOpen(const QString& path, int32_t interval);
void BackupOnSave(int32_t interval);
void BackupOnSaveAs();
void BackupOnPlayMode2();  // with a modified project
void BackupOnSmallerInterval(int32_t interval);

}  // namespace lt::screentools
