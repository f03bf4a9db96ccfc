// The calibration library's one picture source: test colours over the whole
// canvas, one coloured rectangle, or the logo in a white frame. Written on
// the interface thread, read by the main program's picture thread between
// LockFrame and UnlockFrame; every change happens under the same lock.
#pragma once

#include <QImage>
#include <cstdint>
#include <mutex>
#include <vector>

#include "screensetup/IShowSource.h"

namespace lt::huetune {

class CHueTuneShowSource final : public IShowSource {
public:
    static constexpr int kLogoSide = 49;
    // Neither side may be below 1 nor the canvas above this many pixels.
    static constexpr int64_t kMaxPixels = int64_t(16384) * 16384;

    CHueTuneShowSource();

    // 0xE0830002 and the canvas kept for a negative or empty side or an
    // area above kMaxPixels.
    HRESULT SetSize(int32_t width, int32_t height);
    HRESULT SetAreaColor(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height);
    HRESULT ShowLogo(int32_t x, int32_t y, int32_t width, int32_t height);
    void FillAll(uint32_t colour);
    const QImage& Logo() const { return m_logo; }

    HRESULT CreateFrame(int32_t width, int32_t height) override { return SetSize(width, height); }
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    HRESULT LockFrame(const uint8_t** pixels) override;
    HRESULT UnlockFrame() override;
    int32_t GetShowState() override { return 0; }
    HRESULT FillRect(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) override {
        return SetAreaColor(colour, x, y, width, height);
    }
    HRESULT DrawPicture(int32_t x, int32_t y, int32_t width, int32_t height) override {
        return ShowLogo(x, y, width, height);
    }

private:
    // Copies a block into the canvas at (x, y), cut to the canvas.
    void CopyBlock(const QImage& block, int32_t x, int32_t y);

    // A lock the thread sanitizer sees (Qt's own is not instrumented); the
    // interface thread may take it again while it holds the frame.
    std::recursive_mutex m_lock;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_canvas;
    QImage m_logo;
    const QImage* m_picture = nullptr;  // the logo once a size was set
};

}  // namespace lt::huetune
