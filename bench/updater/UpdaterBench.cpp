// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_updater --benchmark_counters_tabular=true
// Round/period: the time of one updater round over 100 shown picture items
// flagged for refreshing, each with its own file that did not change (so
// every check reads the file's fingerprint and keeps what plays), over the
// 200 ms period of the updater thread, in the same run.
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <chrono>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "D3D.h"
#include "ItemUpdater.h"
#include "OnePageProgram.h"
#include "PlaybackDevice.h"
#include "render/IRegionRender.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int W = 256, H = 128;
constexpr int kItems = 100;

void Round(benchmark::State& state) {
    CD3D d3d;
    if (!lt::bench::StartPlaybackDevice(state, d3d, W, H)) return;
    QTemporaryDir dir;
    const ComPtr<IRegion> region = lt::bench::WholeRegion(W, H);
    std::vector<ComPtr<IItem>> items;
    for (int i = 0; i < kItems; ++i) {
        QImage picture(W, H, QImage::Format_RGB32);
        picture.fill(0xFF000000u + uint32_t(i) * 0x010203u);
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
        picture.save(path);
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), ITEM_PICTURE);
        ComPtr<IFileSource> src;
        item.As<IFileItem>()->GetFileSource(src.Put());
        src->SetFilePath(path);
        item->SetDuration(1000);
        item->SetNeedUpdate(1);
        item->SetUpdateInterval(0);
        region->AddItem(item.Get());
        items.push_back(item);
    }
    const QString work = dir.path();
    IRegionRender* render = nullptr;
    if (LT_FAILED(CreateRegionRender(&render, region.Get(), &d3d, nullptr, 40.0f, 0, 1, &work, 0, nullptr))) {
        state.SkipWithError("region render not made");
        return;
    }
    // The updater of that region, driven here instead of by its thread.
    CItemUpdater updater(static_cast<CRegionRender*>(render), region.Get());
    for (auto& item : items) updater.SetActive(item.Get(), 1);
    if (updater.Count() != size_t(kItems)) {
        state.SkipWithError("items not registered");
        render->Release();
        return;
    }
    double seconds = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        updater.RunRound();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++rounds;
    }
    const double period = CItemUpdater::kRoundMs / 1000.0;
    state.counters["round_ms"] = rounds ? 1000.0 * seconds / double(rounds) : 0;
    state.counters["round/period"] = rounds ? seconds / double(rounds) / period : 0;
    render->Release();
}

BENCHMARK(Round)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
