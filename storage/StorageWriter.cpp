/*
 * Records screen frames onto the receiving cards, with one image writer per card and one send
 * queue they all share. Init copies the screen's geometry and its cards, shifted by the offsets,
 * and starts the queue. Begin then erases the cards and polls them, Frame turns the pixels into
 * m_work, splits them and hands each writer its card's picture, and End adds the header pages and
 * marks the queue finished.
 */
#include "StorageWriter.h"

#include <algorithm>
#include <cstring>

#include "StorageWaits.h"
#include "ltplatform/clock/Clock.h"
#include "zk4common/AllotypeSender.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::storage {

namespace {

constexpr uint32_t kAfterEraseMs = 500;
constexpr uint32_t kErasePollMs = 200;
constexpr size_t kDetectBufferBytes = 2048;
constexpr int kDetectPort = 255;

// Added in 64 bits, so the sum cannot overflow before it is clamped: INT32_MAX moved by 10 stays
// INT32_MAX.
int32_t Moved(int32_t at, int32_t offset) {
    return int32_t(std::clamp<int64_t>(int64_t(at) + offset, INT32_MIN, INT32_MAX));
}

}  // namespace

HRESULT CreateStorageWriter(CScrnInfo* screen, QObject* window, int32_t rightOffset, int32_t downOffset,
                            uint8_t port, IStorageWriter** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* writer = new CStorageWriter;
    const HRESULT hr = writer->Init(port, screen, window, rightOffset, downOffset);
    if (LT_FAILED(hr)) {
        writer->Release();
        return hr;
    }
    *out = writer;
    return S_OK;
}

CStorageWriter::~CStorageWriter() {
    // Stopped while the writers and cards still exist, since members are destroyed only after this
    // body.
    m_queue.Stop();
}

HRESULT CStorageWriter::Init(uint8_t port, CScrnInfo* screen, QObject* window, int32_t rightOffset,
                             int32_t downOffset) {
    if (!screen || screen->GetRcvCardCount() <= 0) return E_FAIL;
    if (screen->GetWidth() <= 0 || screen->GetHeight() <= 0) return E_FAIL;
    // Every card is checked before anything is allocated.
    std::vector<SCardLayout> layouts;
    for (int i = 0; i < screen->GetRcvCardCount(); ++i) {
        const CRcvCardInfo* card = screen->GetRcvCardInfo(i);
        SCardLayout layout;
        if (!card || card->GetSectionSize() == 0 || !CardLayout(*card, layout)) return E_FAIL;
        // Kept in card order, so that one index finds a card, its layout and its writer.
        layouts.push_back(layout);
    }

    m_lineDirection = screen->GetLineDirection();
    m_screenWidth = screen->GetWidth();
    m_screenHeight = screen->GetHeight();
    m_lineMax = screen->GetScrnMaxCol();
    m_hollow = screen->IsNeedHollow() != 0;
    m_region = screen->GetSenderRegion();
    m_port = port;
    m_frames = 0;
    m_width = m_screenWidth;
    m_height = m_screenHeight;
    // These two directions turn the picture: a 64 x 32 screen gets a work buffer 32 wide and 64
    // high.
    if (m_lineDirection == 2 || m_lineDirection == 3) std::swap(m_width, m_height);
    m_work.assign(size_t(m_width) * size_t(m_height), 0);

    std::vector<int32_t> indexes;
    for (int i = 0; i < screen->GetRcvCardCount(); ++i) {
        CRcvCardInfo card = *screen->GetRcvCardInfo(i);
        // Offsets are any 32-bit number: a card moved past the range's end
        // stays there, wholly outside the frame.
        card.SetX(Moved(card.GetX(), rightOffset));
        card.SetY(Moved(card.GetY(), downOffset));
        m_cards.push_back(card);
        indexes.push_back(card.GetIndex());
    }
    // Runs once m_cards has its final size, because growing the vector could move its elements and
    // end references to them.
    for (size_t i = 0; i < m_cards.size(); ++i)
        m_writers.push_back(std::make_unique<CImageWriter>(m_cards[i], layouts[i], m_port, &m_queue));
    if (LT_FAILED(m_queue.Start(indexes, window))) return E_FAIL;
    m_splitter.Init(m_width, m_height, m_cards);
    return S_OK;
}

