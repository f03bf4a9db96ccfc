// The daemon's network services: the protocol server with its controllers,
// the bridge to the remote-desktop server, and the main program's answers
// going back to the controller that asked.
#pragma once

#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "CmdTransceiver.h"
#include "DaemonServices.h"
#include "FtpDaemon.h"
#include "P2PServer.h"
#include "lt/guid.h"
#include "lt/unknown.h"
#include "ltplatform/wispserver/WispServer.h"
#include "walllink/PlayerProtocol.h"

// The remote-desktop server library: made after the protocol server starts,
// destroyed before it stops, told the sessions' password at each start.
// Until there is one, nothing is created.
struct SRemoteDesktopServer {
    void (*create)(IVNCNetServer* net) = nullptr;
    void (*destroy)() = nullptr;
    void (*password)(const QString& password) = nullptr;
};
SRemoteDesktopServer SetRemoteDesktopServer(SRemoteDesktopServer server);

// What one player PC grants its peers. Times in ms.
struct SDaemonLimits {
    SConnectionLimits connections;
    size_t commandQueue = 256;              // controllers' commands waiting for the main program
    size_t desktopBytes = 8 * 1024 * 1024;  // remote-desktop bytes waiting for the server, per connection
    int freeLogons = 5;                     // failed logons of an address before they are slowed
    int logonStepMs = 1000;                 // each further attempt waits this much more
    int logonCapMs = 30000;
};
// The limits with the overrides of a text "name=value,...": connections,
// waiting_per_address, logon_timeout_ms, idle_timeout_ms, frame_timeout_ms,
// frame_limit_before_logon, backlog, unsent_bytes, commands, desktop_bytes,
// free_logons, logon_step_ms, logon_cap_ms. Unknown names and values that are
// not positive integers are ignored.
SDaemonLimits DaemonLimitsFromText(const QString& text, SDaemonLimits limits = {});

// Failed logons per address: after the free ones each attempt waits a step
// more, up to the cap; a success forgets the address. An attempt counts as
// failed until it succeeds, so attempts sent together are slowed as well.
class CLogonThrottle {
public:
    CLogonThrottle(int freeAttempts, int stepMs, int capMs)
        : m_free(freeAttempts), m_step(stepMs), m_cap(capMs) {}
    // The wait before an attempt from address at nowMs is forwarded.
    int Attempt(uint32_t address, int64_t nowMs);
    void Succeeded(uint32_t address);

private:
    struct SEntry {
        int attempts = 0;
        int64_t last = 0;
    };
    int m_free, m_step, m_cap;
    std::unordered_map<uint32_t, SEntry> m_entries;
};

// How the service threads reach the frame: every relay is handed over
// without waiting, because the frame's answer handlers take the manager's lock.
class IFrameRelay {
public:
    virtual ~IFrameRelay() = default;
    // A frame message with its block (kinds 5, 7, 9, 10, 12, 16) for the live
    // player, or for the FTP player when ftp is set. delivered, when given, is
    // told on the frame's thread whether a main program took the block.
    virtual void Relay(uint32_t message, std::vector<uint8_t> block, bool ftp,
                       std::function<void(bool)> delivered = {}) = 0;
    // The live players' names, "name|" each, given to done on the frame's thread.
    virtual void CollectPlayerNames(std::function<void(const QString&)> done) = 0;
};

class CServiceManager : public IDaemonServices, public IP2PServerNotify, public IVNCNetServer {
public:
    CServiceManager(CCmdTransceiver* queue, IFrameRelay* relay, SDaemonLimits limits = {});
    ~CServiceManager() override;

    // IDaemonServices
    HRESULT StartRemoteService(const SLiveServiceSettings& settings) override;
    HRESULT StopRemoteService() override;
    HRESULT StartFtpService(const SFtpPollSettings& settings) override;
    void StopFtpService() override;
    bool ServiceManagerExists() const override;
    bool ProtocolServerExists() const override;
    bool AnyControllerLoggedOn() const override;
    void OnPlayerAnswer(uint32_t kind, const uint8_t* block, uint32_t bytes) override;

    // IP2PServerNotify
    HRESULT OnP2PNotify(uint32_t peer, int32_t code, int32_t length, const uint8_t* payload) override;

