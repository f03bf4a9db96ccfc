// Correction coefficients: the colour and chroma collections the add exports
// fill card by card (and module by module), their writes into the flash of
// the cards and modules, and the commands that load them.
//
// Items are immutable once added and shared: a write takes a snapshot of the
// collections under a short lock and reads only that, so an add or a clear
// meanwhile never frees what it reads.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "FlashWrite.h"
#include "SenderState.h"
#include "lt/endian.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using zk4::Packet;
using Bytes = std::vector<uint8_t>;

constexpr int kEvent = 9;
constexpr intptr_t kDone = 0x10064;
constexpr intptr_t kFailed = 0x20000;
constexpr int kMaxCards = 2048;
constexpr size_t kItemBytes = 524288;
constexpr size_t kModuleBytes = 0x28000;
constexpr int kPixelBytes = 36;  // nine floats

struct SModuleRecord {
    uint8_t a = 0, b = 0;
    Bytes data;  // bytes past its end read 0xFF
    int length = 0;
};
using ModulePtr = std::shared_ptr<const SModuleRecord>;

struct SCoefItem {
    uint16_t card = 0;
    std::shared_ptr<const Bytes> data = std::make_shared<Bytes>();
    int length = 0;
    std::vector<ModulePtr> modules;
};
using ItemPtr = std::shared_ptr<const SCoefItem>;
using Collection = std::vector<ItemPtr>;

std::mutex g_lock;
Collection g_colour;
Collection g_chroma;

Collection Snapshot(const Collection& c) {
    std::lock_guard<std::mutex> guard(g_lock);
    return c;
}

ItemPtr Find(const Collection& c, uint16_t card) {
    for (const ItemPtr& item : c)
        if (item->card == card) return item;
    return nullptr;
}

void Replace(Collection& c, ItemPtr item) {
    for (ItemPtr& slot : c)
        if (slot->card == item->card) {
            slot = std::move(item);
            return;
        }
    c.push_back(std::move(item));
}

void Remove(Collection& c, uint16_t card) {
    c.erase(std::remove_if(c.begin(), c.end(), [&](const ItemPtr& i) { return i->card == card; }), c.end());
}

ItemPtr MakeItem(uint16_t card, Bytes data, int length) {
    auto item = std::make_shared<SCoefItem>();
    item->card = card;
    item->data = std::make_shared<Bytes>(std::move(data));
    item->length = length;
    return item;
}

// The card's colour and chroma items replaced by new ones of these bytes.
void ReplaceBoth(uint16_t card, Bytes colour, Bytes chroma) {
    const int colourLength = int(colour.size()), chromaLength = int(chroma.size());
    ItemPtr a = MakeItem(card, std::move(colour), colourLength);
    ItemPtr b = MakeItem(card, std::move(chroma), chromaLength);
    std::lock_guard<std::mutex> guard(g_lock);
    Remove(g_colour, card);
    Remove(g_chroma, card);
    g_colour.push_back(std::move(a));
    g_chroma.push_back(std::move(b));
}

// A new item of that card with a module record (a, b) replaced or added.
ItemPtr WithModule(const ItemPtr& old, uint16_t card, ModulePtr record) {
    auto item = std::make_shared<SCoefItem>(old ? *old : SCoefItem{});
    item->card = card;
    auto& m = item->modules;
    m.erase(std::remove_if(m.begin(), m.end(),
                           [&](const ModulePtr& r) { return r->a == record->a && r->b == record->b; }),
            m.end());
    m.push_back(std::move(record));
    return item;
}

// v x s rounded half away from zero and held to 0 .. s: a factor just past
// 1.0 stays full instead of wrapping to 0.
uint32_t R(float v, uint32_t s) {
    const double p = double(v) * s;
    if (!(p > 0)) return 0;
    const double r = std::floor(p + 0.5);
    return r >= s ? s : uint32_t(r);
}

uint8_t R6(float v) {
    return uint8_t(std::min<uint32_t>(R(v, 255), 63));
}

bool Card(int card) {
    return card >= 0 && card < kMaxCards;
}

