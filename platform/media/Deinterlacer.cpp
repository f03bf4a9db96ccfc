/*
 * Works on packed 4:2:2 frames: one class deinterlaces them through a libavfilter graph, the other
 * scales them to BGRA by point sampling. Process rebuilds the graph when size or fourcc change,
 * pushes in a copy of the caller's frame and copies out the newest finished one. Both classes keep
 * their FFmpeg contexts between calls, and the deinterlacer's graph also remembers earlier frames,
 * so one object should serve one stream.
 */
#include "ltplatform/media/Deinterlacer.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "ltplatform/media/CaptureDevice.h"

namespace lt::media {

Deinterlacer::~Deinterlacer() {
    Reset();
}

void Deinterlacer::Reset() {
    // The FFmpeg free functions accept null and clear the pointer, so this also works on a
    // half-built object. Source and sink contexts belong to the graph and are only forgotten.
    avfilter_graph_free(&m_graph);
    av_frame_free(&m_in);
    av_frame_free(&m_out);
    m_source = m_sink = nullptr;
    m_width = m_height = 0;
    m_fourcc = 0;
    m_pts = 0;
}

HRESULT Deinterlacer::Build(int width, int height, uint32_t fourcc) {
    Reset();
    const AVPixelFormat format = fourcc == kFourccUYVY ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422;
    m_graph = avfilter_graph_alloc();
    m_in = av_frame_alloc();
    m_out = av_frame_alloc();
    // The comma operator runs Reset first and then returns the error code.
    if (!m_graph || !m_in || !m_out) return Reset(), E_OUTOFMEMORY;
    char args[128];
    std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=1/1", width,
                  height, int(format));
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                     m_graph) < 0 ||
        avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     m_graph) < 0)
        return Reset(), E_FAIL;
    // yadif works on planar formats: the graph converts to 4:2:2 planar and
    // back, both without loss.
    char chain[96];
    std::snprintf(chain, sizeof chain, "yadif=mode=send_frame:parity=auto:deint=all,format=pix_fmts=%s",
                  format == AV_PIX_FMT_UYVY422 ? "uyvy422" : "yuyv422");
    // The names are seen from outside the chain: outputs is the open end that feeds it, the buffer
    // source, and inputs is the open end it feeds, the buffer sink.
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        return Reset(), E_OUTOFMEMORY;
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = m_source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = m_sink;
    int r = avfilter_graph_parse_ptr(m_graph, chain, &inputs, &outputs, nullptr);
    // The parser may leave entries in either list, so both are freed on success and on failure.
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (r >= 0) r = avfilter_graph_config(m_graph, nullptr);
    if (r < 0) return Reset(), E_FAIL;
    // Set last, once the graph is complete; Process compares them to decide whether it can be
    // reused.
    m_width = width;
    m_height = height;
    m_fourcc = fourcc;
    return S_OK;
}

HRESULT Deinterlacer::Process(const uint8_t* src, int srcPitch, uint8_t* dst, int dstPitch, int width,
                              int height, uint32_t fourcc) {
    if (!src || !dst) return E_POINTER;
    // Both formats take two bytes per pixel, so a row of 720 pixels needs a pitch of at least
    // 1440.
    if ((fourcc != kFourccYUYV && fourcc != kFourccUYVY) || width < 2 || height < 2 || srcPitch < width * 2 ||
        dstPitch < width * 2)
        return E_INVALIDARG;
    if (!m_graph || width != m_width || height != m_height || fourcc != m_fourcc) {
        const HRESULT hr = Build(width, height, fourcc);
        if (LT_FAILED(hr)) return hr;
    }
    // Drops the last buffer, and a new one is allocated below: yadif may still hold references to
    // earlier frames, which must not be overwritten.
    av_frame_unref(m_in);
    m_in->width = width;
    m_in->height = height;
    m_in->format = fourcc == kFourccUYVY ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422;
    m_in->interlaced_frame = 1;
    // The filter runs with parity=auto and takes the field order from this flag.
    m_in->top_field_first = 1;
    m_in->pts = m_pts++;
    if (av_frame_get_buffer(m_in, 0) < 0) return E_OUTOFMEMORY;
    // Copied row by row because the pitch of the caller and the line size of the frame can differ.
    for (int y = 0; y < height; ++y)
        std::memcpy(m_in->data[0] + size_t(y) * size_t(m_in->linesize[0]), src + size_t(y) * size_t(srcPitch),
                    size_t(width) * 2);
    if (av_buffersrc_add_frame_flags(m_source, m_in, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return E_FAIL;
    // Stays S_FALSE, with dst untouched, when the filter took the frame but gave none back; yadif
    // looks at neighbouring frames and so runs behind its input.
    HRESULT result = S_FALSE;
    // Keep only the newest frame the filter gives.
    while (av_buffersink_get_frame(m_sink, m_out) >= 0) {
        if (m_out->width == width && m_out->height == height) {
            for (int y = 0; y < height; ++y)
                std::memcpy(dst + size_t(y) * size_t(dstPitch),
                            m_out->data[0] + size_t(y) * size_t(m_out->linesize[0]), size_t(width) * 2);
            result = S_OK;
        }
        av_frame_unref(m_out);
    }
    return result;
}

PointScaler::~PointScaler() {
    sws_freeContext(m_ctx);
}

HRESULT PointScaler::Scale(const uint8_t* src, int srcPitch, int width, int height, uint32_t fourcc,
                           uint8_t* dst, int dstPitch, int dstWidth, int dstHeight) {
    if (!src || !dst) return E_POINTER;
    if ((fourcc != kFourccYUYV && fourcc != kFourccUYVY) || width < 1 || height < 1 || dstWidth < 1 ||
        dstHeight < 1 || srcPitch < width * 2 || dstPitch < dstWidth * 4)
        return E_INVALIDARG;
    // Returns the same context while the parameters match; otherwise it frees the old one and
    // makes another, so the result must replace m_ctx.
    m_ctx = sws_getCachedContext(m_ctx, width, height,
                                 fourcc == kFourccUYVY ? AV_PIX_FMT_UYVY422 : AV_PIX_FMT_YUYV422, dstWidth,
                                 dstHeight, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_ctx) return E_FAIL;
    const uint8_t* planes[4] = {src, nullptr, nullptr, nullptr};
    const int strides[4] = {srcPitch, 0, 0, 0};
    uint8_t* out[4] = {dst, nullptr, nullptr, nullptr};
    const int outStrides[4] = {dstPitch, 0, 0, 0};
    // sws_scale returns the number of rows written; fewer than dstHeight counts as a failure.
    return sws_scale(m_ctx, planes, strides, 0, height, out, outStrides) == dstHeight ? S_OK : E_FAIL;
}

}  // namespace lt::media
