// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   QTWEBENGINE_DISABLE_SANDBOX=1 bench_webpage --benchmark_counters_tabular=true
// ratio: one capture of a 1920 x 1080 web page window (the window's picture
// and its upload into the texture) over the 66.7 ms capture period; far
// below 1 leaves the thread that owns the window time for everything else.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include "D3D.h"
#include "WebpageRender.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kCapturePeriodS = 0.2 / 3.0;

void Capture(benchmark::State& state) {
    CD3D d3d;
    if (LT_FAILED(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 64, 64, 0, 0, 0))) {
        state.SkipWithError("no OpenGL 3.3 context (DISPLAY?)");
        return;
    }
    QTemporaryDir dir;
    QFile page(dir.path() + QStringLiteral("/page.html"));
    page.open(QIODevice::WriteOnly);
    page.write(
        "<html><body style='margin:0;background:linear-gradient(#246,#f80)'>"
        "<h1 style='font-size:120px'>Lumentide</h1></body></html>");
    page.close();

    ComPtr<IItem> item;
    Prj_CreateItem(item.Put(), ITEM_WEBPAGE);
    ComPtr<IWebpage> web;
    item->QueryInterface(IID_IWebpage, web.PutVoid());
    web->SetUrl(QUrl::fromLocalFile(page.fileName()).toString());
    web->SetRect(0, 0, 1920, 1080);
    web->SetSameSizeAsDest(1);
    auto render = ComPtr<CWebpageRender>::Adopt(new CWebpageRender);
    if (LT_FAILED(
            render->Create(item.Get(), &d3d, nullptr, QRect(0, 0, 1920, 1080), 40.0f, 0, 1, QString(), 0)) ||
        !render->Window()) {
        state.SkipWithError("no web page window");
        return;
    }
    QElapsedTimer wait;
    wait.start();
    while (!render->Window()->View()->Loaded() && wait.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    render->Load();
    double seconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        render->PrepareFrame();  // frame 0 of a renderer not playing: a capture each time
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++n;
    }
    render->Close();
    if (n) {
        state.counters["capture_ms"] = seconds / double(n) * 1e3;
        state.counters["ratio"] = seconds / double(n) / kCapturePeriodS;
    }
}
BENCHMARK(Capture)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Chromium inside QtWebEngine frees some of its objects through a base of
// another size, and leaves blocks of modules it has unloaded at exit.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:leak_check_at_exit=0";
}
