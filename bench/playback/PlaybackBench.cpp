// Runs as root under an X server (DISPLAY) wide enough for every window:
//   sudo DISPLAY=:n bench_playback   (two 1920 x 1080 screens: a 3840 x 1080 screen)
// The sending engine's link is a veth pair in a namespace of its own; a
// listener in a process of its own stamps the first row frame of each picture
// of every screen as it reaches the far end, so its work stays out of the
// bench process's processor time.
//
// BM_Playback: for one or two screens of one size, in play mode 1 (the render
// engine into the screen windows) or 2 (desktop copy), at 25 fps or a period
// set directly for 30 and 60: pictures per second reaching the far end over
// the rate asked (rate_ratio, the lowest screen's, goal 1) and the 99th
// percentile of |interval - period| over the period (jitter_p99_ratio, the
// worst screen's, goal 0); per screen the pictures handed to the sender that
// never arrived (sN_lost) beside the sender's own count of dropped pictures
// (queue_drops, all screens); the process's processor time per frame
// (cpu_ms_per_frame), per frame and megapixel (cpu_ms_per_frame_mpx) and
// against the floor measured in the same run for the size (cpu_vs_floor):
// one frame read back from a render target (glReadPixels), copied once and
// handed to the sender (floor_ms_per_frame). The listener's time is apart
// (listener_cpu_ms_per_frame), and so are the frames its socket dropped
// (listener_drops: a picture whose first frame is among them counts as lost).
// BM_OnFrame: one frame of 1920 x 1080 through the frame receiver, with the
// PC's receiving-card parameters or the cards' own, over the 40 ms period.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/filter.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ltapp/output/FrameProviders.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/RenderManager.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/gfx/GfxSystem.h"
#include "ltsupport/NetnsVeth.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace {
// Before the application and any context: Mesa's software rasteriser.
const bool g_software = qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
}  // namespace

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

int64_t ProcessCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

constexpr int kMaxScreens = 4;
constexpr uint64_t kRing = 1 << 16;

// What the listener process and the bench share.
struct SArrivals {
    std::atomic<int> stop{0};
    std::atomic<int64_t> cpuNs{0};   // the listener's own processor time
    std::atomic<uint64_t> drops{0};  // frames the far end's socket had no room for
    std::atomic<uint64_t> count[kMaxScreens];
    int64_t times[kMaxScreens][kRing];
};

// The far end of the veth pair, read by a process of its own: the arrival
// time of the first row frame of each picture, per screen (its band of rows
// starts at (screen - 1) x 4096). A socket filter passes only those frames:
// the kernel delivers a veth's frames on the sending thread, so a listener
// woken for every frame would put its own cost on the sender's time. The
// time is the kernel's, taken as the frame crossed the pair, so a listener
// that runs late on a loaded machine does not move it; frames its socket had
// no room for are counted apart from the sender's losses.
class CPictureListener {
public:
    bool Open(const std::string& device) {
        void* shared =
            mmap(nullptr, sizeof(SArrivals), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) return false;
        m_arrivals = new (shared) SArrivals;
        for (auto& c : m_arrivals->count) c = 0;
        const int fd = socket(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
        if (fd < 0) return false;
        sockaddr_ll a{};
        a.sll_family = AF_PACKET;
        a.sll_protocol = htons(ETH_P_ALL);
        a.sll_ifindex = int(if_nametoindex(device.c_str()));
        int size = 64 << 20;
        // Past rmem_max (root): a full picture of every screen fits.
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        // From 22:22 (the engine), type 0x55, first pixel 0, row a multiple of 4096.
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0x2222, 0, 7),
            BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 12), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0x55, 0, 5),
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 15), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3),
            BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 13), BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x0FFF, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, 64),          BPF_STMT(BPF_RET | BPF_K, 0),
        };
        const sock_fprog program{uint16_t(std::size(code)), code};
        const int on = 1;
        if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0 ||
            setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            close(fd);
            return false;
        }
        timeval tv{0, 100000};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            return false;
        }
        m_child = fork();
        if (m_child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            Run(fd, m_arrivals);
            _exit(0);
        }
        close(fd);
        return m_child > 0;
    }
    ~CPictureListener() {
        if (m_child > 0) {
            m_arrivals->stop = 1;
            waitpid(m_child, nullptr, 0);
        }
        if (m_arrivals) munmap(m_arrivals, sizeof(SArrivals));
    }
    uint64_t Count(int screen) const { return m_arrivals->count[screen].load(); }
    // Arrival times of screen's pictures from from (a Count) to now.
    std::vector<int64_t> Times(int screen, uint64_t from) const {
        const uint64_t to = Count(screen);
        std::vector<int64_t> t;
        for (uint64_t i = std::max(from, to > kRing ? to - kRing : 0); i < to; ++i)
            t.push_back(m_arrivals->times[screen][i % kRing]);
        return t;
    }
    int64_t CpuNs() const { return m_arrivals->cpuNs.load(); }
    uint64_t Drops() const { return m_arrivals->drops.load(); }

