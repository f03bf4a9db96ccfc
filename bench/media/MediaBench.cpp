// Frame-exact playback (no clock) of a 1920 x 1080 H.264 file: every frame
// decoded by the graph and presented, scaled into a 1920 x 1080 BGRA
// picture as the video renderer does, against `ffmpeg -f null` decoding the
// same file in the same run:
//   bench_media --benchmark_counters_tabular=true
// ratio_to_ffmpeg is our frames per second over ffmpeg's; 1 is as fast.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <QtCore/QTemporaryDir>

#include "ltplatform/media/FrameScaler.h"
#include "ltplatform/media/Graph.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kFrames = 250;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Presents into BGRA memory and tells when the file's last frame is in.
class Presenter final : public lt::media::IVideoPresenter {
public:
    HRESULT InitializeDevice(int, int, int) override { return S_OK; }
    HRESULT PresentImage(const lt::media::VideoSample& sample) override {
        const HRESULT hr = m_scaler.Scale(sample, 0, 0, sample.width, sample.height, m_picture.data(),
                                          kWidth * 4, kWidth, kHeight);
        std::lock_guard l(m_lock);
        if (hr == S_OK) ++m_frames;
        m_cv.notify_all();
        return hr;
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
};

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
    const QByteArray peer =
        QStringLiteral("ffmpeg -v error -nostdin -i '%1' -f null - </dev/null").arg(path).toUtf8();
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
        auto t = Clock::now();
        graph.Run();
        const bool all = presenter.WaitAll();
        own += Seconds(t);
        graph.Stop();
        if (!all) {
            st.SkipWithError("not every frame was presented");
            return;
        }
        t = Clock::now();
        if (std::system(peer.constData()) != 0) {
            st.SkipWithError("ffmpeg could not decode the file");
            return;
        }
        theirs += Seconds(t);
    }
    const double n = double(st.iterations()) * kFrames;
    st.counters["fps"] = n / own;
    st.counters["ffmpeg_fps"] = n / theirs;
    st.counters["ratio_to_ffmpeg"] = theirs / own;
}
BENCHMARK(BM_FrameExactDecodeAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
