// The storage image a receiving card plays from: page 0 a header page with
// the picture count, then the pictures one after another, each a 128-byte
// header, the card's pixels (3 bytes each) and zeros to its last page's end.
// The controller reads every byte, so none of them may move.
#pragma once

#include <cstdint>
#include <vector>

#include "lt/hresult.h"
#include "zk4common/RcvCardsInfo.h"

class CAllotypeSenderRegion;

namespace lt::storage {

constexpr uint32_t kMaxPageBytes = 4096;
constexpr uint32_t kPictureHeaderBytes = 128;
constexpr uint32_t kCardHeaderBlockBytes = 256;

// Sizes of one card's image, all in 64 bits so no card overflows them.
struct SCardLayout {
    uint32_t pageBytes = 0;
    uint64_t pixelBytes = 0;    // W x H x 3
    uint64_t pictureBytes = 0;  // pixels and header rounded up to whole pages
    uint64_t PagesPerPicture() const { return pictureBytes / pageBytes; }
};
// False for a card no picture can be written to: pages other than 2048 or
// 4096 bytes (the page write takes no other), no width or height, or a
// picture larger than its flash.
bool CardLayout(const CRcvCardInfo& card, SCardLayout& out);

// Copies a w x h frame into out turned as the screen's line direction says:
// 0 as it is, 1 by 180 degrees, 2 clockwise and 3 counter-clockwise (both h
// wide and w high).
void OrientFrame(const uint32_t* frame, int width, int height, int direction, uint32_t* out);

// One card's picture of the current frame.
struct SFlashImage {
    uint32_t rowBytes = 0;
    uint32_t durationMs = 0;
    std::vector<uint8_t> pixels;
};

// Cuts the oriented frame into one picture per card, in the card list's order.
class CImageSplitter {
public:
    // The cards' rectangles in the buffer's orientation, offsets applied.
    void Init(int width, int height, const std::vector<CRcvCardInfo>& cards);
    // A hollow screen's frame is packed to the right end first (region may be null).
    void Split(uint32_t* buffer, bool hollow, const CAllotypeSenderRegion* region, uint32_t durationMs);
    size_t Count() const { return m_images.size(); }
    const SFlashImage& Image(size_t i) const { return m_images[i]; }

private:
    struct SRect {
        int64_t x, y, width, height;
    };
    int m_width = 0, m_height = 0;
    std::vector<SRect> m_rects;
    std::vector<SFlashImage> m_images;
};

// Where built pages go: the send queue, or a counting sink.
class IStoragePageSink {
public:
    virtual HRESULT QueuePage(uint8_t port, int32_t card, int32_t page, const uint8_t* data,
                              uint32_t length) = 0;

protected:
    ~IStoragePageSink() = default;
};

// Builds one card's pages into its sink.
class CImageWriter {
public:
    CImageWriter(const CRcvCardInfo& card, const SCardLayout& layout, uint8_t port, IStoragePageSink* sink);

    // A new recording: pictures from page 1 on.
    void Restart();
    void WritePicture(const SFlashImage& image);
    // Page 0, written last since only now the count is known.
    void WriteHeaderPage(int32_t lineMax);

    uint32_t Pictures() const { return m_pictures; }
    const SCardLayout& Layout() const { return m_layout; }
    int32_t CardIndex() const { return m_card; }

private:
    void Queue(int32_t page);

    SCardLayout m_layout;
    int32_t m_card;
    int32_t m_height;
    uint8_t m_port;
    IStoragePageSink* m_sink;
    uint32_t m_pictures = 0;
    int32_t m_nextPage = 1;
    uint8_t m_page[kMaxPageBytes] = {};
};

}  // namespace lt::storage
