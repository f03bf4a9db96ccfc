// One start per PC or per program folder. The named objects are flock()ed
// files in the lock folder (/run/lock, or $LUMENTIDE_LOCK_DIR), opened
// close-on-exec, so they die with their process and a self-restart's new
// process never inherits them.
#pragma once

#include <QString>
#include <vector>

namespace lt::shell {

QString LockFolder();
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
};

}  // namespace lt::shell
