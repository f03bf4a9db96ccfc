// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_editor_conversion --benchmark_counters_tabular=true
// The frame-file conversion of a changing 1920 x 1080 program (two pictures
// wiping in over their whole 2 s, so every frame differs), in frames a
// second, against the same one-pass engine feeding a receiver that drops its
// frames, taking turns ("ratio_to_bare": the conversion's rate over the bare
// engine's; the gap is the frame file's compression and writing).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "BenchReceiver.h"
#include "OnePageProgram.h"
#include "ltapp/editor/tools/GvxFileDlg.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/WaitFor.h"
#include "render/IRenderEngine.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"

namespace {

using lt::ComPtr;
using Clock = std::chrono::steady_clock;
constexpr int W = 1920, H = 1080;
// Both sides get this same period, so their frame counts are comparable: two 2,000 ms stays at 40
// ms are about 100 frames a turn.
constexpr float kPeriodMs = 40.0f;

// Answers for the user so that the conversion runs unattended: the file question gets path, which
// must be set before the dialog starts.
class SavePrompter final : public IHostPrompter {
public:
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList ChooseFile(const FileRequest&) override { return {path}; }
    QString path;
};

// Reads no pixels, only counts, so the time left is the engine's own. The members are atomic so
// the waiting loop can read them whichever thread delivers the frames.
class CDropReceiver final : public lt::bench::CBenchReceiver {
public:
    HRESULT OnFrame(int32_t, const uint8_t*, int32_t, int32_t, int32_t) override {
        ++frames;
        return S_OK;
    }
    HRESULT OnEnd() override {
        ended = true;
        return S_OK;
    }
    std::atomic<int> frames{0};
    std::atomic<bool> ended{false};
};

// Puts a red and a blue picture in one region, each staying 2,000 ms. The PNG files lie in folder,
// which must stay while the program is played.
ComPtr<IProgram> ChangingProgram(const QString& folder) {
    const auto [program, page, region] = lt::bench::OnePageProgram(W, H, 4000);
    for (QRgb colour : {qRgb(200, 40, 40), qRgb(40, 40, 200)}) {
        QImage picture(W, H, QImage::Format_RGB32);
        picture.fill(colour);
        // The colour in hex names the file, so the two pictures do not overwrite each other:
        // qRgb(200, 40, 40) gives ffc82828.png.
        const QString file = QDir(folder).filePath(QStringLiteral("%1.png").arg(colour, 8, 16));
        picture.save(file);
        ComPtr<IItem> item;
        Prj_CreateItem(item.Put(), ITEM_PICTURE);
        item->SetDuration(2000);
        ComPtr<IEffect> effect;
        item->GetEffect(effect.Put());
        effect->SetInEffect(SEffectInfo{2, 2000, 1, 1, 0});  // wipe from the left over the whole stay
        ComPtr<IFileSource> source;
        item.As<IFileItem>()->GetFileSource(source.Put());
        source->SetFilePath(file);
        item.As<IFileItem>()->SetFileSource(source.Get());
        item.As<IPic>()->SetWidth(W);
        item.As<IPic>()->SetHeight(H);
        region->AddItem(item.Get());
    }
    page->AddRegion(region.Get(), 1);
    return program;
}

void ConversionVsBareEngine(benchmark::State& state) {
    QTemporaryDir dir;
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.resize(W, H);
    // The engine needs a native window to draw into; create() makes it without showing it, and the
    // surface type has to be chosen before that.
    window.create();
    ComPtr<IProgram> program = ChangingProgram(dir.path());
    SavePrompter prompter;
    prompter.path = dir.filePath(QStringLiteral("bench.gvx"));
    SetHostPrompter(&prompter);
    bool ended = false;
    // Answers in place of a box that would wait for a click, and takes the message as the end of
    // the conversion. The lambda refers to a local, so the sink is removed before returning.
    lt::ui::SetMessageSink([&](const lt::ui::ShellMessage&) {
        ended = true;
        return QMessageBox::Ok;
    });

    double oursSeconds = 0, bareSeconds = 0;
    int64_t oursFrames = 0, bareFrames = 0;
    for (auto _ : state) {
        lt::editor::CGvxFileDlg dialog(nullptr, kPeriodMs);
        dialog.SetProgram(0, &window, program.Get(), W, H);
        // Cleared before Start(), or the message of the turn before would end this wait at once.
        ended = false;
        auto t0 = Clock::now();
        dialog.Start();
        if (!lt::test::WaitFor([&] { return ended; }, 300000)) {
            state.SkipWithError("the conversion did not end");
            break;
        }
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        oursFrames += dialog.FrameCount();

        state.PauseTiming();
        CDropReceiver drop;
        ComPtr<IRenderEngine> engine;
        CreateProgramRenderEngine(engine.Put(), program.Get(), 0, nullptr, &window, 0, kPeriodMs, nullptr, 0,
                                  0, nullptr, nullptr);
        ComPtr<IScrnBufProvider> provider;
        engine->QueryInterface(IID_IScrnBufProvider, provider.PutVoid());
        provider->SetReceiver(&drop);
        provider->EnableBuffer(1);
        t0 = Clock::now();
        engine->Play();
        lt::test::WaitFor([&] { return drop.ended.load(); }, 300000);
        bareSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        bareFrames += drop.frames;
        // The receiver is a local of this turn, so it is detached before it goes out of scope.
        provider->SetReceiver(nullptr);
        engine = nullptr;
        state.ResumeTiming();
    }
    lt::ui::SetMessageSink({});
    SetHostPrompter(nullptr);
    // Rates come from the sums over the turns, and are 0 if no time was measured. For example, 200
    // frames in 4 s give 50; against a bare 100 the ratio is 0.5.
    const double ours = oursSeconds > 0 ? double(oursFrames) / oursSeconds : 0;
    const double bare = bareSeconds > 0 ? double(bareFrames) / bareSeconds : 0;
    state.counters["fps"] = ours;
    state.counters["bare_fps"] = bare;
    state.counters["ratio_to_bare"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(ConversionVsBareEngine)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must come first.
    if (std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
