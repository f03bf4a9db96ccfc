/*
 * Times CGVXFile::WritePicture on 1920 x 1080 pictures against a bare library call on the same
 * bytes and reports the quotient as a counter. Both benchmarks take their pictures from one shared
 * set, open a recording in a temporary folder, write a first picture untimed, then alternate
 * recorder and peer, each with its own sum of seconds. The time Google Benchmark prints for an
 * iteration covers both halves, so the counter is the figure to read.
 */
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <vector>

#include "Rounds.h"
#include "zk4common/GVXFile.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr size_t kBytes = size_t(kWidth) * kHeight * 4;
constexpr uint64_t k40ms = 400000;

using Clock = std::chrono::steady_clock;
using lt::bench::Seconds;

// Rendered-looking frames: gradients with a block that moves from frame to frame.
std::vector<std::vector<uint8_t>> Frames(int count) {
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> px(kBytes);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint8_t* p = &px[(size_t(y) * kWidth + x) * 4];
                // The 120-pixel cells make 16 columns by 9 rows, and the block moves on one column
                // and one row per frame: frame 3 has it at x and y 360 to 479. The gradient below
                // stays at or under 249, so 255 stands out.
                const bool block = x / 120 == f % 16 && y / 120 == f % 9;
                p[0] = uint8_t(x / 8 + f);
                p[1] = uint8_t(y / 5);
                p[2] = block ? 255 : uint8_t((x + y) / 12);
                p[3] = 0;
            }
        frames.push_back(std::move(px));
    }
    return frames;
}

const std::vector<std::vector<uint8_t>>& SharedFrames() {
    static const auto frames = Frames(8);
    return frames;
}

// Each iteration: one distinct frame given to WritePicture, which encodes
// the one before it; the peer encodes the same frame with TurboJPEG alone.
// gvx open for writing at path; false, the run skipped, when it is not.
bool StartRecording(benchmark::State& st, CGVXFile& gvx, const QString& path) {
    if (gvx.Init(path, kWidth, kHeight, 1) != S_OK || gvx.BeginWrite() != S_OK) {
        st.SkipWithError("cannot start a recording");
        return false;
    }
    return true;
}

void BM_WriteDistinctFrames(benchmark::State& st) {
    const auto& frames = SharedFrames();
    // Declared before gvx, so destroyed after it: the folder goes only once the recorder is gone.
    QTemporaryDir dir;
    CGVXFile gvx;
    if (!StartRecording(st, gvx, dir.filePath("b.gvx"))) return;
    gvx.WritePicture(frames[0].data(), kBytes, k40ms);
    tjhandle tj = tjInitCompress();
    std::vector<unsigned char> jpeg(tjBufSize(kWidth, kHeight, TJSAMP_420));
    double recording = 0, encoding = 0;
    size_t i = 1;
    for (auto _ : st) {
        // Starts at frames[1], since frames[0] was written above; index 8 wraps to 0, and
        // neighbours differ because the first byte of each pixel shifts with the frame number.
        const auto& frame = frames[i++ % frames.size()];
        auto t = Clock::now();
        if (gvx.WritePicture(frame.data(), kBytes, k40ms) != S_OK) {
            st.SkipWithError("WritePicture failed");
            break;
        }
        recording += Seconds(t);
        // tjCompress2 overwrites size with the compressed length, so both are set anew; NOREALLOC
        // makes it rely on the tjBufSize worst case reserved above.
        unsigned char* out = jpeg.data();
        unsigned long size = jpeg.size();
        t = Clock::now();
        tjCompress2(tj, frame.data(), kWidth, kWidth * 4, kHeight, TJPF_BGRX, &out, &size, TJSAMP_420, 100,
                    TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC);
        encoding += Seconds(t);
        benchmark::DoNotOptimize(out);
    }
    tjDestroy(tj);
    gvx.FinishWrite();
    if (encoding > 0) st.counters["ratio_to_turbojpeg"] = recording / encoding;
}
BENCHMARK(BM_WriteDistinctFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// An unchanged frame costs a comparison: WritePicture against memcmp of the same bytes.
void BM_WriteUnchangedFrames(benchmark::State& st) {
    const auto& frames = SharedFrames();
    const std::vector<uint8_t> same = frames[0];
    QTemporaryDir dir;
    CGVXFile gvx;
    if (!StartRecording(st, gvx, dir.filePath("u.gvx"))) return;
    gvx.WritePicture(frames[0].data(), kBytes, k40ms);
    double recording = 0, comparing = 0;
    for (auto _ : st) {
        auto t = Clock::now();
        if (gvx.WritePicture(same.data(), kBytes, k40ms) != S_OK) {
            st.SkipWithError("WritePicture failed");
            break;
        }
        recording += Seconds(t);
        t = Clock::now();
        // Equal buffers give memcmp no early exit: it has to go through all 8,294,400 bytes.
        benchmark::DoNotOptimize(std::memcmp(frames[0].data(), same.data(), kBytes));
        comparing += Seconds(t);
    }
    gvx.FinishWrite();
    if (comparing > 0) st.counters["ratio_to_memcmp"] = recording / comparing;
}
BENCHMARK(BM_WriteUnchangedFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
