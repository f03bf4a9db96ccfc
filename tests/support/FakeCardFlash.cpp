/*
 * Simulates the flash memory, detection records and module state of a chain of receiving cards,
 * for tests that talk to them in frames. The constructor registers handlers on a
 * CFakeReceivingCard; each decodes a frame, changes or reads the stored cards under one lock, and
 * sends its answer after releasing it. Cards are addressed by index, and most handlers take 0xFFFF
 * as all cards. SetKinds creates the cards and must come before the setters that check a card's
 * index, which otherwise do nothing.
 */
#include "ltsupport/FakeCardFlash.h"

#include <algorithm>

namespace lt::test {

namespace {
// Command bytes sit behind the 12 address bytes.
constexpr size_t kCommand = 12;
// Reads a big-endian pair, so 0x01 0x02 gives 0x0102. There is no bounds check; the handlers test
// the frame size first.
uint16_t Be16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}
}  // namespace

// The handlers capture this, so the object must stay in place for as long as the card can still
// deliver frames.
CFakeCardFlash::CFakeCardFlash(CFakeReceivingCard& card) {
    card.SetHandler(0x07,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnDetect(c, f); });
    for (uint8_t code : {uint8_t(0x06), uint8_t(0x26)})
        card.SetHandler(
            code, [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnFlash(c, f); });
    card.SetHandler(
        0x0E, [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnModuleFlash(c, f); });
    card.SetHandler(
        0x13, [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnModuleState(c, f); });
    card.SetHandler(0x09,
                    [this](CFakeReceivingCard&, const CFakeReceivingCard::SFrame& f) { OnClearCounters(f); });
    // A clock packet sets the addressed card's clock bytes (15-21 of the
    // packet), which its next detection reports.
    card.SetHandler(0x15, [this](CFakeReceivingCard&, const CFakeReceivingCard::SFrame& f) {
        // Called without m_lock, because SetRecordBytes takes it and the mutex isn't recursive.
        // The seven clock bytes land at record bytes 102 to 108.
        if (f.bytes.size() < kCommand + 22) return;
        SetRecordBytes(Be16(f.bytes, kCommand + 3), 102,
                       std::vector<uint8_t>(f.bytes.begin() + long(kCommand + 15),
                                            f.bytes.begin() + long(kCommand + 22)));
    });
}

// Stores overrides that OnDetect lays over the record it builds. Bytes beyond the record's end are
// dropped here, which is what lets OnDetect write them without a check.
void CFakeCardFlash::SetRecordBytes(int card, size_t offset, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (card < 0 || size_t(card) >= m_cards.size()) return;
    for (size_t k = 0; k < bytes.size() && offset + k < CFakeReceivingCard::kDetectRecordBytes; ++k)
        m_cards[size_t(card)].record[offset + k] = bytes[k];
}

// Puts bytes straight into flash, replacing what is there without the erase rule that Apply
// follows. The address splits into page and offset: 0x078010 is byte 0x10 of page 0x0780. Data may
// run across pages.
void CFakeCardFlash::WriteFlash(int card, uint32_t address, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (card < 0 || size_t(card) >= m_cards.size()) return;
    SCard& c = m_cards[size_t(card)];
    for (size_t k = 0; k < bytes.size(); ++k) {
        const uint32_t at = address + uint32_t(k);
        PageOf(c, uint16_t(at >> 8))[at & 0xFF] = bytes[k];
    }
}

void CFakeCardFlash::SetReadSilent(int card, bool silent) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (card >= 0 && size_t(card) < m_cards.size()) m_cards[size_t(card)].readSilent = silent;
}

int CFakeCardFlash::CounterClears() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_counterClears;
}

void CFakeCardFlash::OnClearCounters(const CFakeReceivingCard::SFrame& f) {
    // 0x09 also carries the 128-byte parameter request: only the long form clears.
    if (f.bytes.size() < kCommand + 272) return;
    const int addressed = Be16(f.bytes, kCommand + 3);
    std::lock_guard<std::mutex> guard(m_lock);
    // Counts clearing frames, not cards: one frame to 0xFFFF adds 1 however many cards it reaches.
    ++m_counterClears;
    for (size_t i = 0; i < m_cards.size(); ++i) {
        if (addressed != 0xFFFF && size_t(addressed) != i) continue;
        // Zeros are stored as overrides, so they also replace counter values that a test set
        // earlier through SetRecordBytes.
        for (size_t b = 38; b < 50; ++b) m_cards[i].record[b] = 0;
    }
}

