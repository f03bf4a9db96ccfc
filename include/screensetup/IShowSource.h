// A picture source whose frames the main program's output thread copies to
// the LED screen: the administration library's test patterns and the
// calibration library's pictures. Not counted; the source outlives every show
// that uses it.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

class IShowSource {
public:
    // Sources that size their frame themselves answer 0xE0830004.
    virtual HRESULT CreateFrame(int32_t width, int32_t height) = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    // width x height 32-bit pixels, row after row from the top, bytes blue,
    // green, red, alpha; null before the frame exists. The frame is not
    // redrawn until UnlockFrame, which the caller must reach promptly.
    virtual HRESULT LockFrame(const uint8_t** pixels) = 0;
    virtual HRESULT UnlockFrame() = 0;
    // 1 while the source's own show runs, else 0.
    virtual int32_t GetShowState() = 0;
    // The frame cleared, then the rectangle in colour (0xAARRGGBB).
    virtual HRESULT FillRect(uint32_t colour, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // The frame cleared, then the source's own picture framed in the
    // rectangle (the calibration logo); 0xE0830004 where there is none.
    virtual HRESULT DrawPicture(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual ~IShowSource() = default;
};