// ---- writing ----

// The page-high byte of the data page p of a layout (the 64 KB block of page p / 256).
using BlockOf = int (*)(int block);
int ColourBlocks(int b) {
    return b + 3;
}
int ColourBlocksOfChroma(int b) {
    return b < 2 ? b + 3 : b + 22;
}
int ChromaBlocks(int b) {
    return b < 2 ? b + 5 : b + 24;
}
int ModuleBlocks(int b) {
    return b + 1;
}

// A source of pages: one target of a write (a card, or a module of it).
struct STarget {
    uint16_t card;
    bool module;
    uint8_t a, b;
    const Bytes* data;
};

class CCoefWriter {
public:
    CCoefWriter(SSenderState& state, ICommunicator* link, int port)
        : m_state(state), m_link(link), m_port(port) {}

    // Progress runs from..to over a phase.
    void Range(int from, int to) {
        m_from = from;
        m_to = to;
    }

    HRESULT Erase(const std::vector<STarget>& to, int blocks, BlockOf block) {
        for (int b = 0; b < blocks; ++b) {
            for (const STarget& t : to) {
                Packet p;
                const uint16_t page = uint16_t(block(b) << 8);
                HRESULT hr =
                    t.module ? zk4::BuildModuleFlashPacket(t.card, zk4::kFlashErase, false, t.a, t.b, page,
                                                           nullptr, 0, p)
                             : zk4::BuildFlashPacket(t.card, zk4::kFlashErase, false, page, nullptr, 0, p);
                if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(m_link, p, m_port, 0);
                if (LT_FAILED(hr)) return hr;
            }
            for (int round = 0; round < 20; ++round) {
                Report(b * 20 + round, blocks * 20);
                // The serial link has no filler frames: it answers "not
                // implemented", which is no failed send.
                zk4::SendFiller(m_state, m_link, 64);
                zk4::FlashPause(m_state, 300);
            }
        }
        return S_OK;
    }

    HRESULT Pages(const std::vector<STarget>& to, int pages, BlockOf block) {
        uint8_t page[256];
        for (int p = 0; p < pages; ++p) {
            const uint16_t where = uint16_t(block(p / 256) << 8 | (p % 256));
            for (const STarget& t : to) {
                const size_t at = size_t(p) * 256;
                const size_t have = t.data->size() > at ? std::min<size_t>(256, t.data->size() - at) : 0;
                std::memset(page, 0xFF, sizeof page);
                if (have) std::memcpy(page, t.data->data() + at, have);
                Packet packet;
                HRESULT hr = t.module ? zk4::BuildModuleFlashPacket(t.card, zk4::kFlashWrite, false, t.a, t.b,
                                                                    where, page, 256, packet)
                                      : zk4::BuildFlashPacket(t.card, zk4::kFlashWrite, false, where, page,
                                                              256, packet);
                if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(m_link, packet, m_port, 1);
                if (LT_FAILED(hr)) return hr;
                zk4::FlashPause(m_state, 1);
            }
            zk4::FlashPause(m_state, 15);
            Report(p, pages);
        }
        return S_OK;
    }

    void Event(intptr_t value) { m_state.RaiseEvent(kEvent, value, 0); }

private:
    void Report(int step, int steps) {
        Event(m_from + intptr_t(step) * (m_to - m_from) / std::max(steps, 1));
    }

    SSenderState& m_state;
    ICommunicator* m_link;
    int m_port;
    int m_from = 0, m_to = 100;
};

int Largest(const Collection& c, int cap) {
    int n = 0;
    for (const ItemPtr& i : c) n = std::max(n, std::min(i->length, cap));
    return n;
}

std::vector<STarget> CardTargets(const Collection& c) {
    std::vector<STarget> to;
    for (const ItemPtr& i : c) to.push_back({i->card, false, 0, 0, i->data.get()});
    return to;
}

