/*
 * Builds a map of the screen by collecting the cards of a port, asking each one for its test
 * reports and pasting the converted parts together. BuildMap drives the run: it loads each card's
 * parameter set, ConvertCardPixels gathers the answers into raw rows, and PlaceRawRows moves those
 * rows to pixels. ConvertCardPixels reaches the link only through a request callback, which
 * BuildMap binds to AskCard. The link lives in the shared sender state and is claimed for one
 * request at a time, not for the whole run. In the map 0xFF means no card covers the pixel.
 */
#include "PixelDetect.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "SenderState.h"
#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ProgressWatcher.h"

namespace zk4 {

// The fields are filled in even when the result is false, so a caller must test the result before
// using them.
bool SPixelGeometry::From(const CHWParamRcvGeneral& g, int width, int height) {
    const SModuleInfo m = g.GetModuleInfo();
    mw = m.width;
    mh = m.height;
    scan = g.GetScanMode();
    voids = m.voidPointCount;
    // Must stand before the divisions below, which would otherwise divide by zero.
    if (mw == 0 || mh == 0 || scan == 0) return false;
    L = g.GetOneScanLen();
    // Summed here, not through the 16-bit GetOneScanLenExtra: a void-point
    // count from a bad image wraps that below L, and the compacted L-byte
    // segments would then overrun raw rows sized by it.
    Lx = L + voids;
    // Whole modules only: a width of 130 with 32-pixel modules gives 4 columns, and the last 2
    // pixels are not converted.
    C = std::max(width, 0) / mw;
    R = std::max(height, 0) / mh;
    return L > 0 && C > 0 && R > 0;
}

namespace {

// Compacts each Lx segment of a raw row to L bytes through the void-point
// mapping; a point the mapping does not give leaves the byte 0.
void CompactRow(const CHWParamRcvGeneral& g, const SPixelGeometry& geo, uint8_t* row, int segments,
                std::vector<uint8_t>& scratch) {
    // A separate buffer is needed because the mapping may read any point of a segment after its
    // place has been reused. Segments are read Lx apart and written L apart: with L 64 and Lx 72,
    // segment 1 moves from byte 72 to byte 64.
    scratch.assign(size_t(segments) * size_t(geo.L), 0);
    for (int c = 0; c < segments; ++c) {
        const uint8_t* from = row + size_t(c) * size_t(geo.Lx);
        for (int i = 0; i < geo.L; ++i) {
            const int at = g.RealPointToVoidPoint(i);
            if (at >= 0 && at < geo.Lx) scratch[size_t(c) * size_t(geo.L) + size_t(i)] = from[at];
        }
    }
    // Only the front of the row is replaced. The old bytes behind it stay until ConvertCardPixels
    // closes the rows up.
    std::memcpy(row, scratch.data(), scratch.size());
}

// The three bit passes of one module row and scan line into a raw row.
HRESULT ReadBitPasses(const PixelRequest& ask, uint8_t output, uint8_t s, int rowBytes, uint8_t* row) {
    // The pass number is sent as the selector and becomes the bit it sets, so a point reported in
    // passes 0 and 2 ends as 5. Bits are only OR-ed in, so the row must be zero on entry.
    std::vector<uint8_t> report;
    for (int p = 0; p < 3; ++p) {
        report.clear();
        HRESULT hr = ask(output, s, uint16_t(rowBytes), uint8_t(p), report);
        if (LT_FAILED(hr)) return hr;
        // A report shorter than the bits asked counts as none.
        if (report.size() < (size_t(rowBytes) + 7) / 8) continue;
        // Lowest bit first: k = 10 tests bit 2 of byte 1.
        for (int k = 0; k < rowBytes; ++k)
            if (report[size_t(k) >> 3] >> (k & 7) & 1) row[k] |= uint8_t(1 << p);
    }
    return S_OK;
}

// One module's 4-bit values of a scan line into its segment.
HRESULT ReadNibbles(const PixelRequest& ask, uint8_t output, uint8_t s, int module, int Lx,
                    uint8_t* segment) {
    std::vector<uint8_t> report;
    HRESULT hr = ask(output, s, uint16_t(Lx), uint8_t(Lx * module), report);
    if (LT_FAILED(hr)) return hr;
    // A byte holds two values, low half first: 0xA3 gives 3, then 10. A short answer fills only
    // what it holds, and the rest of the segment stays as it was.
    const size_t held = std::min(size_t(Lx), report.size() * 2);
    for (size_t j = 0; j < held; ++j) segment[j] = uint8_t(report[j / 2] >> (j % 2 ? 4 : 0) & 0x0F);
    return S_OK;
}

}  // namespace

void PlaceRawRows(const CHWParamRcvGeneral& g, const SPixelGeometry& geo, const uint8_t* raw, int rowBytes,
                  int cols, int firstColumn, bool mirror, int width, uint8_t* part) {
    // The pixel sequence of one module, looked up once.
    const int pixels = geo.mw * geo.mh;
    // A line of -1 marks a pixel that has no entry, or whose line lies beyond the scan count.
    std::vector<int> line(size_t(pixels), -1), offset(size_t(pixels), 0);
    for (int i = 0; i < pixels; ++i) {
        const SPixelSequence* e = g.GetPixelSequence(i);
        if (e && e->line < geo.scan) {
            line[size_t(i)] = e->line;
            offset[size_t(i)] = e->position;
        }
    }
    for (int r = 0; r < geo.R; ++r) {
        const uint8_t* band = raw + size_t(r) * size_t(geo.scan) * size_t(rowBytes);
        for (int c = 0; c < cols; ++c) {
            const int base = c * geo.L;
            uint8_t* module =
                part + size_t(r) * size_t(geo.mh) * size_t(width) + size_t(firstColumn + c) * size_t(geo.mw);
            for (int v = 0; v < geo.mh; ++v) {
                uint8_t* out = module + size_t(v) * size_t(width);
                for (int u = 0; u < geo.mw; ++u) {
                    const int i = v * geo.mw + u;
                    const int q = line[size_t(i)];
                    const int o = offset[size_t(i)] + base;
                    // Entries outside the raw rows leave the pixel 0.
                    if (q < 0 || o >= rowBytes) continue;
                    // Mirroring changes only the target column, u 0 going to mw - 1; the byte read
                    // is the same.
                    out[mirror ? geo.mw - 1 - u : u] = band[size_t(q) * size_t(rowBytes) + size_t(o)];
                }
            }
        }
    }
}

HRESULT ConvertCardPixels(const CHWParamRcvGeneral& g, int width, int height, const PixelRequest& ask,
                          uint8_t* part) {
    SPixelGeometry geo;
    // Refused before any request goes out, so the part is untouched.
    if (!geo.From(g, width, height) || g.GetLineDir() != 0) return E_FAIL;
    int parts = 1, outputStep = 0;
    // outputStep is the distance between the outputs that feed the same module row in neighbouring
    // parts: with method 5, row 1 of part 2 uses output 1 + 4 x 2 = 9.
    switch (g.GetSplitMethod()) {
        case 0:
            break;
        case 1:
            parts = 2, outputStep = 8;
            break;
        case 3:
            parts = 2, outputStep = 8;
            break;
        case 5:
            parts = 4, outputStep = 4;
            break;
        default:
            return E_FAIL;
    }
    // Split method 3 reports 4-bit values instead of bit passes, and its part 0 is mirrored.
    const bool nibbles = g.GetSplitMethod() == 3;
    if (geo.C % parts != 0) return E_FAIL;
    const int cols = geo.C / parts;
    // Multiplied in 64 bits before the limit is applied; below it, the row length fits the 16-bit
    // count of a request.
    if (int64_t(cols) * geo.Lx > kMaxPixelRow) return E_FAIL;
    const int rawBytes = cols * geo.Lx;
    // Rows of their own size: R x S rows can pass any fixed work buffer.
    std::vector<uint8_t> raw(size_t(geo.R) * size_t(geo.scan) * size_t(rawBytes));
    std::vector<uint8_t> scratch;
    for (int k = 0; k < parts; ++k) {
        // The rows are reused for each part. Without clearing, OR-ed bits and short answers would
        // let the previous part show through.
        std::fill(raw.begin(), raw.end(), 0);
        for (int r = 0; r < geo.R; ++r) {
            const uint8_t output = g.FindOutputAddress(r + outputStep * k);
            for (int s = 0; s < geo.scan; ++s) {
                uint8_t* row = raw.data() + (size_t(r) * size_t(geo.scan) + size_t(s)) * size_t(rawBytes);
                HRESULT hr = S_OK;
                if (nibbles)
                    for (int m = 0; m < cols && LT_SUCCEEDED(hr); ++m)
                        hr =
                            ReadNibbles(ask, output, uint8_t(s), m, geo.Lx, row + size_t(m) * size_t(geo.Lx));
                else
                    hr = ReadBitPasses(ask, output, uint8_t(s), rawBytes, row);
                if (LT_FAILED(hr)) return hr;
                if (geo.voids != 0) CompactRow(g, geo, row, cols, scratch);
            }
        }
        // Compacted rows are C x L long, kept at their raw stride.
        const int rowBytes = geo.voids != 0 ? cols * geo.L : rawBytes;
        // Ascending order matters: each row moves down into space already vacated, while
        // descending order would overwrite rows not yet moved. Row 0 is in place, and memmove
        // allows a row's old and new places to overlap.
        if (geo.voids != 0)
            for (size_t row = 1; row < size_t(geo.R) * size_t(geo.scan); ++row)
                std::memmove(raw.data() + row * size_t(rowBytes), raw.data() + row * size_t(rawBytes),
                             size_t(rowBytes));
        // Part 0 lands rightmost: with 4 parts of 2 columns, part 0 starts at column 6 and part 3
        // at column 0.
        const int firstColumn = (parts - 1 - k) * cols;
        PlaceRawRows(g, geo, raw.data(), rowBytes, cols, firstColumn, nibbles && k == 0, width, part);
    }
    return S_OK;
}

}  // namespace zk4

