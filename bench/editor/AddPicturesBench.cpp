// The add-pictures command with 500 PNG files chosen at once, against 500
// bare GetPicSize calls on the same files, in the same run, taking turns
// ("ratio_to_getpicsize"). Runs in the tree benchmark's program.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>
#include <chrono>

#include "itempaint/ItemPaint.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltsupport/ScriptedPrompter.h"
#include "showmodel/ShowModel.h"

namespace {

using lt::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 500;

void AddPictures(benchmark::State& state) {
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        // Sizes and colours vary so the files are not all alike: i = 8 gives 65 x 51, and the
        // widths and heights together repeat after 35 files.
        QImage image(64 + i % 7, 48 + i % 5, QImage::Format_RGB32);
        image.fill(QColor::fromRgb(i % 256, 80, 160));
        files << dir.filePath(QStringLiteral("p%1.png").arg(i));
        image.save(files.back());
    }
    ComPtr<IProject> project;
    ComPtr<IProgram> program;
    ComPtr<IPage> page;
    ComPtr<IRegion> region;
    Prj_CreateProject(project.Put());
    Prj_CreateProgram(program.Put());
    Prj_CreatePage(page.Put());
    Prj_CreateRegion(region.Put());
    page->AddRegion(region.Get(), 1);
    program->AddPage(page.Get());
    project->AddProgram(program.Get());
    lt::editor::CProjectTree tree;
    tree.SetProject(project.Get());
    lt::test::CScriptedPrompter prompter;

    double oursSeconds = 0, bareSeconds = 0;
    int64_t sizes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptying the region keeps rounds from piling up items. The model is changed behind the
        // tree's back here, so the rebuild has to follow.
        region->RemoveAllItems();
        tree.RebuildTree();
        // Looked up again after each rebuild rather than kept from the last round, since the
        // rebuild may replace the tree's items.
        tree.setCurrentItem(tree.topLevelItem(0)->child(0)->child(0));
        // Supplies the answer to the command's file prompt, so it has to be scripted before
        // OnCommand runs.
        prompter.ScriptFiles(files);
        state.ResumeTiming();
        auto t0 = Clock::now();
        tree.OnCommand(32796);
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        // The bare calls run while the benchmark's timer is paused, so its reported time covers
        // the command alone; the ratio uses this separate clock for both sides.
        t0 = Clock::now();
        for (const QString& f : files) {
            int32_t w = 0, h = 0;
            GetPicSize(&w, &h, f);
            sizes += w + h;
        }
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sizes);
    // The region was emptied before the last round, so this reads 500 when every chosen file
    // became an item, however many rounds ran.
    state.counters["items"] = double(region->GetItemCount());
    state.counters["ratio_to_getpicsize"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(AddPictures)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
