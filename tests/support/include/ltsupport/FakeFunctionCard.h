// A function card in the fake chain: detection (0xF1) is answered with a
// 0xF2 frame, and each step of a write (0xF4) with a 0xF5 frame asking for
// the next step ('f'), for a restart ('D', once on request), or with nothing
// while the card is silent. The data blocks of the writes are kept.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "ltsupport/FakeReceivingCard.h"

namespace lt::test {

class CFakeFunctionCard {
public:
    // Takes over the card's 0xF1 and 0xF4 packets.
    explicit CFakeFunctionCard(CFakeReceivingCard& card);

    // The payload of the 0xF2 answer (behind the type byte) while no status
    // block is set.
    static std::vector<uint8_t> DetectPayload(uint8_t selector);
    // From now on detection is answered with the card number (0) and this
    // 1,024-byte status block behind the type byte.
    void SetStatusBlock(std::vector<uint8_t> block);
    // The nth write step from now on (1 = the next) is answered with 'D'.
    void RestartAt(int nth);
    void SetSilent(bool silent);
    // The 256 data bytes of each block written, by block number.
    std::map<int, std::vector<uint8_t>> Blocks();

private:
    void OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnStep(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);

    std::mutex m_lock;
    std::map<int, std::vector<uint8_t>> m_blocks;
    std::vector<uint8_t> m_status;
    int m_restartAt = 0;
    bool m_silent = false;
};

}  // namespace lt::test
