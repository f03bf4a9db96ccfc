// The framed message link to the local management agent.
//
// A message is a 12-byte little-endian header (two words whose meaning
// belongs to the messages, then the payload length n) followed by n payload
// bytes. CLQdBase frames messages over a TCP socket; CLQdClient connects to
// the agent (by default on the loopback address) and sends only while
// connected.
//
// Everything runs on the thread that created the object, driven by its
// event loop: the socket's notifications arrive there and SendMessageW is
// called from there. A peer that announces a payload above the maximum is
// disconnected before anything is allocated for it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <mutex>

#include "lt/hresult.h"
#include "zk4common_export.h"

class QIODevice;
class QTcpSocket;

class ZK4COMMON_EXPORT CLQdBase {
public:
    static constexpr size_t kHeaderSize = 12;
    static constexpr uint32_t kDefaultMaxPayload = 16u << 20;

    CLQdBase();
    CLQdBase(const CLQdBase&) = delete;
    CLQdBase& operator=(const CLQdBase&) = delete;
    // Frees both buffers and closes the socket.
    virtual ~CLQdBase();

    // Called once per complete message with its header and payload (valid for
    // the call only); the base does nothing and returns 0.
    virtual HRESULT OnReceiveMessage(const uint8_t* message);
    // Queues the whole message (12 + its payload length bytes) behind what is
    // still unsent and hands the socket what it takes now; the rest follows
    // on its write notifications. 0, or E_FAIL (the socket closed) when the
    // socket refuses the bytes.
    virtual HRESULT SendMessageW(const uint8_t* message);

    // A message of the two header words and the payload.
    static QByteArray MakeMessage(uint32_t first, uint32_t second, const QByteArray& payload);

    uint32_t GetMaxPayload() const { return m_maxPayload; }
    void SetMaxPayload(uint32_t bytes) { m_maxPayload = bytes; }

protected:
    // The socket's notifications.
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

    // Makes the socket (once) and wires its notifications to this object.
    QTcpSocket* Socket();
    bool HasSocket() const { return m_socket != nullptr; }
    void CloseSocket();
    // Takes the bytes the device holds into messages, delivering each
    // complete one; false when the link must be closed (a read error or an
    // announced payload above the maximum).
    bool ReceiveFrom(QIODevice& device);

private:
    void SendPending();

    QTcpSocket* m_socket = nullptr;
    QByteArray m_send;  // unsent bytes start at m_sendOffset
    qsizetype m_sendOffset = 0;
    QByteArray m_receive;
    uint64_t m_received = 0;
    uint64_t m_wanted = kHeaderSize;
    uint32_t m_maxPayload = kDefaultMaxPayload;
};

class ZK4COMMON_EXPORT CLQdClient : public CLQdBase {
public:
    CLQdClient();
    ~CLQdClient() override;

    // Stores the host (empty: "127.0.0.1") and the port; with connectNow
    // starts connecting. 1, or 0 when the socket cannot be made.
    int32_t Init(const QString& host, uint16_t port, bool connectNow);
    // Starts a connect to the stored host and port unless one is made or
    // under way; the owner calls it to reconnect. 0.
    HRESULT DoConnect();
    int32_t IsConnected() const { return m_connected; }
    // For the owner's use; these classes never take it. Recursive because the
    // owner decides how its own calls nest under it.
    std::recursive_mutex& GetMutex() { return m_mutex; }

    // E_FAIL while not connected, else as the base.
    HRESULT SendMessageW(const uint8_t* message) override;

protected:
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    QString m_host;
    uint16_t m_port = 0;
    std::recursive_mutex m_mutex;
    int32_t m_connected = 0;
};
