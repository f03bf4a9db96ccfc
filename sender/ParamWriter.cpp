// Writing a parameter image into the flash of the receiving cards, of the
// modules behind them or of a function card, and reading a card's stored
// image back. The pauses between packets give the cards' flash the time it
// needs to erase and program: they are protocol and must not be shortened.
#include "ParamWriter.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "SenderState.h"
#include "SerialWaits.h"
#include "lt/endian.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4sender/Zk4Sender.h"

namespace zk4 {

void PrepareBasicPack(SBasicParamPack& pack) {
    std::memset(&pack, 0, sizeof pack);
    pack.head[0] = 0x05;
    pack.data[6] = 1;
    pack.data[26] = 0x80;
    pack.data[36] = 1;
}

}  // namespace zk4

namespace {

using zk4::Guarded;
using zk4::Packet;

constexpr int kEventWrite = 3;
constexpr int kEventRead = 4;
constexpr intptr_t kWriteDone = 0x10064;
constexpr intptr_t kWriteFailed = 0x20000;
constexpr intptr_t kReadDone = 0x1000000;
constexpr intptr_t kReadFailed = 0x2000000;

uint16_t Page(int high, int low) {
    return uint16_t((high & 0xFF) << 8 | (low & 0xFF));
}

// Everything a write sends, built before the first packet: an image that
// cannot be written is refused while the cards still hold their parameters.
struct SWriteJob {
    CHWParamReceiver set;
    SBasicParamPack basic;
    SPixelSequencePack sequence[SPixelSequencePack::kMaxPacks];
    int sequencePacks = 0;
    uint8_t gamma[768] = {};
    uint8_t scan[1024] = {};
    uint8_t voids[1024] = {};
    std::vector<uint8_t> record;  // length and image, whole pages
    int pages = 0;
};

HRESULT Prepare(const uint8_t* image, int length, SWriteJob& job) {
    if (!image || length <= 0) return lt::E_PARAM;
    if (length > zk4::kMaxStoredImage) return lt::E_PARAM;
    HRESULT hr = job.set.LoadFromBuffer(image, uint32_t(length));
    if (LT_FAILED(hr)) return hr;
    zk4::PrepareBasicPack(job.basic);
    if (LT_FAILED(hr = job.set.GetBasicParam(&job.basic))) return hr;
    std::memset(job.sequence, 0, sizeof job.sequence);
    job.sequencePacks = SPixelSequencePack::kMaxPacks;
    if (LT_FAILED(hr = job.set.GetPixelSequencePacks(job.sequence, &job.sequencePacks))) return hr;
    SGamaTablePack gamma{};
    job.set.GetGamaTable(&gamma);
    std::memcpy(job.gamma, gamma.data, sizeof job.gamma);
    SScanTablePack scan{};
    job.set.GetScanTable(&scan);
    std::memcpy(job.scan, scan.data, sizeof job.scan);
    if (job.set.GetParamGeneral()->GetVoidPointInfo()->mode != 0) {
        SVoidPointPack voids{};
        if (LT_FAILED(hr = job.set.GetVoidTablePack(&voids))) return hr;
        std::memcpy(job.voids, voids.data, sizeof job.voids);
    }
    job.pages = (length + 4 + 255) / 256;
    job.record.assign(size_t(job.pages) * 256, 0);
    lt::WriteLE32(job.record.data(), uint32_t(length));
    std::memcpy(job.record.data() + 4, image, size_t(length));
    return S_OK;
}

class CProgress {
public:
    CProgress(SSenderState& state, int total) : m_state(state), m_total(std::max(total, 1)) {}
    void Report() {
        m_state.RaiseEvent(kEventWrite, std::min<intptr_t>(100, intptr_t(m_steps) * 100 / m_total), 0);
    }
    void Step() {
        ++m_steps;
        Report();
    }

private:
    SSenderState& m_state;
    int m_total;
    int m_steps = 0;
};

class CFlashSender {
public:
    CFlashSender(ICommunicator* link, int port) : m_link(link), m_port(uint8_t(port)) {}

