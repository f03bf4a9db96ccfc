/*
 * Answers the detect and step commands of a function card through handlers on the receiving card.
 * Detect returns a set status block or, lacking one, a pattern computed from the request; steps
 * store 256-byte blocks by index and are acknowledged with a letter. Settings and stored blocks
 * share one lock, which is released before an answer is sent.
 */
#include "ltsupport/FakeFunctionCard.h"

namespace lt::test {

namespace {
constexpr size_t kCommand = 12;  // command bytes sit behind the addresses
}

CFakeFunctionCard::CFakeFunctionCard(CFakeReceivingCard& card) {
    card.SetHandler(0xF1,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnDetect(c, f); });
    card.SetHandler(0xF4,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnStep(c, f); });
}

std::vector<uint8_t> CFakeFunctionCard::DetectPayload(uint8_t selector) {
    std::vector<uint8_t> payload(100);
    // Values wrap at 256: selector 250 gives 250, 253, 0, 3.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = uint8_t(selector + 3 * i);
    return payload;
}

void CFakeFunctionCard::RestartAt(int nth) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_restartAt = nth;
}

void CFakeFunctionCard::SetStatusBlock(std::vector<uint8_t> block) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The two leading zeros keep m_status non-empty even for an empty block, so OnDetect no longer
    // falls back to the pattern.
    m_status = {0, 0};
    m_status.insert(m_status.end(), block.begin(), block.end());
}

void CFakeFunctionCard::SetSilent(bool silent) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_silent = silent;
}

std::map<int, std::vector<uint8_t>> CFakeFunctionCard::Blocks() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_blocks;
}

void CFakeFunctionCard::OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    if (f.bytes.size() < kCommand + 3) return;
    std::vector<uint8_t> payload;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_silent) return;
        payload = m_status;
    }
    card.SendAnswer(0, 0xF2, payload.empty() ? DetectPayload(f.bytes[kCommand + 2]) : payload);
}

void CFakeFunctionCard::OnStep(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    if (b.size() < kCommand + 7) return;
    uint8_t reply = 'f';
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (b[kCommand + 3] == 0x85 && b.size() >= kCommand + 7 + 256)
            m_blocks[b[kCommand + 5]].assign(b.begin() + long(kCommand + 7),
                                             b.begin() + long(kCommand + 7 + 256));
        // Checked after the block is stored and before the restart count moves: a silent step is
        // recorded but does not use up the count.
        if (m_silent) return;
        // With 3, the third answered step gets 'D' and later ones get 'f' again.
        if (m_restartAt > 0 && --m_restartAt == 0) reply = 'D';
    }
    card.SendAnswer(0, 0xF5, {0, reply});
}

}  // namespace lt::test
