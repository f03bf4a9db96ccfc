// The batched transmit side of the raw Ethernet link: frames gathered into a
// message vector and handed to the kernel many at a time through a packet
// socket that only sends.
#pragma once

#include <sys/socket.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zk4 {

// Frames per kernel call.
constexpr size_t kBatchFrames = 64;
// Room of one frame in the batch: the largest frame (a 1514-byte filler)
// rounded up to whole cache lines.
constexpr size_t kSlotBytes = 1536;

// Up to kBatchFrames frames: each either built in its own slot of the batch
// (the repack writes there, nothing is copied again) or referring to bytes
// kept elsewhere until the batch has gone.
class CTxBatch {
public:
    bool Allocate();
    void Release();
    bool IsAllocated() const { return m_slots != nullptr; }
    size_t Count() const { return m_count; }
    bool Full() const { return m_count == kBatchFrames; }
    void Clear() { m_count = 0; }
    // The slot for a frame of n bytes (n <= kSlotBytes, the batch not full).
    uint8_t* Slot(size_t n);
    // A frame kept by the caller (the batch not full).
    void Refer(const uint8_t* frame, size_t n);
    mmsghdr* Messages() { return m_messages; }
    const uint8_t* Frame(size_t i) const { return static_cast<const uint8_t*>(m_iov[i].iov_base); }
    size_t Length(size_t i) const { return m_iov[i].iov_len; }

private:
    struct SFree {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, SFree> m_slots;
    size_t m_count = 0;
    iovec m_iov[kBatchFrames] = {};
    mmsghdr m_messages[kBatchFrames] = {};
};

// A queueing discipline someone set on the adapter (a root qdisc of its own
// handle; the kernel's defaults have handle 0). Such an adapter keeps it: its
// frames are not sent past it. False when it cannot be told.
bool HasOwnQueueingDiscipline(int ifindex);

// A packet socket bound to one adapter that sends whole frames and receives
// nothing. Past the queueing layer where the adapter has only the default one.
class CFrameSocket {
public:
    CFrameSocket() = default;
    ~CFrameSocket() { Close(); }
    CFrameSocket(const CFrameSocket&) = delete;
    CFrameSocket& operator=(const CFrameSocket&) = delete;

    // False (errno set) when the adapter cannot be reached this way.
    bool Open(const std::string& device);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    bool BypassesQueue() const { return m_bypass; }
    // Sends messages[0, count): how many went, or -1 with errno for the first
    // one. With wait, a send buffer still full of the link's own frames is
    // waited on, as a blocking send waits, for kRoomWaitMs at most (then
    // EAGAIN); without, nothing waits.
    int Send(mmsghdr* messages, size_t count, bool wait);
    static constexpr int kRoomWaitMs = 2000;

private:
    int m_fd = -1;
    bool m_bypass = false;
};

// An error after which the link cannot take batches at all (the call is
// missing or refused here), as opposed to one about a frame or the queue.
bool IsBatchUnsupported(int error);

}  // namespace zk4
