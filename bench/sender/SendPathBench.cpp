// Runs as root: the link is a veth pair in a namespace of its own.
//
// The send path against its peers on the same veth, measured in the same run:
// a bare pcap_inject loop of the same frames, a bare sendmmsg loop of them in
// batches of 64 and, for the whole road, the link alone. Rounds take turns
// and each figure is the median of its rounds.
#include <benchmark/benchmark.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pcap/pcap.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "Nic.h"
#include "Rounds.h"
#include "SenderState.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4sender/Zk4Sender.h"

namespace {

constexpr int kRounds = 15;
constexpr double kRoundSeconds = 0.15;
// A round of the whole road begins with an empty queue, so its first copy
// overlaps no send: enough pictures a round that the road's rate, not that
// one copy, is what the round measures (a 16.8 Mpx picture alone fills one).
constexpr uint64_t kMinRoadPictures = 8;
const char kDevice[] = "lteng0";

lt::test::CNetnsVeth* Network(std::string& failure) {
    static std::unique_ptr<lt::test::CNetnsVeth> ns = [&] {
        auto n = lt::test::CNetnsVeth::Create(failure);
        if (n && !n->Enter()) n.reset();
        return n;
    }();
    return ns.get();
}

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using lt::bench::Median;

// The frames one picture of the parameter screen puts on the wire, built once:
// the parameter and brightness frames, then the rows.
struct SPeerFrames {
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, size_t>> frames;  // offset, length

