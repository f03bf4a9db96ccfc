// Bilinear scaling of a video sample (or a rectangle of it) into 32-bit
// BGRA memory through libswscale; one cached context per scaler.
#pragma once

#include <cstdint>

#include "lt/hresult.h"
#include "ltplatform/media/Graph.h"

struct SwsContext;

namespace lt::media {

class FrameScaler {
public:
    FrameScaler() = default;
    ~FrameScaler();
    FrameScaler(const FrameScaler&) = delete;
    FrameScaler& operator=(const FrameScaler&) = delete;
    // Source rectangle (x, y, w, h) of the sample into the w × h pixels at
    // dst with the stride in bytes. E_INVALIDARG for an empty or outside
    // rectangle.
    HRESULT Scale(const VideoSample& sample, int sx, int sy, int sw, int sh, uint8_t* dst, int dstStride,
                  int dw, int dh);

private:
    SwsContext* m_ctx = nullptr;
};

}  // namespace lt::media
