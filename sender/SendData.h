// The entries of the engine's send queue. The queue owns its entries; the
// send step owns the one it took until it gives it back or destroys it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"

enum ESendDataKind : int {
    SEND_KIND_PICTURE = 0,
    SEND_KIND_COEF = 1,
    SEND_KIND_CONTROL = 2,
    SEND_KIND_DELAY = 3,
};

class CSendData {
public:
    explicit CSendData(int kind) : m_kind(kind) {}
    virtual ~CSendData() = default;
    CSendData(const CSendData&) = delete;
    CSendData& operator=(const CSendData&) = delete;

    int m_kind;
};

// A picture buffer of one screen's pool, in the wire's orientation.
class CSendBuf final : public CSendData {
public:
    static constexpr int kRowMaskRows = 32768;

    // pixelBytes must be width x height x 4 of the screen (already bounded by
    // the screen's limits); the pixels are allocated once and not cleared.
    CSendBuf(int screenNumber, size_t pixelBytes);
    // Waits for a producer still building its row frames (see m_building).
    ~CSendBuf() override;

    // The row frames built so far (acquire: the bytes of each are written).
    size_t BuiltFrames() const { return m_frameCount.load(std::memory_order_acquire); }
    // Whether more frames are still to come. Read it before BuiltFrames: once
    // it answers false, BuiltFrames is final.
    bool Building() const { return m_building.load(std::memory_order_acquire); }
    // Returns once no producer builds into the buffer any more.
    void WaitBuilt() const { m_building.wait(true, std::memory_order_acquire); }

    int m_screenNumber;
    // Of the picture as sent (swapped for the turned connection styles).
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<uint8_t[]> m_pixels;
    size_t m_pixelBytes;
    // 1 when m_rowMask is valid for this picture (hollow screens).
    int m_hollowMark = 0;
    // Per row the number of lit pixels of a hollow screen; 0 = row not sent.
    std::unique_ptr<uint16_t[]> m_rowMask;
    // The row frames of the picture (in wire order, one per slot of the
    // frame stride), built on the producer's thread right after it was
    // queued, while the send thread already sends the first ones: the send
    // thread only hands them to the kernel. Of frame type m_framesType, 0
    // when none are built and the link builds them itself.
    std::unique_ptr<uint8_t[]> m_frames;
    std::unique_ptr<uint16_t[]> m_frameLengths;
    size_t m_frameRoom = 0;  // frames the area holds
    std::atomic<size_t> m_frameCount{0};
    uint8_t m_framesType = 0;
    // Set while a producer builds the frames of a queued buffer: whoever
    // destroys the buffer or gives it back to its pool meanwhile (a dropped
    // or cleared picture, a link that did not send it) waits for the build,
    // which takes no lock.
    std::atomic<bool> m_building{false};
};

// A command packet behind the 12-byte address header of the raw Ethernet link.
class CSendControl final : public CSendData {
public:
    static constexpr size_t kHeaderBytes = 12;
    static constexpr uint8_t kAllPorts = 255;

    // Builds the frame: destination 11:22:33:44:55:66, source 22:22:33:44:55:66,
    // then the caller's packet (its command code lands in frame byte 12).
    // Throws std::bad_alloc like any allocation; callers map it to a status.
    CSendControl(const void* packet, size_t length, uint8_t port = kAllPorts);

    // The whole frame: 12 address bytes, then the command packet.
    const uint8_t* Packet() const { return m_packet.data(); }
    size_t Length() const { return m_packet.size(); }
    // The command packet alone (the serial link sends it without addresses).
    const uint8_t* Command() const { return m_packet.data() + kHeaderBytes; }
    size_t CommandLength() const { return m_packet.size() - kHeaderBytes; }

    std::vector<uint8_t> m_packet;
    uint8_t m_port;
};

// Filler frames of a given byte count (a pause on the cards' side).
class CDelayPacket final : public CSendData {
public:
    explicit CDelayPacket(uint32_t byteCount) : CSendData(SEND_KIND_DELAY), m_byteCount(byteCount) {}
    uint32_t m_byteCount;
};

namespace zk4 {
// The link's frame addresses.
inline constexpr uint8_t kCardMac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
inline constexpr uint8_t kHostMac[6] = {0x22, 0x22, 0x33, 0x44, 0x55, 0x66};
}  // namespace zk4
