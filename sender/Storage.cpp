// Controller storage: block erase, page writes and section writes into the
// storage of a receiving card, with the 0x30 packets sent directly on the link.
#include <cstdint>
#include <vector>

#include "CommandPackets.h"
#include "ExportGuard.h"
#include "SenderState.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using zk4::Guarded;
using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kMaxCards = 2048;
constexpr size_t kPartBytes = 1024;

bool ValidCard(int card) {
    return card >= 0 && card < kMaxCards;
}

// Byte addresses travel in 32 bits: a page or section beyond them, or before
// address 0, is refused instead of being written over another one.
bool AddressFits(int64_t first, int64_t last) {
    return first >= 0 && last <= int64_t(UINT32_MAX);
}

HRESULT SendPart(ICommunicator* link, int port, int card, uint8_t part, uint32_t address,
                 const uint8_t* data) {
    zk4::Packet packet;
    HRESULT hr = zk4::BuildStorageWritePacket(uint16_t(card), part, address, data, packet);
    if (LT_FAILED(hr)) return hr;
    return link->SendControl(CSendControl(packet.data(), packet.size(), uint8_t(port)), 0);
}

}  // namespace

extern "C" {

int32_t Zk4StroageErase(int port, int card, int firstBlock, int blockCount) {
    if (!ValidCard(card)) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        // The receive thread keeps reading; nothing else goes out meanwhile.
        CExclusiveSection section(state, ~ZK4_BLOCK_RECEIVE);
        if (LT_FAILED(section.Status())) return section.Status();
        Lock guard(state.lock);
        zk4::Packet packet;
        HRESULT hr =
            zk4::BuildStorageErasePacket(uint16_t(card), uint16_t(firstBlock), uint16_t(blockCount), packet);
        if (LT_FAILED(hr)) return hr;
        return section.Link()->SendControl(CSendControl(packet.data(), packet.size(), uint8_t(port)), 0);
    });
}

int32_t Zk4StroageWritePage(int port, int card, int page, const void* data, int pageLength) {
    if (!ValidCard(card) || !data) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        SSenderState& state = SenderState();
        // The whole page under the state lock: no send step comes between its parts.
        Lock guard(state.lock);
        ICommunicator* link = state.communicator.Get();
        if (!link) return lt::E_NICNOTINIT;
        const int parts = pageLength / 1024;
        if (parts != 2 && parts != 4) return S_FALSE;
        const int64_t first = int64_t(page) * pageLength;
        if (!AddressFits(first, first + int64_t(kPartBytes) * (parts - 1))) return lt::E_PARAM;
        const uint8_t step = parts == 2 ? 0x80 : 0x40;
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (int j = 0; j < parts; ++j) {
            HRESULT hr = SendPart(link, port, card, uint8_t(step * j),
                                  uint32_t(first + int64_t(kPartBytes) * j), bytes + kPartBytes * size_t(j));
            if (LT_FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

int32_t Zk4StroageWriteSeciton(int port, int card, int sectionNumber, int sectionLength, const void* data,
                               int /*reserved*/) {
    if (!ValidCard(card) || !data) return lt::E_PARAM;
    return Guarded([&]() -> int32_t {
        CExclusiveSection section(SenderState());
        if (LT_FAILED(section.Status())) return section.Status();
        const int parts = sectionLength > 0 ? sectionLength / 1024 : 0;
        if (parts == 0) return S_OK;
        const int64_t first = int64_t(sectionNumber) * sectionLength;
        if (!AddressFits(first, first + int64_t(kPartBytes) * (parts - 1))) return lt::E_PARAM;
        const uint32_t waitMs = section.Kind() == ZK4_LINK_SERIAL ? 2000 : 1000;
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (int i = 0; i < parts; ++i) {
            HRESULT hr = SendPart(section.Link(), port, card, 0x00, uint32_t(first + int64_t(kPartBytes) * i),
                                  bytes + kPartBytes * size_t(i));
            if (LT_FAILED(hr)) return hr;
            const uint8_t* frame = nullptr;
            int length = 0;
            // Each part is taken when the card answers; a part it never
            // answered is reported, not passed over.
            hr = section.Link()->WaitAnswer(&frame, &length, zk4::kDetectAnswerType, waitMs,
                                            CSendControl::kAllPorts);
            if (LT_FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

}  // extern "C"