    void Add(const uint8_t* frame, size_t n) {
        frames.emplace_back(bytes.size(), n);
        bytes.insert(bytes.end(), frame, frame + n);
    }
};

void BuildPeerFrames(const CSendBuf& buffer, SPeerFrames& out) {
    uint8_t param[zk4::kParamFrameBytes] = {}, brightness[zk4::kBrightnessFrameBytes] = {};
    for (uint8_t* f : {param, brightness}) {
        std::memcpy(f, zk4::kCardMac, 6);
        std::memcpy(f + 6, zk4::kHostMac, 6);
    }
    param[12] = 0x01;
    param[13] = 1;
    brightness[12] = 0x0A;
    std::memset(brightness + 13, 0xFF, 4);
    out.Add(param, sizeof param);
    out.Add(brightness, sizeof brightness);
    struct SRows {
        std::vector<uint8_t> frame = std::vector<uint8_t>(zk4::kMaxFrameBytes);
        SPeerFrames* out;
        size_t pending = 0;
    } rows{.out = &out};
    auto room = [](void* context, size_t n) -> uint8_t* {
        auto* r = static_cast<SRows*>(context);
        if (r->pending) r->out->Add(r->frame.data(), r->pending);
        r->pending = n;
        return r->frame.data();
    };
    zk4::WriteRowFrames(buffer, 0x55, &zk4::RepackScalar, &rows, room);
    if (rows.pending) out.Add(rows.frame.data(), rows.pending);
}

// The peer: its own capture handle on the same adapter, one pcap_inject per
// frame, a refused frame offered again.
class CBareInjector {
public:
    bool Open(std::string& failure) {
        char errbuf[PCAP_ERRBUF_SIZE] = {};
        m_pcap = pcap_open_live(kDevice, 65536, 0, 1, errbuf);
        if (!m_pcap) failure = errbuf;
        return m_pcap != nullptr;
    }
    ~CBareInjector() {
        if (m_pcap) pcap_close(m_pcap);
    }
    void Send(const SPeerFrames& f) {
        for (const auto& [offset, n] : f.frames)
            for (int tries = 0; pcap_inject(m_pcap, f.bytes.data() + offset, n) != int(n) && tries < 100000;
                 ++tries) {
            }
    }

private:
    pcap_t* m_pcap = nullptr;
};

// The batched peer: a send-only packet socket of its own on the same adapter,
// past the queueing layer as the link goes on a veth, sendmmsg of 64 frames
// at a time, a refused rest offered again.
class CBareBatchSender {
public:
    bool Open(const SPeerFrames& frames, std::string& failure) {
        m_fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_ifindex = int(if_nametoindex(kDevice));
        const int one = 1;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            setsockopt(m_fd, SOL_PACKET, PACKET_QDISC_BYPASS, &one, sizeof one) != 0) {
            failure = std::string("packet socket: ") + std::strerror(errno);
            return false;
        }
        m_iov.resize(frames.frames.size());
        m_messages.resize(frames.frames.size());
        for (size_t i = 0; i < frames.frames.size(); ++i) {
            m_iov[i] = {const_cast<uint8_t*>(frames.bytes.data()) + frames.frames[i].first,
                        frames.frames[i].second};
            m_messages[i] = {};
            m_messages[i].msg_hdr.msg_iov = &m_iov[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
        }
        return true;
    }
    ~CBareBatchSender() {
        if (m_fd >= 0) close(m_fd);
    }
    void Send() {
        const size_t n = m_messages.size();
        for (size_t next = 0, tries = 0; next < n && tries < 100000;) {
            const int sent = sendmmsg(m_fd, m_messages.data() + next,
                                      unsigned(std::min<size_t>(64, n - next)), MSG_DONTWAIT);
            if (sent > 0) {
                next += size_t(sent);
                tries = 0;
            } else {
                ++tries;
            }
        }
    }

private:
    int m_fd = -1;
    std::vector<iovec> m_iov;
    std::vector<mmsghdr> m_messages;
};

struct SRoundFigures {
    std::vector<double> framesPerSecond, cpuNsPerFrame;
};

// Times `pictures` pictures of one side: frames per second (wall clock) and
// processor time per frame on `cpuClock`.
void TimeRound(const std::function<void()>& picture, const std::function<void()>& finish, uint64_t pictures,
               uint64_t framesPerPicture, clockid_t cpuClock, SRoundFigures& figures) {
    const double cpu0 = Seconds(cpuClock), wall0 = Seconds(CLOCK_MONOTONIC);
    for (uint64_t i = 0; i < pictures; ++i) picture();
    if (finish) finish();
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = Seconds(cpuClock) - cpu0;
    const double frames = double(pictures * framesPerPicture);
    figures.framesPerSecond.push_back(frames / wall);
    figures.cpuNsPerFrame.push_back(cpu * 1e9 / frames);
}

struct SPeer {
    const char* name;
    std::function<void()> picture;
};

// Rounds of ours and of each peer taking turns (the order turns each round);
// the counters hold every side's medians. finish: what ends a round of ours
// (the queue drained), or empty.
void CompareWithPeers(benchmark::State& st, const std::function<void()>& ours,
                      const std::function<void()>& finish, const std::vector<SPeer>& peers,
                      uint64_t framesPerPicture, clockid_t cpuClock) {
    // Warm every side up and size a round to about kRoundSeconds.
    const std::function<void()> none;
    // Enough pictures for the pools to reach the number of buffers a running
    // road keeps out (one sent, one waiting, one being copied).
    for (int i = 0; i < 8; ++i) ours();
    if (finish) finish();
    for (const SPeer& p : peers) p.picture();
    const double start = Seconds(CLOCK_MONOTONIC);
    ours();
    if (finish) finish();
    const double once = std::max(Seconds(CLOCK_MONOTONIC) - start, 1e-6);
    const uint64_t pictures =
        std::max<uint64_t>(finish ? kMinRoadPictures : 1, uint64_t(kRoundSeconds / once));

    // Side 0 is ours. Nothing of the bench's own may allocate between the counts.
    const size_t sides = 1 + peers.size();
    std::vector<SRoundFigures> figures(sides);
    for (SRoundFigures& f : figures) {
        f.framesPerSecond.reserve(kRounds);
        f.cpuNsPerFrame.reserve(kRounds);
    }
    uint64_t allocations = 0;
    for (auto _ : st) {
        for (int round = 0; round < kRounds; ++round) {
            for (size_t k = 0; k < sides; ++k) {
                const size_t side = (size_t(round) + k) % sides;
                if (side == 0) {
                    const uint64_t before = lt::bench::AllocCount();
                    TimeRound(ours, finish, pictures, framesPerPicture, cpuClock, figures[0]);
                    allocations += lt::bench::AllocCount() - before;
                } else {
                    TimeRound(peers[side - 1].picture, none, pictures, framesPerPicture, cpuClock,
                              figures[side]);
                }
            }
        }
    }
    st.counters["frames_per_s"] = Median(figures[0].framesPerSecond);
    st.counters["cpu_ns_per_frame"] = Median(figures[0].cpuNsPerFrame);
    for (size_t p = 0; p < peers.size(); ++p) {
        const std::string name = peers[p].name;
        const SRoundFigures& theirs = figures[p + 1];
        // Each round of ours against the peer's of the same round, so a
        // change of the machine's load between rounds falls out.
        std::vector<double> ratios;
        for (size_t i = 0; i < figures[0].framesPerSecond.size(); ++i)
            ratios.push_back(figures[0].framesPerSecond[i] / theirs.framesPerSecond[i]);
        st.counters["vs_" + name] = Median(ratios);
        st.counters[name + "_frames_per_s"] = Median(theirs.framesPerSecond);
        st.counters[name + "_cpu_ns_per_frame"] = Median(theirs.cpuNsPerFrame);
    }
    st.counters["allocations_per_picture"] = double(allocations) / double(pictures * kRounds);
}

struct SBarePeers {
    CBareInjector inject;
    CBareBatchSender batch;
    std::vector<SPeer> List(const SPeerFrames& frames) {
        return {{"inject", [this, &frames] { inject.Send(frames); }}, {"sendmmsg", [this] { batch.Send(); }}};
    }
};

bool Prepare(benchmark::State& st, SBarePeers& peers, const SPeerFrames& frames) {
    std::string failure;
    if (!Network(failure)) {
        st.SkipWithError(failure.c_str());
        return false;
    }
    if (!peers.inject.Open(failure) || !peers.batch.Open(frames, failure)) {
        st.SkipWithError(failure.c_str());
        return false;
    }
    return true;
}

// The frames of one picture of the parameter screen of a w x h screen.
SPeerFrames PeerFramesOf(int w, int h, const std::vector<uint32_t>& pixels) {
    SPeerFrames frames;
    CScreen screen(1, w, h, 0, 0);
    auto buffer = screen.m_pool->Take();
    screen.FillBuffer(*buffer, pixels.data());
    BuildPeerFrames(*buffer, frames);
    return frames;
}

std::vector<uint32_t> TestPicture(int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    return pixels;
}

// The link alone on a state of its own, with one filled picture of its
// parameter screen.
struct SLinkAlone {
    SSenderState state;
    lt::ComPtr<CNIC> link;
    std::unique_ptr<CSendBuf> buffer;

