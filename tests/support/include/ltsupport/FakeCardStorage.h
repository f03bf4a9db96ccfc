// The storage of a fake receiving card (command 0x30): block erases are
// recorded, and each 1034-byte write keeps its 1024 data bytes by byte
// address and is answered with a type-8 frame, unless a test withholds the
// answer to one of them.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "ltsupport/FakeReceivingCard.h"

namespace lt::test {

class CFakeCardStorage {
public:
    struct SErase {
        int card;
        int firstBlock;
        int blockCount;
    };

    // Takes over the card's 0x30 packets.
    explicit CFakeCardStorage(CFakeReceivingCard& card);

    // The nth write from now on (1 = the next) goes unanswered.
    void WithholdAnswer(int nth);
    // Per card, the data of every write by byte address (the latest wins).
    std::map<uint32_t, std::vector<uint8_t>> Written(int card);
    std::vector<SErase> Erases();

private:
    void OnStorage(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);

    std::mutex m_lock;
    std::map<int, std::map<uint32_t, std::vector<uint8_t>>> m_written;
    std::vector<SErase> m_erases;
    int m_withhold = 0;
};

}  // namespace lt::test