HRESULT WriteCards(CCoefWriter& w, const Collection& colour, const Collection* chroma) {
    const int n = Largest(colour, 0x40000);
    const int blocks = (n + 65535) / 65536, pages = (n + 255) / 256;
    if (!pages) return E_FAIL;
    const auto cards = CardTargets(colour);
    if (!chroma) {
        w.Range(0, 60);
        HRESULT hr = w.Erase(cards, blocks, ColourBlocks);
        if (LT_FAILED(hr)) return hr;
        w.Event(60);
        w.Range(60, 100);
        if (LT_FAILED(hr = w.Pages(cards, pages, ColourBlocks))) return hr;
        w.Event(100);
        w.Event(100);
        return S_OK;
    }
    const int cn = Largest(*chroma, 0x80000);
    const int cblocks = (cn + 65535) / 65536, cpages = (cn + 255) / 256;
    const auto chromaCards = CardTargets(*chroma);
    // The four phases share 0 .. 100 by their time: 6 s an erased block,
    // about 16 ms a page.
    const int64_t eraseUnit = 6000, pageUnit = 16;
    const int64_t parts[4] = {blocks * eraseUnit, pages * pageUnit, cblocks * eraseUnit, cpages * pageUnit};
    const int64_t total = parts[0] + parts[1] + parts[2] + parts[3];
    int64_t at = 0;
    auto range = [&](int k) {
        w.Range(int(at * 100 / total), int((at + parts[k]) * 100 / total));
        at += parts[k];
    };
    HRESULT hr;
    range(0);
    if (LT_FAILED(hr = w.Erase(cards, blocks, ColourBlocksOfChroma))) return hr;
    range(1);
    if (LT_FAILED(hr = w.Pages(cards, pages, ColourBlocksOfChroma))) return hr;
    range(2);
    if (LT_FAILED(hr = w.Erase(chromaCards, cblocks, ChromaBlocks))) return hr;
    range(3);
    if (cpages && LT_FAILED(hr = w.Pages(chromaCards, cpages, ChromaBlocks))) return hr;
    w.Event(100);
    w.Event(100);
    return S_OK;
}

HRESULT WriteModules(CCoefWriter& w, const Collection& items, int cap) {
    int n = 0;
    size_t positions = 0;
    for (const ItemPtr& i : items) {
        positions = std::max(positions, i->modules.size());
        for (const ModulePtr& m : i->modules) n = std::max(n, std::min(m->length, cap));
    }
    const int blocks = (n + 65535) / 65536, pages = (n + 255) / 256;
    if (!pages) return E_FAIL;
    auto targets = [&](size_t k) {
        std::vector<STarget> to;
        for (const ItemPtr& i : items)
            if (k < i->modules.size()) {
                const SModuleRecord& m = *i->modules[k];
                to.push_back({i->card, true, m.a, m.b, &m.data});
            }
        return to;
    };
    HRESULT hr;
    const int M = int(positions);
    for (int k = 0; k < M; ++k) {
        w.Range(k * 60 / M, (k + 1) * 60 / M);
        if (LT_FAILED(hr = w.Erase(targets(size_t(k)), blocks, ModuleBlocks))) return hr;
    }
    w.Event(60);
    for (int k = 0; k < M; ++k) {
        w.Range(60 + k * 40 / M, 60 + (k + 1) * 40 / M);
        if (LT_FAILED(hr = w.Pages(targets(size_t(k)), pages, ModuleBlocks))) return hr;
    }
    w.Event(100);
    return S_OK;
}

// The frame of every write: not started, the section, the end event.
template <class Body>
int32_t RunWrite(int port, Body&& body) {
    SSenderState& state = SenderState();
    CExclusiveSection section(state);
    if (LT_FAILED(section.Status())) {
        state.RaiseEvent(kEvent, kFailed, 0);
        return section.Status();
    }
    CCoefWriter writer(state, section.Link(), port);
    const HRESULT hr = Guarded([&] { return body(writer); });
    state.RaiseEvent(kEvent, LT_SUCCEEDED(hr) ? kDone : kFailed, 0);
    return hr;
}

