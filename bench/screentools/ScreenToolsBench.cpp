// The screen tools' interactive paths as shares of one 60 Hz display frame
// ("of_display_frame", goal below 1): a magnifier pointer move over a
// 3840 x 2160 desktop (restoring the last lines and box, drawing the new,
// putting the changed part on the window), and a full repaint of the region
// editor's picture with 1,000 sub-rectangles. Offscreen unless a platform is
// named.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>

#include "ltapp/screentools/AllotypeRegionWnd.h"
#include "ltapp/screentools/DeskTopDlg.h"
#include "zk4common/Allotype.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

template <typename F>
void Timed(benchmark::State& state, F&& step) {
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        step();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["of_display_frame"] = seconds / double(state.iterations()) / kFrameSeconds;
}

void MagnifierMove(benchmark::State& state) {
    QImage desktop(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < desktop.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(desktop.scanLine(y));
        for (int x = 0; x < desktop.width(); ++x) row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    lt::screentools::CDeskTopDlg dlg(state.range(0) != 0);
    dlg.Freeze(desktop);
    dlg.show();
    QCoreApplication::processEvents();
    int i = 0;
    Timed(state, [&] {
        ++i;
        dlg.PointerAt(QPoint((i * 37) % 3840, (i * 23) % 2160));
        QCoreApplication::processEvents();  // the repaint of what changed
    });
    state.SetLabel(state.range(0) ? "position" : "colour");
}
BENCHMARK(MagnifierMove)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void RegionRepaint(benchmark::State& state) {
    CAllotypeRegion region;
    region.SetRectsValid(1);
    for (int i = 0; i < 1000; ++i) {
        region.AddSubRect(new RECT{(i % 40) * 48, (i / 40) * 40, (i % 40) * 48 + 40, (i / 40) * 40 + 32});
    }
    lt::screentools::CAllotypeRegionWnd wnd;
    wnd.resize(1280, 800);
    if (!wnd.Create(&region, 1920, 1080, nullptr)) {
        state.SkipWithError("no editing window");
        return;
    }
    wnd.SetZoom(0.6f);
    wnd.Select(500);
    wnd.show();
    QCoreApplication::processEvents();
    Timed(state, [&] { wnd.repaint(); });
}
BENCHMARK(RegionRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