// Carries out an erase or a write for both card and module flash; other sub-commands change
// nothing. The caller must hold m_lock.
void CFakeCardFlash::Apply(SCard& c, uint8_t sub, uint16_t page, const uint8_t* data, size_t n) {
    if (sub == 0x23 || sub == 0xED) {
        // Rounds down to the start of the erase block, 256 pages for 0x23 and 16 for 0xED. Page
        // 0x0785 thus erases 0x0700 to 0x07FF, or 0x0780 to 0x078F.
        const uint16_t first = uint16_t(page & (sub == 0x23 ? 0xFF00 : 0xFFF0));
        for (int p = 0; p < (sub == 0x23 ? 256 : 16); ++p) PageOf(c, uint16_t(first + p)).assign(256, 0xFF);
        // One per erase command, not per page.
        ++c.erases;
    } else if (sub == 0x85 && n >= 256) {
        Page& target = PageOf(c, page);
        // As in real flash, a write without an erase mixes old and new: 0xF0 stored and 0x3C
        // written leave 0x30.
        for (size_t k = 0; k < 256; ++k) target[k] &= data[k];  // bits only clear
    }
}

// Joins four consecutive pages into the 1024 bytes that a read answer carries. The caller must
// hold m_lock.
std::vector<uint8_t> CFakeCardFlash::FourPages(SCard& c, uint16_t page) {
    std::vector<uint8_t> out;
    for (uint16_t p = page; p < uint16_t(page + 4); ++p) {
        const Page& bytes = PageOf(c, p);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Unlike Read, this doesn't check the card: a module not seen before is created on access and
// reads as 0xFF.
std::vector<uint8_t> CFakeCardFlash::ReadModule(int card, uint8_t a, uint8_t b, uint16_t page, size_t n) {
    std::lock_guard<std::mutex> guard(m_lock);
    SCard& c = m_modules[{card, a, b}];
    std::vector<uint8_t> out;
    for (uint16_t p = page; out.size() < n; ++p) {
        const Page& bytes = PageOf(c, p);
        // The last page is cut to fit, so n = 300 takes 256 bytes and then 44.
        out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min<size_t>(256, n - out.size())));
    }
    return out;
}

int CFakeCardFlash::ModuleErases(int card, uint8_t a, uint8_t b) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_modules[{card, a, b}].erases;
}

// An empty module still answers a read, but with flag 0 and no data. Its stored pages are kept,
// and writes and erases still reach them.
void CFakeCardFlash::SetModuleEmpty(int card, uint8_t a, uint8_t b, bool empty) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_modules[{card, a, b}].empty = empty;
}

void CFakeCardFlash::SetModuleState(const std::vector<uint8_t>& state) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_moduleState = state;
}

// A state set for one card takes precedence over the shared one from the other overload.
void CFakeCardFlash::SetModuleState(int card, const std::vector<uint8_t>& state) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_cardModuleState[card] = state;
}

void CFakeCardFlash::SetModuleStateSilent(int card, bool silent) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_moduleStateSilent[card] = silent;
}

void CFakeCardFlash::SetModuleWriteHook(std::function<void(int card, uint16_t page)> hook) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_moduleWriteHook = std::move(hook);
}

