// The controller's TCP client of the player protocol: one thread per player
// connection that dials, sends the frames queued for it and reports what
// happens to one sink, and the transfer tasks that belong to a connection.
// It moves opaque payloads; players, logons and message types are the
// clients centre's.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink/TranFileInfo.h"

// Event codes of IP2PClientNotify::OnNotify.
enum : int32_t {
    kP2PStatusText = 0,  // UTF-16 text with its zero; length characters x 2 + 2
    kP2PMessage = 2,     // one frame payload (u16 type, body)
    kP2PConnected = 3,
    kP2PClosed = 4,    // also when a dial starts
    kP2PProgress = 5,  // 24 bytes: task GUID, u32 finished, float fraction
};

// The record of kP2PProgress.
constexpr int32_t kProgressRecordBytes = 24;
struct SP2PProgress {
    GUID task;
    uint32_t finished = 0;
    float fraction = 0;
};
std::array<uint8_t, kProgressRecordBytes> WriteProgressRecord(const SP2PProgress& progress);
SP2PProgress ReadProgressRecord(const uint8_t* record);

class IP2PClientNotify {
public:
    // On the thread that produced the event; data is valid during the call.
    virtual HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) = 0;

protected:
    ~IP2PClientNotify() = default;
};

class IP2PClient {
public:
    virtual HRESULT Init(const void* parameters) = 0;
    virtual HRESULT Advise(IP2PClientNotify* sink) = 0;
    // Ends every connection and task thread, waits for each, frees the
    // client. Not to be called while holding a lock the sink takes.
    virtual HRESULT Release() = 0;
    // Starts a connection thread; *handle is nonzero and unique while the
    // client lives.
    virtual HRESULT Connect(const QString& host, uint32_t port, uint32_t* handle) = 0;
    virtual HRESULT Reconnect(uint32_t handle) = 0;
    // Ends the connection's thread and its tasks' threads without waiting
    // (the sink may be waiting for a lock the caller holds); Release joins them.
    virtual HRESULT Close(uint32_t handle) = 0;
    virtual HRESULT SetOption(const QString& option) = 0;
    virtual HRESULT Send(uint32_t handle, int32_t length, const void* payload, int32_t queueValue) = 0;
    virtual HRESULT SendFiles(uint32_t handle, const GUID& task, const QStringList& files,
                              const QString& target) = 0;
    virtual HRESULT SendDirectory(uint32_t handle, const GUID& task, const QString& source,
                                  const QString& target) = 0;
    virtual HRESULT SendPackedFiles(uint32_t handle, const GUID& task,
                                    const std::vector<STranFileInfo>& files, const QString& target) = 0;
    virtual HRESULT PauseTask(const GUID& task) = 0;
    virtual HRESULT ResumeTask(const GUID& task) = 0;
    virtual HRESULT CancelTask(const GUID& task) = 0;
    // Deletion frees the client as Release does.
    virtual ~IP2PClient() = default;
};

HRESULT CreateP2PClient(IP2PClient** out);

// ---- transfer tasks ------------------------------------------------------------------
// The thread of one transfer task is made through a factory (tests put a
// scripted task in); without one the task starts fail with lt::E_NOIMPLEMENT.

struct STransferTaskStart {
    uint32_t handle = 0;  // the player connection progress is reported under
    QString host;
    uint16_t port = 0;
    GUID task;
    int32_t kind = 0;  // 1 file list, 2 folder tree, 3 prepared list
    QStringList files;
    QString source;
    std::vector<STranFileInfo> packed;
    QString target;
};

// What a task reports through, on its own thread.
class ITransferTaskHost {
public:
    virtual void ReportProgress(uint32_t handle, const GUID& task, uint32_t finished, float fraction) = 0;
    // The task was cancelled: it leaves the client's task map.
    virtual void TaskCancelled(const GUID& task) = 0;

protected:
    ~ITransferTaskHost() = default;
};

class CTransferTask {
public:
    virtual ~CTransferTask() = default;
    virtual GUID TaskGuid() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void Cancel() = 0;
    // Asks the thread to end; Wait joins it (never from the task's thread).
    virtual void Quit() = 0;
    virtual void Wait() = 0;
};

using TransferTaskFactory = std::unique_ptr<CTransferTask> (*)(const STransferTaskStart& start,
                                                               ITransferTaskHost* host);
// The file transfer's own task; the factory until another is set.
std::unique_ptr<CTransferTask> CreateThrdTask(const STransferTaskStart& start, ITransferTaskHost* host);
// Process-wide; returns the factory it replaces.
TransferTaskFactory SetTransferTaskFactory(TransferTaskFactory factory);
