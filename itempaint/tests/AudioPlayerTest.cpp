// The background-audio renderer with the real player, heard on the monitor
// of a PulseAudio null sink of the test's own server.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <numeric>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ltsupport/TestMedia.h"

#include "D3D.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/gfx/GlTestApp.h"
#include "ltplatform/media/AudioLoop.h"
#include "ltplatform/media/CaptureDevice.h"
#include "ltplatform/media/Graph.h"
#include "ltsupport/FakeCaptureDevice.h"
#include "showmodel/ShowModel.h"

extern char** environ;

using namespace lt::gfx;
using lt::ComPtr;
using namespace std::chrono_literals;

namespace {

using ltsupport::MakeMedia;

pid_t Spawn(const std::vector<std::string>& args, int* out = nullptr) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (out) {
        if (pipe(fds) != 0) return -1;
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(fds[1]);
        *out = fds[0];
    }
    return pid;
}

// The test's own sound server with one null sink, the default output.
class SoundServer {
public:
    static SoundServer& Instance() {
        static SoundServer server;
        return server;
    }
    bool Up() const { return m_up; }
    const std::string& Socket() const { return m_socket; }
    ~SoundServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    SoundServer() {
        static QTemporaryDir home;
        const std::string dir = home.path().toStdString();
        m_socket = dir + "/native";
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        m_pid = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
                       "module-native-protocol-unix socket=" + m_socket + " auth-anonymous=1", "-L",
                       "module-null-sink sink_name=lt rate=48000"});
        for (int i = 0; i < 100 && m_pid > 0 && !m_up; ++i) {
            std::this_thread::sleep_for(50ms);
            m_up = access(m_socket.c_str(), F_OK) == 0;
        }
        setenv("PULSE_SERVER", ("unix:" + m_socket).c_str(), 1);
    }
    pid_t m_pid = -1;
    bool m_up = false;
    std::string m_socket;
};

// Records the sink's monitor (8 kHz mono) from when its samples flow until
// Take.
class Monitor {
public:
    explicit Monitor(int channels = 1) : m_channels(channels) {
        m_pid = Spawn({"parec", "--raw", "--format=s16le", "--rate=8000",
                       "--channels=" + std::to_string(channels), "--latency-msec=20", "-d", "lt.monitor"},
                      &m_fd);
        m_reader = std::thread([this] {
            int16_t buf[256];
            for (;;) {
                const ssize_t n = read(m_fd, buf, sizeof buf);
                if (n <= 0) break;
                std::lock_guard l(m_lock);
                m_samples.insert(m_samples.end(), buf, buf + n / 2);
            }
        });
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (Samples() < size_t(1600 * channels) && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(10ms);
    }
    ~Monitor() { Take(); }
    size_t Samples() {
        std::lock_guard l(m_lock);
        return m_samples.size();
    }
    // The lengths in ms of the runs of tone (20-ms windows above the level
    // bound; gaps shorter than 60 ms joined).
    std::vector<int> Tones() {
        std::lock_guard l(m_lock);
        std::vector<int> runs;
        int run = 0, gap = 0;
        for (size_t at = 0; at + 160 <= m_samples.size(); at += 160) {
            double sum = 0;
            for (size_t i = at; i < at + 160; ++i) sum += double(m_samples[i]) * m_samples[i];
            if (std::sqrt(sum / 160) > 500) {
                run += 20 + (run ? gap : 0);
                gap = 0;
            } else if (run && (gap += 20) >= 60) {
                runs.push_back(run);
                run = gap = 0;
            }
        }
        if (run) runs.push_back(run);
        return runs;
    }
    // The RMS level of one channel over what was recorded.
    double Level(int channel) {
        std::lock_guard l(m_lock);
        double sum = 0;
        size_t n = 0;
        for (size_t i = size_t(channel); i < m_samples.size(); i += size_t(m_channels), ++n)
            sum += double(m_samples[i]) * m_samples[i];
        return n ? std::sqrt(sum / double(n)) : 0;
    }
    // Lets the last sound through the sink, then ends the recording.
    void Take() {
        if (m_pid > 0) {
            std::this_thread::sleep_for(500ms);
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_reader.joinable()) m_reader.join();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_channels;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::vector<int16_t> m_samples;
};

class AudioPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoundServer::Instance().Up()) GTEST_SKIP() << "pulseaudio could not be started";
        LT_REQUIRE_GL();
        // 1 s silence, 1 s of 1 kHz, 1 s silence.
        m_file = MakeMedia("tone.wav",
                           "-f lavfi -i sine=f=1000:d=1,adelay=1000,apad=pad_dur=1 -af volume=4 -ar 48000");
        ASSERT_FALSE(m_file.isEmpty());
        // The first renderer made enables the media players.
        ASSERT_EQ(m_d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 8, 8, 0, 0, 0), S_OK);
        ComPtr<IItem> picture;
        ASSERT_EQ(Prj_CreateItem(picture.Put(), ITEM_PICTURE), S_OK);
        ComPtr<IItemPaint> first;
        CreateItemPaint(first.Put(), picture.Get(), &m_d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1,
                        QString(), 1, nullptr);
        if (first) first->Close();
        ComPtr<IPage> page;
        ASSERT_EQ(Prj_CreatePage(page.Put()), S_OK);
        ASSERT_EQ(page->GetBgAudio(m_audio.Put()), S_OK);
        ComPtr<IFileSource> src;
        ASSERT_EQ(m_audio->GetFileSource(src.Put()), S_OK);
        src->SetFilePath(m_file);
        m_audio->SetVolume(1.0f);
    }
    void TearDown() override {
        if (m_render) m_render->Close();
    }
    void Open(int inOffset, int playLength) {
        m_audio->SetInOffset(inOffset);
        m_audio->SetPlayLength(playLength);
        ASSERT_EQ(CreateAudioItemPaint(m_render.Put(), m_audio.Get(), 40.0f, 0, 1, QString(), 1, nullptr),
                  S_OK);
    }

    QString m_file;
    CD3D m_d3d;
    ComPtr<IAudio> m_audio;
    ComPtr<IAudioItemPaint> m_render;
};