    bool Open(benchmark::State& st, int w, int h, const std::vector<uint32_t>& pixels) {
        state.screens.push_back(std::make_unique<CScreen>(1, w, h, 0, 0));
        link = lt::ComPtr<CNIC>::Adopt(new CNIC(state));
        if (LT_FAILED(link->Open(kDevice))) {
            st.SkipWithError("cannot open lteng0");
            return false;
        }
        buffer = state.screens[0]->m_pool->Take();
        state.screens[0]->FillBuffer(*buffer, pixels.data());
        return true;
    }
    void Send() { link->SendPicture(*buffer, 1); }
};

// What the picture benchmarks start from: the test picture at the run's
// size, its frames for the bare peers, and the link alone.
struct SPictureRun {
    const int w, h;
    const std::vector<uint32_t> pixels;
    const SPeerFrames frames;
    SBarePeers peers;
    SLinkAlone alone;

    explicit SPictureRun(const benchmark::State& st)
        : w(int(st.range(0))),
          h(int(st.range(1))),
          pixels(TestPicture(w, h)),
          frames(PeerFramesOf(w, h, pixels)) {}
    // The peers prepared and the link open; false, the run skipped, when
    // either is not.
    bool Open(benchmark::State& st) { return Prepare(st, peers, frames) && alone.Open(st, w, h, pixels); }
};

// The link alone: one picture of the parameter screen per call, as the send
// thread hands it over.
void BM_SendPicture(benchmark::State& st) {
    SPictureRun run(st);
    if (!run.Open(st)) return;
    auto& [w, h, pixels, frames, peers, alone] = run;
    CNIC* link = alone.link.Get();

    CompareWithPeers(
        st, [&] { alone.Send(); }, {}, peers.List(frames), frames.frames.size(), CLOCK_THREAD_CPUTIME_ID);
    st.counters["lost_frames"] = double(link->FailedFrames());
    st.counters["single_frames"] = double(link->SingleFrames());
    st.counters["bypass"] = link->BypassesQueue() ? 1 : 0;
    link->Close();
}

// The whole road of a picture: the export copies it into a pooled buffer and
// queues it, the send thread writes it to the wire and gives the buffer back.
// Processor time is the whole process's. Besides the bare peers, the link
// alone (as BM_SendPicture runs it) is a peer here: vs_link is the road
// against the link in the same rounds.
void BM_QueuedPicture(benchmark::State& st) {
    SPictureRun run(st);
    if (!run.Open(st)) return;
    auto& [w, h, pixels, frames, peers, alone] = run;

    Zk4DestroyAllScreen();
    Zk4CreateScreen(1, w, h, 0, 0, 0);
    char device[sizeof kDevice];
    std::memcpy(device, kDevice, sizeof kDevice);
    if (LT_FAILED(Zk4SenderStart(1, device))) {
        st.SkipWithError("cannot start on lteng0");
        return;
    }
    SSenderState& state = SenderState();
    // The producer keeps one picture waiting, as a renderer at the link's pace
    // does; it naps rather than spins so the process's time is the engine's,
    // an eighth of a picture's send at a time so its wake-ups take little
    // from the send thread.
    alone.Send();
    const double start = Seconds(CLOCK_MONOTONIC);
    alone.Send();
    const long napNs = std::clamp(long((Seconds(CLOCK_MONOTONIC) - start) * 1e9 / 8), 20'000L, 2'000'000L);
    auto nap = [napNs] {
        const timespec pause{0, napNs};
        nanosleep(&pause, nullptr);
    };
    auto ours = [&] {
        Zk4SendScreenPicture(1, pixels.data());
        while (state.queue.Size() > 1) nap();
    };
    // Through once nothing waits and nothing is being sent; the step takes an
    // entry and counts its send in one hold of the state lock.
    auto drained = [&] {
        for (;;) {
            {
                std::lock_guard<std::recursive_mutex> guard(state.lock);
                std::lock_guard<std::mutex> sends(state.sendsLock);
                if (state.queue.Size() == 0 && state.sendsInFlight == 0) return;
            }
            nap();
        }
    };
    std::vector<SPeer> list = peers.List(frames);
    list.push_back({"link", [&] { alone.Send(); }});
    CompareWithPeers(st, ours, drained, list, frames.frames.size(), CLOCK_PROCESS_CPUTIME_ID);
    {
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        if (auto* nic = static_cast<CNIC*>(state.communicator.Get())) {
            st.counters["lost_frames"] = double(nic->FailedFrames());
            st.counters["single_frames"] = double(nic->SingleFrames());
        }
    }
    Zk4SenderStop();
    Zk4DestroyAllScreen();
}

double MemcpyBytesPerSecond(size_t bytes) {
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    const auto start = std::chrono::steady_clock::now();
    int reps = 0;
    do {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        ++reps;
    } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(200));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return double(bytes) * reps / s;
}

// The per-picture copy into a pooled buffer, against memcpy of the same bytes.
void BM_CopyPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    CScreen screen(1, w, h, 0, 0);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    auto buffer = screen.m_pool->Take();
    const size_t bytes = pixels.size() * 4;
    const double memcpyRate = MemcpyBytesPerSecond(bytes);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        screen.FillBuffer(*buffer, pixels.data());
        benchmark::DoNotOptimize(buffer->m_pixels.get());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double copyRate = double(st.iterations()) * double(bytes) / seconds;
    st.counters["copy_bytes_per_s"] = copyRate;
    // 1.0: the copy by connection style costs what a plain memcpy costs.
    st.counters["copy_vs_memcpy"] = copyRate / memcpyRate;
}

