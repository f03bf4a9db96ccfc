// One redraw of each test pattern on two 1920 x 1080 screens, as the dialog
// asks for it; one pass of the test thread over two such screen windows; one
// receiving-card map of 512 cards drawn and handed on: each as a share of the
// 40 ms frame period ("of_frame_period", goal below 1). The windows need an X
// server; without one only the patterns run, offscreen.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "ltapp/ledtest/CardMapProvider.h"
#include "ltapp/ledtest/TestPatterns.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/SettableClock.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"

namespace {

constexpr double kFrameSeconds = 0.040;

void RedrawPattern(benchmark::State& state) {
    using namespace lt::ledtest;
    STestPatternParams& p = TestPatternParams();
    // These parameters are shared across the process and keep their values after this function, so
    // each run starts from the defaults; Draw below is not passed them.
    p = STestPatternParams{};
    p.grayLevel = 128;
    p.gridSpacing = 16;
    p.gridHorizontal = p.gridVertical = p.gridLeftDiagonal = p.gridRightDiagonal = true;
    p.gridColors[0] = 0xFFFFFF;
    p.gridColors[1] = 0x0000FF;
    p.gridShowColor[0] = p.gridShowColor[1] = true;
    std::fill(std::begin(p.bandShow), std::end(p.bandShow), true);
    p.agingSpacing = 8;

    CTestShowSource screens[2] = {{1920, 1080}, {1920, 1080}};
    for (CTestShowSource& s : screens) s.Create();
    const auto drawer = CreateShowDrawer(int32_t(state.range(0)));
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Both screens are drawn inside one timed step, each between LockFrame and UnlockFrame, so
        // the share is for the pair: 8 ms for the two gives 8 / 40 = 0.2.
        for (int32_t i = 0; i < 2; ++i) {
            CTestShowSource& s = screens[i];
            s.LockFrame(nullptr);
            drawer->Draw(true, s.GetDC(), s.GetPixels(), s.GetWidth(), s.GetHeight(), i);
            s.UnlockFrame();
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(screens[1].GetPixels()[0]);
    }
    state.counters["of_frame_period"] = seconds / double(state.iterations()) / kFrameSeconds;
    // Indexed by the benchmark argument, so the table needs an entry for every Arg registered
    // below; it ends at 9, and a larger argument would read past it.
    static const char* const kNames[] = {"", "", "grey", "grid", "band", "dots", "", "", "", "aging lines"};
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(RedrawPattern)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

// Screen windows of 1920 x 1080 side by side.
struct SWindows {
    // Members are destroyed in reverse order, so the project, declared first, is released after
    // the windows constructed on it.
    lt::ComPtr<IProject> project;
    std::vector<std::unique_ptr<lt::output::CScreenWnd>> owned;
    // Plain pointers to what owned holds; the windows live on the heap, so these stay valid while
    // owned grows.
    std::vector<lt::output::CScreenWnd*> windows;
    explicit SWindows(int count) {
        Prj_CreateProject(project.Put());
        for (int i = 0; i < count; ++i) {
            lt::ComPtr<IProgram> program;
            Prj_CreateProgram(program.Put());
            program->SetWidth(1920);
            program->SetHeight(1080);
            project->AddProgram(program.Get());
            owned.push_back(std::make_unique<lt::output::CScreenWnd>(project.Get(), i));
            owned.back()->Create(QRect(i * 1920, 0, 1920, 1080), true, false);
            owned.back()->SetOwnPicture(true);
            windows.push_back(owned.back().get());
        }
    }
};

void TestThreadPass(benchmark::State& state) {
    using namespace lt::ledtest;
    if (!qEnvironmentVariableIsSet("DISPLAY")) return state.SkipWithError("no DISPLAY");
    TestPatternParams() = STestPatternParams{};
    TestPatternParams().grayLevel = 128;
    // Declared before the thread object and so destroyed after it, on the early return too: the
    // thread is given pointers to these windows.
    SWindows screens(2);
    CThrdTesting thread;
    if (LT_FAILED(thread.Start(screens.windows, nullptr, 40.f, true)))
        return state.SkipWithError("no thread");
    // The passes are the benchmark's: the thread's own pacing stops.
    thread.End();
    thread.SetDrawerType(int32_t(ETestType::Gray));
    thread.RedrawAll();
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        thread.DrawFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["of_frame_period"] = seconds / double(state.iterations()) / kFrameSeconds;
}
BENCHMARK(TestThreadPass)->Unit(benchmark::kMillisecond);

// Each pass a second later, so every one draws the map anew.
uint32_t g_tick = 0;
uint32_t SteppingTick() {
    // Moves on at each reading of the clock, not each pass: 1001, 2002, 3003. It is not set back
    // between runs, so the ticks carry on when the library calls the benchmark again with another
    // iteration count.
    return g_tick += 1001;
}

void CardMapRedraw(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) return state.SkipWithError("no DISPLAY");
    CHWParamReceiver params;
    CRcvLayout& layout = *params.GetRcvLayOut();
    layout.SetSimpleStyle(false);
    layout.ChangeTotalCount(512);
    for (int i = 0; i < 512; ++i) {
        SRcvRegionData card;
        card.cardIndex = int16_t(i);
        // 32 columns of 60 by 16 rows of 66 fill 1920 x 1056 of the screen. The integer division
        // comes first: card 33 gets x = 1 * 60 and y = 1 * 66, and card 511 starts at 1860, 990.
        card.x = int16_t(i % 32 * 60);
        card.y = int16_t(i / 32 * 66);
        card.width = 60;
        card.height = 66;
        layout.SetRcvRegionRaw(i, card);
    }
    SWindows screen(1);
    lt::ledtest::CCardMapProvider map;
    if (LT_FAILED(map.Start(screen.windows[0], nullptr, 0, &layout, 40.f)))
        return state.SkipWithError("no map");
    map.End();
    const lt::SClockSource system = lt::GetClockSource();
    // Swapped only after Start and End have run on the previous clock. The timing below reads
    // steady_clock directly, so the stepped ticks do not distort it.
    lt::SetClockSource({&SteppingTick, nullptr});
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        map.DrawFrame();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The clock source is process-wide; left in place, the stepping one would serve whatever runs
    // next.
    lt::SetClockSource(system);
    state.counters["of_frame_period"] = seconds / double(state.iterations()) / kFrameSeconds;
}
BENCHMARK(CardMapRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the QGuiApplication, which picks its platform plugin while being
    // constructed; a platform named by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
