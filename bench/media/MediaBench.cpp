// Frame-exact playback (no clock) of a 1920 x 1080 H.264 file: every frame
// decoded by the graph and presented, scaled into a 1920 x 1080 BGRA
// picture as the video renderer does, against the same file decoded with
// libavformat and libavcodec (threads chosen by the codec, as the graph
// asks) and each frame converted to the same BGRA picture with libswscale
// (bilinear) in this process, in the same run. Both clocks start at the
// first frame, so neither side's opening and probing is counted:
//   bench_media --benchmark_counters_tabular=true
// ratio_to_ffmpeg is our frames per second over the peer's; 1 is as fast.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <QtCore/QTemporaryDir>

#include "Rounds.h"
#include "ltplatform/media/FrameScaler.h"
#include "ltplatform/media/Graph.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 250;

using Clock = std::chrono::steady_clock;
using lt::bench::Seconds;

// Presents into BGRA memory and tells when the file's last frame is in.
class Presenter final : public lt::media::IVideoPresenter {
public:
    HRESULT InitializeDevice(int, int, int) override { return S_OK; }
    HRESULT PresentImage(const lt::media::VideoSample& sample) override {
        const HRESULT hr = m_scaler.Scale(sample, 0, 0, sample.width, sample.height, m_picture.data(),
                                          kWidth * 4, kWidth, kHeight);
        std::lock_guard l(m_lock);
        if (hr == S_OK && ++m_frames == 1) m_first = Clock::now();
        m_cv.notify_all();
        return hr;
    }
    Clock::time_point First() {
        std::lock_guard l(m_lock);
        return m_first;
    }
    void Reset() {
        std::lock_guard l(m_lock);
        m_frames = 0;
    }
    bool WaitAll() {
        std::unique_lock l(m_lock);
        return m_cv.wait_for(l, std::chrono::seconds(120), [&] { return m_frames >= kFrames; });
    }
    int Frames() {
        std::lock_guard l(m_lock);
        return m_frames;
    }

private:
    lt::media::FrameScaler m_scaler;
    std::vector<uint8_t> m_picture = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_frames = 0;
    Clock::time_point m_first;
};

// Seconds from the first frame decoded and converted to the last one, or -1.
double PeerSeconds(const QString& path) {
    AVFormatContext* format = nullptr;
    const QByteArray name = path.toUtf8();
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0) return -1;
    double seconds = -1;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
    const AVCodec* decoder = nullptr;
    const int index = avformat_find_stream_info(format, nullptr) >= 0
                          ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)
                          : -1;
    if (index >= 0 && (codec = avcodec_alloc_context3(decoder)) &&
        avcodec_parameters_to_context(codec, format->streams[index]->codecpar) >= 0) {
        codec->thread_count = 0;
        if (avcodec_open2(codec, decoder, nullptr) >= 0) {
            int frames = 0;
            Clock::time_point first;
            auto drain = [&] {
                while (avcodec_receive_frame(codec, frame) == 0) {
                    sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                                               kWidth, kHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                               nullptr, nullptr);
                    uint8_t* out[4] = {picture.data(), nullptr, nullptr, nullptr};
                    const int stride[4] = {kWidth * 4, 0, 0, 0};
                    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
                    if (++frames == 1) first = Clock::now();
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0) drain();
                av_packet_unref(packet);
            }
            avcodec_send_packet(codec, nullptr);
            drain();
            if (frames == kFrames) seconds = Seconds(first);
        }
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return seconds;
}

void BM_FrameExactDecodeAndPresent(benchmark::State& st) {
    QTemporaryDir dir;
    const QString path = dir.filePath("hd.mp4");
    const QString make = QStringLiteral(
                             "ffmpeg -v error -y -f lavfi -i testsrc2=s=%1x%2:r=25 -frames:v %3 "
                             "-c:v libx264 -pix_fmt yuv420p '%4' </dev/null")
                             .arg(kWidth)
                             .arg(kHeight)
                             .arg(kFrames)
                             .arg(path);
    if (std::system(make.toUtf8().constData()) != 0) {
        st.SkipWithError("ffmpeg could not make the H.264 file");
        return;
    }
    double own = 0, theirs = 0;
    for (auto _ : st) {
        Presenter presenter;
        lt::media::Graph graph;
        auto video = std::make_shared<lt::media::VideoRenderer>();
        video->SetPresenter(&presenter);
        graph.AddFilter(video, "VMR-9");
        if (graph.RenderFile(path) != S_OK) {
            st.SkipWithError("the graph could not render the file");
            return;
        }
        graph.SetSyncSource(false);
        graph.Run();
        const bool all = presenter.WaitAll();
        own += Seconds(presenter.First());
        graph.Stop();
        if (!all) {
            st.SkipWithError("not every frame was presented");
            return;
        }
        const double peer = PeerSeconds(path);
        if (peer < 0) {
            st.SkipWithError("the peer could not decode every frame");
            return;
        }
        theirs += peer;
    }
    // Frames after the first, over the time from the first.
    const double n = double(st.iterations()) * (kFrames - 1);
    st.counters["fps"] = n / own;
    st.counters["ffmpeg_fps"] = n / theirs;
    st.counters["ratio_to_ffmpeg"] = theirs / own;
}
BENCHMARK(BM_FrameExactDecodeAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
