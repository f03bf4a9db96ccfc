// CDIBBmpAndDC: a 32-bit (or 24-bit) bitmap whose pixels are addressable as
// memory, with a painter drawing into the same memory: frames and test
// pictures are drawn with QPainter and read or written as bytes.
//
// 32-bit pixels are bytes B, G, R, A; 24-bit pixels B, G, R, rows padded to
// multiples of 4 bytes. A negative header height is top-down (memory row 0 is
// the picture's top); a positive one bottom-up: memory row 0 is the picture's
// bottom, and the painter draws through a vertical flip so that what it draws
// at y 0 still lands at the picture's top (lines, rectangles, fills, text
// and images; a single drawPoint lands one row off: write such pixels in
// memory or fill a 1 x 1 rectangle).
//
// One thread at a time; the painter is the caller's to use on that thread.
#pragma once

#include <cstdint>
#include <memory>

#include "lt/compat.h"
#include "zk4common_export.h"

class QImage;
class QPainter;
class QPaintDevice;

class ZK4COMMON_EXPORT CDIBBmpAndDC {
public:
    CDIBBmpAndDC();
    CDIBBmpAndDC(const CDIBBmpAndDC&) = delete;
    CDIBBmpAndDC& operator=(const CDIBBmpAndDC&) = delete;
    virtual ~CDIBBmpAndDC();

    // A zeroed bitmap of the header's format: uncompressed, 1 plane, 24 or 32
    // bits, width and height other than 0 and within 32767, at most 512 MB.
    // Any object held is destroyed first. The context is accepted for the
    // callers' sake and not needed. 1 on success, 0 when the format is
    // refused or the memory cannot be had (the object is then empty).
    int32_t Create(QPaintDevice* compatible, const BITMAPINFOHEADER* info);
    // A top-down 32-bit bitmap: the header's height is minus the given one.
    int32_t Create(QPaintDevice* compatible, int32_t width, int32_t height);
    // Ends the painter and frees the pixels; an empty object stays empty.
    void Destroy();

    QPainter* GetDC() const { return m_painter.get(); }
    QImage* GetBitmap() const { return m_image.get(); }
    uint8_t* GetBmpBits() const { return m_bits.get(); }
    const BITMAPINFOHEADER& GetBmpHeader() const { return m_header; }
    int32_t GetWidth() const { return m_header.biWidth; }
    int32_t GetHeight() const { return m_header.biHeight < 0 ? -m_header.biHeight : m_header.biHeight; }
    // Bytes from one memory row to the next.
    int32_t GetStride() const { return m_stride; }

private:
    std::unique_ptr<uint8_t[]> m_bits;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<QPainter> m_painter;
    BITMAPINFOHEADER m_header;
    int32_t m_stride = 0;
};
