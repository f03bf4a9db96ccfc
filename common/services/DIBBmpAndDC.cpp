#include "zk4common/DIBBmpAndDC.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <new>

namespace {

constexpr int32_t kMaxSide = 32767;  // the painter's coordinate limit
constexpr int64_t kMaxBytes = int64_t(512) << 20;

}  // namespace

CDIBBmpAndDC::CDIBBmpAndDC() = default;

CDIBBmpAndDC::~CDIBBmpAndDC() {
    Destroy();
}

int32_t CDIBBmpAndDC::Create(QPaintDevice*, const BITMAPINFOHEADER* info) {
    Destroy();
    if (!info || info->biCompression != 0 || info->biPlanes != 1 ||
        (info->biBitCount != 32 && info->biBitCount != 24))
        return 0;
    const int64_t width = info->biWidth;
    const int64_t height = info->biHeight < 0 ? -int64_t(info->biHeight) : int64_t(info->biHeight);
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return 0;
    const int64_t stride = (width * (info->biBitCount / 8) + 3) & ~int64_t(3);
    if (stride * height > kMaxBytes) return 0;

    m_bits.reset(new (std::nothrow) uint8_t[size_t(stride * height)]());
    if (!m_bits) return 0;
    const QImage::Format format = info->biBitCount == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
    m_image = std::make_unique<QImage>(m_bits.get(), int(width), int(height), qsizetype(stride), format);
    if (m_image->isNull()) {
        Destroy();
        return 0;
    }
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_image.get())) {
        Destroy();
        return 0;
    }
    // The flip lands a hair short of the bottom edge: the raster engine puts
    // an aliased line at y on the row it rounds y' down to, an area on the
    // rows its pixel centres cover, and both then meet the mirrored row.
    // (A single drawPoint rounds the other way and lands one row off.)
    if (info->biHeight > 0) m_painter->setTransform(QTransform(1, 0, 0, -1, 0, qreal(height) - 1.0 / 256));
    m_header = *info;
    m_stride = int32_t(stride);
    return 1;
}

int32_t CDIBBmpAndDC::Create(QPaintDevice* compatible, int32_t width, int32_t height) {
    if (height <= 0) {
        Destroy();
        return 0;
    }
    BITMAPINFOHEADER info;
    info.biSize = 40;
    info.biPlanes = 1;
    info.biWidth = width;
    info.biHeight = -height;
    info.biBitCount = 32;
    return Create(compatible, &info);
}

void CDIBBmpAndDC::Destroy() {
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_painter.reset();
    m_image.reset();
    m_bits.reset();
    m_header = BITMAPINFOHEADER{};
    m_stride = 0;
}
