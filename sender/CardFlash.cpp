// Receiving-card and module flash: single erases and page writes sent
// directly, module flash reads, the module-state request and the two-part
// information blocks kept in one 64 KB sector of a card or a module.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "FlashWrite.h"
#include "ParamWriter.h"
#include "SenderState.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"
#include "zk4common/ProgressWatcher.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using zk4::Packet;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr uint8_t kErase4KB = 0xED;
constexpr uint8_t kModuleStateAnswer = 20;
constexpr uint32_t kPartBytes = ZK4_INFO_PART_BYTES;
constexpr uint16_t kPart2Page = 0x80;
const uint8_t kInfoMark[4] = {0x11, 0x33, 0x55, 0x77};

uint16_t Page(int high, int low) {
    return uint16_t((high & 0xFF) << 8 | (low & 0xFF));
}

// One packet sent directly without exclusive flags: the link's result.
template <class Build>
int32_t SendOne(int port, Build&& build) {
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        Lock guard(state.lock);
        if (!state.communicator) return lt::E_NICNOTINIT;
        Packet p;
        HRESULT hr = build(p);
        if (LT_FAILED(hr)) return hr;
        return zk4::SendDirect(state.communicator.Get(), p, port, 0);
    });
}

// The answer's data bytes start at frame byte 15; byte 14 is 0 when the
// module has nothing to give.
HRESULT ReadModule(ICommunicator* link, uint16_t card, uint8_t s1, uint8_t s2, uint16_t page, int length,
                   uint8_t* buffer, int port, SSenderState* progress, uint32_t status) {
    const int blocks = (length + 1023) / 1024;
    for (int b = 0; b < blocks; ++b) {
        zk4::FlashPause(SenderState(), 20);
        Packet p;
        HRESULT hr = zk4::BuildModuleFlashPacket(card, zk4::kFlashRead, true, s1, s2, page, nullptr, 0, p);
        if (LT_FAILED(hr)) return hr;
        const uint8_t* frame = nullptr;
        int frameLength = 0;
        hr = link->SendAndWait(CSendControl(p.data(), p.size(), uint8_t(port)), &frame, &frameLength);
        if (LT_FAILED(hr)) return hr;
        const int n = std::min(1024, length - 1024 * b);
        if (!frame || frameLength < 15 || frame[14] == 0) return E_FAIL;
        // Never more than the answer holds.
        if (frameLength < 15 + n) return E_FAIL;
        std::memcpy(buffer + 1024 * size_t(b), frame + 15, size_t(n));
        if (progress && b % 4 == 0) progress->RaiseEvent(4, intptr_t(status), 0);
        page = uint16_t(page + 4);
    }
    return S_OK;
}

// The sector of information block index, or -1 past the flash's 256 sectors.
int InfoSector(int index) {
    const int64_t sector = int64_t(index) * 16 + 23;
    return index < 0 || sector > 255 ? -1 : int(sector);
}

// Reads both parts of an information block through read(page, length, into).
template <class Read>
HRESULT ReadInfo(Read&& read, uint16_t first, uint8_t* buffer1, int* length1, uint8_t* buffer2,
                 int* length2) {
    *length1 = 0;
    *length2 = 0;
    std::memset(buffer1, 0, 256);
    HRESULT hr = read(first, 256, buffer1);
    if (LT_FAILED(hr)) return hr;
    if (std::memcmp(buffer1, kInfoMark, 4) != 0) return lt::E_BADSIGNATURE;
    const uint32_t l1 = lt::ReadLE32(buffer1 + 8);
    // Each part has half the sector: a longer one is no block of ours.
    if (l1 > kPartBytes) return lt::E_BADSIGNATURE;
    if (l1 && LT_FAILED(hr = read(first, int(l1), buffer1))) return hr;
    uint8_t head[256];
    if (LT_FAILED(read(uint16_t(first + kPart2Page), 256, head)) || lt::ReadLE32(head + 8) >= 20) {
        *length1 = int(l1);
        return S_OK;
    }
    const uint32_t l2 = lt::ReadLE32(head + 4);
    if (l2 > kPartBytes) return lt::E_BADSIGNATURE;
    *length1 = int(l1);
    std::memcpy(buffer2, head, std::min<size_t>(256, l2));
    if (l2 && LT_FAILED(read(uint16_t(first + kPart2Page), int(l2), buffer2))) return S_OK;
    *length2 = int(l2);
    return S_OK;
}

}  // namespace