HRESULT CStorageWriter::Begin(uint32_t count) {
    m_queue.SetFinished(false);
    struct SWatch {
        int32_t card;
        bool done = false;
    };
    std::vector<SWatch> watched;
    int64_t allowedMs = 0;
    for (auto& w : m_writers) {
        w->Restart();
        const SCardLayout& layout = w->Layout();
        // w refers into the vector, so its address gives the card's index. Init refused a section
        // size of 0, the divisor below; the division rounds up, so 13 pictures of 2048 bytes in
        // sections of 131072 make 1 block.
        const uint64_t erase = m_cards[&w - m_writers.data()].GetSectionSize();
        // The header page counts as a picture.
        const uint64_t blocks = (layout.pictureBytes * (uint64_t(count) + 1) + erase - 1) / erase;
        // The cards share one deadline, set by the largest erase: 10 blocks allow 3020 ms.
        allowedMs = std::max<int64_t>(allowedMs, int64_t(2 * blocks + 3000));
        const HRESULT hr =
            Zk4StroageErase(m_port, w->CardIndex(), 0, int(std::min<uint64_t>(blocks, 0xFFFF)));
        if (LT_FAILED(hr)) return hr;
        watched.push_back({w->CardIndex()});
    }
    Wait(kAfterEraseMs);
    const int64_t start = lt::MonotonicMs();
    HRESULT status = S_OK;
    std::vector<uint8_t> answer(kDetectBufferBytes);
    for (;;) {
        bool left = false;
        for (SWatch& card : watched) {
            if (card.done) continue;
            // Cleared each time, so a card that fills nothing in is not judged by the previous
            // card's state.
            std::fill(answer.begin(), answer.end(), 0);
            status = Zk4Ctrl_DetectRcvCardEx2(card.card, answer.data(), kDetectPort);
            const uint8_t state = answer[kEraseStateByte] & 0xF0;
            if (LT_SUCCEEDED(status) && state == 0x20) {
                card.done = true;
                continue;
            }
            if (state == 0x30) return E_FAIL;
            left = true;
        }
        // Tested only after a round over the cards, so the deadline never cuts a round short.
        if (!left || lt::MonotonicMs() - start > allowedMs) break;
        Wait(kErasePollMs);
    }
    m_announced = count;
    return status;
}

HRESULT CStorageWriter::Frame(const uint8_t* bits, uint64_t bytes, int64_t, uint32_t durationMs) {
    // Measured before turning, 4 bytes a pixel: 32 x 20 needs 2560. Longer input is accepted and
    // its tail ignored.
    const uint64_t needed = uint64_t(m_screenWidth) * uint64_t(m_screenHeight) * 4;
    if (!bits || bytes < needed) return kShortFrame;
    // A frame at an address pixels cannot be read from is copied once.
    std::vector<uint32_t> frame;
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(bits);
    if (reinterpret_cast<uintptr_t>(bits) % alignof(uint32_t) != 0) {
        frame.resize(size_t(needed / 4));
        std::memcpy(frame.data(), bits, size_t(needed));
        pixels = frame.data();
    }
    OrientFrame(pixels, m_screenWidth, m_screenHeight, m_lineDirection, m_work.data());
    m_splitter.Split(m_work.data(), m_hollow, m_region, durationMs);
    for (size_t i = 0; i < m_writers.size(); ++i) m_writers[i]->WritePicture(m_splitter.Image(i));
    ++m_frames;
    return S_OK;
}

HRESULT CStorageWriter::End() {
    for (auto& w : m_writers) w->WriteHeaderPage(m_lineMax);
    // Set after the header pages are queued, so the queue is not marked finished while they are
    // still to come.
    m_queue.SetFinished(true);
    return S_OK;
}

}  // namespace lt::storage
