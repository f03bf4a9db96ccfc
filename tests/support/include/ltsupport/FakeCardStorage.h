// The storage of a fake receiving card (command 0x30): block erases are
// recorded and clear the blocks they cover, and each 1034-byte write keeps
// its 1024 data bytes by byte address and is answered with a type-8 frame,
// unless a test withholds the answer to one of them. On request the
// detection records carry the erase state.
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
    // The byte of the detection record that reports a card's erase.
    static constexpr size_t kEraseStateByte = 6;

    // Takes over the card's 0x30 packets.
    explicit CFakeCardStorage(CFakeReceivingCard& card);

    // The nth write from now on (1 = the next) goes unanswered.
    void WithholdAnswer(int nth);
    // Bytes one erase block covers (131,072 unless set).
    void SetEraseBlockBytes(uint32_t bytes);
    // Takes over detection (packet 0x07) for a chain of cards receiving cards
    // (kind 4) whose records report each card's erase state: 0x10 from an
    // erase on, 0x20 once polls further detections of that card came (0 at
    // the first; -1 never), 0x30 instead when fail is set.
    void ReportEraseState(CFakeReceivingCard& card, int cards, int polls = 0, bool fail = false);
    // Per card, the data of every write by byte address (the latest wins).
    std::map<uint32_t, std::vector<uint8_t>> Written(int card);
    std::vector<SErase> Erases();

private:
    struct SEraseState {
        uint8_t state = 0;
        int polls = 0;
    };
    void OnStorage(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);

    std::mutex m_lock;
    std::map<int, std::map<uint32_t, std::vector<uint8_t>>> m_written;
    std::vector<SErase> m_erases;
    std::map<int, SEraseState> m_eraseStates;
    int m_withhold = 0;
    uint32_t m_blockBytes = 131072;
    int m_chain = 1;
    int m_pollsToDone = 0;
    bool m_failErase = false;
};

}  // namespace lt::test
