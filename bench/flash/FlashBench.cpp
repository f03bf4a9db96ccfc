// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   QTWEBENGINE_DISABLE_SANDBOX=1 bench_flash --benchmark_counters_tabular=true
// ratio: one draw of a playing 1920 x 1080 Flash item (Ruffle's picture from
// the view into the bitmap over the background, the row copy into the
// surface and the upload into the texture) over the 40 ms frame period; far
// below 1 leaves the view's thread time for everything else.
#include <chrono>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include "D3D.h"
#include "FlashRender.h"
#include "PlaybackDevice.h"
#include "itempaint/ItemPaint.h"
#include "ltsupport/SwfWriter.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFramePeriodS = 0.040;

void Draw(benchmark::State& state) {
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, 64, 64)) return;
    QTemporaryDir dir;
    ltsupport::SwfMovie movie;
    movie.width = 1920;
    movie.height = 1080;
    movie.frames = 2;
    movie.shapes = {{200, 100, 800, 600, 0xFF0000}, {900, 400, 800, 600, 0x00FF00}};
    const QString path = dir.filePath(QStringLiteral("movie.swf"));
    ltsupport::WriteBytes(path, ltsupport::SwfPlain(movie));

    ComPtr<IItem> item;
    Prj_CreateItem(item.Put(), ITEM_FLASH);
    ComPtr<IFileSource> source;
    item->GetFileSource(source.Put(), 0);
    source->SetFilePath(path);
    IItemPaint* paint = nullptr;
    if (LT_FAILED(CreateItemPaint(&paint, item.Get(), &d3d, nullptr, QRect(0, 0, 1920, 1080), 40.0f, 0, 1,
                                  QString(), 0, nullptr)) ||
        !paint) {
        state.SkipWithError("no Flash renderer");
        return;
    }
    auto render = ComPtr<CFlashRender>::Adopt(static_cast<CFlashRender*>(static_cast<CIRBase*>(paint)));
    CFlashAXContainer* container = render->Player() ? render->Player()->Container() : nullptr;
    if (!container || !container->HasControl()) {
        state.SkipWithError("Ruffle is not installed beside the program");
        render->Close();
        return;
    }
    render->Play();
    QElapsedTimer wait;
    wait.start();
    while (render->Draws() < 3 && wait.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (render->Draws() < 3) {
        state.SkipWithError("Ruffle drew no frames");
        render->Close();
        return;
    }
    double seconds = 0, grab = 0;
    int64_t n = 0;
    for (auto _ : state) {
        {
            const auto g0 = Clock::now();
            benchmark::DoNotOptimize(container->Picture());
            grab += std::chrono::duration<double>(Clock::now() - g0).count();
        }
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(render->Draw(nullptr, container));
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++n;
    }
    render->Close();
    if (n) {
        state.counters["draw_ms"] = seconds / double(n) * 1e3;
        state.counters["picture_ms"] = grab / double(n) * 1e3;
        state.counters["ratio"] = seconds / double(n) / kFramePeriodS;
    }
}
BENCHMARK(Draw)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Chromium inside QtWebEngine frees some of its objects through a base of
// another size, and leaves blocks of modules it has unloaded at exit.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:leak_check_at_exit=0";
}
