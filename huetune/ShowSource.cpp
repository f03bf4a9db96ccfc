/*
 * Draws test pictures into a canvas of 32-bit pixels and lends that canvas to a reader. SetSize
 * creates the canvas and makes the logo available; the drawing calls then overwrite the canvas in
 * place. They share one recursive lock, which LockFrame leaves held until UnlockFrame, so a reader
 * does not see a half-drawn picture.
 */
#include "ShowSource.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <mutex>

namespace lt::huetune {

namespace {
// The rectangle cut to a canvas of width x height; false when nothing is left.
bool Clip(int64_t x, int64_t y, int64_t w, int64_t h, int32_t width, int32_t height, int32_t& x0, int32_t& y0,
          int32_t& x1, int32_t& y1) {
    // Sums are in 64 bits, so a far start plus a large size cannot wrap. x = -10 with w = 30 on a
    // canvas 15 wide gives 0 .. 15; a negative size counts as 0.
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(x + std::max<int64_t>(w, 0), width);
    const int64_t bottom = std::min<int64_t>(y + std::max<int64_t>(h, 0), height);
    if (left >= right || top >= bottom) return false;
    x0 = int32_t(left);
    y0 = int32_t(top);
    x1 = int32_t(right);
    y1 = int32_t(bottom);
    return true;
}

// A disc of three equal sectors, red, green and blue, on black.
QImage DrawLogo(int side) {
    QImage logo(side, side, QImage::Format_ARGB32);
    logo.fill(0xFF000000);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    const QRectF disc(1, 1, side - 2, side - 2);
    const QColor colours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    // The sectors start at 90, 210 and 330 degrees, each 120 wide, so they meet without a gap.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(colours[i]);
        // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawPie(disc, (90 + i * 120) * 16, 120 * 16);
    }
    return logo;
}
}  // namespace

CHueTuneShowSource::CHueTuneShowSource() : m_logo(DrawLogo(kLogoSide)) {}

HRESULT CHueTuneShowSource::SetSize(int32_t width, int32_t height) {
    if (width < 1 || height < 1 || int64_t(width) * height > kMaxPixels) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_canvas.assign(size_t(width) * size_t(height), 0);
    m_width = width;
    m_height = height;
    // ShowLogo does nothing until this is set by the first accepted size.
    if (!m_picture) m_picture = &m_logo;
    return S_OK;
}

int32_t CHueTuneShowSource::GetWidth() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_width;
}

int32_t CHueTuneShowSource::GetHeight() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_height;
}

// Success leaves the lock held, even for an empty canvas with a null pointer, so each success
// needs one UnlockFrame on the same thread. A refused call takes no lock.
HRESULT CHueTuneShowSource::LockFrame(const uint8_t** pixels) {
    if (!pixels) return lt::E_PARAM;
    m_lock.lock();
    *pixels = m_canvas.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_canvas.data());
    return S_OK;
}

HRESULT CHueTuneShowSource::UnlockFrame() {
    m_lock.unlock();
    return S_OK;
}

void CHueTuneShowSource::FillAll(uint32_t colour) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::fill(m_canvas.begin(), m_canvas.end(), colour);
}

HRESULT CHueTuneShowSource::SetAreaColor(uint32_t colour, int32_t x, int32_t y, int32_t width,
                                         int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The clearing comes before the clip, so a rectangle wholly off the canvas still leaves it
    // blank.
    std::fill(m_canvas.begin(), m_canvas.end(), 0u);
    int32_t x0, y0, x1, y1;
    if (!Clip(x, y, width, height, m_width, m_height, x0, y0, x1, y1)) return S_OK;
    for (int32_t row = y0; row < y1; ++row) {
        uint32_t* line = m_canvas.data() + size_t(row) * size_t(m_width);
        std::fill(line + x0, line + x1, colour);
    }
    return S_OK;
}

HRESULT CHueTuneShowSource::ShowLogo(int32_t x, int32_t y, int32_t width, int32_t height) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_picture) return S_OK;
    std::fill(m_canvas.begin(), m_canvas.end(), 0u);
    // Only the part of the block on the canvas is drawn.
    int32_t x0, y0, x1, y1;
    if (width < 1 || height < 1 || !Clip(x, y, width, height, m_width, m_height, x0, y0, x1, y1)) return S_OK;
    QImage block(x1 - x0, y1 - y0, QImage::Format_ARGB32);
    block.fill(0);
    {
        // The inner scope ends the painter before CopyBlock reads the image.
        QPainter painter(&block);
        // The block's own coordinates, from its top-left at (x, y).
        painter.translate(x - x0, y - y0);
        // The logo is centred; in a block 29 wide the offset is (29 - 49) / 2 = -10 and both its
        // sides are cut.
        painter.drawImage(QPoint((width - m_picture->width()) / 2, (height - m_picture->height()) / 2),
                          *m_picture);
        painter.setPen(QColor(255, 255, 255));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past its rectangle, hence the minus 1.
        painter.drawRect(QRect(0, 0, width - 1, height - 1));
    }
    CopyBlock(block, x0, y0);
    return S_OK;
}

// Nothing is checked against the canvas here; ShowLogo passes a block already clipped to it.
void CHueTuneShowSource::CopyBlock(const QImage& block, int32_t x, int32_t y) {
    for (int row = 0; row < block.height(); ++row) {
        const auto* from = reinterpret_cast<const uint32_t*>(block.constScanLine(row));
        uint32_t* to = m_canvas.data() + size_t(y + row) * size_t(m_width) + size_t(x);
        std::copy(from, from + block.width(), to);
    }
}

}  // namespace lt::huetune
