// Deinterlacing and scaling of packed 4:2:2 frames (YUYV or UYVY) through libavfilter's
// yadif, one output frame per input frame.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

struct AVFilterGraph;
struct AVFilterContext;
struct AVFrame;
struct SwsContext;

namespace lt::media {

class Deinterlacer {
public:
    Deinterlacer() = default;
    ~Deinterlacer();
    Deinterlacer(const Deinterlacer&) = delete;
    Deinterlacer& operator=(const Deinterlacer&) = delete;

    // One frame of width × height in fourcc (kFourccYUYV or kFourccUYVY)
    // into dst, in the same format. yadif needs the next frame to finish
    // one: the first frame after a change of size or format gives S_FALSE
    // and dst is left alone. E_INVALIDARG for another format or size.
    HRESULT Process(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int width, int height,
                    uint32_t fourcc);
    void Reset();

private:
    HRESULT Build(int width, int height, uint32_t fourcc);

    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVFrame* m_in = nullptr;
    AVFrame* m_out = nullptr;
    int m_width = 0, m_height = 0;
    uint32_t m_fourcc = 0;
    int64_t m_pts = 0;
};

// Point-sampled scaling of packed 4:2:2 rows (YUYV or UYVY) into 32-bit
// BGRA memory; one cached context per scaler.
class PointScaler {
public:
    PointScaler() = default;
    ~PointScaler();
    PointScaler(const PointScaler&) = delete;
    PointScaler& operator=(const PointScaler&) = delete;
    HRESULT Scale(const uint8_t* src, int srcPitch, int width, int height, uint32_t fourcc, uint8_t* dst,
                  int dstPitch, int dstWidth, int dstHeight);

private:
    SwsContext* m_ctx = nullptr;
};

}  // namespace lt::media