    HRESULT Send(const Packet& packet) {
        CSendControl entry(packet.data(), packet.size(), m_port);
        return m_link->SendControl(entry, 0);
    }
    HRESULT Erase(uint16_t target, uint16_t page) {
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(target, zk4::kFlashErase, false, page, nullptr, 0, p);
        return LT_FAILED(hr) ? hr : Send(p);
    }
    HRESULT WritePage(uint16_t target, uint16_t page, const uint8_t* data) {
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(target, zk4::kFlashWrite, false, page, data, 256, p);
        return LT_FAILED(hr) ? hr : Send(p);
    }
    HRESULT Finish() {
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(zk4::kAllCards, zk4::kFlashFinish, false, 0, nullptr, 0, p);
        return LT_FAILED(hr) ? hr : Send(p);
    }
    // The serial link has no filler frames: its "not implemented" is no
    // failed send, and the erase wait goes on without them.
    HRESULT Filler(uint32_t bytes) {
        const HRESULT hr = m_link->SendDelayPacket(CDelayPacket(bytes));
        return hr == lt::E_NOIMPLEMENT ? S_OK : hr;
    }

private:
    ICommunicator* m_link;
    uint8_t m_port;
};

// The cards a write addresses one by one: the first cardCount valid cards of
// the layout, without the unmarked ones when perCard is set; their layout
// indexes.
std::vector<int> CardsOf(const CRcvLayout& layout, int cardCount, bool perCard) {
    std::vector<int> cards;
    int taken = 0;
    for (int k = 0; k < layout.GetTotalCount() && taken < cardCount; ++k) {
        const SRcvRegionData* r = layout.GetRcvRegion(k);
        if (!r || (r->flags & SRcvRegionData::kNoUse)) continue;
        ++taken;
        if (perCard && !(r->flags & SRcvRegionData::kMarked)) continue;
        cards.push_back(k);
    }
    return cards;
}

// The card's own area in bytes 224-249 of its basic block.
void CardBlock(const SWriteJob& job, int region, uint32_t rowBase, uint8_t* block) {
    std::memcpy(block, job.basic.data, 256);
    const CRcvLayout& layout = *job.set.GetRcvLayOut();
    const SRcvRegionData* r = layout.GetRcvRegion(region);
    SRcvShowRect rect;
    layout.GetRcvShowRect(region, rect);
    std::memcpy(block + 224, r->outputOffsets, 16);
    const int lineDir = job.set.GetParamGeneral()->GetLineDir();
    const bool horizontal = lineDir == 0 || lineDir == 1;
    const int longest = horizontal ? layout.GetValidRcvMaxWidth() : layout.GetValidRcvMaxHeight();
    int64_t x = rect.x, y = int64_t(rect.y) + rowBase;
    const int64_t right = x + rect.width;
    int64_t bottom = y + rect.height;
    int64_t d = horizontal ? longest - rect.width : longest - rect.height;
    if (lineDir == 2) {
        bottom += d;
        d = 0;
    } else if (lineDir == 3) {
        y = y < d ? 0 : y - d;
        d = 0;
    }
    lt::WriteBE16(block + 240, uint16_t(x));
    lt::WriteBE16(block + 242, uint16_t(y));
    lt::WriteBE16(block + 244, uint16_t(right));
    lt::WriteBE16(block + 246, uint16_t(bottom));
    lt::WriteBE16(block + 248, uint16_t(d));
}

// Where the table pages of a write go: (target card, page-high byte) pairs.
using Destinations = std::vector<std::pair<uint16_t, int>>;

// The image record, the gamma table (its first gammaPages pages), the scan
// table when asked, the void-point table and the pixel sequence: each page to
// every destination with pauseMs after each packet, then 100 ms and one step.
HRESULT WriteTablePages(CFlashSender& flash, CProgress& progress, const Destinations& to,
                        const SWriteJob& job, int gammaPages, bool scanTable, uint32_t pauseMs) {
    auto pages = [&](int firstPage, const uint8_t* data, int count) -> HRESULT {
        for (int i = 0; i < count; ++i) {
            for (const auto& [target, high] : to) {
                HRESULT hr = flash.WritePage(target, Page(high, firstPage + i), data + 256 * size_t(i));
                if (LT_FAILED(hr)) return hr;
                zk4serial::Wait(pauseMs);
            }
            zk4serial::Wait(100);
            progress.Step();
        }
        return S_OK;
    };
    HRESULT hr = S_OK;
    if (LT_FAILED(hr = pages(zk4::kImageRecordFirstPage, job.record.data(), job.pages))) return hr;
    if (LT_FAILED(hr = pages(0x10, job.gamma, gammaPages))) return hr;
    if (scanTable && LT_FAILED(hr = pages(0x60, job.scan, 4))) return hr;
    if (LT_FAILED(hr = pages(0x01, job.voids, 4))) return hr;
    for (int o = 0; o < 3 * job.sequencePacks; ++o)
        if (LT_FAILED(hr = pages(0x30 + o, job.sequence[o / 3].data + 256 * (o % 3), 1))) return hr;
    return S_OK;
}

HRESULT WriteToCards(SSenderState& state, const CExclusiveSection& section, const SWriteJob& job,
                     int screenIndex, int firstCard, int cardCount, int port, bool perCard) {
    const CRcvLayout& layout = *job.set.GetRcvLayOut();
    const std::vector<int> cards = CardsOf(layout, std::max(cardCount, 0), perCard);
    std::vector<uint16_t> targets;
    if (firstCard == 0 && !perCard)
        targets.push_back(zk4::kAllCards);
    else
        for (int k : cards) targets.push_back(uint16_t(firstCard + layout.GetRcvRegion(k)->cardIndex));

    const int cardSteps = perCard ? layout.GetValidMarkedCount() : cardCount;
    CProgress progress(state, 3 * job.sequencePacks + cardSteps + job.pages + 20);
    progress.Report();
    CFlashSender flash(section.Link(), port);
    HRESULT hr = S_OK;

    for (int round = 0; round <= 8; ++round) {
        if (round == 7) continue;
        for (uint16_t t : targets) {
            if (round == 0) {
                if (LT_FAILED(hr = flash.Erase(t, Page(zk4::kParamBlock, 0)))) return hr;
                zk4serial::Wait(5);
            }
            zk4serial::Wait(5);
        }
        zk4serial::Wait(200);
        progress.Step();
        if (LT_FAILED(hr = flash.Filler(64))) return hr;
    }

    Destinations to;
    for (uint16_t t : targets) to.push_back({t, zk4::kParamBlock});
    if (LT_FAILED(hr = WriteTablePages(flash, progress, to, job, 3, true, 100))) return hr;

    // The rows of screen n start at its row base on Ethernet; the serial
    // link's sending card places them itself.
    uint32_t rowBase = 0;
    if (section.Kind() == ZK4_LINK_ETHERNET)
        rowBase = screenIndex <= 8 ? uint32_t(screenIndex) * 4096 : uint32_t(screenIndex) * 320 + 0x7600;
    uint8_t block[256];
    for (int k : cards) {
        CardBlock(job, k, rowBase, block);
        const uint16_t target = uint16_t(firstCard + layout.GetRcvRegion(k)->cardIndex);
        if (LT_FAILED(hr = flash.WritePage(target, Page(zk4::kParamBlock, 0), block))) return hr;
        zk4serial::Wait(10);
        progress.Step();
    }
    progress.Report();
    hr = flash.Finish();
    state.RaiseEvent(kEventWrite, 100, 0);
    zk4serial::Wait(100);
    return hr;
}

HRESULT WriteToModules(SSenderState& state, const CExclusiveSection& section, const SWriteJob& job,
                       int port) {
    static constexpr int kBanks[6] = {0x00, 0x10, 0x20, 0x30, 0x40, 0x50};
    CProgress progress(state, 3 * job.sequencePacks + job.pages + 28);
    progress.Report();
    CFlashSender flash(section.Link(), port);
    HRESULT hr = S_OK;
    for (int bank : kBanks) {
        if (LT_FAILED(hr = flash.Erase(zk4::kAllCards, Page(bank, 0)))) return hr;
        zk4serial::Wait(5);
    }
    for (int round = 0; round < 10; ++round) {
        progress.Step();
        progress.Step();
        if (LT_FAILED(hr = flash.Filler(64))) return hr;
        zk4serial::Wait(200);
    }
    Destinations to;
    for (int bank : kBanks) to.push_back({zk4::kAllCards, bank});
    if (LT_FAILED(hr = WriteTablePages(flash, progress, to, job, 2, false, 5))) return hr;
    uint8_t block[256];
    std::memcpy(block, job.basic.data, 256);
    std::memset(block + 240, 0, 10);
    for (int bank : kBanks) {
        if (LT_FAILED(hr = flash.WritePage(zk4::kAllCards, Page(bank, 0), block))) return hr;
        zk4serial::Wait(10);
        progress.Step();
    }
    hr = flash.Finish();
    state.RaiseEvent(kEventWrite, 100, 0);
    return hr;
}

HRESULT WriteToFunCard(const CExclusiveSection& section, const uint8_t* data) {
    CFlashSender flash(section.Link(), CSendControl::kAllPorts);
    Packet p;
    HRESULT hr = zk4::BuildFunCardFlashPacket(0xFF, zk4::kFlashErase, 7, 0, nullptr, 0, p);
    if (LT_SUCCEEDED(hr)) hr = flash.Send(p);
    if (LT_FAILED(hr)) return hr;
    for (int round = 0; round < 10; ++round) {
        flash.Filler(64);
        zk4serial::Wait(200);
    }
    for (int b = 0; b < 8; ++b) {
        hr = zk4::BuildFunCardFlashPacket(0xFF, zk4::kFlashWrite, 7, uint8_t(b), data + 256 * b, 256, p);
        if (LT_SUCCEEDED(hr)) hr = flash.Send(p);
        zk4serial::Wait(50);
        if (LT_FAILED(hr)) break;
    }
    if (LT_FAILED(hr)) return hr;
    hr = zk4::BuildFunCardFlashPacket(0xFF, zk4::kFlashRead, 7, 0, nullptr, 0, p);
    return LT_FAILED(hr) ? hr : flash.Send(p);
}

// The frame of the three writes: not started, the section, the end event.
template <class Body>
int32_t RunWrite(Body&& body) {
    SSenderState& state = SenderState();
    HRESULT hr;
    {
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventWrite, kWriteFailed, 0);
            return section.Status();
        }
        hr = Guarded([&] { return body(state, section); });
        state.RaiseEvent(kEventWrite, LT_SUCCEEDED(hr) ? kWriteDone : kWriteFailed, 0);
    }
    // A write refused for its arguments (no image, or one beyond the image
    // record) never started: say so besides the event.
    return hr == lt::E_PARAM ? hr : S_OK;
}