extern "C" {

int32_t Zk4ClearFlashSector(int port, int card, int sector) {
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashErase, false, Page(sector, 0), nullptr, 0, p);
    });
}

int32_t Zk4ClearFlashSector4KB(int port, int card, int address23To16, int address15To8) {
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildFlashPacket(uint16_t(card), kErase4KB, false, Page(address23To16, address15To8),
                                     nullptr, 0, p);
    });
}

int32_t Zk4Write256BytesToFlash(int port, int card, int address23To16, int address15To8, const void* data) {
    if (!data) return lt::E_PARAM;
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashWrite, false,
                                     Page(address23To16, address15To8), static_cast<const uint8_t*>(data),
                                     256, p);
    });
}

int32_t Zk4MClearFlashSector(int port, int card, int selector1, int selector2, int sector) {
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildModuleFlashPacket(uint16_t(card), zk4::kFlashErase, false, uint8_t(selector1),
                                           uint8_t(selector2), Page(sector, 0), nullptr, 0, p);
    });
}

int32_t Zk4MClearFlashSector4KB(int port, int card, int selector1, int selector2, int pageHigh, int pageLow) {
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildModuleFlashPacket(uint16_t(card), kErase4KB, false, uint8_t(selector1),
                                           uint8_t(selector2), Page(pageHigh, pageLow), nullptr, 0, p);
    });
}

int32_t Zk4MWrite256BytesToFlash(int port, int card, int selector1, int selector2, int pageHigh, int pageLow,
                                 const void* data) {
    if (!data) return lt::E_PARAM;
    return SendOne(port, [&](Packet& p) {
        return zk4::BuildModuleFlashPacket(uint16_t(card), zk4::kFlashWrite, false, uint8_t(selector1),
                                           uint8_t(selector2), Page(pageHigh, pageLow),
                                           static_cast<const uint8_t*>(data), 256, p);
    });
}

int32_t Zk4MReadFlashToBuffer(int port, int card, int selector1, int selector2, int pageHigh, int pageLow,
                              int length, void* buffer, int detect) {
    if (!buffer || length <= 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        lt::ComPtr<ICommunicator> link;
        int kind = 0;
        {
            Lock guard(state.lock);
            link = state.communicator;
            kind = state.kind;
        }
        if (!link) return E_FAIL;
        uint32_t status = 0;
        if (detect) {
            uint8_t record[zk4::kDetectRecordBytes] = {};
            HRESULT hr = zk4::ReadDetectRecord(link.Get(), kind, uint16_t(card), port, record);
            if (LT_FAILED(hr)) return hr;
            status = zk4::DetectStatusWord(record);
        }
        return ReadModule(link.Get(), uint16_t(card), uint8_t(selector1), uint8_t(selector2),
                          Page(pageHigh, pageLow), length, static_cast<uint8_t*>(buffer), port,
                          detect ? &state : nullptr, status);
    });
}

int32_t Zk4MDetectMoudleState(int port, int card, void* buffer, int length) {
    if (!buffer) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (LT_FAILED(section.Status())) return section.Status();
        Packet p;
        HRESULT hr = zk4::BuildModuleStatePacket(uint16_t(card), nullptr, p);
        if (LT_FAILED(hr)) return hr;
        if (LT_FAILED(hr = zk4::SendDirect(section.Link(), p, port, 1))) return hr;
        const uint8_t* frame = nullptr;
        int frameLength = 0;
        const uint32_t waitMs = section.Kind() == ZK4_LINK_SERIAL ? 2000 : 1000;
        hr = section.Link()->WaitAnswer(&frame, &frameLength, kModuleStateAnswer, waitMs, port);
        if (LT_FAILED(hr)) return E_FAIL;
        const size_t n = uint16_t(length);
        // The copy never reads past what was captured.
        if (!frame || size_t(frameLength) < 15 + n) return E_FAIL;
        std::memcpy(buffer, frame + 15, n);
        return S_OK;
    });
}