void CFakeCardFlash::OnModuleFlash(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    // The sub-command is at 5, the module's two selectors at 7 and 8, the page at 9 and 10, and
    // write data starts at 12, all counted from the command byte.
    if (b.size() < kCommand + 12) return;
    const int addressed = Be16(b, kCommand + 3);
    const uint8_t sub = b[kCommand + 5];
    const uint8_t s1 = b[kCommand + 7], s2 = b[kCommand + 8];
    const uint16_t page = Be16(b, kCommand + 9);
    std::vector<uint8_t> answer;
    int answering = -1;
    std::function<void(int, uint16_t)> hook;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Copied under the lock but called after it is released, so the hook may call back into
        // this object, for instance to read the page just written.
        if (sub == 0x85) hook = m_moduleWriteHook;
        for (size_t i = 0; i < m_cards.size(); ++i) {
            if (addressed != 0xFFFF && size_t(addressed) != i) continue;
            SCard& m = m_modules[{int(i), s1, s2}];
            if (sub == 0x44) {
                // Only the first matching card answers a read, even when the frame addresses all
                // of them.
                if (answering >= 0) continue;
                answering = int(i);
                // The first byte is the page's high byte and the second tells whether data
                // follows, unlike OnFlash, which sends the whole page number.
                answer = {uint8_t(page >> 8), uint8_t(m.empty ? 0 : 1)};
                if (!m.empty) {
                    const std::vector<uint8_t> data = FourPages(m, page);
                    answer.insert(answer.end(), data.begin(), data.end());
                }
            } else {
                Apply(m, sub, page, b.data() + kCommand + 12, b.size() - kCommand - 12);
            }
        }
    }
    if (answering >= 0) card.SendAnswer(answering, 9, answer);
    // Receives the address as sent, so a frame to all cards passes 0xFFFF. It runs once per write
    // frame, after the pages have changed.
    if (hook) hook(addressed, page);
}

void CFakeCardFlash::OnModuleState(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    if (f.bytes.size() < kCommand + 5) return;
    const int addressed = Be16(f.bytes, kCommand + 3);
    std::vector<uint8_t> answer = {0, 0};
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (addressed != 0xFFFF && size_t(addressed) >= m_cards.size()) return;
        // A request to all cards is answered once, in the name of card 0, so card 0's own state
        // and silence apply.
        const int answering = addressed == 0xFFFF ? 0 : addressed;
        if (m_moduleStateSilent[answering]) return;
        auto own = m_cardModuleState.find(answering);
        const std::vector<uint8_t>& state = own != m_cardModuleState.end() ? own->second : m_moduleState;
        answer.insert(answer.end(), state.begin(), state.end());
    }
    card.SendAnswer(addressed == 0xFFFF ? 0 : addressed, 20, answer);
}

// Starts the cards afresh: flash, areas, record overrides and erase counts are all dropped. Module
// flash, module states and the request log stay as they were.
void CFakeCardFlash::SetKinds(const std::vector<uint8_t>& kinds) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_kinds = kinds;
    m_cards.assign(kinds.size(), SCard{});
}

void CFakeCardFlash::SetArea(int card, int x, int y, int width, int height) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (card < 0 || size_t(card) >= m_cards.size()) return;
    uint16_t* a = m_cards[size_t(card)].area;
    a[0] = uint16_t(x);
    a[1] = uint16_t(y);
    // The far edges are stored rather than the size: x 128 with width 64 gives 128 and 192.
    a[2] = uint16_t(x + width);
    a[3] = uint16_t(y + height);
}

// Lays out an image as flash holds it, from page 0x0780: a four-byte little-endian length, then
// the data. An image of 300 bytes starts with 2C 01 00 00 and makes 304 bytes, filling the first
// page and 48 bytes of the next; the rest of that page keeps its content.
void CFakeCardFlash::StoreImage(int card, const std::vector<uint8_t>& image) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (card < 0 || size_t(card) >= m_cards.size()) return;
    std::vector<uint8_t> record = {uint8_t(image.size()), uint8_t(image.size() >> 8),
                                   uint8_t(image.size() >> 16), uint8_t(image.size() >> 24)};
    record.insert(record.end(), image.begin(), image.end());
    SCard& c = m_cards[size_t(card)];
    for (size_t at = 0; at < record.size(); at += 256) {
        Page& page = PageOf(c, uint16_t(0x0780 + at / 256));
        const size_t n = std::min<size_t>(256, record.size() - at);
        std::copy(record.begin() + long(at), record.begin() + long(at + n), page.begin());
    }
}

