// Run with DISPLAY pointing at an X server (Xvfb in CI):
//   bench_hooks --benchmark_counters_tabular=true
// A window repaints itself whole 60 times a second for two seconds while a
// server process (wisphooks_peer) has the hooks set on it.
// reports_per_repaint: rectangle reports that reached the server window per
// repaint made. of_frame_period: the server's processor time per repaint,
// less that of a second server hooked the same way for as long while
// nothing repaints, over the 16.7 ms frame period; both in the same run.
#include <poll.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "PeerProcess.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFrames = 120;
constexpr auto kPeriod = std::chrono::microseconds(16667);
constexpr uint32_t kUpdate = 0x8001;

double Seconds(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

class Session {
public:
    bool Open() {
        m_d = XOpenDisplay(nullptr);
        if (!m_d) return false;
        m_type = XInternAtom(m_d, "WispHooks.Message", False);
        XSetWindowAttributes a{};
        m_server =
            XCreateWindow(m_d, DefaultRootWindow(m_d), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &a);
        a.override_redirect = True;
        a.background_pixel = 0;
        m_win = XCreateWindow(m_d, DefaultRootWindow(m_d), 100, 100, 640, 480, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(m_d, m_win);
        m_gc = XCreateGC(m_d, m_win, 0, nullptr);
        XSync(m_d, False);
        return true;
    }
    ~Session() {
        if (m_gc) XFreeGC(m_d, m_gc);
        if (m_d) XCloseDisplay(m_d);
    }

    // One run of kFrames periods with a hooked server; repaints or idles.
    // The server's processor time in seconds, the reports in reports.
    bool Run(const std::string& home, bool repaint, double& cpu, int& reports) {
        hookstest::Peer peer;
        if (!peer.Start(home)) return false;
        const std::string hook =
            "SetHook " + std::to_string(m_server) + " " + std::to_string(kUpdate) + " 0 0";
        if (peer.Call(hook) != "1") return false;
        Drain(Clock::now() + std::chrono::milliseconds(200));
        reports = 0;
        auto next = Clock::now();
        for (int i = 0; i < kFrames; ++i) {
            if (repaint) {
                XSetForeground(m_d, m_gc, (i & 1) ? 0xFF8000 : 0x0080FF);
                XFillRectangle(m_d, m_win, m_gc, 0, 0, 640, 480);
                XFlush(m_d);
            }
            next += kPeriod;
            reports += Drain(next);
        }
        reports += Drain(Clock::now() + std::chrono::milliseconds(200));
        rusage usage{};
        if (peer.Exit(&usage) != 0) return false;
        cpu = Seconds(usage);
        return true;
    }

private:
    // The update reports that come until the deadline.
    int Drain(Clock::time_point until) {
        int n = 0;
        for (;;) {
            while (XPending(m_d) > 0) {
                XEvent e;
                XNextEvent(m_d, &e);
                n += e.type == ClientMessage && e.xclient.message_type == m_type &&
                     uint32_t(e.xclient.data.l[0]) == kUpdate;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return n;
            pollfd p{ConnectionNumber(m_d), POLLIN, 0};
            poll(&p, 1, int(left));
        }
    }

    Display* m_d = nullptr;
    Atom m_type = 0;
    Window m_server = 0, m_win = 0;
    GC m_gc = nullptr;
};

void DamageToReport(benchmark::State& state) {
    Session session;
    if (!session.Open()) {
        state.SkipWithError("no X display (DISPLAY?)");
        return;
    }
    QTemporaryDir home;
    double busy = 0, idle = 0, perFrame = 0, perRepaint = 0;
    for (auto _ : state) {
        int reports = 0, quiet = 0;
        if (!session.Run(home.path().toStdString(), true, busy, reports) ||
            !session.Run(home.path().toStdString(), false, idle, quiet)) {
            state.SkipWithError("the server process failed");
            return;
        }
        perRepaint = double(reports) / kFrames;
        perFrame = std::max(0.0, busy - idle) / kFrames;
    }
    state.counters["reports_per_repaint"] = perRepaint;
    state.counters["server_us_per_repaint"] = perFrame * 1e6;
    state.counters["of_frame_period"] = perFrame / (double(kPeriod.count()) * 1e-6);
}

}  // namespace

BENCHMARK(DamageToReport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
