// The daemon's one queue of commands for the main program: connection
// threads and the FTP command poller push, the frame's 40 ms timer pops one a
// tick. The mutex guards the list only.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"

struct STdnCmdData {
    GUID sender{};              // controller GUID, or the FTP sender id
    GUID command{};             // given back in the main program's answer
    QString playerName;         // empty: the first suitable player
    std::vector<uint8_t> data;  // the command document bytes
};

class CCmdTransceiver {
public:
    virtual ~CCmdTransceiver();
    // Null data or length <= 0: 0xE0830002 and nothing queued; a controller's
    // command while the limit's number wait: kQueueFull and nothing queued
    // (the FTP sender's are not limited); else a copy is appended, 0. Any thread.
    virtual HRESULT PushIncoming(const GUID& sender, const GUID& command, const QString& playerName,
                                 const uint8_t* data, int32_t length);
    // The oldest command, or null when there is none; the caller owns it.
    std::unique_ptr<STdnCmdData> PopIncoming();
    virtual HRESULT ClearIncoming();
    size_t Count() const;
    // Commands that may wait; 0 for no limit.
    void SetLimit(size_t limit);

    static constexpr HRESULT kQueueFull = E_FAIL;

private:
    mutable std::mutex m_mutex;
    std::atomic<size_t> m_limit{0};
    std::list<std::unique_ptr<STdnCmdData>> m_incoming;
};

// The FTP sender id {7C003C9D-6097-4C8B-9C00-D7DCD173DBA5}: everything fetched
// from the FTP server; no reply goes back for it.
extern const GUID kFtpSenderId;

// A command file fetched from the FTP server, loaded as a command document and
// queued in its own re-written text (UTF-16 with its terminating zero) under
// the FTP sender id and a new command GUID, for the first suitable player.
// A file that does not load queues nothing and answers its status.
HRESULT QueueFtpCommandFile(CCmdTransceiver& queue, const QString& path);
