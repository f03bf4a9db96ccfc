// CProjectTree::RebuildTree of a project of 10 programs x 10 pages x 10
// regions x 10 items (11,110 nodes) against the same tree of bare
// QTreeWidgetItem inserts with the same texts, expanded the same way, in the
// same run, taking turns ("ratio_to_bare"). Offscreen unless a platform is
// named.
#include <benchmark/benchmark.h>

#include <QTreeWidget>
#include <chrono>

#include "ltapp/editor/tree/ProjectTree.h"
#include "showmodel/ShowModel.h"

namespace {

using lt::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kFan = 10;

ComPtr<IProject> MakeProject() {
    ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    for (int p = 0; p < kFan; ++p) {
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetName(QStringLiteral("Program %1").arg(p));
        for (int g = 0; g < kFan; ++g) {
            ComPtr<IPage> page;
            Prj_CreatePage(page.Put());
            page->SetName(QStringLiteral("Page %1").arg(g));
            for (int r = 0; r < kFan; ++r) {
                ComPtr<IRegion> region;
                Prj_CreateRegion(region.Put());
                region->SetName(QStringLiteral("Region %1").arg(r));
                for (int i = 0; i < kFan; ++i) {
                    ComPtr<IItem> item;
                    Prj_CreateItem(item.Put(), ITEM_PICTURE);
                    item->SetName(QStringLiteral("Item %1").arg(i));
                    region->AddItem(item.Get());
                }
                page->AddRegion(region.Get(), 1);
            }
            program->AddPage(page.Get());
        }
        project->AddProgram(program.Get());
    }
    return project;
}

// The peer: the same shape and labels straight into a QTreeWidget.
void BareInserts(QTreeWidget& tree) {
    tree.clear();
    for (int p = 0; p < kFan; ++p) {
        auto* program = new QTreeWidgetItem(&tree, {QStringLiteral("Program %1").arg(p)});
        for (int g = 0; g < kFan; ++g) {
            auto* page = new QTreeWidgetItem(program, {QStringLiteral("Page %1").arg(g)});
            for (int r = 0; r < kFan; ++r) {
                // Ten items: the region's label shows its count.
                auto* region = new QTreeWidgetItem(page, {QStringLiteral("Region %1 (%2)").arg(r).arg(kFan)});
                for (int i = 0; i < kFan; ++i)
                    new QTreeWidgetItem(region, {QStringLiteral("Item %1").arg(i)});
                region->setExpanded(true);
            }
            page->setExpanded(true);
        }
        program->setExpanded(true);
        if (p == 0) tree.setCurrentItem(program);
    }
}

void RebuildTree(benchmark::State& state) {
    ComPtr<IProject> project = MakeProject();
    lt::editor::CProjectTree ours;
    ours.SetProject(project.Get());
    QTreeWidget bare;
    bare.setHeaderHidden(true);
    double oursSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ours.RebuildTree();
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        t0 = Clock::now();
        BareInserts(bare);
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(ours.NodeCount());
    state.counters["nodes"] = double(ours.NodeCount());
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? oursSeconds / bareSeconds : 0;
}
BENCHMARK(RebuildTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
