// A transfer task run by a script, in place of the file transfer: it records
// how it was started and what it was told, and reports the progress a test
// asks for on a thread of its own, as a transfer task does.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "P2PClient.h"

namespace lttest {

struct ScriptedTaskRecord {
    STransferTaskStart start;
    std::atomic<int> pauses{0}, resumes{0}, cancels{0};
    std::atomic<bool> running{true};
};

class ScriptedTasks {
public:
    // Installs the scripted factory for the object's life and forgets earlier records.
    ScriptedTasks();
    ~ScriptedTasks();
    std::vector<std::shared_ptr<ScriptedTaskRecord>> Started() const;
    // Has the live task with that GUID report; false when none lives.
    bool Report(const GUID& task, uint32_t finished, float fraction);
    // Threads of scripted tasks alive now.
    static int Live();

private:
    TransferTaskFactory m_previous;
};

}  // namespace lttest