// Reads length bytes of a card's flash from page on, 1024 bytes a request.
HRESULT ReadFlash(SSenderState& state, ICommunicator* link, int kind, uint16_t card, uint16_t page,
                  int length, uint8_t* buffer, int port, bool progress) {
    uint32_t status = 0;
    if (progress) {
        uint8_t record[zk4::kDetectRecordBytes] = {};
        zk4::ReadDetectRecord(link, kind, card, port, record);
        status = zk4::DetectStatusWord(record);
    }
    const int blocks = (length + 1023) / 1024;
    for (int b = 0; b < blocks; ++b) {
        zk4serial::Wait(20);
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(card, zk4::kFlashRead, true, page, nullptr, 0, p);
        if (LT_FAILED(hr)) return hr;
        CSendControl entry(p.data(), p.size(), uint8_t(port));
        const uint8_t* frame = nullptr;
        int frameLength = 0;
        hr = link->SendAndWait(entry, &frame, &frameLength);
        if (LT_FAILED(hr)) return hr;
        const int n = std::min(1024, length - 1024 * b);
        // An answer too short for its bytes would hand back flash that was
        // never read.
        if (!frame || frameLength < 15 + n) return E_FAIL;
        std::memcpy(buffer + 1024 * size_t(b), frame + 15, size_t(n));
        if (progress && b % 4 == 0) state.RaiseEvent(kEventRead, intptr_t(status), 0);
        page = uint16_t(page + 4);
    }
    return S_OK;
}

