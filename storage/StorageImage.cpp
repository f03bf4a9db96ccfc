#include "StorageImage.h"

#include <algorithm>
#include <cstring>

#include "lt/endian.h"
#include "zk4common/AllotypeSender.h"

namespace lt::storage {

namespace {

uint8_t SumOf(const uint8_t* bytes, size_t n) {
    unsigned sum = 0;
    for (size_t i = 0; i < n; ++i) sum += bytes[i];
    return uint8_t(sum);
}

}  // namespace

bool CardLayout(const CRcvCardInfo& card, SCardLayout& out) {
    const uint32_t page = card.GetPageSize();
    if (page != 2048 && page != 4096) return false;
    if (card.GetWidth() <= 0 || card.GetHeight() <= 0) return false;
    out.pageBytes = page;
    out.pixelBytes = uint64_t(card.GetWidth()) * uint64_t(card.GetHeight()) * 3;
    out.pictureBytes = (out.pixelBytes + kPictureHeaderBytes + page - 1) / page * page;
    return out.pictureBytes <= card.GetTotalSize();
}

void OrientFrame(const uint32_t* frame, int width, int height, int direction, uint32_t* out) {
    const size_t w = size_t(std::max(width, 0)), h = size_t(std::max(height, 0));
    const size_t n = w * h;
    switch (direction) {
        case 1:
            for (size_t k = 0; k < n; ++k) out[k] = frame[n - 1 - k];
            break;
        case 2:
            // Row i is column i read from the bottom row up.
            for (size_t i = 0; i < w; ++i)
                for (size_t j = 0; j < h; ++j) out[i * h + j] = frame[(h - 1 - j) * w + i];
            break;
        case 3:
            // Row i is column w - 1 - i read from the top down.
            for (size_t i = 0; i < w; ++i)
                for (size_t j = 0; j < h; ++j) out[i * h + j] = frame[j * w + (w - 1 - i)];
            break;
        default:
            std::memcpy(out, frame, n * 4);
            break;
    }
}

void CImageSplitter::Init(int width, int height, const std::vector<CRcvCardInfo>& cards) {
    m_width = width;
    m_height = height;
    m_rects.clear();
    m_images.clear();
    for (const CRcvCardInfo& c : cards) {
        m_rects.push_back({c.GetX(), c.GetY(), c.GetWidth(), c.GetHeight()});
        SFlashImage image;
        image.rowBytes = uint32_t(c.GetWidth()) * 3;
        image.pixels.assign(size_t(c.GetWidth()) * size_t(c.GetHeight()) * 3, 0);
        m_images.push_back(std::move(image));
    }
}

void CImageSplitter::Split(uint32_t* buffer, bool hollow, const CAllotypeSenderRegion* region,
                           uint32_t durationMs) {
    if (hollow && region)
        region->DoMoveBufferToLeftOrRight(1, buffer, size_t(m_width) * size_t(m_height) * 4, m_width,
                                          m_height, nullptr, 0);
    const auto* source = reinterpret_cast<const uint8_t*>(buffer);
    for (size_t i = 0; i < m_rects.size(); ++i) {
        const SRect& r = m_rects[i];
        SFlashImage& image = m_images[i];
        image.durationMs = durationMs;
        std::fill(image.pixels.begin(), image.pixels.end(), 0);
        const int64_t left = std::max<int64_t>(r.x, 0), right = std::min<int64_t>(r.x + r.width, m_width);
        const int64_t top = std::max<int64_t>(r.y, 0), bottom = std::min<int64_t>(r.y + r.height, m_height);
        if (left >= right || top >= bottom) continue;
        for (int64_t row = top; row < bottom; ++row) {
            const uint8_t* from = source + (size_t(row) * size_t(m_width) + size_t(left)) * 4;
            uint8_t* to =
                image.pixels.data() + (size_t(row - r.y) * size_t(r.width) + size_t(left - r.x)) * 3;
            for (int64_t col = left; col < right; ++col, from += 4, to += 3) std::memcpy(to, from, 3);
        }
    }
}

CImageWriter::CImageWriter(const CRcvCardInfo& card, const SCardLayout& layout, uint8_t port,
                           IStoragePageSink* sink)
    : m_layout(layout), m_card(card.GetIndex()), m_height(card.GetHeight()), m_port(port), m_sink(sink) {}

void CImageWriter::Restart() {
    m_pictures = 0;
    m_nextPage = 1;
}

void CImageWriter::Queue(int32_t page) {
    m_sink->QueuePage(m_port, m_card, page, m_page, m_layout.pageBytes);
}

void CImageWriter::WritePicture(const SFlashImage& image) {
    const uint32_t page = m_layout.pageBytes;
    std::memset(m_page, 0, page);
    lt::WriteBE16(m_page, 1);
    lt::WriteBE32(m_page + 2, image.rowBytes);
    lt::WriteBE32(m_page + 6, image.durationMs);
    m_page[31] = SumOf(m_page, 31);
    for (uint32_t k = 1; k < 4; ++k) std::memcpy(m_page + 32 * k, m_page, 32);

    const uint8_t* pixels = image.pixels.data();
    uint64_t remaining = image.pixels.size();
    size_t n = size_t(std::min<uint64_t>(remaining, page - kPictureHeaderBytes));
    std::memcpy(m_page + kPictureHeaderBytes, pixels, n);
    Queue(m_nextPage++);
    pixels += n;
    remaining -= n;
    while (remaining > 0) {
        n = size_t(std::min<uint64_t>(remaining, page));
        if (n < page) std::memset(m_page, 0, page);
        std::memcpy(m_page, pixels, n);
        Queue(m_nextPage++);
        pixels += n;
        remaining -= n;
    }
    ++m_pictures;
}

void CImageWriter::WriteHeaderPage(int32_t lineMax) {
    uint8_t block[kCardHeaderBlockBytes] = {};
    lt::WriteBE16(block, 1);
    lt::WriteBE16(block + 2, uint16_t(lineMax));
    lt::WriteBE16(block + 4, uint16_t(m_height));
    lt::WriteBE32(block + 7, m_pictures);
    lt::WriteBE32(block + 11, uint32_t(m_layout.pictureBytes));
    block[255] = SumOf(block, 255);
    for (uint32_t at = 0; at < m_layout.pageBytes; at += kCardHeaderBlockBytes)
        std::memcpy(m_page + at, block, kCardHeaderBlockBytes);
    Queue(0);
}

}  // namespace lt::storage
