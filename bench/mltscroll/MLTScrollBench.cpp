// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_mltscroll --benchmark_counters_tabular=true
// Scroll/ratio: one frame of a scrolling 1920 x 1080 multi-line text of 400
// lines (the window step and the draw, the worker filling textures beside
// it) over one frame of a still 1920 x 1080 picture item (its step and draw),
// in the same run.
#include <benchmark/benchmark.h>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "D3D.h"
#include "PlaybackDevice.h"
#include "itempaint/ItemPaint.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

// fontconfig keeps its configuration for the life of the process once a
// font has been looked up; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int W = 1920, H = 1080;

ComPtr<IItemPaint> Make(CD3D& d3d, IItem* item) {
    ComPtr<IItemPaint> paint;
    CreateItemPaint(paint.Put(), item, &d3d, nullptr, QRect(0, 0, W, H), 40.0f, 0, 1, QString(), 0, nullptr);
    return paint;
}

// One frame as the region render drives it; a scroll whose worker has not
// filled the next texture yet is waited for outside the timing.
double Frame(IItemPaint* paint) {
    for (int tries = 0; tries < 5000; ++tries) {
        const auto t0 = Clock::now();
        if (paint->PrepareFrame() == S_OK) {
            paint->RenderRect(nullptr, nullptr, 0);
            return std::chrono::duration<double>(Clock::now() - t0).count();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

void Scroll(benchmark::State& state) {
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, W, H)) return;
    QTemporaryDir dir;
    const QString png = dir.filePath("still.png");
    QImage still(W, H, QImage::Format_RGB32);
    still.fill(0xFF336699u);
    still.save(png);

    ComPtr<IItem> picture, text;
    Prj_CreateItem(picture.Put(), ITEM_PICTURE);
    Prj_CreateItem(text.Put(), ITEM_MULTILINETEXT);
    for (IItem* item : {picture.Get(), text.Get()}) item->ClearEffects();
    ComPtr<IFileSource> src;
    picture->GetFileSource(src.Put(), 0);
    src->SetFilePath(png);
    ComPtr<IMultiLineText> mlt;
    text->QueryInterface(IID_IMultiLineText, mlt.PutVoid());
    QString body;
    for (int i = 0; i < 400; ++i)
        body += QStringLiteral("Line %1 of the scrolling text, long enough to wrap once or twice\n").arg(i);
    mlt->SetSourceType(2);
    mlt->SetText(body);
    LOGFONTW lf;
    lf.lfHeight = -32;
    mlt->SetLogFont(lf);
    mlt->SetIsScroll(1);
    mlt->SetIfSpeedByFrame(1);
    mlt->SetSpeedByFrame(3);

    ComPtr<IItemPaint> still_ = Make(d3d, picture.Get()), scroll = Make(d3d, text.Get());
    if (!still_ || !scroll) {
        state.SkipWithError("renderers not made");
        return;
    }
    still_->Play();
    scroll->Play();
    double scrollSeconds = 0, stillSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        scrollSeconds += Frame(scroll.Get());
        stillSeconds += Frame(still_.Get());
        ++n;
    }
    if (n) {
        state.counters["scroll_ms"] = scrollSeconds / double(n) * 1e3;
        state.counters["still_ms"] = stillSeconds / double(n) * 1e3;
        state.counters["ratio"] = stillSeconds > 0 ? scrollSeconds / stillSeconds : 0;
    }
    scroll->Close();
    still_->Close();
}
BENCHMARK(Scroll)->Iterations(500)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