// Reads the stored image of a card into buffer (room bytes): 0 and its length.
HRESULT ReadStoredImage(SSenderState& state, const CExclusiveSection& section, uint16_t card, int port,
                        int detectAttempts, uint8_t* buffer, int room, int& imageLength) {
    uint8_t record[zk4::kDetectRecordBytes] = {};
    for (int i = 0; i < detectAttempts; ++i) {
        if (i > 0) zk4serial::Wait(10);
        if (LT_SUCCEEDED(zk4::ReadDetectRecord(section.Link(), section.Kind(), card, port, record))) break;
    }
    const uint32_t status = zk4::DetectStatusWord(record);
    const uint16_t first = Page(zk4::kParamBlock, zk4::kImageRecordFirstPage);
    HRESULT hr = ReadFlash(state, section.Link(), section.Kind(), card, first, 1024, buffer, port, true);
    if (LT_FAILED(hr)) return hr;
    const uint32_t length = lt::ReadLE32(buffer);
    // Nothing beyond the image record's 128 pages is an image.
    if (length > uint32_t(zk4::kMaxStoredImage) || length > uint32_t(room - 4)) return E_FAIL;
    if (length > 1020) {
        hr = ReadFlash(state, section.Link(), section.Kind(), card, uint16_t(first + 4), int(length - 1020),
                       buffer + 1024, port, false);
        if (LT_FAILED(hr)) return hr;
    }
    imageLength = int(length);
    state.RaiseEvent(kEventRead, kReadDone + intptr_t(status), 0);
    return S_OK;
}

}  // namespace

namespace zk4 {

HRESULT ReadCardFlash(SSenderState& state, ICommunicator* link, int kind, uint16_t card, uint16_t page,
                      int length, uint8_t* buffer, int port, bool progress) {
    return ReadFlash(state, link, kind, card, page, length, buffer, port, progress);
}

}  // namespace zk4

