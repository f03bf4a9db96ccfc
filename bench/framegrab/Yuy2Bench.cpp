// Capture and desktop-copy pictures against their peers in the same run:
//   DISPLAY=:n bench_framegrab --benchmark_counters_tabular=true
// BM_Yuy2ToBgra: one 1920 x 1080 YUY2 frame converted to 32-bit BGRA rows
// bottom-up by the capture client's converter against a bare libswscale
// yuyv422-to-bgra conversion of the same frame (ratio_to_swscale, goal 1.05
// or less).
// BM_ScreenGrab: one 1920 x 1080 desktop copy as play mode 2 makes it
// (ScreenGrab::Grab into a picture of its own) against the X server's
// shared-memory copy alone plus one memcpy of its bytes (ratio_to_copy, goal
// 1.5 or less). Rounds alternate between ours and the peer; the ratios are the
// medians of each round against the peer's beside it.
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "Rounds.h"
#include "Yuy2.h"
#include "ltplatform/xwin/XWin.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kRounds = 21, kPerRound = 8;

using Clock = std::chrono::steady_clock;
using lt::bench::Median;
using lt::bench::Seconds;

// Times ours and the peer in alternating rounds; reports each one's median
// per call in milliseconds and the median of the rounds' ratios.
template <class Ours, class Peer>
void Interleaved(benchmark::State& st, Ours&& ours, Peer&& peer, const char* ownName, const char* peerName,
                 const char* ratioName) {
    lt::bench::SRoundFigures figures;
    for (auto _ : st) {
        for (int round = 0; round < kRounds; ++round) {
            auto time = [](auto& fn) {
                const auto t = Clock::now();
                for (int i = 0; i < kPerRound; ++i) fn();
                return Seconds(t) / kPerRound;
            };
            // Which goes first changes each round, so neither always finds the caches warm.
            double a = 0, b = 0;
            lt::bench::TakeTurns(
                round, a, b, [&] { return time(ours); }, [&] { return time(peer); });
            figures.Add(a, b);
        }
    }
    st.counters[ownName] = Median(figures.ours) * 1e3;
    st.counters[peerName] = Median(figures.peer) * 1e3;
    st.counters[ratioName] = Median(figures.ratios);
}

std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 2);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth * 2; ++x)
            frame[size_t(y) * kWidth * 2 + x] = uint8_t((x * 7 + y * 3) ^ (x >> 3));
    return frame;
}

void BM_Yuy2ToBgra(benchmark::State& st) {
    const std::vector<uint8_t> frame = Frame();
    std::vector<uint8_t> ours(size_t(kWidth) * kHeight * 4), theirs(ours.size());
    lt::framegrab::CYuy2Converter converter;
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUYV422, kWidth, kHeight, AV_PIX_FMT_BGRA,
                                     SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) return st.SkipWithError("no swscale context");
    Interleaved(
        st,
        [&] {
            converter.Convert(frame.data(), kWidth, kHeight, ours.data());
            benchmark::DoNotOptimize(ours.data());
        },
        [&] {
            const uint8_t* src[4] = {frame.data(), nullptr, nullptr, nullptr};
            const int srcStride[4] = {kWidth * 2, 0, 0, 0};
            uint8_t* dst[4] = {theirs.data(), nullptr, nullptr, nullptr};
            const int dstStride[4] = {kWidth * 4, 0, 0, 0};
            sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
            benchmark::DoNotOptimize(theirs.data());
        },
        "own_ms", "swscale_ms", "ratio_to_swscale");
    sws_freeContext(sws);
}
BENCHMARK(BM_Yuy2ToBgra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The peer's shared image: what the X server's copy alone costs.
struct ShmImage {
    Display* d = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo seg{};
    bool Make(Display* display, int w, int h) {
        d = display;
        const int screen = DefaultScreen(d);
        image = XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap,
                                nullptr, &seg, unsigned(w), unsigned(h));
        if (!image) return false;
        seg.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(h), IPC_CREAT | 0600);
        if (seg.shmid < 0) return false;
        seg.shmaddr = image->data = static_cast<char*>(shmat(seg.shmid, nullptr, 0));
        seg.readOnly = False;
        const bool ok = seg.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &seg);
        XSync(d, False);
        shmctl(seg.shmid, IPC_RMID, nullptr);
        return ok;
    }
    ~ShmImage() {
        if (!image) return;
        XShmDetach(d, &seg);
        XSync(d, False);
        if (seg.shmaddr && seg.shmaddr != reinterpret_cast<char*>(-1)) shmdt(seg.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
    }
};

void BM_ScreenGrab(benchmark::State& st) {
    if (!std::getenv("DISPLAY")) return st.SkipWithError("no DISPLAY");
    lt::xwin::ScreenGrab grab;
    if (grab.Open() != S_OK) return st.SkipWithError("no X display");
    if (grab.ScreenWidth() < kWidth || grab.ScreenHeight() < kHeight)
        return st.SkipWithError("the screen is smaller than 1920 x 1080");
    if (grab.Prepare(kWidth, kHeight) != S_OK) return st.SkipWithError("no shared memory");
    Display* d = XOpenDisplay(nullptr);
    if (!d) return st.SkipWithError("no X display");
    {
        ShmImage shm;
        if (!shm.Make(d, kWidth, kHeight)) {
            XCloseDisplay(d);
            return st.SkipWithError("no shared image");
        }
        std::vector<uint32_t> ours(size_t(kWidth) * kHeight), theirs(ours.size());
        Interleaved(
            st,
            [&] {
                grab.Grab(0, 0, kWidth, kHeight, ours.data(), kWidth * 4);
                benchmark::DoNotOptimize(ours.data());
            },
            [&] {
                XShmGetImage(d, DefaultRootWindow(d), shm.image, 0, 0, AllPlanes);
                std::memcpy(theirs.data(), shm.image->data, theirs.size() * 4);
                benchmark::DoNotOptimize(theirs.data());
            },
            "grab_ms", "copy_ms", "ratio_to_copy");
    }
    XCloseDisplay(d);
}
BENCHMARK(BM_ScreenGrab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
