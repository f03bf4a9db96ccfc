// The parameter side of a fake chain of receiving cards: detection answers
// for cards of chosen kinds, and each card's flash held in memory. Erase and
// write packets are taken without an answer, as cards do (the writer keeps
// only its pauses); flash bits only clear until their 64 KB block is erased;
// read requests (0x44) are answered with a type-9 frame carrying four pages
// from byte 15.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "ltsupport/FakeReceivingCard.h"

namespace lt::test {

class CFakeCardFlash {
public:
    // Takes over the card's detection and flash packet types.
    explicit CFakeCardFlash(CFakeReceivingCard& card);

    // One kind per card of the chain (byte 1 of its detection record).
    void SetKinds(const std::vector<uint8_t>& kinds);
    // The card's area as its detection record carries it (bytes 17-24): first
    // column and row, and the column and row after its last.
    void SetArea(int card, int x, int y, int width, int height);
    // Puts a parameter image where the card keeps it (page 0x0780 on: its
    // length in four little-endian bytes, then the image), as a write leaves it.
    void StoreImage(int card, const std::vector<uint8_t>& image);
    // Card indexes that detection packets asked for, in order.
    std::vector<int> DetectRequests();
    // n bytes of card's flash from the page on (0xFF where never written).
    std::vector<uint8_t> Read(int card, uint16_t page, size_t n);
    // Erase packets seen, per card.
    int Erases(int card);

private:
    using Page = std::vector<uint8_t>;
    struct SCard {
        std::map<uint16_t, Page> pages;
        int erases = 0;
        uint16_t area[4] = {};
    };
    void OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnFlash(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    Page& PageOf(SCard& card, uint16_t page);

    std::mutex m_lock;
    std::vector<uint8_t> m_kinds{4};
    std::vector<SCard> m_cards{1};
    std::vector<int> m_detectRequests;
};

}  // namespace lt::test