std::vector<int> CFakeCardFlash::DetectRequests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_detectRequests;
}

int CFakeCardFlash::Erases(int card) {
    std::lock_guard<std::mutex> guard(m_lock);
    return card >= 0 && size_t(card) < m_cards.size() ? m_cards[size_t(card)].erases : 0;
}

// Creates a missing page filled with 0xFF, the erased state, so untouched flash reads as erased
// and each page has 256 bytes. The caller must hold m_lock.
CFakeCardFlash::Page& CFakeCardFlash::PageOf(SCard& card, uint16_t page) {
    auto it = card.pages.find(page);
    if (it == card.pages.end()) it = card.pages.emplace(page, Page(256, 0xFF)).first;
    return it->second;
}

std::vector<uint8_t> CFakeCardFlash::Read(int card, uint16_t page, size_t n) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<uint8_t> out;
    if (card < 0 || size_t(card) >= m_cards.size()) return out;
    SCard& c = m_cards[size_t(card)];
    for (uint16_t p = page; out.size() < n; ++p) {
        const Page& bytes = PageOf(c, p);
        out.insert(out.end(), bytes.begin(), bytes.begin() + long(std::min<size_t>(256, n - out.size())));
    }
    return out;
}

void CFakeCardFlash::OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    if (f.bytes.size() < kCommand + 5) return;
    const int addressed = Be16(f.bytes, kCommand + 3);
    std::vector<uint8_t> kinds;
    std::vector<SCard> cards;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Logged before any card is matched, so requests to absent cards show up too.
        m_detectRequests.push_back(addressed);
        kinds = m_kinds;
        // Copies only the area and the overrides, leaving the flash pages behind, so the answers
        // can be built and sent without the lock.
        for (const SCard& c : m_cards) {
            cards.emplace_back();
            std::copy(c.area, c.area + 4, cards.back().area);
            cards.back().record = c.record;
        }
    }
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (addressed != 0xFFFF && size_t(addressed) != i) continue;
        std::vector<uint8_t> record(CFakeReceivingCard::kDetectRecordBytes, 0);
        record[1] = kinds[i];
        // The card's index goes out high byte first, as do the four area values at bytes 17 to 24;
        // a right edge of 192 becomes 00 C0.
        record[2] = uint8_t(i >> 8);
        record[3] = uint8_t(i);
        for (int k = 0; k < 4; ++k) {
            record[size_t(17 + 2 * k)] = uint8_t(cards[i].area[k] >> 8);
            record[size_t(18 + 2 * k)] = uint8_t(cards[i].area[k]);
        }
        // Applied last, so a test's bytes win over the kind, index and area set above.
        for (const auto& [at, value] : cards[i].record) record[at] = value;
        card.SendAnswer(int(i), CFakeReceivingCard::kDetectAnswer, record);
    }
}

void CFakeCardFlash::OnFlash(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    if (b.size() < kCommand + 10) return;
    const int addressed = Be16(b, kCommand + 3);
    const uint8_t sub = b[kCommand + 5];
    // The page sits at 7 and 8 and write data starts at 10, two bytes earlier than in a module
    // frame.
    const uint16_t page = Be16(b, kCommand + 7);
    std::vector<uint8_t> answer;
    int answering = -1;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (size_t i = 0; i < m_cards.size(); ++i) {
            if (addressed != 0xFFFF && size_t(addressed) != i) continue;
            SCard& c = m_cards[i];
            if (sub == 0x44) {
                // A silent card is passed over, so on a read to all cards the next one answers; if
                // none is left, nothing is sent. Writes and erases still reach a silent card.
                if (answering >= 0 || c.readSilent) continue;
                answering = int(i);
                answer = {uint8_t(page >> 8), uint8_t(page)};
                const std::vector<uint8_t> data = FourPages(c, page);
                answer.insert(answer.end(), data.begin(), data.end());
            } else {
                Apply(c, sub, page, b.data() + kCommand + 10, b.size() - kCommand - 10);
            }
        }
    }
    if (answering >= 0) card.SendAnswer(answering, 9, answer);
}

}  // namespace lt::test