private:
    static void Run(int fd, SArrivals* out) {
        uint8_t head[64];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        iovec iov{head, sizeof head};
        while (!out->stop.load()) {
            msghdr m{};
            m.msg_iov = &iov;
            m.msg_iovlen = 1;
            m.msg_control = control;
            m.msg_controllen = sizeof control;
            const ssize_t n = recvmsg(fd, &m, MSG_TRUNC);
            out->cpuNs = ProcessCpuNs();
            tpacket_stats stats{};
            socklen_t length = sizeof stats;
            if (getsockopt(fd, SOL_PACKET, PACKET_STATISTICS, &stats, &length) == 0)
                out->drops += stats.tp_drops;  // the kernel's count restarts at each read
            if (n < 17) continue;
            // The engine's frames come from 22:22:33:44:55:66; the type in
            // byte 12, the row in bytes 13 and 14, its first pixel in 15 and 16.
            if (head[6] != 0x22 || head[7] != 0x22 || head[12] != 0x55) continue;
            const unsigned row = unsigned(head[13]) << 8 | head[14];
            const unsigned first = unsigned(head[15]) << 8 | head[16];
            if (first != 0 || row % 4096 != 0 || row / 4096 >= kMaxScreens) continue;
            const int screen = int(row / 4096);
            const cmsghdr* c = CMSG_FIRSTHDR(&m);
            if (!c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
            timespec arrived{};
            std::memcpy(&arrived, CMSG_DATA(c), sizeof arrived);
            // The stamp is on the real-time clock; the bench's clock is the monotonic one.
            timespec real{};
            clock_gettime(CLOCK_REALTIME, &real);
            const int64_t sinceArrival =
                (int64_t(real.tv_sec) - arrived.tv_sec) * 1000000000 + (real.tv_nsec - arrived.tv_nsec);
            const uint64_t i = out->count[screen].load();
            out->times[screen][i % kRing] = NowNs() - sinceArrival;
            out->count[screen] = i + 1;
        }
    }
    SArrivals* m_arrivals = nullptr;
    pid_t m_child = -1;
};

CPictureListener* Listener() {
    static std::unique_ptr<CPictureListener> l = [] {
        auto p = std::make_unique<CPictureListener>();
        if (!Network() || !p->Open(Network()->CardEnd())) p.reset();
        return p;
    }();
    return l.get();
}

// Counts the pictures each screen hands to the sending engine.
class CCountingReceiver final : public IScrnBufReciever {
public:
    explicit CCountingReceiver(IScrnBufReciever* next) : m_next(next) {
        for (auto& c : m_handed) c = 0;
    }
    HRESULT QueryInterface(REFIID id, void** out) override { return m_next->QueryInterface(id, out); }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT OnBegin() override { return m_next->OnBegin(); }
    HRESULT OnEnd() override { return m_next->OnEnd(); }
    HRESULT OnFrame(int32_t index, const uint8_t* pixels, int32_t bytes, int32_t timeMs,
                    int32_t durationMs) override {
        const HRESULT hr = m_next->OnFrame(index, pixels, bytes, timeMs, durationMs);
        if (pixels && index >= 0 && index < kMaxScreens) ++m_handed[index];
        return hr;
    }
    uint64_t Handed(int screen) const { return m_handed[screen].load(); }

private:
    IScrnBufReciever* m_next;
    std::atomic<uint64_t> m_handed[kMaxScreens];
};

