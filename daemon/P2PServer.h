// The daemon's end of the player protocol: a listen thread on the port and
// one thread with its own event loop per accepted connection. Payloads go to
// the sink as they arrive; replies are queued and sent by the connection's
// own thread, so a slow controller never blocks whoever answers it.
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
    QString receiveFolder;       // copied when the connection was accepted
    uint32_t remoteAddress = 0;  // IPv4, host order
    std::function<void(uint16_t type, const void* body, int32_t length)> send;
};
using FileReceiverFactory = std::function<std::unique_ptr<IFileReceiver>(const SFileReceiverContext&)>;

class IP2PServer {
public:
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

protected:
    virtual ~IP2PServer() = default;
};

// receivers may be empty: then no payload is taken as a file message.
IP2PServer* CreateP2PServer(FileReceiverFactory receivers);