// A run of about `ms` (the sink and the recording add some jitter).
MATCHER_P(About, ms, "") {
    return arg >= ms - 160 && arg <= ms + 160;
}

TEST_F(AudioPlayer, TheWindowBoundsWhatIsHeardAndCueHoldsItsStart) {
    Monitor m;
    // The tone's first half only; cued, nothing runs until Play.
    Open(1000, 500);
    std::this_thread::sleep_for(500ms);
    m_render->Play();
    std::this_thread::sleep_for(1000ms);
    m.Take();
    EXPECT_THAT(m.Tones(), ::testing::ElementsAre(About(500)));
}

TEST_F(AudioPlayer, StopKeepsThePositionAndRestartBeginsAgain) {
    Monitor m;
    Open(1000, 1000);
    // 400 ms, stopped for 400 ms, then the rest after Play; silent at the
    // window's end until restarted from its start.
    m_render->Play();
    std::this_thread::sleep_for(400ms);
    m_render->Stop();
    std::this_thread::sleep_for(400ms);
    m_render->Play();
    std::this_thread::sleep_for(1200ms);
    m_render->Restart();
    std::this_thread::sleep_for(1200ms);
    m.Take();
    EXPECT_THAT(m.Tones(), ::testing::ElementsAre(About(400), About(600), About(1000)));
}

TEST_F(AudioPlayer, VolumeZeroIsSilent) {
    {
        Monitor m;
        m_audio->SetVolume(0.0f);
        Open(1000, 1000);
        m_render->Play();
        std::this_thread::sleep_for(1200ms);
        m.Take();
        EXPECT_TRUE(m.Tones().empty());
        m_render->Close();
        m_render = nullptr;
    }
    // The same file at full volume meets the bound.
    Monitor loud;
    m_audio->SetVolume(1.0f);
    Open(1000, 1000);
    m_render->Play();
    std::this_thread::sleep_for(1200ms);
    loud.Take();
    EXPECT_THAT(loud.Tones(), ::testing::ElementsAre(About(1000)));
}

