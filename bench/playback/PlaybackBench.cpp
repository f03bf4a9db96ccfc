// Runs as root under an X server (DISPLAY): the sending engine's link is a veth
// pair in a namespace of its own, and a listener on the far end stamps each
// picture's parameter frame (one per picture of screen 1) as it arrives.
//
// BM_Playback: pictures per second reaching the veth pair over the rate asked
// (rate_ratio, goal 1) and the 99th percentile of |interval - period| over the
// period (jitter_p99_ratio, goal 0), for one or two screens of one size, in
// play mode 1 (the render engine into the screen windows) or 2 (desktop copy),
// at 25 fps or a period set directly for 30 and 60.
// BM_OnFrame: one frame of 1920 x 1080 through the frame receiver, with the
// PC's receiving-card parameters or the cards' own, over the 40 ms period.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FrameProviders.h"
#include "FrameReceiver.h"
#include "RenderManager.h"
#include "ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/NetnsVeth.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::output;
using lt::ComPtr;

namespace {

int64_t NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

lt::test::CNetnsVeth* Network() {
    static std::unique_ptr<lt::test::CNetnsVeth> ns = [] {
        std::string failure;
        auto n = lt::test::CNetnsVeth::Create(failure);
        if (n && !n->Enter()) n.reset();
        return n;
    }();
    return ns.get();
}

// Arrival times of the parameter frames on the card end; the rest of the
// traffic is read and dropped, so the listener keeps up with full pictures.
class CPictureListener {
public:
    bool Open(const std::string& device) {
        m_fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        if (m_fd < 0) return false;
        sockaddr_ll a{};
        a.sll_family = AF_PACKET;
        a.sll_protocol = htons(ETH_P_ALL);
        a.sll_ifindex = int(if_nametoindex(device.c_str()));
        int size = 64 << 20;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        timeval tv{0, 100000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
        m_thread = std::thread([this] { Run(); });
        return true;
    }
    ~CPictureListener() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    void Clear() {
        std::lock_guard<std::mutex> g(m_lock);
        m_times.clear();
    }
    std::vector<int64_t> Times() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_times;
    }

private:
    void Run() {
        uint8_t head[64];
        while (!m_stop) {
            const ssize_t n = recv(m_fd, head, sizeof head, MSG_TRUNC);
            if (n < 14) continue;
            // The engine's frames come from 22:22:33:44:55:66; type in byte 12.
            if (head[6] != 0x22 || head[7] != 0x22 || head[12] != 0x01) continue;
            const int64_t t = NowNs();
            std::lock_guard<std::mutex> g(m_lock);
            m_times.push_back(t);
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<int64_t> m_times;
};

CPictureListener* Listener() {
    static std::unique_ptr<CPictureListener> l = [] {
        auto p = std::make_unique<CPictureListener>();
        if (!Network() || !p->Open(Network()->CardEnd())) p.reset();
        return p;
    }();
    return l.get();
}

void Pump(double seconds) {
    const int64_t end = NowNs() + int64_t(seconds * 1e9);
    while (NowNs() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        lt::SleepMs(1);
    }
}

// args: screens, width, height, play mode, frames per second.
void BM_Playback(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) return state.SkipWithError("no DISPLAY");
    if (!Listener()) return state.SkipWithError("no veth pair (needs root)");
    const int screens = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    const int mode = int(state.range(3)), fps = int(state.range(4));
    const float period = 1000.f / float(fps);

    ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    std::vector<std::unique_ptr<CScreenWnd>> windows;
    std::vector<CScreenWnd*> raw;
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    for (int i = 0; i < screens; ++i) {
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetWidth(w);
        program->SetHeight(h);
        ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        page->SetBgColor(0xFF204080 + uint32_t(i));
        page->SetLoopType(0);
        page->SetAppointDuration(3600000);
        program->AddPage(page.Get());
        project->AddProgram(program.Get());
        windows.push_back(std::make_unique<CScreenWnd>(project.Get(), i));
        windows.back()->Create(QRect(i * (w / 2), 0, w, h), true, false);
        raw.push_back(windows.back().get());
        Zk4CreateScreen(i + 1, w, h, 0, 0, 0);
    }
    Pump(0.3);
    std::string device = Network()->EngineEnd();
    if (Zk4SenderStart(1, device.data()) != 0) return state.SkipWithError("sender did not start");
    PlaybackValues().useRcvParam = true;
    PlaybackValues().framePeriodMs = period;

    CZk4Config config;  // defaults, without a file: nothing is saved
    config.SetIsUseSendCard(0);
    CFrameReceiver receiver;
    CRenderManager manager(config, nullptr);
    std::unique_ptr<CThrdCopyScrn> copy;
    if (mode == 1) {
        manager.SetProject(project.Get(), raw);
        if (LT_FAILED(manager.PrepareNode(project.Get(), &receiver))) return state.SkipWithError("no engine");
    } else {
        for (auto* wnd : raw) wnd->SetOwnPicture(true);
        copy = std::make_unique<CThrdCopyScrn>();
        if (LT_FAILED(copy->Start(raw, &receiver, period))) return state.SkipWithError("no desktop copy");
    }
    Pump(1.0);

    std::vector<double> rates, jitters;
    for (auto _ : state) {
        Listener()->Clear();
        const int64_t t0 = NowNs();
        Pump(3.0);
        const std::vector<int64_t> times = Listener()->Times();
        const double seconds = double(NowNs() - t0) * 1e-9;
        rates.push_back(double(times.size()) / seconds / double(fps));
        std::vector<double> dev;
        for (size_t i = 1; i < times.size(); ++i)
            dev.push_back(std::fabs(double(times[i] - times[i - 1]) * 1e-6 - period) / period);
        std::sort(dev.begin(), dev.end());
        jitters.push_back(dev.empty() ? 1.0 : dev[std::min(dev.size() - 1, dev.size() * 99 / 100)]);
    }
    copy.reset();
    manager.Stop();
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    std::sort(rates.begin(), rates.end());
    std::sort(jitters.begin(), jitters.end());
    state.counters["rate_ratio"] = rates[rates.size() / 2];
    state.counters["jitter_p99_ratio"] = jitters[jitters.size() / 2];
}

void PlaybackCases(benchmark::internal::Benchmark* b) {
    for (int screens : {1, 2})
        for (auto [w, h] : {std::pair{512, 256}, std::pair{1920, 1080}})
            for (int mode : {1, 2})
                for (int fps : {25, 30, 60}) b->Args({screens, w, h, mode, fps});
}
BENCHMARK(BM_Playback)
    ->ArgNames({"screens", "w", "h", "mode", "fps"})
    ->Apply(PlaybackCases)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_OnFrame(benchmark::State& state) {
    if (!Listener()) return state.SkipWithError("no veth pair (needs root)");
    constexpr int w = 1920, h = 1080;
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    Zk4CreateScreen(1, w, h, 0, 0, 0);
    std::string device = Network()->EngineEnd();
    if (Zk4SenderStart(1, device.data()) != 0) return state.SkipWithError("sender did not start");
    CHWParamReceiver params;
    CFrameReceiver receiver;
    receiver.SetReceiverParams(&params);
    PlaybackValues().useRcvParam = state.range(0) == 0;
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0x40);
    double seconds = 0;
    for (auto _ : state) {
        const int64_t t0 = NowNs();
        receiver.OnFrame(0, pixels.data(), int32_t(pixels.size()), 0, 0);
        seconds += double(NowNs() - t0) * 1e-9;
        lt::SleepMs(40);  // the sender empties its queue between frames, as at 25 fps
    }
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    PlaybackValues().useRcvParam = true;
    state.counters["ratio"] = seconds / double(state.iterations()) * 1e3 / 40.0;
}
BENCHMARK(BM_OnFrame)->ArgName("pc_params")->Arg(0)->Arg(1)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