// Hollow processing of a picture (64 bands of 8 runs, half the row lit),
// against a plain copy of the same picture measured in the same run.
void BM_HollowPicture(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    constexpr int kBands = 64, kRuns = 8;
    CScreen screen(1, w, h, 0, 0);
    screen.m_hollowFlag = 1;
    for (int b = 0; b < kBands; ++b) {
        const int y = b * h / kBands, next = (b + 1) * h / kBands;
        SLine line{y, next - y, {}};
        for (int r = 0; r < kRuns; ++r) line.points.push_back(SPoint{r * w / kRuns, w / kRuns / 2});
        screen.m_hollowLines.push_back(line);
    }
    std::vector<uint32_t> pixels(size_t(w) * size_t(h), 0x00112233);
    auto buffer = screen.m_pool->Take();
    screen.FillBuffer(*buffer, pixels.data());
    const size_t bytes = pixels.size() * 4;
    const double memcpyRate = MemcpyBytesPerSecond(bytes);
    const uint64_t allocationsBefore = lt::bench::AllocCount();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        screen.ApplyHollow(*buffer);
        benchmark::DoNotOptimize(buffer->m_pixels.get());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double pictures = double(st.iterations());
    // 1.0: packing a picture costs what copying it once costs.
    st.counters["hollow_vs_copy"] = (seconds / pictures) / (double(bytes) / memcpyRate);
    st.counters["allocations_per_picture"] = double(lt::bench::AllocCount() - allocationsBefore) / pictures;
}

