// CNIC: the raw Ethernet link. Writes picture rows, parameter, control and
// filler frames to the receiving cards through libpcap and reads their
// broadcast answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Communicator.h"
#include "FrameSocket.h"
#include "PixelRepack.h"
#include "lt/unknown.h"

struct SSenderState;
typedef struct pcap pcap_t;

namespace zk4 {

// Frame layout constants of the row frames.
constexpr size_t kRowHeaderBytes = 21;
constexpr int kPixelsPerFrame = 497;
constexpr size_t kMaxFrameBytes = kRowHeaderBytes + 3 * kPixelsPerFrame;  // 1512
constexpr size_t kRecordHeaderBytes = 16;                                 // per frame in the send buffer
constexpr size_t kFillerMaxBytes = 1502;
constexpr size_t kParamFrameBytes = 112;
constexpr size_t kBrightnessFrameBytes = 77;

// First row address of a screen (before the 16-bit wrap).
uint32_t RowBase(int screenNumber);
// An answer frame of a receiving card: its source begins 11:22:33. Judges only
// the captured bytes (any host on the LAN can broadcast a short frame).
bool IsCardAnswer(const uint8_t* frame, size_t captured);
// A frame that carries answerType in byte 12 (0 = any frame).
bool IsAnswerOfType(const uint8_t* frame, size_t captured, uint8_t answerType);

// Capacity of the send buffer for a W x H picture (the largest of the screens
// defined at Open is taken).
uint64_t SendCapacityFor(int width, int height);

// Room for the parameter records in front of a picture: the largest full
// parameter set with its record headers fits (checked where the set is built).
constexpr size_t kParamRecordBytes = 256 * 1024;

// Hands out room for the next frame of n bytes; null stops the frames.
using FrameRoom = uint8_t* (*)(void* context, size_t n);
// The row frames of a buffer (type 0x55 pictures, 0x56 coefficients) in wire
// order. E_PARAM when the buffer is smaller than its size says;
// E_BUFFEROVERFLOW when room refuses a frame.
HRESULT WriteRowFrames(const CSendBuf& entry, uint8_t typeByte, RepackFn repack, void* context,
                       FrameRoom room);
// The same from pixels laid out as the buffer's would be, kept elsewhere.
HRESULT WriteRowFrames(const CSendBuf& entry, const uint8_t* pixels, uint8_t typeByte, RepackFn repack,
                       void* context, FrameRoom room);

// The row frames of a filled buffer, built into the buffer itself (its frame
// area allocated once, at the first picture) so that sending them is all the
// link has left to do. PrepareRowFrames readies the area: false (none will be
// built, the link builds them) when it cannot be had, the buffer is smaller
// than its size says or the frames are more than PrebuiltFramesLimit bytes.
// BeginRowFrames marks them as coming, before the send thread can see the
// buffer; BuildRowFrames then writes them, each published as it is done (the
// send thread may follow), and ends the build: from the buffer's pixels, or
// from pixels (the buffer's size and layout) that the buffer was not filled
// with.
bool PrepareRowFrames(CSendBuf& entry);
void BeginRowFrames(CSendBuf& entry, uint8_t typeByte);
void BuildRowFrames(CSendBuf& entry, const uint8_t* pixels = nullptr);
uint64_t PrebuiltFramesLimit();

// Frames gathered for one transmission, each behind a 16-byte record header,
// in a buffer sized once. A frame that would not fit makes the buffer go out
// first, so nothing is written past its end and the order stays.
class CFrameBatch {
public:
    using Transmit = void (*)(void* context, const uint8_t* frame, size_t length);

    bool Allocate(size_t capacity);
    void Release();
    size_t Capacity() const { return m_capacity; }
    size_t Used() const { return m_used; }
    void Clear() { m_used = 0; }
    // Room for a frame of n bytes (plus its record header) now?
    bool Fits(size_t n) const { return m_used + kRecordHeaderBytes + n <= m_capacity; }
    // Reserves a frame of n bytes; null when it can never fit (n beyond the capacity).
    uint8_t* Append(size_t n, Transmit transmit, void* context);
    // Hands every gathered frame to transmit in order and empties the batch.
    void Flush(Transmit transmit, void* context);

private:
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_used = 0;
};

}  // namespace zk4

