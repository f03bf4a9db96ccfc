// Opening a 10,000-item project in the main window (the screens checked
// against its programs, the tree rebuilt, playback started on the screen
// windows when an X server shows them) against LoadProject of the same file
// into a bare project, in turn in every round.
//
// Counters:
//  open_ms, load_ms  the medians
//  ratio             the median of the rounds' open / load
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "MainDialog.h"
#include "Rounds.h"
#include "ShellHome.h"
#include "ltapp/output/ScreenWnd.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Zk4Config.h"

namespace {

constexpr int kRounds = 5;

// 10 pages of 10 regions of 100 pictures and clocks, the program the size of
// the one screen.
void WriteProject(const QString& path) {
    lt::ComPtr<IProject> project;
    Prj_CreateProject(project.Put());
    lt::ComPtr<IProgram> program;
    Prj_CreateProgram(program.Put());
    program->SetWidth(256);
    program->SetHeight(256);
    int n = 0;
    for (int p = 0; p < 10; ++p) {
        lt::ComPtr<IPage> page;
        Prj_CreatePage(page.Put());
        for (int r = 0; r < 10; ++r) {
            lt::ComPtr<IRegion> region;
            Prj_CreateRegion(region.Put());
            for (int i = 0; i < 100; ++i, ++n) {
                lt::ComPtr<IItem> item;
                Prj_CreateItem(item.Put(), n % 2 ? ITEM_CLOCK : ITEM_PICTURE);
                item->SetName(QStringLiteral("item %1").arg(n));
                if (auto f = item.As<IFileItem>()) {
                    lt::ComPtr<IFileSource> src;
                    f->GetFileSource(src.Put());
                    src->SetRelativePath(QStringLiteral(".\\show.files\\media%1.jpg").arg(n));
                }
                region->AddItem(item.Get());
            }
            page->AddRegion(region.Get(), 1);
        }
        program->AddPage(page.Get());
    }
    project->AddProgram(program.Get());
    SaveProject(project.Get(), path, 0);
}

using lt::bench::Median;

void BM_OpenProject(benchmark::State& state) {
    QTemporaryDir home;
    const QString configFile = lt::bench::PrepareShellHome(home);
    CZk4Config config;
    config.Init(configFile);
    config.SetIsUseSendCard(0);
    config.SetPlayMode(1);
    config.SetScreenCount(1);
    config.SetScreenRect(0, RECT{0, 0, 256, 256});
    const QString path = home.filePath(QStringLiteral("show.tdn"));
    WriteProject(path);

    auto main = std::make_unique<lt::shell::CMainDialog>(config, lt::shell::MainDialogOptions{});
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        main->show();
        // Playback starts only on open screen windows.
        if (!QTest::qWaitFor([&] { return main->ScreenWndCount() > 0 && main->ScreenWnd(0)->isVisible(); },
                             10000))
            state.SkipWithError("the screen windows did not open");
    }
    std::vector<double> open, load, ratio;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer t;
            t.start();
            if (LT_FAILED(main->OpenProject(path, false, false))) state.SkipWithError("open failed");
            const double openMs = double(t.nsecsElapsed()) / 1e6;
            QCoreApplication::processEvents();
            lt::ComPtr<IProject> bare;
            Prj_CreateProject(bare.Put());
            t.restart();
            if (LT_FAILED(LoadProject(bare.Get(), path))) state.SkipWithError("load failed");
            const double loadMs = double(t.nsecsElapsed()) / 1e6;
            open.push_back(openMs);
            load.push_back(loadMs);
            ratio.push_back(openMs / loadMs);
        }
    }
    state.counters["open_ms"] = Median(open);
    state.counters["load_ms"] = Median(load);
    state.counters["ratio"] = Median(ratio);
    main.reset();
}
BENCHMARK(BM_OpenProject)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
