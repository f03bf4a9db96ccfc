/*
 * Answers pixel detection requests with a bit map computed by a per-card pattern function. A
 * request long enough to decode is logged first, then dropped if its card is silenced or else
 * turned into one answer; a card without a pattern reports all zero bits.
 */
#include "ltsupport/FakePixelDetect.h"

namespace lt::test {

namespace {
constexpr size_t kCommand = 12;
}

CFakePixelDetect::CFakePixelDetect(CFakeReceivingCard& card) {
    card.SetHandler(0x0C,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnRequest(c, f); });
}

void CFakePixelDetect::SetPattern(int card, Pattern pattern) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_patterns[card] = std::move(pattern);
}

void CFakePixelDetect::SetSilent(int card, bool silent) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_silent[card] = silent;
}

std::vector<CFakePixelDetect::SRequest> CFakePixelDetect::Requests() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void CFakePixelDetect::ClearRequests() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_requests.clear();
}

void CFakePixelDetect::OnRequest(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    if (b.size() < kCommand + 11) return;
    SRequest r{b[kCommand + 3] << 8 | b[kCommand + 4], b[kCommand + 6], b[kCommand + 7],
               b[kCommand + 8] << 8 | b[kCommand + 9], b[kCommand + 10]};
    // Copied under the lock and called after it is released, so a pattern may call this object's
    // methods without deadlock.
    Pattern pattern;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(r);
        if (m_silent[r.card]) return;
        auto it = m_patterns.find(r.card);
        if (it != m_patterns.end()) pattern = it->second;
    }
    // Bytes 13-14 echo the output and scan line; byte 15 marks a report.
    std::vector<uint8_t> payload = {uint8_t(r.output), uint8_t(r.scanLine), 1};
    // Rounds up to whole bytes: 10 bits need 2, so the payload is 5 bytes, and bit 9 is mask 0x02
    // of payload[4].
    payload.resize(3 + (size_t(r.bits) + 7) / 8, 0);
    if (pattern)
        for (int k = 0; k < r.bits; ++k)
            if (pattern(r.output, r.scanLine, r.selector, k))
                payload[3 + size_t(k) / 8] |= uint8_t(1 << (k % 8));
    card.SendAnswer(r.card, 13, payload);
}

}  // namespace lt::test