class CNIC final : public lt::CUnknownImpl<CNIC, CLinkWithoutSendingCard> {
public:
    explicit CNIC(SSenderState& state);
    ~CNIC() override;

    HRESULT Open(const void* target) override;
    HRESULT Close() override;
    HRESULT SendPicture(CSendBuf& entry, int withParams) override;
    HRESULT SendCorrectCoef(CSendBuf& entry) override;
    HRESULT SendControl(const CSendControl& entry, int noAnswer) override;
    HRESULT SendDelayPacket(const CDelayPacket& entry) override;
    HRESULT Receive(const uint8_t** frame, int* length, int port) override;
    HRESULT WaitAnswer(const uint8_t** frame, int* length, uint8_t answerType, uint32_t timeoutMs,
                       int port) override;
    HRESULT SendAndWait(const CSendControl& entry, const uint8_t** frame, int* length) override;

    // Reads answers from a capture opened elsewhere (a saved capture when
    // fuzzing the receive path) instead of an adapter; the link owns it.
    HRESULT OpenCapture(pcap_t* capture);

    // Frames that failed to go out since Open (a dead or refusing link).
    uint64_t FailedFrames() const { return m_failedFrames; }
    // Frames sent one at a time since Open because the link cannot take
    // batches (no packet socket on it, or the batched call refused there).
    uint64_t SingleFrames() const { return m_singleFrames; }
    // Whether frames go out in batches now, and past the queueing layer.
    bool SendsBatches() const { return m_socket.IsOpen(); }
    bool BypassesQueue() const { return m_socket.BypassesQueue(); }
    // The send queue's capacity fixed at Open: filler frames are cut by it.
    size_t SendCapacity() const { return m_capacity; }

private:
    HRESULT TryOpen(const std::string& device, std::string& error);
    // The row frames of a buffer: the ones built with it, else built here.
    HRESULT SendRows(CSendBuf& entry, uint8_t typeByte);
    // The parameter records of a picture of the parameter screen, read from
    // the engine's state under its lock; nothing is sent when one fails.
    HRESULT BuildParamRecords();
    // Room for the next frame of n bytes in the batch, sending the batch
    // first when it is full.
    uint8_t* FrameRoom(size_t n);
    // A frame kept elsewhere until the batch has gone (the parameter records).
    static void QueueFrame(void* self, const uint8_t* frame, size_t length);
    // Sends the batch and empties it; E_FAIL once a frame of the
    // transmission was lost.
    HRESULT FlushBatch();
    void SendBatch();
    // One frame to the adapter through libpcap, waiting a little while its
    // transmit queue is full.
    bool Inject(const uint8_t* frame, size_t length);
    void InjectOne(const uint8_t* frame, size_t length);
    // A refused frame is offered again for this long before it counts as lost.
    static constexpr int64_t kQueueFullWaitNs = 50'000'000;

    SSenderState& m_state;
    pcap_t* m_pcap = nullptr;
    // One picture at a time owns the parameter records (taken before m_txLock
    // and the state lock).
    std::mutex m_pictureLock;
    zk4::CFrameBatch m_params;
    // One transmission at a time: the send step and a command's direct sends
    // must never share the batch.
    std::mutex m_txLock;
    zk4::CTxBatch m_batch;
    zk4::CFrameSocket m_socket;
    size_t m_capacity = 0;
    zk4::RepackFn m_repack = zk4::BestRepack();
    uint64_t m_failedFrames = 0;
    uint64_t m_singleFrames = 0;
    bool m_batchFailed = false;
    // Receive state: the frame handed out stays valid until the next read.
    // Lock order: m_pictureLock, m_txLock, m_rxLock (each may be skipped).
    std::mutex m_rxLock;
    std::vector<uint8_t> m_rxFrame = std::vector<uint8_t>(65536);
};

// Factory of the Ethernet kind.
HRESULT CreateNicLink(SSenderState& state, lt::ComPtr<ICommunicator>& out);