namespace {

// One card from its detection to the final paste: its rectangle on the screen, its part of the map
// and the parameter set that converts it.
struct SRcvDetect {
    int index = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> part;
    CHWParamReceiver set;
};

void Report(IProgressWatcher* w, float fraction, int kind) {
    if (w) w->Progress(fraction, kind);
}

// One pixel-detect request and its answer, inside an exclusive section.
HRESULT AskCard(uint16_t card, int port, bool mode, uint8_t output, uint8_t scanLine, uint16_t bits,
                uint8_t selector, std::vector<uint8_t>& report) {
    // Held across both the send and the wait, and released on every return.
    CExclusiveSection section(SenderState());
    if (LT_FAILED(section.Status())) return E_FAIL;
    zk4::Packet p;
    HRESULT hr = zk4::BuildPixelDetectReadPacket(card, output, scanLine, bits, selector, mode, p);
    if (LT_FAILED(hr)) return hr;
    CSendControl entry(p.data(), p.size(), uint8_t(port));
    hr = section.Link()->SendControl(entry, 1);
    if (LT_FAILED(hr)) return hr;
    const uint8_t* frame = nullptr;
    int length = 0;
    const uint32_t timeoutMs = section.Kind() == ZK4_LINK_SERIAL ? 2000 : 1000;
    hr = section.Link()->WaitAnswer(&frame, &length, zk4::kPixelDetectAnswerType, timeoutMs, port);
    // The length is tested before byte 15 is read. An answer of exactly 16 bytes passes and gives
    // an empty report, which the bit passes skip.
    if (LT_FAILED(hr) || !frame || length < 16 || frame[15] != 1) return E_FAIL;
    report.assign(frame + 16, frame + length);
    return S_OK;
}

// Collection, conversion and the map: the map's sides and its bytes (malloc).
HRESULT BuildMap(int port, uint8_t modeFlag, int* width, int* height, short* stopCard, uint8_t** map,
                 IProgressWatcher* watcher) {
    {
        // The lock covers only this check; the long collection below runs without it.
        SSenderState& state = SenderState();
        std::lock_guard<std::recursive_mutex> guard(state.lock);
        if (!state.communicator || state.kind == 0) return E_FAIL;
    }
    // The flag is inverted: 0 from the caller becomes true in the request.
    const bool mode = modeFlag == 0;
    if (watcher) watcher->Begin();
    Report(watcher, 0, 0);
    std::vector<std::unique_ptr<SRcvDetect>> cards;
    std::vector<uint8_t> work(512 * 1024);
    HRESULT result = S_OK;
    // Cards are numbered without gaps, so the first one that does not answer ends the collection,
    // and that is not an error.
    for (int i = 0; i < 0x10000; ++i) {
        // The number of cards is not known yet, so the fraction cycles: card 20 gives 1.0 and card
        // 21 gives 0.04.
        Report(watcher, float((i * 5) % 101) / 100.0f, 0);
        uint8_t record[zk4::kDetectRecordBytes] = {};
        if (LT_FAILED(Zk4Ctrl_DetectRcvCardEx2(i, record, port))) break;
        auto card = std::make_unique<SRcvDetect>();
        card->index = i;
        // The record holds left, top, right and bottom as big-endian 16-bit values. A far edge
        // before the near one gives size 0 instead of a negative size.
        card->x = lt::ReadBE16(record + 17);
        card->y = lt::ReadBE16(record + 19);
        card->width = std::max(int(lt::ReadBE16(record + 21)) - card->x, 0);
        card->height = std::max(int(lt::ReadBE16(record + 23)) - card->y, 0);
        // Holds the buffer's capacity going in and the image's length coming out, so it is set
        // anew for each card.
        int length = int(work.size());
        result = Zk4ReadHWParamToBuffer(i, port, work.data(), &length);
        if (LT_SUCCEEDED(result)) result = card->set.LoadFromBuffer(work.data(), uint32_t(length));
        if (LT_FAILED(result)) break;
        // The limits come before the part is allocated.
        const int64_t right = int64_t(card->x) + card->width, bottom = int64_t(card->y) + card->height;
        // The area runs from the screen's origin to the card's far corner, so a small card placed
        // far out can be refused too.
        if (right > zk4::kMaxMapSide || bottom > zk4::kMaxMapSide || right * bottom > zk4::kMaxMapArea)
            result = lt::E_SERIAL0214;
        else if (!card->set.GetParamGeneral()->IsSwapOneOneCorresponding())
            result = lt::E_NOTONETOONE;
        if (LT_FAILED(result)) {
            if (stopCard) *stopCard = short(i);
            Report(watcher, 10, 0);
            break;
        }
        // Zeroed because the conversion leaves unreached pixels alone.
        card->part.assign(size_t(card->width) * size_t(card->height), 0);
        cards.push_back(std::move(card));
        Report(watcher, float(((i + 1) * 5) % 101) / 100.0f, 0);
    }
    if (LT_SUCCEEDED(result)) {
        Report(watcher, 0, 1);
        // A card that cannot be converted does not stop the run; its part stays as far as it was
        // filled.
        for (size_t j = 0; j < cards.size(); ++j) {
            SRcvDetect& c = *cards[j];
            const uint16_t index = uint16_t(c.index);
            zk4::ConvertCardPixels(
                *c.set.GetParamGeneral(), c.width, c.height,
                [&](uint8_t output, uint8_t scanLine, uint16_t bits, uint8_t selector,
                    std::vector<uint8_t>& report) {
                    return AskCard(index, port, mode, output, scanLine, bits, selector, report);
                },
                c.part.data());
            Report(watcher, float(j + 1) / float(cards.size()), 1);
        }
        Report(watcher, 1, 1);
    }
    if (watcher) watcher->End(result);
    if (LT_FAILED(result)) return result;

    int mapWidth = 0, mapHeight = 0;
    for (const auto& c : cards) {
        mapWidth = std::max(mapWidth, c->x + c->width);
        mapHeight = std::max(mapHeight, c->y + c->height);
    }
    // With no cards both sides are 0, and the call fails here.
    if (mapWidth <= 0 || mapHeight <= 0 || mapWidth >= 10240 || mapHeight >= 10240) return E_FAIL;
    auto* out = static_cast<uint8_t*>(std::malloc(size_t(mapWidth) * size_t(mapHeight)));
    if (!out) return lt::E_OUTOFMEMORY;
    // Converted bytes are at most 15, so 0xFF cannot be mistaken for a reading.
    std::memset(out, 0xFF, size_t(mapWidth) * size_t(mapHeight));
    // The map's sides are the farthest card edges, so each part fits. Where cards overlap, the
    // later one wins.
    for (const auto& c : cards)
        for (int row = 0; row < c->height; ++row)
            std::memcpy(out + size_t(c->y + row) * size_t(mapWidth) + size_t(c->x),
                        c->part.data() + size_t(row) * size_t(c->width), size_t(c->width));
    *width = mapWidth;
    *height = mapHeight;
    *map = out;
    return S_OK;
}

}  // namespace