std::atomic<uint64_t> g_queueDrops{0};
void OnSenderEvent(int code, intptr_t value, intptr_t) {
    if (code == 1 && value == 0) ++g_queueDrops;
}

void Pump(double seconds) {
    const int64_t end = NowNs() + int64_t(seconds * 1e9);
    while (NowNs() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        lt::SleepMs(1);
    }
}

// Processor time of the process for one w x h frame at the floor: read
// back from a render target with glReadPixels, copied once and handed to the
// sender through the frame receiver (the sender's thread included), one
// frame a period so the queue never backs up. The sender is running.
double FloorMsPerFrame(int w, int h, float periodMs) {
    using namespace lt::gfx;
    ComPtr<IGfxSystem> system;
    if (LT_FAILED(CreateGfxSystem(system.Put()))) return 0;
    PresentParams pp;
    pp.windowed = 1;
    pp.backBufferWidth = uint32_t(w);
    pp.backBufferHeight = uint32_t(h);
    ComPtr<IGfxDevice> device;
    if (LT_FAILED(system->CreateDevice(0, nullptr, 0, &pp, device.Put()))) return 0;
    ComPtr<IGfxSurface> target, readBack;
    device->GetRenderTarget(0, target.Put());
    device->CreateOffscreenPlainSurface(uint32_t(w), uint32_t(h), Format::X8R8G8B8, Pool::SystemMem,
                                        readBack.Put());
    device->Clear(0, nullptr, ClearFlags::Target, 0xFF204080, 1, 0);
    CFrameReceiver receiver;
    std::vector<uint8_t> copy(size_t(w) * h * 4);
    constexpr int kFrames = 30;
    int64_t cpu = 0;
    for (int i = 0; i < kFrames + 3; ++i) {
        const int64_t t0 = ProcessCpuNs();
        if (LT_FAILED(device->GetRenderTargetData(target.Get(), readBack.Get()))) return 0;
        LockedRect lr;
        if (LT_FAILED(readBack->LockRect(&lr, nullptr, 0))) return 0;
        std::memcpy(copy.data(), lr.bits, copy.size());
        readBack->UnlockRect();
        receiver.OnFrame(0, copy.data(), int32_t(copy.size()), 0, 0);
        lt::SleepMs(int(periodMs));              // the send thread's work lands in this wait
        if (i >= 3) cpu += ProcessCpuNs() - t0;  // the first frames warm up
    }
    return double(cpu) * 1e-6 / kFrames;
}

