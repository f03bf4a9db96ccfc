// Screens and their picture pools.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "SendData.h"
#include "lt/hresult.h"
#include "ltplatform/diag/Diag.h"
#include "zk4common/AllotypeSender.h"

class CScreen;

// Free picture buffers of one screen. Unbounded: a new buffer is made whenever
// none is free, so pictures never fail for lack of buffers.
class CBufPool {
public:
    CBufPool(CScreen& screen, size_t bufferBytes) : m_screen(screen), m_bufferBytes(bufferBytes) {}

    // The first free buffer, or a new one; its width and height are set from
    // the screen (swapped for connection styles 2 and 3). Null on out of memory.
    std::unique_ptr<CSendBuf> Take();
    // Back to the end of the free list.
    void GiveBack(std::unique_ptr<CSendBuf> buffer);
    void Empty();
    size_t FreeCount();
    size_t BufferBytes() const { return m_bufferBytes; }

private:
    CScreen& m_screen;
    size_t m_bufferBytes;
    std::mutex m_lock;
    std::vector<std::unique_ptr<CSendBuf>> m_free;
};

class CScreen {
public:
    // Largest width or height of a screen.
    static constexpr int kMaxSide = 0x100000;
    // Largest pixel count of one picture (width x height): 64 Mpixel, 256 MB a
    // buffer. Bounds the allocation a bad size could ask for.
    static constexpr uint64_t kMaxPixels = uint64_t(1) << 26;

    CScreen(int number, int width, int height, int virtualType, int connectionStyle);
    // Waits for a copy into one of its buffers still under way.
    ~CScreen();

    // Picture size as sent: the turned styles swap width and height.
    int SentWidth() const { return m_connectionStyle >= 2 ? m_height : m_width; }
    int SentHeight() const { return m_connectionStyle >= 2 ? m_width : m_height; }

    // Copies the caller's W x H pixels into buffer by the connection style,
    // then applies the hollow processing (m_fillLock or the state lock held).
    void FillBuffer(CSendBuf& buffer, const uint32_t* pixels) const;
    // Whether FillBuffer copies the pixels unchanged (same lock).
    bool FillsUnchanged() const { return (m_connectionStyle < 1 || m_connectionStyle > 3) && !m_hollowFlag; }
    // Hollow processing of a filled buffer: each row of a band with runs gets
    // its lit pixels packed against its end and its count in the row mask.
    void ApplyHollow(CSendBuf& buffer) const;

    int m_number;
    int m_width;
    int m_height;
    int m_virtualType;
    int m_connectionStyle;
    // Hollow (irregular) screens: while set and areas exist, each picture's
    // rows are packed and masked; the areas come with Zk4SetScreenHollow.
    int m_hollowFlag = 0;
    std::vector<SLine> m_hollowLines;  // the engine's own copy of the caller's
    int m_reserved = 0;
    std::unique_ptr<CBufPool> m_pool;
    // Pictures the full queue refused, and the gate that logs them once a second.
    std::atomic<uint64_t> m_refused{0};
    lt::diag::CRateGate m_refusedLog;
    // Held by a picture's copy, which runs without the state lock so the send
    // thread never waits for it; whoever changes what the copy reads (style,
    // hollow areas) holds it too, after the state lock.
    std::mutex m_fillLock;
};