extern "C" {

// On success the caller owns the map, which comes from malloc; on failure the pointer stays null.
int32_t Zk4GetAllPixelDetectInfo(int port, uint8_t mode, int* width, int* height, short* stopCard,
                                 uint8_t** map, void* watcher) {
    if (!width || !height || !map) return lt::E_PARAM;
    return zk4::Guarded([&]() -> int32_t {
        *width = *height = 0;
        *map = nullptr;
        return BuildMap(port, mode, width, height, stopCard, map, static_cast<IProgressWatcher*>(watcher));
    });
}

int32_t Zk4GetAllPixelDetectInfoEx(int port, uint8_t mode, int* width, int* height, short* stopCard,
                                   uint8_t* buffer, int size, void* watcher) {
    if (!buffer || size <= 0) return lt::E_PARAM;
    if (!width || !height) return lt::E_PARAM;
    return zk4::Guarded([&]() -> int32_t {
        *width = *height = 0;
        uint8_t* map = nullptr;
        HRESULT hr =
            BuildMap(port, mode, width, height, stopCard, &map, static_cast<IProgressWatcher*>(watcher));
        if (LT_FAILED(hr)) return hr;
        // If the buffer is too small the call fails, but width and height are already set and tell
        // the caller the size needed.
        const int64_t bytes = int64_t(*width) * *height;
        if (int64_t(size) < bytes)
            hr = lt::E_OUTOFMEMORY;
        else
            std::memcpy(buffer, map, size_t(bytes));
        std::free(map);
        return hr;
    });
}

int32_t Zk4ReadPixelDetectInfo(int port, int card, int output, int scanLine, uint8_t mode, uint8_t selector,
                               int bits, uint8_t* buffer) {
    if (!buffer || card < 0 || card > 0xFFFF || bits <= 0 || bits > 0xFFFF) return lt::E_PARAM;
    return zk4::Guarded([&]() -> int32_t {
        std::vector<uint8_t> report;
        HRESULT hr = AskCard(uint16_t(card), port, mode != 0, uint8_t(output), uint8_t(scanLine),
                             uint16_t(bits), selector, report);
        if (LT_FAILED(hr)) return E_FAIL;
        // The caller's buffer must hold this many bytes, 3 for 20 bits. A short report leaves
        // zeros at the end and a longer one is cut.
        const size_t n = (size_t(bits) + 7) / 8;
        std::memset(buffer, 0, n);
        std::memcpy(buffer, report.data(), std::min(n, report.size()));
        return S_OK;
    });
}

}  // extern "C"