int32_t Zk4ReadModuleInfo(int port, int card, int index, void* buffer1, int* length1, void* buffer2,
                          int* length2, int /*reserved*/) {
    const int sector = InfoSector(index);
    if (!buffer1 || !length1 || !buffer2 || !length2 || sector < 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) return section.Status();
        auto read = [&](uint16_t page, int n, uint8_t* into) {
            return zk4::ReadCardFlash(state, section.Link(), section.Kind(), uint16_t(card), page, n, into,
                                      port, false);
        };
        return ReadInfo(read, Page(sector, 0), static_cast<uint8_t*>(buffer1), length1,
                        static_cast<uint8_t*>(buffer2), length2);
    });
}

int32_t Zk4MReadModuleInfo(int port, int card, int selector1, int selector2, void* buffer1, int* length1,
                           void* buffer2, int* length2, int /*reserved*/) {
    const int sector = InfoSector(selector2);
    if (!buffer1 || !length1 || !buffer2 || !length2 || sector < 0) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (LT_FAILED(section.Status())) return section.Status();
        auto read = [&](uint16_t page, int n, uint8_t* into) {
            return ReadModule(section.Link(), uint16_t(card), uint8_t(selector1), uint8_t(selector2), page, n,
                              into, port, nullptr, 0);
        };
        return ReadInfo(read, Page(sector, 0), static_cast<uint8_t*>(buffer1), length1,
                        static_cast<uint8_t*>(buffer2), length2);
    });
}

int32_t Zk4WriteModuleInfo(int port, int card, int index, const void* data1, int length1, const void* data2,
                           int length2, IProgressWatcher* watcher) {
    const int sector = InfoSector(index);
    // Checked before anything is erased: a part past its half of the sector
    // would overwrite the other one.
    if (sector < 0 || length1 < 0 || length2 < 0 || uint32_t(length1) > kPartBytes ||
        uint32_t(length2) > kPartBytes || (!data1 && length1 > 0) || (!data2 && length2 > 0))
        return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        const int p1 = (length1 + 255) / 256, p2 = (length2 + 255) / 256;
        const float total = float(p1 + p2 + 100);
        float done = 0;
        auto progress = [&](float units) {
            done += units;
            if (watcher) watcher->Progress(done / total, 0);
        };
        lt::ComPtr<ICommunicator> link;
        int kind = 0;
        {
            CExclusiveSection section(state);
            if (LT_FAILED(section.Status())) return section.Status();
            link = lt::ComPtr<ICommunicator>(section.Link());
            kind = section.Kind();
            progress(0);
            Packet p;
            HRESULT hr = zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashErase, false, Page(sector, 0),
                                               nullptr, 0, p);
            if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(link.Get(), p, port, 0);
            if (LT_FAILED(hr)) return hr;
        }
        // The erase takes its time; pictures keep the screen alive meanwhile.
        for (int round = 0; round < 50; ++round) {
            zk4::FlashPause(state, 200);
            zk4::SendFiller(state, link.Get(), 64);
            Zk4SendScreenBlackPicture(1);
            progress(2);
        }
        auto writePart = [&](const uint8_t* data, int length, int pages, uint16_t first,
                             bool probe) -> HRESULT {
            uint8_t page[256];
            for (int k = 0; k < pages; ++k) {
                const int n = std::min(256, length - 256 * k);
                std::memset(page, 0, sizeof page);
                std::memcpy(page, data + 256 * size_t(k), size_t(n));
                if (probe) {
                    std::vector<uint8_t> scratch(1024);
                    zk4::ReadCardFlash(state, link.Get(), kind, uint16_t(card), Page(sector, 0), 1024,
                                       scratch.data(), 0, false);
                }
                Packet p;
                HRESULT hr = zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashWrite, false,
                                                   uint16_t(first + k), page, 256, p);
                if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(link.Get(), p, port, 0);
                if (LT_FAILED(hr)) return hr;
                zk4::FlashPause(state, 100);
                progress(1);
            }
            return S_OK;
        };
        HRESULT hr = writePart(static_cast<const uint8_t*>(data1), length1, p1, Page(sector, 0), true);
        if (LT_FAILED(hr)) return hr;
        return writePart(static_cast<const uint8_t*>(data2), length2, p2, Page(sector, kPart2Page), false);
    });
}

}  // extern "C"
