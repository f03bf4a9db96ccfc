// The parameter side of a fake chain of receiving cards: detection answers
// for cards of chosen kinds, and each card's flash held in memory. Erase and
// write packets are taken without an answer, as cards do (the writer keeps
// only its pauses); flash bits only clear until their 64 KB block is erased;
// read requests (0x44) are answered with a type-9 frame carrying four pages
// from byte 15. 4 KB erases (0xED) clear their 16 pages.
//
// The modules behind each card (packet 0x0E, named by two selector bytes)
// keep flash of their own under the same rules; their reads are answered
// with type 9, byte 14 = 1 and the four pages from byte 15 (byte 14 = 0 and
// no data for a module marked empty). The module-state request (0x13) is
// answered with type 20 and the state bytes set here from byte 15: a card's
// own map when it has one, else the map of every card; a silent card leaves
// the request unanswered. A clock packet (0x15) sets the clock bytes
// (102-108) of the card it names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>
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
    // Bytes of the card's detection record from offset on, over what the
    // fake fills itself (kind, area). Bytes 38-49 (the packet, error and time
    // counters) go back to 0 when a clear-counter packet (0x09, 272 bytes)
    // names the card or all cards.
    void SetRecordBytes(int card, size_t offset, const std::vector<uint8_t>& bytes);
    // Flash bytes of the card from a byte address on, as written there.
    void WriteFlash(int card, uint32_t address, const std::vector<uint8_t>& bytes);
    // The card takes flash read requests without answering them.
    void SetReadSilent(int card, bool silent);
    // Clear-counter packets seen.
    int CounterClears();
    // Card indexes that detection packets asked for, in order.
    std::vector<int> DetectRequests();
    // n bytes of card's flash from the page on (0xFF where never written).
    std::vector<uint8_t> Read(int card, uint16_t page, size_t n);
    // Erase packets seen, per card.
    int Erases(int card);

    // The same for module (a, b) of a card.
    std::vector<uint8_t> ReadModule(int card, uint8_t a, uint8_t b, uint16_t page, size_t n);
    int ModuleErases(int card, uint8_t a, uint8_t b);
    void SetModuleEmpty(int card, uint8_t a, uint8_t b, bool empty);
    void SetModuleState(const std::vector<uint8_t>& state);
    void SetModuleState(int card, const std::vector<uint8_t>& state);
    void SetModuleStateSilent(int card, bool silent);
    // Runs on the card's thread after each module page write has been taken.
    void SetModuleWriteHook(std::function<void(int card, uint16_t page)> hook);

private:
    using Page = std::vector<uint8_t>;
    struct SCard {
        std::map<uint16_t, Page> pages;
        int erases = 0;
        uint16_t area[4] = {};
        bool empty = false;
        bool readSilent = false;
        std::map<size_t, uint8_t> record;  // detection record bytes set by the test
    };
    void OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnFlash(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnModuleFlash(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnModuleState(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& frame);
    void OnClearCounters(const CFakeReceivingCard::SFrame& frame);
    Page& PageOf(SCard& card, uint16_t page);
    // Erase (0x23 the 64 KB block, 0xED the 4 KB block), write or nothing.
    void Apply(SCard& card, uint8_t sub, uint16_t page, const uint8_t* data, size_t n);
    std::vector<uint8_t> FourPages(SCard& card, uint16_t page);

    std::mutex m_lock;
    std::vector<uint8_t> m_kinds{4};
    std::vector<SCard> m_cards{1};
    std::vector<int> m_detectRequests;
    int m_counterClears = 0;
    std::map<std::tuple<int, uint8_t, uint8_t>, SCard> m_modules;
    std::vector<uint8_t> m_moduleState;
    std::map<int, std::vector<uint8_t>> m_cardModuleState;
    std::map<int, bool> m_moduleStateSilent;
    std::function<void(int, uint16_t)> m_moduleWriteHook;
};

}  // namespace lt::test
