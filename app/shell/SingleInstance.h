// One start per PC or per program folder. The named objects are flock()ed
// files in the lock folder (/run/lock/lumentide, or $LUMENTIDE_LOCK_DIR),
// opened close-on-exec, so they die with their process and a self-restart's
// new process never inherits them. The folder belongs to the system's group
// (setgid, 0770, files 0660), so only its members and root can take a lock;
// without the group it is the user's own (0700) and locks only the user's
// instances against each other.
#pragma once

#include <QString>
#include <vector>

namespace lt::shell {

QString LockFolder();
// Makes the lock folder or checks the one there; false with the reason when
// it is not the group's (or the user's own) alone.
bool PrepareLockFolder(QString* why);
// The lock file of a named object: "/" becomes "-"; a name too long for one
// file name becomes its hash.
QString LockFileOf(const QString& name);

// "Global\LUMENTIDE": a blocking exclusive lock, held while the settings load
// and the single-instance test runs.
class StartMutex {
public:
    StartMutex();  // waits without time limit
    ~StartMutex();
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The semaphores "Lucenta.exe", "LUMENTIDE.exe" and the program path; the
// ones taken stay held for the life of the process.
class InstanceLocks {
public:
    ~InstanceLocks();
    // True when this instance may run.
    bool CheckSingleInstance(bool allowMultiApp, const QString& programPath);
    // Why the last refusal came, when it was not this user's own instance
    // (another user holds a lock, or the folder is not safe); empty otherwise.
    QString Refusal() const { return m_refusal; }
    // Takes a lock that is free; with wait, waits for it to come free.
    bool Take(const QString& name, bool wait);
    // After a self-restart: the locks the old process still holds are taken
    // by TakePending as soon as it lets them go.
    void DeferAll(const QString& programPath);
    // Tries the deferred locks once; answers how many are still pending.
    int TakePending();

private:
    std::vector<int> m_held;
    std::vector<QString> m_pending;
    QString m_refusal;
};

}  // namespace lt::shell