// What pacing costs the machine itself: the bare sendmmsg peer sending one
// 1080p picture a period of 30 fps, its thread asleep in between, against
// the same pictures back to back. A playback's sends pay it whatever the
// sender does (paced_vs_back_to_back: how much longer one picture's send
// takes after the sleep). A second screen's picture leaves when the first's
// send ends, so how much one paced send's time differs from the one before
// moves that screen's interval: paced_change_p99_of_period is its 99th
// percentile over the period, the share of a pacing error the machine gives
// a second screen with no sender of ours in the way.
void BM_PacedPeer(benchmark::State& st) {
    const std::vector<uint32_t> pixels = TestPicture(1920, 1080);
    const SPeerFrames frames = PeerFramesOf(1920, 1080, pixels);
    SBarePeers peers;
    if (!Prepare(st, peers, frames)) return;
    constexpr int kPictures = 10;
    constexpr int64_t kPeriodNs = 1'000'000'000 / 30;
    auto sendOne = [&](std::vector<double>& into) {
        const double start = Seconds(CLOCK_MONOTONIC);
        peers.batch.Send();
        into.push_back(Seconds(CLOCK_MONOTONIC) - start);
    };
    std::vector<double> paced, backToBack, changes;
    for (auto _ : st)
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kPictures; ++i) sendOne(backToBack);
            timespec next{};
            clock_gettime(CLOCK_MONOTONIC, &next);
            for (int i = 0; i < kPictures; ++i) {
                next.tv_nsec += kPeriodNs;
                if (next.tv_nsec >= 1'000'000'000) {
                    next.tv_nsec -= 1'000'000'000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
                sendOne(paced);
                if (i > 0)
                    changes.push_back(std::fabs(paced.back() - paced[paced.size() - 2]) * 1e9 / kPeriodNs);
            }
        }
    std::sort(changes.begin(), changes.end());
    st.counters["back_to_back_ms"] = Median(backToBack) * 1e3;
    st.counters["paced_ms"] = Median(paced) * 1e3;
    st.counters["paced_vs_back_to_back"] = Median(paced) / Median(backToBack);
    if (!changes.empty()) st.counters["paced_change_p99_of_period"] = changes[changes.size() * 99 / 100];
}

// 0.26, 2 and 16.8 Mpx.
#define SIZES Args({512, 512})->Args({1920, 1080})->Args({4096, 4096})
BENCHMARK(BM_SendPicture)->SIZES->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueuedPicture)->SIZES->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyPicture)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HollowPicture)->Args({1920, 1080})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PacedPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
