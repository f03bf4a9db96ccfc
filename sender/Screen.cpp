/*
 * Turns the caller's pixels into the orientation and row packing that the link sends, and recycles
 * the buffers that hold them. A buffer leaves CBufPool::Take with the sent size stamped on it, is
 * filled by FillBuffer, which ends in the hollow step, and returns through GiveBack. Take has to
 * come first, because the hollow step works from the stamped size.
 */
#include "Screen.h"

#include <algorithm>
#include <cstring>
#include <new>

// One buffer size serves all styles, since turning swaps the sides but keeps the product: 128 x 64
// needs 32768 bytes either way.
CScreen::CScreen(int number, int width, int height, int virtualType, int connectionStyle)
    : m_number(number),
      m_width(width),
      m_height(height),
      m_virtualType(virtualType),
      m_connectionStyle(connectionStyle),
      m_pool(std::make_unique<CBufPool>(*this, size_t(uint64_t(width) * uint64_t(height) * 4))) {}

CScreen::~CScreen() {
    std::lock_guard<std::mutex> fill(m_fillLock);
}

void CScreen::FillBuffer(CSendBuf& buffer, const uint32_t* src) const {
    const size_t w = size_t(m_width), h = size_t(m_height), count = w * h;
    uint32_t* dst = reinterpret_cast<uint32_t*>(buffer.m_pixels.get());
    switch (m_connectionStyle) {
        case 1:  // turned by 180 degrees
            for (size_t i = 0; i < count; ++i) dst[i] = src[count - 1 - i];
            break;
        case 2:  // clockwise: buffer row x is source column x read from the bottom up
            // A 3 x 2 source 0 1 2 / 3 4 5 becomes the 2 x 3 picture 3 0 / 4 1 / 5 2.
            for (size_t x = 0; x < w; ++x)
                for (size_t j = 0; j < h; ++j) dst[x * h + j] = src[(h - 1 - j) * w + x];
            break;
        case 3:  // counter-clockwise: buffer row k is source column W-1-k read downwards
            // The same source becomes 2 5 / 1 4 / 0 3 here.
            for (size_t k = 0; k < w; ++k)
                for (size_t j = 0; j < h; ++j) dst[k * h + j] = src[j * w + (w - 1 - k)];
            break;
        default:
            if (count) std::memcpy(dst, src, count * 4);
            break;
    }
    ApplyHollow(buffer);
}

void CScreen::ApplyHollow(CSendBuf& buffer) const {
    if (!m_hollowFlag) {
        buffer.m_hollowMark = 0;
        return;
    }
    // A hollow screen without areas keeps each buffer's last mask.
    if (m_hollowLines.empty()) return;
    const int width = std::max(buffer.m_width, 0), height = std::max(buffer.m_height, 0);
    if (uint64_t(width) * uint64_t(height) * 4 > buffer.m_pixelBytes) return;
    // The mask outlives a picture in its reused buffer, so old counts must go before packing.
    std::fill_n(buffer.m_rowMask.get(), std::min(height, CSendBuf::kRowMaskRows), uint16_t(0));
    CAllotypeSenderRegion::PackRows(m_hollowLines, true, buffer.m_pixels.get(), width, height,
                                    buffer.m_rowMask.get(), CSendBuf::kRowMaskRows);
    buffer.m_hollowMark = 1;
}

std::unique_ptr<CSendBuf> CBufPool::Take() {
    std::unique_ptr<CSendBuf> buffer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_free.empty()) {
            buffer = std::move(m_free.front());
            m_free.erase(m_free.begin());
        }
    }
    if (!buffer) {
        try {
            buffer = std::make_unique<CSendBuf>(m_screen.m_number, m_bufferBytes);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    buffer->m_width = m_screen.SentWidth();
    buffer->m_height = m_screen.SentHeight();
    buffer->m_framesType = 0;
    return buffer;
}

void CBufPool::GiveBack(std::unique_ptr<CSendBuf> buffer) {
    // The wait comes before the lock, so a long build does not hold up Take.
    if (!buffer) return;
    // Not to be taken again while its producer still writes its frames.
    buffer->WaitBuilt();
    std::lock_guard<std::mutex> guard(m_lock);
    m_free.push_back(std::move(buffer));
}

void CBufPool::Empty() {
    // Declared before the guard and so destroyed after it: the buffers are freed with the pool
    // unlocked.
    std::vector<std::unique_ptr<CSendBuf>> gone;
    std::lock_guard<std::mutex> guard(m_lock);
    gone.swap(m_free);
}

size_t CBufPool::FreeCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_free.size();
}
