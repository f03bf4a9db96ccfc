// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_gfx --benchmark_counters_tabular=true
// ReadBack/ratio: seconds per 1920x1080 read-back through the layer over the
// same read with a bare glReadPixels from a framebuffer object, measured in
// the same run. Transition/of_period: seconds per drawn and read-back frame
// of a full-screen transition over the 40 ms frame period.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QOffscreenSurface>
#include <QtGui/QOpenGLContext>
#include <QtOpenGL/QOpenGLFunctions_3_3_Core>
#include <QtOpenGL/QOpenGLVersionFunctionsFactory>

#include "D3D.h"
#include "Rounds.h"
#include "effect/Effect.h"
#include "itempaint/IItemPaint.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr uint32_t W = 1920, H = 1080;

// A bare OpenGL 3.3 context with one 8-bit RGBA framebuffer object: the peer.
struct BareReadBack {
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core* gl = nullptr;
    GLuint texture = 0, fbo = 0;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(W) * H * 4);

    bool Init() {
        QSurfaceFormat f;
        f.setVersion(3, 3);
        f.setProfile(QSurfaceFormat::CoreProfile);
        surface.setFormat(f);
        surface.create();
        context.setFormat(f);
        if (!context.create() || !context.makeCurrent(&surface)) return false;
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
        if (!gl || !gl->initializeOpenGLFunctions()) return false;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        // The storage the device gives its render targets.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W, H, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        gl->glGenFramebuffers(1, &fbo);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        return gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    void Read() {
        context.makeCurrent(&surface);
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        gl->glReadPixels(0, 0, W, H, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        context.doneCurrent();
    }
    ~BareReadBack() {
        if (gl && context.makeCurrent(&surface)) {
            gl->glDeleteFramebuffers(1, &fbo);
            gl->glDeleteTextures(1, &texture);
            context.doneCurrent();
        }
    }
};

struct LayerReadBack {
    CD3D d3d;
    ComPtr<IGfxDevice> device;
    ComPtr<IGfxSurface> target, system;

    bool Init() {
        if (LT_FAILED(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, W, H, 0, 0, 0)))
            return false;
        if (LT_FAILED(PrepareDeviceForPlayback(d3d))) return false;
        d3d.GetDevice(device.Put());
        device->GetRenderTarget(0, target.Put());
        return LT_SUCCEEDED(
            device->CreateOffscreenPlainSurface(W, H, Format::X8R8G8B8, Pool::SystemMem, system.Put()));
    }
    // What an engine does per frame: copy the target, lock, hand on, unlock.
    void Read() {
        device->GetRenderTargetData(target.Get(), system.Get());
        LockedRect lr;
        system->LockRect(&lr, nullptr, 0);
        benchmark::DoNotOptimize(lr.bits);
        system->UnlockRect();
    }
};

void ReadBack(benchmark::State& state) {
    BareReadBack bare;
    LayerReadBack layer;
    if (!bare.Init() || !layer.Init()) {
        state.SkipWithError("no OpenGL 3.3 context (DISPLAY?)");
        return;
    }
    lt::bench::SPartTimes times;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer.Read();
        auto t1 = Clock::now();
        bare.Read();
        auto t2 = Clock::now();
        times.Add(t0, t1, t2);
    }
    lt::bench::ReportPartTimes(state, times, "layer_ms", "bare_ms");
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4 * 2);
}
BENCHMARK(ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

class CPictureProvider final : public lt::CUnknownImpl<CPictureProvider, IRenderTextureProvider> {
public:
    HRESULT GetRenderTexture(IGfxTexture** texture, float* cu, float* cv, int32_t* mirror, int32_t* glare,
                             uint8_t* alpha) override {
        m_texture.CopyTo(texture);
        *cu = *cv = 0.5f;
        *mirror = *glare = 0;
        *alpha = 0xFF;
        return S_OK;
    }
    ComPtr<IGfxTexture> m_texture;
};

ComPtr<CPictureProvider> Picture(IGfxDevice* device, uint32_t seed) {
    auto p = ComPtr<CPictureProvider>::Adopt(new CPictureProvider);
    device->CreateTexture(W, H, 1, 0, Format::X8R8G8B8, Pool::Managed, p->m_texture.Put());
    LockedRect lr;
    p->m_texture->LockRect(0, &lr, nullptr, 0);
    auto* px = static_cast<uint32_t*>(lr.bits);
    for (size_t i = 0; i < size_t(W) * H; ++i) px[i] = uint32_t(i * 2654435761u + seed);
    p->m_texture->UnlockRect(0);
    return p;
}

// A full-screen transition (index in the argument) at a frame of its middle,
// drawn and read back as a playing engine does once per period.
void Transition(benchmark::State& state) {
    LayerReadBack layer;
    if (!layer.Init()) {
        state.SkipWithError("no OpenGL 3.3 context (DISPLAY?)");
        return;
    }
    ComPtr<ITranEff> tran;
    CreateTranEff(tran.Put());
    tran->SetType(int32_t(state.range(0)) + 1);
    tran->SetFrameCount(50);
    tran->SetRepeatX(1);
    tran->SetRepeatY(1);
    ComPtr<IEffRender> render;
    const QRect rect(0, 0, W, H);
    if (LT_FAILED(CreateEffRender(render.Put(), tran.Get(), &layer.d3d, &rect, 25))) {
        state.SkipWithError("transition not made");
        return;
    }
    auto outgoing = Picture(layer.device.Get(), 1), incoming = Picture(layer.device.Get(), 2);
    auto tr = render.As<ITranEffRender>();
    tr->SetTextureProvider(outgoing.Get());
    tr->SetNextTextureProvider(incoming.Get());
    double seconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        layer.device->BeginScene();
        layer.d3d.Clear(0xFF000000);
        render->Render(nullptr, 0);
        layer.device->EndScene();
        layer.Read();
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double frame = seconds / double(state.iterations());
    state.counters["frame_ms"] = frame * 1e3;
    state.counters["of_period"] = frame / 0.040;
}
// A push, a mosaic and a clock sweep.
BENCHMARK(Transition)->Arg(21)->Arg(27)->Arg(31)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