extern "C" {

int32_t Zk4WriteHWParamToRcvCard(const void* image, int length, int screenIndex, int firstCard, int cardCount,
                                 int port, int perCardFlag) {
    return RunWrite([&](SSenderState& state, const CExclusiveSection& section) -> HRESULT {
        auto job = std::make_unique<SWriteJob>();
        HRESULT hr = Prepare(static_cast<const uint8_t*>(image), length, *job);
        if (LT_FAILED(hr)) return hr;
        return WriteToCards(state, section, *job, screenIndex, firstCard, cardCount, port, perCardFlag != 0);
    });
}

int32_t Zk4WriteControlAreaToRcvCard(const void*, int, int, int, int, int, int) {
    SSenderState& state = SenderState();
    {
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventWrite, kWriteFailed, 0);
            return section.Status();
        }
    }
    // The cards keep no control area: nothing is sent.
    state.RaiseEvent(kEventWrite, kWriteFailed, 0);
    return S_OK;
}

int32_t Zk4WriteHWParamToModule(const void* image, int length, int port) {
    return RunWrite([&](SSenderState& state, const CExclusiveSection& section) -> HRESULT {
        auto job = std::make_unique<SWriteJob>();
        HRESULT hr = Prepare(static_cast<const uint8_t*>(image), length, *job);
        if (LT_FAILED(hr)) return hr;
        return WriteToModules(state, section, *job, port);
    });
}

int32_t Zk4WriteHWParamToFunCard(const void* data, int length, int reserved) {
    return RunWrite([&](SSenderState&, const CExclusiveSection& section) -> HRESULT {
        if (!data || length < 2048 || reserved > 254) return lt::E_PARAM;
        return WriteToFunCard(section, static_cast<const uint8_t*>(data));
    });
}

int32_t Zk4ReadHWParamToFile(const char* path, int card, int port) {
    if (!path || std::strlen(path) < 3 || card < 0 || card >= 2048) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventRead, kReadFailed, 0);
            return section.Status();
        }
        // The old file stays until the whole image has been read; a file
        // that cannot be created fails before anything is read.
        const QString target = QString::fromLocal8Bit(path);
        const QFileInfo folder(QFileInfo(target).absolutePath());
        if (!folder.isDir() || !folder.isWritable() || QFileInfo(target).isDir()) {
            state.RaiseEvent(kEventRead, kReadFailed, 0);
            return lt::E_CREATEFILE;
        }
        std::vector<uint8_t> buffer(size_t(zk4::kImageRecordPages) * 256);
        int length = 0;
        HRESULT hr = ReadStoredImage(state, section, uint16_t(card), port, 3, buffer.data(),
                                     int(buffer.size()), length);
        if (LT_SUCCEEDED(hr)) {
            hr = lt::WriteFileAtomically(
                target, QByteArray(reinterpret_cast<const char*>(buffer.data() + 4), qsizetype(length)));
            if (hr == E_ACCESSDENIED)
                hr = lt::E_CREATEFILE;
            else if (LT_FAILED(hr))
                hr = lt::E_WRITEFILE;
        }
        if (LT_FAILED(hr)) state.RaiseEvent(kEventRead, kReadFailed, 0);
        return hr;
    });
}

int32_t Zk4ReadHWParamToBuffer(int card, int port, void* buffer, int* length) {
    // The first flash read alone fills 1024 bytes.
    if (!buffer || !length || *length < 1024 || card < 0 || card >= 2048) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventRead, kReadFailed, 0);
            return section.Status();
        }
        auto* bytes = static_cast<uint8_t*>(buffer);
        int imageLength = 0;
        HRESULT hr = ReadStoredImage(state, section, uint16_t(card), port, 1, bytes, *length, imageLength);
        if (LT_FAILED(hr)) {
            state.RaiseEvent(kEventRead, kReadFailed, 0);
            return hr;
        }
        std::memmove(bytes, bytes + 4, size_t(imageLength));
        *length = imageLength;
        return S_OK;
    });
}

int32_t Zk4ReadFlashToBuffer(int card, int pageHigh, int pageLow, int length, void* buffer, int port,
                             int progress) {
    if (!buffer || length <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        lt::ComPtr<ICommunicator> link;
        int kind = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(state.lock);
            link = state.communicator;
            kind = state.kind;
        }
        if (!link) return E_FAIL;
        return ReadFlash(state, link.Get(), kind, uint16_t(card), Page(pageHigh, pageLow), length,
                         static_cast<uint8_t*>(buffer), port, progress != 0);
    });
}

}  // extern "C"
