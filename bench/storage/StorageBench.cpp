// bench_storage --benchmark_counters_tabular=true
// ratio: the time to turn one 1920 x 1080 frame (line direction 1), cut it
// for a screen of eight cards of 480 x 540 and build every page of their
// pictures into a sink that only counts them, over one memcpy of the frame,
// both measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "StorageImage.h"

namespace {

using namespace lt::storage;
using Clock = std::chrono::steady_clock;

constexpr int W = 1920, H = 1080;
constexpr int kColumns = 4, kRows = 2;

// QueuePage reads the last byte of a page, so a page must hold at least one byte. The sums keep
// growing over all iterations.
class CCountingSink final : public IStoragePageSink {
public:
    HRESULT QueuePage(uint8_t, int32_t, int32_t, const uint8_t* data, uint32_t length) override {
        ++pages;
        bytes += length;
        checksum += data[length - 1];
        return S_OK;
    }
    uint64_t pages = 0, bytes = 0, checksum = 0;
};

void BM_FrameToPages(benchmark::State& state) {
    std::vector<uint32_t> frame(size_t(W) * H), work(frame.size()), copy(frame.size());
    // The odd multiplier, cut to 32 bits, gives each of the 2,073,600 pixels a value of its own,
    // so the frame has no runs of equal pixels.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u);
    std::vector<CRcvCardInfo> cards;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            CRcvCardInfo card;
            card.SetIndex(r * kColumns + c);
            // Multiplied before dividing: column 3 starts at 3 * 1920 / 4 = 1440 and row 1 at 1080
            // / 2 = 540. That card has index 1 * 4 + 3 = 7.
            card.SetX(c * W / kColumns);
            card.SetY(r * H / kRows);
            card.SetWidth(W / kColumns);
            card.SetHeight(H / kRows);
            card.SetPageSize(2048);
            card.SetSectionSize(131072);
            card.SetTotalSize(256u << 20);
            cards.push_back(card);
        }
    CCountingSink sink;
    CImageSplitter splitter;
    splitter.Init(W, H, cards);
    std::vector<std::unique_ptr<CImageWriter>> writers;
    for (const CRcvCardInfo& card : cards) {
        SCardLayout layout;
        CardLayout(card, layout);
        // Each writer is given the address of the one sink, which is declared earlier and so
        // outlives the writers.
        writers.push_back(std::make_unique<CImageWriter>(card, layout, 255, &sink));
    }
    double imageSeconds = 0, copySeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        OrientFrame(frame.data(), W, H, 1, work.data());
        splitter.Split(work.data(), false, nullptr, 40);
        // Writer i was made from cards[i], so pictures and writers pair up by position.
        for (size_t i = 0; i < writers.size(); ++i) writers[i]->WritePicture(splitter.Image(i));
        const auto t1 = Clock::now();
        std::memcpy(copy.data(), frame.data(), frame.size() * 4);
        // Nothing reads the copy, so without these two barriers the compiler could drop the memcpy
        // and leave the ratio without its base.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        imageSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    benchmark::DoNotOptimize(sink.checksum);
    const double n = double(state.iterations());
    state.counters["image_ms"] = imageSeconds / n * 1e3;
    state.counters["copy_ms"] = copySeconds / n * 1e3;
    // Both sums cover the same iterations, so their count cancels out; a copy time of zero reports
    // 0 instead of dividing by it.
    state.counters["ratio"] = copySeconds > 0 ? imageSeconds / copySeconds : 0;
    // The sink counted across the whole run, hence the division to get pages per frame.
    state.counters["pages"] = double(sink.pages) / n;
}
BENCHMARK(BM_FrameToPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