// args: screens, width, height, play mode, frames per second.
void BM_Playback(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) return state.SkipWithError("no DISPLAY");
    if (!Listener()) return state.SkipWithError("no veth pair (needs root)");
    const int screens = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2));
    const int mode = int(state.range(3)), fps = int(state.range(4));
    const float period = 1000.f / float(fps);
    // A window hanging over the screen's edge is partly never drawn.
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    if (!desktop.contains(QRect(0, 0, screens * w, h)))
        return state.SkipWithError("the X screen is too small for the windows side by side");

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
        windows.back()->Create(QRect(i * w, 0, w, h), true, false);
        raw.push_back(windows.back().get());
        Zk4CreateScreen(i + 1, w, h, 0, 0, 0);
    }
    Pump(0.3);
    std::string device = Network()->EngineEnd();
    if (Zk4SenderStart(1, device.data()) != 0) return state.SkipWithError("sender did not start");
    Zk4SetCallBackFun(&OnSenderEvent);
    PlaybackValues().useRcvParam = true;
    PlaybackValues().framePeriodMs = period;

    // The floor of this size, once per run.
    static std::map<std::pair<int, int>, double> floors;
    auto floor = floors.find({w, h});
    if (floor == floors.end()) floor = floors.emplace(std::pair{w, h}, FloorMsPerFrame(w, h, period)).first;

    // Losses are counted over the whole run, from before the first picture to
    // after the last has settled: a picture whose first frame is already out
    // while its hand-over still runs would otherwise fall between two counts.
    lt::SleepMs(100);
    std::vector<uint64_t> arrivedBefore(static_cast<size_t>(screens));
    for (int i = 0; i < screens; ++i) arrivedBefore[size_t(i)] = Listener()->Count(i);

    CZk4Config config;  // defaults, without a file: nothing is saved
    config.SetIsUseSendCard(0);
    CFrameReceiver frameReceiver;
    CCountingReceiver receiver(&frameReceiver);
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

    std::vector<double> rates, jitters, cpus, listenerCpus;
    uint64_t drops = 0, listenerDrops = 0;
    for (auto _ : state) {
        std::vector<uint64_t> from(static_cast<size_t>(screens)), handed(static_cast<size_t>(screens));
        for (int i = 0; i < screens; ++i) {
            from[size_t(i)] = Listener()->Count(i);
            handed[size_t(i)] = receiver.Handed(i);
        }
        const uint64_t drops0 = g_queueDrops.load(), listenerDrops0 = Listener()->Drops();
        const int64_t t0 = NowNs(), cpu0 = ProcessCpuNs(), listener0 = Listener()->CpuNs();
        Pump(3.0);
        const double seconds = double(NowNs() - t0) * 1e-9;
        const double cpuMs = double(ProcessCpuNs() - cpu0) * 1e-6;
        const double listenerMs = double(Listener()->CpuNs() - listener0) * 1e-6;
        lt::SleepMs(100);  // the last pictures on the wire arrive
        double rate = 1e9, jitter = 0;
        uint64_t frames = 0;
        for (int i = 0; i < screens; ++i) {
            const std::vector<int64_t> times = Listener()->Times(i, from[size_t(i)]);
            frames += receiver.Handed(i) - handed[size_t(i)];
            std::vector<int64_t> inside;
            for (int64_t t : times)
                if (t < t0 + int64_t(seconds * 1e9)) inside.push_back(t);
            rate = std::min(rate, double(inside.size()) / seconds / double(fps));
            std::vector<double> dev;
            for (size_t k = 1; k < inside.size(); ++k)
                dev.push_back(std::fabs(double(inside[k] - inside[k - 1]) * 1e-6 - period) / period);
            std::sort(dev.begin(), dev.end());
            jitter =
                std::max(jitter, dev.empty() ? 1.0 : dev[std::min(dev.size() - 1, dev.size() * 99 / 100)]);
        }
        drops += g_queueDrops.load() - drops0;
        listenerDrops += Listener()->Drops() - listenerDrops0;
        rates.push_back(rate);
        jitters.push_back(jitter);
        cpus.push_back(frames ? cpuMs / double(frames) : 0);
        listenerCpus.push_back(frames ? listenerMs / double(frames) : 0);
    }
    copy.reset();
    manager.Stop();
    lt::SleepMs(100);  // the last pictures on the wire arrive
    std::vector<uint64_t> lost(static_cast<size_t>(screens));
    for (int i = 0; i < screens; ++i) {
        const uint64_t arrived = Listener()->Count(i) - arrivedBefore[size_t(i)];
        lost[size_t(i)] = receiver.Handed(i) > arrived ? receiver.Handed(i) - arrived : 0;
    }
    Zk4SetCallBackFun(nullptr);
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double cpu = median(cpus);
    state.counters["rate_ratio"] = median(rates);
    state.counters["jitter_p99_ratio"] = median(jitters);
    state.counters["cpu_ms_per_frame"] = cpu;
    state.counters["cpu_ms_per_frame_mpx"] = cpu / (double(w) * h * 1e-6);
    state.counters["floor_ms_per_frame"] = floor->second;
    if (floor->second > 0) state.counters["cpu_vs_floor"] = cpu / floor->second;
    state.counters["listener_cpu_ms_per_frame"] = median(listenerCpus);
    state.counters["queue_drops"] = double(drops);
    state.counters["listener_drops"] = double(listenerDrops);
    for (int i = 0; i < screens; ++i)
        state.counters["s" + std::to_string(i + 1) + "_lost"] = double(lost[size_t(i)]);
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