int32_t Load(int port, uint8_t what) {
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        {
            std::lock_guard<std::recursive_mutex> guard(state.lock);
            if (!state.communicator) return lt::E_NICNOTINIT;
        }
        Packet p;
        HRESULT hr = zk4::BuildSwitchPacket(0x06, zk4::kAllCards, what, p);
        if (LT_FAILED(hr)) return hr;
        hr = QueueControl(state, std::make_unique<CSendControl>(p.data(), p.size(), uint8_t(port)));
        return LT_FAILED(hr) ? hr : S_OK;
    });
}

}  // namespace

extern "C" {

int32_t Zk4ClearCCCoefData(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_colour.clear();
    return S_OK;
}

int32_t Zk4ClearChromaCCoefData(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_colour.clear();
    g_chroma.clear();
    return S_OK;
}

int32_t Zk4AddCCCoef(int card, const void* data, int length) {
    if (!data || !Card(card) || length <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        const auto* bytes = static_cast<const uint8_t*>(data);
        ItemPtr item = MakeItem(uint16_t(card),
                                Bytes(bytes, bytes + std::min<size_t>(size_t(length), kItemBytes)), length);
        std::lock_guard<std::mutex> guard(g_lock);
        // Adding a card again drops its module records with its old data.
        Remove(g_colour, uint16_t(card));
        g_colour.push_back(std::move(item));
        return S_OK;
    });
}

int32_t Zk4AddCCCoef16(int card, int moduleA, int moduleB, const void* data, int length) {
    if (!data || !Card(card) || length <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        const auto* bytes = static_cast<const uint8_t*>(data);
        auto record = std::make_shared<SModuleRecord>();
        record->a = uint8_t(moduleA);
        record->b = uint8_t(moduleB);
        record->data.assign(bytes, bytes + std::min<size_t>(size_t(length), kModuleBytes));
        record->length = length;
        std::lock_guard<std::mutex> guard(g_lock);
        Replace(g_colour, WithModule(Find(g_colour, uint16_t(card)), uint16_t(card), std::move(record)));
        return S_OK;
    });
}

int32_t Zk4AddChromaCCoef16(int card, const void* data, int length) {
    if (!data || !Card(card) || length < 1) return lt::E_PARAM;
    const int pixels = length / kPixelBytes;
    if (pixels > 43690) return E_FAIL;
    return Guarded([&]() -> int32_t {
        const auto* c = static_cast<const float*>(data);
        Bytes colour(size_t(pixels) * 8), chroma(size_t(pixels) * 12);
        for (int i = 0; i < pixels; ++i, c += 9) {
            uint8_t* o = &colour[size_t(i) * 8];
            lt::WriteBE16(o, uint16_t(R(c[8], 65535)));
            lt::WriteBE16(o + 2, uint16_t(R(c[4], 65535)));
            lt::WriteBE16(o + 4, uint16_t(R(c[0], 65535)));
            lt::WriteBE16(o + 6, 0xFFFF);
            uint8_t* h = &chroma[size_t(i) * 12];
            const int entries[6] = {1, 2, 3, 5, 6, 7};
            for (int k = 0; k < 6; ++k) lt::WriteBE16(h + 2 * k, uint16_t(R(c[entries[k]], 65535)));
        }
        ReplaceBoth(uint16_t(card), std::move(colour), std::move(chroma));
        return S_OK;
    });
}

int32_t Zk4AddChromaCCoef8(int card, const void* data, int length, int flag) {
    if (!data || !Card(card) || length < 1) return lt::E_PARAM;
    const int pixels = length / kPixelBytes;
    if (pixels > (flag ? 43690 : 87381)) return E_FAIL;
    return Guarded([&]() -> int32_t {
        const auto* c = static_cast<const float*>(data);
        Bytes colour(size_t(pixels) * 4), chroma(size_t(pixels) * 4);
        for (int i = 0; i < pixels; ++i, c += 9) {
            uint8_t* o = &colour[size_t(i) * 4];
            o[0] = uint8_t(R(c[8], 255));
            o[1] = uint8_t(R(c[4], 255));
            o[2] = uint8_t(R(c[0], 255));
            o[3] = R6(c[1]);
            const uint32_t word = uint32_t(R6(c[7])) | uint32_t(R6(c[6])) << 6 | uint32_t(R6(c[5])) << 12 |
                                  uint32_t(R6(c[3])) << 18 | uint32_t(R6(c[2])) << 24;
            lt::WriteLE32(&chroma[size_t(i) * 4], word);
        }
        ReplaceBoth(uint16_t(card), std::move(colour), std::move(chroma));
        return S_OK;
    });
}

