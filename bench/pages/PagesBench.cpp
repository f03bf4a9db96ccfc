// Run with DISPLAY pointing at an X server (Xvfb with Mesa in CI):
//   bench_pages --benchmark_counters_tabular=true
// Page/ratio: one 1920 x 1080 page read from a "Temp.mulpic" straight into
// the locked system-memory surface and uploaded into the texture (what the
// page renderer does), over a plain read of the same 8,294,400 bytes into
// the same locked surface plus the same upload, in the same run.
#include <benchmark/benchmark.h>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "D3D.h"
#include "itempaint/MultiPicture.h"

using namespace lt::gfx;
using lt::ComPtr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int W = 1920, H = 1080;
constexpr int64_t kPage = int64_t(W) * H * 4;

// The one-page file is written once, before the timed loop. Each iteration then reads it twice
// through the same surface and texture, first with CMultiPicture and then with a bare QFile, so
// the two sums differ only in how the bytes get from the file into the locked memory.
void Page(benchmark::State& state) {
    CD3D d3d;
    if (LT_FAILED(d3d.Init(nullptr, 0, SwapEffect::Copy, 0, Format::Unknown, 64, 64, 0, 0, 0))) {
        state.SkipWithError("no OpenGL 3.3 context (DISPLAY?)");
        return;
    }
    ComPtr<IGfxDevice> device;
    d3d.GetDevice(device.Put());
    QTemporaryDir dir;
    const QString path = dir.filePath("Temp.mulpic");
    {
        // The inner scope destroys the writer and frees the 8 MB pixel buffer before any timing
        // starts.
        CMultiPicture out;
        out.OpenForWrite(path);
        SMultiPicHeader h = SMultiPicHeader::Fresh();
        h.width = W;
        h.height = H;
        h.count = 1;
        out.WriteHeader(h);
        std::vector<uint8_t> px(static_cast<size_t>(kPage));
        // The cast keeps the low eight bits, so i = 37 gives 259 and stores 3; the pattern repeats
        // every 256 bytes.
        for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7);
        out.WritePage(px.data());
        if (out.Commit() != S_OK) {
            state.SkipWithError("cache file not written");
            return;
        }
    }
    ComPtr<IGfxTexture> texture;
    ComPtr<IGfxSurface> surface, level;
    device->CreateTexture(W, H, 1, 0, Format::A8R8G8B8, Pool::Default, texture.Put());
    // Both reads fill this lockable surface; the texture level is only the target of the upload,
    // and matches it in size and format.
    device->CreateOffscreenPlainSurface(W, H, Format::A8R8G8B8, Pool::SystemMem, surface.Put());
    texture->GetSurfaceLevel(0, level.Put());

    double pageSeconds = 0, peerSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            // The reader lives in its own block, so closing the file is timed along with opening
            // it. The peer's block does the same.
            CMultiPicture file;
            file.OpenForRead(path);
            file.ReadHeader();
            LockedRect lr;
            surface->LockRect(&lr, nullptr, 0);
            file.ReadPageInto(0, static_cast<uint8_t*>(lr.bits), lr.pitch);
            surface->UnlockRect();
            device->UpdateSurface(surface.Get(), nullptr, level.Get(), nullptr);
        }
        pageSeconds += std::chrono::duration<double>(Clock::now() - t0).count();

        t0 = Clock::now();
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            file.seek(1024);
            LockedRect lr;
            surface->LockRect(&lr, nullptr, 0);
            auto* bits = static_cast<char*>(lr.bits);
            // A row holds 1920 x 4 = 7680 bytes. If the pitch equals that, the rows are contiguous
            // and one read fills them all; with a pitch of 8192, row 2 would start at byte 16384
            // and the padding is skipped.
            if (lr.pitch == W * 4)
                file.read(bits, kPage);
            else
                for (int y = 0; y < H; ++y) file.read(bits + int64_t(y) * lr.pitch, W * 4);
            surface->UnlockRect();
            device->UpdateSurface(surface.Get(), nullptr, level.Get(), nullptr);
        }
        peerSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        ++n;
    }
    if (n) {
        state.counters["page_ms"] = pageSeconds / double(n) * 1e3;
        state.counters["peer_ms"] = peerSeconds / double(n) * 1e3;
        // Both sums cover the same n iterations, so n cancels out: 12 ms against 10 ms gives 1.2,
        // and above 1 the page reader is the slower.
        state.counters["ratio"] = peerSeconds > 0 ? pageSeconds / peerSeconds : 0;
    }
}
BENCHMARK(Page)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
