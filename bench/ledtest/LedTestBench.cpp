// One redraw of each test pattern on two 1920 x 1080 screens, as the dialog
// asks for it, as a share of the 40 ms frame period ("of_frame_period", goal
// below 1). Offscreen unless a platform is named.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>

#include "ltapp/ledtest/TestPatterns.h"

namespace {

constexpr double kFrameSeconds = 0.040;

void RedrawPattern(benchmark::State& state) {
    using namespace lt::ledtest;
    STestPatternParams& p = TestPatternParams();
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
    static const char* const kNames[] = {"", "", "grey", "grid", "band", "dots", "", "", "", "aging lines"};
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(RedrawPattern)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