// Counts the frames a graph presents, with when and at which stream time.
struct FrameLog : lt::media::IVideoPresenter {
    struct Frame {
        std::chrono::steady_clock::time_point at;
        int64_t start;
    };
    std::mutex lock;
    std::vector<Frame> frames;
    HRESULT InitializeDevice(int, int, int) override { return S_OK; }
    HRESULT PresentImage(const lt::media::VideoSample& sample) override {
        std::lock_guard l(lock);
        frames.push_back({std::chrono::steady_clock::now(), sample.start});
        return S_OK;
    }
    size_t Count() {
        std::lock_guard l(lock);
        return frames.size();
    }
    // Stream time (ms) of the last frame less the wall time (ms) since `t0`.
    double Lag(std::chrono::steady_clock::time_point t0) {
        std::lock_guard l(lock);
        if (frames.empty()) return 0;
        return std::chrono::duration<double, std::milli>(frames.back().at - t0).count() -
               double(frames.back().start) / 10000;
    }
};

// A graph playing a 25 fps picture and its sound on the test's sink.
class MediaClock : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SoundServer::Instance().Up()) GTEST_SKIP() << "pulseaudio could not be started";
        LT_REQUIRE_GL();  // the application object the audio sink needs
    }
    void Play(const QString& file) {
        ASSERT_FALSE(file.isEmpty());
        auto video = std::make_shared<lt::media::VideoRenderer>();
        video->SetPresenter(&m_log);
        ASSERT_EQ(m_graph.AddFilter(video, "video"), S_OK);
        ASSERT_EQ(m_graph.RenderFile(file), S_OK);
        lt::media::Filter* audio = nullptr;
        ASSERT_EQ(lt::media::FindAudioRenderer(&m_graph, &audio), S_OK);
        ASSERT_EQ(m_graph.Run(), S_OK);
    }
    size_t FramesOver(std::chrono::milliseconds span) {
        const size_t before = m_log.Count();
        std::this_thread::sleep_for(span);
        return m_log.Count() - before;
    }
    void TearDown() override { m_graph.Stop(); }
    FrameLog m_log;
    lt::media::Graph m_graph;
};

// 25 frames a second while the sink plays, each frame as late against the
// wall clock as the others (the sink's position paces them); they keep
// coming on the steady clock once the sound has ended.
TEST_F(MediaClock, FramesKeepPaceWithTheSoundAndGoOnAfterIt) {
    Play(MakeMedia("clock.mkv",
                   "-f lavfi -i testsrc2=s=64x48:r=25:d=7 -f lavfi -i sine=f=1000:d=3.5 "
                   "-c:v mpeg4 -c:a pcm_s16le"));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1000ms);  // the sink opens and fills
    const double lagBefore = m_log.Lag(t0);
    EXPECT_NEAR(double(FramesOver(2000ms)), 50, 5);
    EXPECT_NEAR(m_log.Lag(t0), lagBefore, 80);
    std::this_thread::sleep_for(1000ms);  // the sound ends
    EXPECT_NEAR(double(FramesOver(2000ms)), 50, 5);
}

// Frames follow the sink's position, not the wall clock: a sink suspended
// for 1.5 s delays them by about as much. (Qt's position of a pulse stream
// goes on while the sink is suspended and stands still after it resumes,
// until the sound held meanwhile has played, so the delay shows after it.)
TEST_F(MediaClock, ASuspendedSinkDelaysTheFrames) {
    Play(MakeMedia("clock10.mkv",
                   "-f lavfi -i testsrc2=s=64x48:r=25:d=10 -f lavfi -i sine=f=1000:d=10 "
                   "-c:v mpeg4 -c:a pcm_s16le"));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1000ms);
    const double lagBefore = m_log.Lag(t0);
    ASSERT_EQ(std::system("pactl suspend-sink lt 1"), 0);
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(std::system("pactl suspend-sink lt 0"), 0);
    std::this_thread::sleep_for(3500ms);
    EXPECT_GT(FramesOver(500ms), 9u);  // playing again
    EXPECT_NEAR(m_log.Lag(t0) - lagBefore, 1500, 400);
}

