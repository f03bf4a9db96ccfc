// The video player over the media graph, on files made by ffmpeg from lavfi
// sources.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ltsupport/TestMedia.h"

#include "VideoPlayer.h"
#include "ltplatform/media/Graph.h"

using namespace lt::media;

namespace {

using ltsupport::AudioOnly;
using ltsupport::MakeMedia;
using ltsupport::Nv12;
using ltsupport::VideoWithSound;
using ltsupport::WithSubtitles;

// Stands in for the presenter and notes the format and start time of each frame. The lock is there
// because frames can arrive while the test's thread is reading. realTime is what the player gets
// to hear from IsRealTime.
struct Recorder final : IVMRPresent {
    explicit Recorder(bool realTime) : realTime(realTime) {}
    HRESULT Present(const void* alive, const VideoSample* s) override {
        // A call with a null first argument carries no frame to count, and the sample is not
        // looked at.
        if (!alive) return S_OK;
        std::lock_guard l(lock);
        formats.insert(s->pixelFormat);
        starts.push_back(s->start);
        return S_OK;
    }
    int32_t IsRealTime() override { return realTime; }
    size_t Count() {
        std::lock_guard l(lock);
        return starts.size();
    }
    // Count takes the lock itself and the mutex is not recursive, so this must not be called with
    // the lock held.
    bool WaitCount(size_t n, int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Count() < n)
            if (std::chrono::steady_clock::now() > until)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    }
    bool realTime;
    std::mutex lock;
    std::set<int> formats;
    std::vector<int64_t> starts;
};

TEST(VideoPlayer, VolumeToAttenuation) {
    // Zero and negative volumes give the floor of -10000, and a volume above 1 is held at 0, which
    // is no attenuation.
    const std::pair<float, int32_t> rows[] = {{0.05f, -4000}, {0.075f, -3500}, {0.55f, -1500},
                                              {1.2f, 0},      {-0.1f, -10000}, {0.0f, -10000}};
    for (auto [v, a] : rows) EXPECT_EQ(VolumeToAttenuation(v), a) << v;
}

TEST(VideoPlayer, OpenFailures) {
    const QString a = AudioOnly();
    ASSERT_FALSE(a.isEmpty());
    Recorder rec(true);
    SVideoPlayInfo info;
    info.path = a;
    CVideoPlayer player;
    EXPECT_EQ(player.Open(nullptr, &rec), lt::E_PARAM);
    EXPECT_EQ(player.Open(&info, nullptr), lt::E_PARAM);
    // A file that has sound alone is refused with its own code, distinct from that for null
    // arguments.
    EXPECT_EQ(player.Open(&info, &rec), E_NOVIDEOSTREAM);
}

TEST(VideoPlayer, ExtraStreamThatNoRendererTakesPlays) {
    const QString s = WithSubtitles();
    ASSERT_FALSE(s.isEmpty());
    Graph g;
    // Shows first that the file really has a stream no renderer takes: the bare graph reports a
    // partial result, which the player must turn into S_OK.
    EXPECT_EQ(g.RenderFile(s), S_PARTIAL_RENDER);
    Recorder rec(true);
    SVideoPlayInfo info;
    info.path = s;
    CVideoPlayer player;
    ASSERT_EQ(player.Open(&info, &rec), S_OK);
    ASSERT_EQ(player.Cue(), S_OK);
    // Cue alone has to deliver a frame, as Run is not called here.
    EXPECT_TRUE(rec.WaitCount(1, 5000));
}

TEST(VideoPlayer, FrameExactRunsWithoutClockOrSound) {
    const QString av = VideoWithSound();
    ASSERT_FALSE(av.isEmpty());
    // Declared before the player and so destroyed after it, which keeps the pointer given to Open
    // valid for the player's lifetime.
    Recorder rec(false);
    SVideoPlayInfo info;
    info.path = av;
    info.playLength = 4000;
    CVideoPlayer player;
    ASSERT_EQ(player.Open(&info, &rec), S_OK);
    Graph* g = player.Player()->GetGraph();
    Filter* f = nullptr;
    // The file does have sound, but a presenter that is not real time gets a graph without audio
    // renderer or clock, and setting the volume finds nothing to act on.
    EXPECT_EQ(FindAudioRenderer(g, &f), E_FAIL);
    EXPECT_FALSE(g->HasSyncSource());
    EXPECT_EQ(g->SetVolume(0), E_NOINTERFACE);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(player.Cue(), S_OK);
    ASSERT_EQ(player.Run(), S_OK);
    ASSERT_TRUE(rec.WaitCount(100, 10000));
    // The 100 frames cover 4 seconds of film, so arriving in under 3 proves that no clock paces
    // them.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(3000));
    std::lock_guard l(rec.lock);
    // Start times count in units of 100 ns, so 400000 is 40 ms or 25 frames a second. Frame 99
    // must start at 39600000; a dropped or repeated frame would shift the rest.
    for (size_t i = 0; i < 100; ++i) EXPECT_EQ(rec.starts[i], int64_t(i) * 400000) << i;
}

TEST(VideoPlayer, SeeksWithinThePlayWindow) {
    const QString av = VideoWithSound();
    ASSERT_FALSE(av.isEmpty());
    Recorder rec(true);
    SVideoPlayInfo info;
    info.path = av;
    info.inOffset = 1000;
    info.playLength = 1000;
    CVideoPlayer player;
    ASSERT_EQ(player.Open(&info, &rec), S_OK);
    ASSERT_EQ(player.Cue(), S_OK);
    ASSERT_TRUE(rec.WaitCount(1, 5000));
    ASSERT_EQ(player.Run(), S_OK);
    Graph* g = player.Player()->GetGraph();
    // Seeking a running graph: paused, seeked, running again.
    ASSERT_EQ(player.SeekTo(200), S_OK);
    EXPECT_EQ(g->GetState(), GraphState::Running);
    // Three more frames after the seek show that playing went on and not just that the state says
    // so.
    const size_t before = rec.Count();
    ASSERT_TRUE(rec.WaitCount(before + 3, 5000));
    // Past the window: lands on its end, and nothing more is played.
    ASSERT_EQ(player.SeekTo(5000), S_OK);
    // Gives frames already under way time to arrive before counting; the count must then stand
    // still for another 300 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const size_t atEnd = rec.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(rec.Count(), atEnd);
}

TEST(VideoPlayer, Nv12IsConvertedBeforeThePresenter) {
    const QString nv = Nv12();
    ASSERT_FALSE(nv.isEmpty());
    Recorder rec(false);
    SVideoPlayInfo info;
    info.path = nv;
    CVideoPlayer player;
    ASSERT_EQ(player.Open(&info, &rec), S_OK);
    ASSERT_EQ(player.Cue(), S_OK);
    ASSERT_EQ(player.Run(), S_OK);
    ASSERT_TRUE(rec.WaitCount(20, 5000));
    std::lock_guard l(rec.lock);
    EXPECT_EQ(rec.formats.count(PixelFormats::Nv12()), 0u);
    // One format for the whole run, and the check above rules out NV12, so the conversion applies
    // to every frame delivered.
    EXPECT_EQ(rec.formats.size(), 1u);
}

}  // namespace
