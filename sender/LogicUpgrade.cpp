// The program of a receiving card's logic device in its flash: read back into
// a file or a buffer, and upgraded (erase, then page by page) with the card's
// upgrade mode switched on around it.
#include <QString>
#include <cstring>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "FlashWrite.h"
#include "ParamWriter.h"
#include "SenderState.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using zk4::Packet;

constexpr int kEventFile = 5;
constexpr int kEventLogic = 6;
constexpr int kEventFlashRead = 4;
constexpr intptr_t kEnded = 0x1000000;
constexpr intptr_t kFailed = 0x2000000;

struct SPlace {
    int firstSector;
    int sectors;
    int Bytes() const { return sectors * 0x10000; }
    uint16_t FirstPage() const { return uint16_t(firstSector << 8); }
};

SPlace PlaceOf(bool large, int type) {
    if (large) return {96, ZK4_LOGIC_LARGE_BYTES / 0x10000};
    static constexpr int kSectors[5] = {0, 10, 13, 16, 19};
    return {type >= 1 && type <= 4 ? kSectors[type] : 0, ZK4_LOGIC_IMAGE_BYTES / 0x10000};
}

HRESULT SendModes(ICommunicator* link, int card, int port, int mask, uint8_t value) {
    for (int bit = 0; bit < 2; ++bit) {
        if (!(mask & (1 << bit))) continue;
        Packet p;
        HRESULT hr = zk4::BuildSwitchPacket(bit == 0 ? 0x20 : 0x23, uint16_t(card), value, p);
        if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(link, p, port, 1);
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT EraseAndWrite(SSenderState& state, ICommunicator* link, const uint8_t* image, const SPlace& place,
                      int card, int port) {
    state.RaiseEvent(kEventLogic, card + 0x20000, 0);
    for (int s = 0; s < place.sectors; ++s) {
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashErase, false,
                                           uint16_t((place.firstSector + s) << 8), nullptr, 0, p);
        if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(link, p, port, 1);
        if (LT_FAILED(hr)) return hr;
        for (int tick = 0; tick < 16; ++tick) {
            state.RaiseEvent(kEventLogic, card, 0);
            zk4::SendFiller(state, link, 64);
            zk4::FlashPause(state, 500);
        }
    }
    state.RaiseEvent(kEventLogic, card + 0x30000, 0);
    const int pages = place.Bytes() / 256;
    for (int i = 0; i < pages; ++i) {
        Packet p;
        HRESULT hr = zk4::BuildFlashPacket(uint16_t(card), zk4::kFlashWrite, false,
                                           uint16_t(place.FirstPage() + i), image + 256 * size_t(i), 256, p);
        if (LT_SUCCEEDED(hr)) hr = zk4::SendDirect(link, p, port, 1);
        if (LT_FAILED(hr)) return hr;
        zk4::FlashPause(state, 20);
        if (i % 16 == 0) state.RaiseEvent(kEventLogic, card, 0);
    }
    return S_OK;
}

int32_t Upgrade(const void* image, int reserved, int card, int port, int mask, int large, int type) {
    const SPlace place = PlaceOf(large != 0, type);
    // A caller that says how long its image is must hold all of it.
    if (!image || (reserved != 0 && reserved < place.Bytes())) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventLogic, kFailed, 0);
            return section.Status();
        }
        HRESULT hr = SendModes(section.Link(), card, port, mask, 0xFF);
        if (LT_FAILED(hr)) return hr;
        hr = Guarded([&] {
            return EraseAndWrite(state, section.Link(), static_cast<const uint8_t*>(image), place, card,
                                 port);
        });
        SendModes(section.Link(), card, port, mask, 0x00);
        state.RaiseEvent(kEventLogic, LT_SUCCEEDED(hr) ? kEnded : kFailed, 0);
        return hr;
    });
}

int32_t ReadToBuffer(void* buffer, int* length, int card, int port, int large, int type) {
    if (!buffer || !length) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventLogic, kFailed, 0);
            return section.Status();
        }
        const SPlace place = PlaceOf(large != 0, type);
        const HRESULT hr =
            zk4::ReadCardFlash(state, section.Link(), section.Kind(), uint16_t(card), place.FirstPage(),
                               place.Bytes(), static_cast<uint8_t*>(buffer), port, true);
        *length = place.Bytes();
        state.RaiseEvent(kEventLogic, LT_SUCCEEDED(hr) ? kEnded : kFailed, 0);
        return hr;
    });
}

}  // namespace

extern "C" {

int32_t Zk4UpgradeRcvCardFPGA2(const void* image, int reserved, int card, int port, int modeMask, int large) {
    return Upgrade(image, reserved, card, port, modeMask, large, 0);
}

int32_t Zk4UpgradeRcvCardFPGA2Ex(const void* image, int reserved, int card, int port, int modeMask, int large,
                                 int type) {
    return Upgrade(image, reserved, card, port, modeMask, large, type);
}

int32_t Zk4ReadRcvCardFPGA2(void* buffer, int* length, int card, int port, int large) {
    return ReadToBuffer(buffer, length, card, port, large, 0);
}

int32_t Zk4ReadRcvCardFPGA2Ex(void* buffer, int* length, int card, int port, int large, int type) {
    return ReadToBuffer(buffer, length, card, port, large, type);
}

int32_t Zk4ReadRcvCardFPGA(const char* path, int card, int port) {
    if (!path || card < 0 || card >= 2048 || std::strlen(path) < 3) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        CExclusiveSection section(state);
        if (LT_FAILED(section.Status())) {
            state.RaiseEvent(kEventFlashRead, kFailed, 0);
            return section.Status();
        }
        uint8_t record[zk4::kDetectRecordBytes] = {};
        HRESULT hr = zk4::ReadDetectRecord(section.Link(), section.Kind(), uint16_t(card), port, record);
        if (LT_FAILED(hr)) return hr;
        const uint8_t kind = zk4::EffectiveCardKind(record);
        const intptr_t status = intptr_t(zk4::DetectStatusWord(record));
        // The target is replaced only by a whole image: a failed read leaves
        // an existing file as it was.
        lt::CAtomicFile file;
        if (LT_FAILED(file.Open(QString::fromLocal8Bit(path)))) return lt::E_CREATEFILE;
        state.RaiseEvent(kEventFile, 0, 0);
        const SPlace place = PlaceOf(kind == 0x10 || kind == 0x90, 0);
        std::vector<uint8_t> buffer(size_t(place.Bytes()), 0);
        hr = zk4::ReadCardFlash(state, section.Link(), section.Kind(), uint16_t(card), place.FirstPage(),
                                place.Bytes(), buffer.data(), port, true);
        if (LT_SUCCEEDED(hr)) {
            if (!file.Write(reinterpret_cast<const char*>(buffer.data()), buffer.size()) ||
                LT_FAILED(file.Commit()))
                hr = lt::E_WRITEFILE;
        }
        state.RaiseEvent(kEventFile, status + (LT_SUCCEEDED(hr) ? kEnded : kFailed), 0);
        return hr;
    });
}

}  // extern "C"
