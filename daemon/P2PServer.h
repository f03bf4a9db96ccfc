// The daemon's end of the player protocol: a listen thread on the port and
// one thread with its own event loop per accepted connection, under a cap.
// Payloads go to the sink as they arrive; replies are queued and sent by the
// connection's own thread, so a slow controller never blocks whoever answers
// it. A connection that has not logged on is held briefly and may send only
// small frames, so peers that never log on cannot exhaust the daemon.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "lt/hresult.h"

class IP2PServerNotify {
public:
    enum : int32_t { kReceived = 0, kConnected = 1, kClosed = 2 };
    // Called on the listen thread (connected) or the connection's thread.
    virtual HRESULT OnP2PNotify(uint32_t peer, int32_t code, int32_t length, const uint8_t* payload) = 0;

protected:
    ~IP2PServerNotify() = default;
};

// The file sub-protocol of a connection, made for each accepted connection
// on its own thread. OnFileMessage returns true when it consumed the payload;
// send queues an answer on the same connection.
class IFileReceiver {
public:
    virtual ~IFileReceiver() = default;
    virtual bool OnFileMessage(const uint8_t* payload, int32_t length) = 0;
    // The connection closed: an open partial file is closed and stays.
    virtual void OnConnectionClosed() = 0;
};

struct SFileReceiverContext {
    QString receiveFolder;  // copied when the connection was accepted
    uint32_t peer = 0;
    uint32_t remoteAddress = 0;  // IPv4, host order
    std::function<void(uint16_t type, const void* body, int32_t length)> send;
    // The connection serves transfers: it is held and read as a logged-on one.
    std::function<void()> admitted;
};
using FileReceiverFactory = std::function<std::unique_ptr<IFileReceiver>(const SFileReceiverContext&)>;

// How many connections are served and how long each may take. Times in ms.
struct SConnectionLimits {
    int maxConnections = 64;
    // Connections of one address that have not logged on (nor serve a transfer).
    int maxWaitingPerAddress = 16;
    int logonTimeoutMs = 10000;  // from the accept, and again after each refused logon; a logon
                                 // in flight may take six of them
    int idleTimeoutMs = 120000;  // after logon: nothing received for this long
    int frameTimeoutMs = 30000;  // a frame begun and not completed
    int32_t frameLimitBeforeLogon = 4096;
    int listenBacklog = 64;
    int64_t maxUnsentBytes = 32 * 1024 * 1024;  // answers the peer does not read
};

class IP2PServer {
public:
    // What a connection may do: it starts waiting for its logon, a logon in
    // flight holds off the logon time-out, and an admitted one has logged on
    // (or serves a transfer).
    enum class PeerState { Waiting, LogonPending, Admitted };

    virtual HRESULT SetReceiveFolder(const QString& folder) = 0;
    virtual HRESULT Advise(IP2PServerNotify* sink) = 0;
    // Ends every connection thread and the listen thread, joining each, then
    // deletes the server.
    virtual HRESULT Release() = 0;
    // Stops a running listener and listens on port (all local addresses).
    virtual HRESULT Start(uint16_t port) = 0;
    virtual HRESULT Stop() = 0;
    // Ends that connection without a notification.
    virtual HRESULT ClosePeer(uint32_t peer) = 0;
    // Queues a copy of the payload on the connection; E_FAIL for an unknown peer.
    virtual HRESULT Send(uint32_t peer, int32_t length, const void* payload, int32_t queueValue) = 0;
    // The remote IPv4 address of a connection (host order), 0 when unknown.
    virtual uint32_t RemoteAddress(uint32_t peer) const = 0;
    virtual HRESULT SetPeerState(uint32_t peer, PeerState state) = 0;
    // Runs call on the connection's own thread after ms, unless the connection
    // ended meanwhile; E_FAIL for an unknown peer.
    virtual HRESULT After(uint32_t peer, int ms, std::function<void()> call) = 0;

protected:
    virtual ~IP2PServer() = default;
};

// receivers may be empty: then no payload is taken as a file message.
IP2PServer* CreateP2PServer(FileReceiverFactory receivers, SConnectionLimits limits = {});
