#include "ltapp/screentools/AutoBackup.h"

#include <QFile>

#include "showmodel/PrjExports.h"
#include "zk4common/ModuleFolder.h"

namespace lt::screentools {
namespace {
struct SBackup {
    QString path;
    int32_t countdown = kBackupIdle;
    bool pending = false;
};
SBackup& State() {
    static SBackup state;
    return state;
}
void RemoveRecovery() {
    if (!State().path.isEmpty()) QFile::remove(State().path);
}
}  // namespace

void InitAutoBackup(int32_t interval) {
    State() = SBackup{GetModuleFolder() + QStringLiteral("bwv_files/backup.tdn"), interval, false};
}

void AutoBackupTick(IProject* project, int32_t interval) {
    SBackup& s = State();
    if (!s.pending) {
        RemoveRecovery();
        return;
    }
    if (--s.countdown > 0) return;
    // SaveProject replaces the file in one step: a crash keeps the last one.
    if (project && !s.path.isEmpty()) SaveProject(project, s.path, 0);
    s.countdown = interval;
}

QString GetAutoBackupPath() {
    return State().path;
}
int32_t AutoBackupCountdown() {
    return State().countdown;
}
bool AutoBackupPending() {
    return State().pending;
}

void BackupOnSetting(bool on, int32_t interval) {
    SBackup& s = State();
    s.pending = on;
    if (!on)
        s.countdown = kBackupIdle;
    else if (s.countdown == kBackupIdle)
        s.countdown = interval;
}

void BackupOnModified(int32_t interval) {
    SBackup& s = State();
    s.pending = true;
    if (s.countdown == kBackupIdle) s.countdown = interval;
}

void BackupOnOpen(const QString& path, int32_t interval) {
    if (!path.isEmpty() && path == State().path) return;
    State().countdown = interval;
    RemoveRecovery();
}

void BackupOnSave(int32_t interval) {
    State().pending = false;
    State().countdown = interval;
    RemoveRecovery();
}

void BackupOnSaveAs() {
    State().pending = false;
    State().countdown = kBackupIdle;
    RemoveRecovery();
}

void BackupOnPlayMode2() {
    State().pending = false;
    State().countdown = kBackupIdle;
}

void BackupOnSmallerInterval(int32_t interval) {
    if (State().countdown > interval) State().countdown = interval;
}

}  // namespace lt::screentools
