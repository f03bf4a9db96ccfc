// Length-prefixed framing over a non-blocking TCP socket, shared by the
// controller's player connections and the daemon.
//
// A frame is an int32 little-endian payload length L and L payload bytes; a
// typed frame's payload begins with a u16 message type. The socket belongs to
// the thread that created it: its notifications arrive on that thread's event
// loop and every send is made there. No lock is taken inside.
//
// Sends queue whole frames; the network takes them in order, never
// interleaved, and what it cannot take now follows on the send-ready
// notification. Small frames are held and go out together, up to 64 frames
// or 64 KiB a call, when either fills or when the event loop next turns.
// UnsentCount() is the backlog senders throttle on.
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "lt/hresult.h"

class QObject;
class QSocketNotifier;
class QTimer;

class CBaseSocket {
public:
    // Above every frame the system builds: a compressed file of 2,097,152
    // bytes (its zlib buffer 2,097,152 x 1.3 + 128), remote-desktop writes
    // and file-transfer data frames. An announced length above it closes the
    // connection before anything is allocated.
    static constexpr int32_t kMaxFrameLength = 16 * 1024 * 1024;

    CBaseSocket();
    CBaseSocket(const CBaseSocket&) = delete;
    CBaseSocket& operator=(const CBaseSocket&) = delete;
    // Frees both buffers and closes the handle without Close (no notification).
    virtual ~CBaseSocket();

    // Creates the handle and starts connecting; the outcome arrives as
    // OnConnect on this thread's event loop. E_FAIL when the handle cannot
    // be made or the host does not resolve (reported as OnConnect as well).
    HRESULT Connect(const QString& host, uint16_t port);
    // Adopts a connected socket (an accepted one); E_FAIL for a bad handle.
    HRESULT Attach(int fd);

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // Closes the handle; frames held for coalescing go out first as far as
    // the network takes them at once, a backlog the network refused is not
    // sent, the frame being received is dropped. Nothing on a closed socket.
    virtual void Close();

    // One complete payload, valid during the call only.
    virtual void OnMessage(const uint8_t* payload, int32_t length);
    // Queue one frame and send what the network takes now. 0 sent or queued;
    // E_FAIL for a negative length, a frame above the maximum (nothing
    // queued, the socket stays open), a closed socket, or a send error (the
    // socket is then closed).
    virtual HRESULT SendTyped(uint16_t type, const void* body, int32_t length);
    virtual HRESULT SendFrame(const void* payload, int32_t length);
    // A typed frame whose body is prefix (16 bytes at most) and then body,
    // where body lies in a buffer keep holds: the frame is held and sent
    // from there, never copied, and keep is let go once it is sent (or the
    // socket closes). The caller must not change those bytes meanwhile.
    HRESULT SendTypedParts(uint16_t type, const void* prefix, int32_t prefixLength,
                           std::shared_ptr<const uint8_t[]> keep, const uint8_t* body, int32_t length);

    int64_t UnsentCount() const { return m_unsent; }

    // The largest payload a frame of this peer may announce (at most
    // kMaxFrameLength); a longer announcement closes the connection. It
    // applies from the next frame header on.
    void SetFrameLimit(int32_t limit);
    int32_t FrameLimit() const { return m_frameLimit; }
    // A frame begun and not completed within ms closes the connection; 0
    // (the default) waits for ever.
    void SetFrameDeadline(int ms);

protected:
    // Notifications; error is an errno value or 0.
    virtual void OnConnect(int error);
    // The peer closed or the connection broke.
    virtual void OnClose(int error);
    virtual void OnReceive(int error);
    virtual void OnSend(int error);

private:
    enum class Mode { None, Connecting, Open };
    void Watch(bool connecting);
    void StopWatching();
    void ConnectDone();
    void Post(std::function<void()> call);
    HRESULT Queue(const uint8_t* head, size_t headLength, const void* data, int32_t length);
    bool Hold(const uint8_t* head, size_t headLength, const void* data, int32_t length);
    bool Append(const uint8_t* head, size_t headLength, const void* data, size_t length);
    void ClearPending();
    // After a frame was queued: sent when the batch is full, else on the
    // event loop's next turn.
    HRESULT Batch();
    // Open, and the network took all it was given: a send may go out now.
    bool CanSendNow() const { return m_mode == Mode::Open && !m_waitingToSend; }
    void WaitToSend(bool wait);
    // Sends queued bytes until none are left (0), the network is full
    // (EAGAIN) or the send fails (its errno).
    int SendPending();
    void Taken(size_t bytes);
    // false when a send error closed the socket.
    bool Flush();
    // Takes bytes into frames, delivering each complete one in order; false
    // when the socket closed meanwhile (by the stream or by the handler).
    bool Consume(const uint8_t* data, size_t n);
    void ResetReceive();
    // Room for at least want more payload bytes, grown with what arrives
    // and never past the announced length.
    void Grow(size_t want);
    void CheckFrameDeadline();
    void StampFrame();

    int m_fd = -1;
    Mode m_mode = Mode::None;
    std::unique_ptr<QObject> m_context;  // queued notifications die with the socket
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;

    // Queued bytes in blocks, oldest first: small frames share a block, a
    // large one has its own; blocks go back to m_spare once sent. A frame
    // whose body a caller shares has a block of its own: its head in head,
    // its body left where it is.
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        size_t capacity = 0;
        std::shared_ptr<const uint8_t[]> keep;
        const uint8_t* body = nullptr;
        size_t bodySize = 0;
        uint8_t head[24];
        const uint8_t* Bytes() const { return keep ? head : data.get(); }
        size_t Total() const { return size + bodySize; }
    };
    std::deque<Block> m_pending;
    Block* m_back = nullptr;  // the newest block, where small frames go
    std::vector<Block> m_spare;
    size_t m_pendingOffset = 0;  // bytes of the oldest block already sent
    int64_t m_unsent = 0;
    int m_heldFrames = 0;  // queued since the last send
    bool m_flushPosted = false;
    bool m_waitingToSend = false;  // for the send-ready notification

    uint8_t m_header[4] = {};
    size_t m_headerBytes = 0;
    std::vector<uint8_t> m_receive;  // payload of the frame being received, as far as it arrived
    size_t m_received = 0;
    size_t m_expected = 0;  // the announced payload length
    bool m_inPayload = false;
    int32_t m_frameLimit = kMaxFrameLength;
    int m_frameDeadlineMs = 0;
    QTimer* m_deadlineTimer = nullptr;
    uint64_t m_frames = 0;        // frames begun
    uint64_t m_stampedFrame = 0;  // the frame m_frameStart belongs to
    int64_t m_frameStartMs = 0;   // monotonic
    uint64_t m_closeSerial = 0;   // lets a delivery loop see a close made by its handler
};

// The three events of a controller's socket, passed to whoever owns it.
class IClientSocketOwner {
public:
    virtual void OnConnected(int error) = 0;
    virtual void OnMessage(const uint8_t* payload, int32_t length) = 0;
    virtual void OnClosed() = 0;

protected:
    ~IClientSocketOwner() = default;
};

class CClientSocket : public CBaseSocket {
public:
    explicit CClientSocket(IClientSocketOwner* owner) : m_owner(owner) {}
    // Closes an open socket and then tells the owner, once.
    void Close() override;
    void OnMessage(const uint8_t* payload, int32_t length) override;

protected:
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    IClientSocketOwner* m_owner;
};
