// A player daemon on loopback TCP, scripted from the daemon's side of the
// player protocol: it accepts controllers, records every frame they send,
// answers each logon (1005) with a scripted 1006 and sends the daemon's other
// messages when a test cues them. Written apart from the controller's framing,
// so the two check each other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lt/guid.h"

namespace ltsupport {

// What a suite needs of the player end it runs against: the fake below, or a
// real daemon started as a process.
class DaemonPeer {
public:
    virtual ~DaemonPeer() = default;
    virtual uint16_t Port() const = 0;
    // Ends every controller connection from the daemon's side.
    virtual void CloseConnections() = 0;
    // Open controller connections now.
    virtual int Connections() const = 0;
};

struct DaemonFrame {
    int connection;  // 1 for the first accepted, counting on
    std::vector<uint8_t> payload;
    uint16_t Type() const { return payload.size() >= 2 ? uint16_t(payload[0] | payload[1] << 8) : 0; }
    const uint8_t* Body() const { return payload.data() + 2; }
    size_t BodySize() const { return payload.size() >= 2 ? payload.size() - 2 : 0; }
};

class FakePlayerDaemon : public DaemonPeer {
public:
    FakePlayerDaemon();
    ~FakePlayerDaemon() override;

    uint16_t Port() const override { return m_port; }
    void CloseConnections() override;
    int Connections() const override;

    // Results of the coming logon replies, oldest first; 0 once used up.
    void ScriptLogonResults(std::deque<int32_t> results);
    void ScriptScreens(uint32_t count, const std::vector<std::pair<int32_t, int32_t>>& sizes);

    std::vector<DaemonFrame> Frames() const;
    std::vector<DaemonFrame> FramesOfType(uint16_t type) const;
    // Waits until done() holds for the frames recorded so far.
    bool WaitFor(const std::function<bool(const std::vector<DaemonFrame>&)>& done, int ms = 5000) const;
    // Waits for at least n frames of the type.
    bool WaitForType(uint16_t type, size_t n, int ms = 5000) const;

    // Cues, sent on the newest connection, in order.
    void SendPayload(const std::vector<uint8_t>& payload);
    void SendTyped(uint16_t type, const std::vector<uint8_t>& body);
    void SendNames(const std::u16string& text);                 // 1031, with its zero
    void SendStatusRecord(const GUID& record, uint32_t value);  // 1011
    void SendFileResult(int32_t result);                        // 1036
    void SendBlockResult(int32_t result);                       // 1046
    void SendDataBlock(int32_t first, const GUID& record, uint32_t value,
                       const std::vector<uint8_t>& bytes);   // 1056
    void SendPlayerValues(uint32_t first, uint32_t second);  // 1060

private:
    struct Connection;
    void Run();
    void Wake();
    void Received(Connection& c, const uint8_t* data, size_t n);
    std::vector<uint8_t> LogonReply();

    int m_listen = -1;
    int m_wake = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<DaemonFrame> m_frames;
    std::deque<int32_t> m_results;
    uint32_t m_screenCount = 1;
    std::vector<std::pair<int32_t, int32_t>> m_sizes{{256, 256}};
    std::deque<std::vector<uint8_t>> m_outbox;
    bool m_closeAll = false;
    bool m_stop = false;
    int m_open = 0;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::thread m_thread;
};

}  // namespace ltsupport