    // IVNCNetServer
    HRESULT SetSink(IVNCNetServerSink* sink) override;
    HRESULT Write(const GUID& controller, const void* bytes, int32_t n) override;
    HRESULT Peek(const GUID& controller, void* buffer, int32_t n) override;
    HRESULT Read(const GUID& controller, void* buffer, int32_t n) override;
    HRESULT HasData(const GUID& controller) override;

    // Set before any service starts.
    void SetRelay(IFrameRelay* relay) { m_relay = relay; }
    // Whether a controller connected from that IPv4 address (host order) is logged on.
    bool LoggedOnFrom(uint32_t address) const;
    // Whether a connection may send files: it logged on itself, or it is a
    // transfer connection (it never spoke the player protocol) from the
    // address of a logged-on controller.
    bool MayTransfer(uint32_t peer) const;
    QString ReceiveFolder() const;
    size_t ControllerCount() const;
    uint16_t Port() const;

private:
    struct VNCNetPack {
        std::vector<uint8_t> bytes;
        size_t read = 0;
    };
    // A manual-reset event, shared with a waiting read so the record may go meanwhile.
    struct SDataEvent {
        std::mutex mutex;
        std::condition_variable cv;
        bool signalled = false;
        void Set();
        void Reset();
        void Wait();
    };
    struct SP2PLiveClient {
        uint32_t peer = 0;
        uint32_t address = 0;
        bool loggedOn = false;
        bool awaitingLogon = false;  // a logon was relayed and not answered yet
        bool spoke = false;          // sent a player-protocol message
        bool desktopWarned = false;
        // From a session's stop to the next start no session reads: a read
        // then fails at once rather than waiting for the next session's bytes.
        bool desktopClosed = false;
        bool desktopOpen = false;  // from a session's start to its stop
        size_t desktopQueued = 0;  // bytes in queue not read yet
        QString playerName;
        GUID controller{};
        std::shared_ptr<SDataEvent> event = std::make_shared<SDataEvent>();
        std::list<VNCNetPack> queue;
    };

    // A call of the remote-desktop sink, made once the manager's lock is
    // released: the server joins a session's threads in it, and they read here.
    struct SSinkCall {
        IVNCNetServerSink* sink;
        GUID controller;
        bool open;
    };
    using SinkCalls = std::vector<SSinkCall>;
    // The last open's status, or result when there was none.
    HRESULT RunSinkCalls(const SinkCalls& calls, HRESULT result);

    HRESULT Notified(uint32_t peer, int32_t code, int32_t length, const uint8_t* payload, SinkCalls& calls);
    HRESULT DispatchMessage(SP2PLiveClient& client, const uint8_t* payload, int32_t length, SinkCalls& calls);
    void RenewEvent(SP2PLiveClient& client);
    HRESULT OnLogon(SP2PLiveClient& client, std::shared_ptr<const walllink::SLogon> logon);
    HRESULT RelayLogon(SP2PLiveClient& client, const walllink::SLogon& logon);
    // The connection is gone (closed by the peer, or by us when it overran).
    void Forget(uint32_t peer, SinkCalls& calls);
    HRESULT SendToController(uint32_t peer, uint16_t type, const void* body, int32_t n, int32_t queueValue);
    SP2PLiveClient* FindPeer(uint32_t peer);
    SP2PLiveClient* FindController(const GUID& controller);
    HRESULT Take(const GUID& controller, void* buffer, int32_t n, bool advance);
    void RemoveOthersOf(const SP2PLiveClient& kept);
    const SP2PLiveClient* FindPeer(uint32_t peer) const;

    CCmdTransceiver* m_queue;
    IFrameRelay* m_relay;
    // Recursive: the remote-desktop server is made and told of sessions under
    // it and may call back in (SetSink, Write), and the file receivers' right
    // (MayTransfer) asks LoggedOnFrom under it. Taken before an SDataEvent's
    // mutex, never while one is held.
    mutable std::recursive_mutex m_lock;
    // Taken without m_lock around each sink call and the server's destruction,
    // so no call reaches a server being destroyed.
    std::mutex m_sinkSerial;
    bool m_created = false;
    QString m_vncPassword;
    IVNCNetServerSink* m_sink = nullptr;
    QString m_receiveFolder;
    uint16_t m_port = 5900;
    lt::ComPtr<IP2PServer> m_server;
    std::list<std::unique_ptr<SP2PLiveClient>> m_controllers;
    SFtpPollSettings m_ftp;
    std::unique_ptr<CFtpDaemon> m_ftpDaemon;
    const SDaemonLimits m_limits;
    CLogonThrottle m_throttle;
};