int32_t Zk4AddMoudleChromaCCoef16(int card, int moduleA, int moduleB, int left, int top, int right,
                                  int bottom, const void* data, int length) {
    if (!data || !Card(card) || length < 1) return lt::E_PARAM;
    const int64_t w = int64_t(right) - left, h = int64_t(bottom) - top;
    if (w <= 0 || h <= 0) return lt::E_PARAM;
    const int pixels = length / kPixelBytes;
    if (pixels > 8192) return E_FAIL;
    // The record covers the rectangle: a buffer shorter than it is refused.
    if (pixels < w * h) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        const auto* c = static_cast<const float*>(data);
        const int used = int(w * h);
        auto record = std::make_shared<SModuleRecord>();
        record->a = uint8_t(moduleA);
        record->b = uint8_t(moduleB);
        record->data.resize((size_t(used) * 5 + size_t(h)) * 4);
        uint8_t* o = record->data.data();
        for (int64_t row = 0; row < h; ++row) {
            uint8_t* rowStart = o;
            for (int64_t x = 0; x < w; ++x, c += 9) {
                const int entries[10] = {8, 4, 0, -1, 1, 2, 3, 5, 6, 7};
                for (int k = 0; k < 10; ++k, o += 2)
                    lt::WriteBE16(o, entries[k] < 0 ? 0xFFFF : uint16_t(R(c[entries[k]], 65535)));
            }
            lt::WriteLE32(o, uint32_t(crc32(0, rowStart, uInt(o - rowStart))));
            o += 4;
        }
        record->length = int(record->data.size());
        std::lock_guard<std::mutex> guard(g_lock);
        Replace(g_chroma, WithModule(Find(g_chroma, uint16_t(card)), uint16_t(card), std::move(record)));
        return S_OK;
    });
}

int32_t Zk4WriteCCCoefToRcvCard(int port) {
    const Collection colour = Snapshot(g_colour);
    if (colour.empty()) return lt::E_NOCOEFFICIENTS;
    return RunWrite(port, [&](CCoefWriter& w) { return WriteCards(w, colour, nullptr); });
}

int32_t Zk4WriteCCCoefToRcvCardMoudle(int port) {
    const Collection colour = Snapshot(g_colour);
    if (colour.empty()) return lt::E_NOCOEFFICIENTS;
    return RunWrite(port, [&](CCoefWriter& w) { return WriteModules(w, colour, 0x10000); });
}

int32_t Zk4WriteChromaCCoefToRcvCard(int port) {
    const Collection colour = Snapshot(g_colour), chroma = Snapshot(g_chroma);
    if (colour.empty() || chroma.empty()) return lt::E_NOCOEFFICIENTS;
    return RunWrite(port, [&](CCoefWriter& w) { return WriteCards(w, colour, &chroma); });
}

int32_t Zk4WriteChromaCCoefToRcvCardMoudle(int port) {
    const Collection chroma = Snapshot(g_chroma);
    if (chroma.empty()) return lt::E_NOCOEFFICIENTS;
    // A chroma module record is as long as its form: every CRC word goes out.
    return RunWrite(port, [&](CCoefWriter& w) { return WriteModules(w, chroma, INT32_MAX); });
}

int32_t Zk4LoadRcvCCCoef(int port) {
    return Load(port, 0x66);
}

int32_t Zk4LoadRcvCurrent(int port) {
    return Load(port, 0x80);
}

int32_t Zk4LoadRcvChromaCCoef(int port) {
    return Load(port, 0x69);
}

}  // extern "C"