// The balance attenuates the other channel: -10000 leaves the left one
// alone, 2000 takes the left one 20 dB down.
TEST_F(MediaClock, BalanceAttenuatesTheOtherChannel) {
    const QString file = MakeMedia("stereo.wav", "-f lavfi -i sine=f=1000:d=2 -af volume=4 -ac 2 -ar 48000");
    ASSERT_FALSE(file.isEmpty());
    struct Row {
        int32_t balance;
        double left, right;  // level relative to the unattenuated channel
    };
    for (const Row& r : {Row{-10000, 1, 0}, Row{2000, 0.1, 1}, Row{0, 1, 1}}) {
        SCOPED_TRACE(r.balance);
        lt::media::Graph graph;
        ASSERT_EQ(graph.RenderFile(file), S_OK);
        ASSERT_EQ(graph.SetBalance(r.balance), S_OK);
        Monitor m(2);
        ASSERT_EQ(graph.Run(), S_OK);
        std::this_thread::sleep_for(1500ms);
        m.Take();
        graph.Stop();
        const double full = std::max(m.Level(0), m.Level(1));
        ASSERT_GT(full, 1000);
        EXPECT_NEAR(m.Level(0) / full, r.left, 0.05);
        EXPECT_NEAR(m.Level(1) / full, r.right, 0.05);
    }
    lt::media::Graph silent;
    EXPECT_EQ(silent.SetBalance(0), E_NOINTERFACE);
    ASSERT_EQ(silent.RenderFile(file), S_OK);
    EXPECT_EQ(silent.SetBalance(10001), E_INVALIDARG);
    EXPECT_EQ(silent.SetBalance(-10001), E_INVALIDARG);
}

// A TV capture's sound: the audio input of the item's index is heard
// on the default output while the item lives.
TEST(TVSound, TheItemsAudioInputPlaysOnTheDefaultOutput) {
    if (!SoundServer::Instance().Up()) GTEST_SKIP() << "pulseaudio could not be started";
    LT_REQUIRE_GL();
    const auto run = [](const std::vector<std::string>& args) {
        const pid_t pid = Spawn(args);
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // A source of a steady 1 kHz tone stands for the card's line input.
    ASSERT_TRUE(run({"pactl", "load-module", "module-sine-source", "source_name=linein", "frequency=1000",
                     "rate=48000", "source_properties=device.description=LineIn"}));
    ASSERT_TRUE(run({"pactl", "set-default-sink", "lt"}));
    const std::vector<std::string> inputs = lt::media::AudioInputNames();
    int index = -1;
    for (size_t i = 0; i < inputs.size(); ++i)
        if (inputs[i].find("LineIn") != std::string::npos) index = int(i);
    ASSERT_GE(index, 0) << "no audio input named LineIn among " << inputs.size();

    lt::test::CFakeCaptureSystem fake;
    lt::test::CFakeCaptureSystem::SDevice card;
    card.inputs = {{"Composite", lt::media::kConnComposite, false, true}};
    card.formats = {{lt::media::kFourccYUYV, 720, 576, 829440}};
    fake.SetDevices({card});
    lt::media::ICaptureSystem* previous = SetTVCaptureSystem(&fake);
    CD3D d3d;
    ASSERT_EQ(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 8, 8, 0, 0, 0), S_OK);
    ASSERT_EQ(PrepareDeviceForPlayback(d3d), S_OK);
    ComPtr<IItem> item;
    ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_TV), S_OK);
    ComPtr<ITV> tv;
    ASSERT_EQ(item->QueryInterface(IID_ITV, tv.PutVoid()), S_OK);
    tv->SetVideoDeviceIndex(0);
    tv->SetAudioDeviceIndex(index);
    tv->SetDeviceSource(lt::media::kConnComposite);

    Monitor m;
    ComPtr<IItemPaint> r;
    ASSERT_EQ(CreateItemPaint(r.Put(), item.Get(), &d3d, nullptr, QRect(0, 0, 8, 8), 40.0f, 0, 1, QString(),
                              1, nullptr),
              S_OK);
    // The composite input takes line sound.
    EXPECT_EQ(fake.AudioRoute(0), lt::media::kConnAudioLine);
    // Qt's PulseAudio input hands its sound over in fragments of seconds.
    std::this_thread::sleep_for(6s);
    r->Close();
    r = nullptr;
    m.Take();
    SetTVCaptureSystem(previous);
    const std::vector<int> tones = m.Tones();
    ASSERT_FALSE(tones.empty());
    EXPECT_GE(std::accumulate(tones.begin(), tones.end(), 0), 1000);
}

}  // namespace
