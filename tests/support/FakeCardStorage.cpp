#include "ltsupport/FakeCardStorage.h"

namespace lt::test {

namespace {
constexpr size_t kCommand = 12;  // command bytes sit behind the addresses
constexpr size_t kWriteBytes = 1034;
}  // namespace

CFakeCardStorage::CFakeCardStorage(CFakeReceivingCard& card) {
    card.SetHandler(0x30,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnStorage(c, f); });
}

void CFakeCardStorage::WithholdAnswer(int nth) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_withhold = nth;
}

std::map<uint32_t, std::vector<uint8_t>> CFakeCardStorage::Written(int card) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written[card];
}

std::vector<CFakeCardStorage::SErase> CFakeCardStorage::Erases() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_erases;
}

void CFakeCardStorage::OnStorage(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    if (b.size() < kCommand + 10) return;
    const int addressed = b[kCommand + 3] << 8 | b[kCommand + 4];
    const uint8_t op = b[kCommand + 5];
    bool answer = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (op == 1) {
            m_erases.push_back(
                {addressed, b[kCommand + 6] << 8 | b[kCommand + 7], b[kCommand + 8] << 8 | b[kCommand + 9]});
        } else if ((op & 0x3F) == 2 && b.size() >= kCommand + kWriteBytes) {
            const uint32_t address = uint32_t(b[kCommand + 6]) << 24 | uint32_t(b[kCommand + 7]) << 16 |
                                     uint32_t(b[kCommand + 8]) << 8 | b[kCommand + 9];
            m_written[addressed][address].assign(b.begin() + long(kCommand + 10),
                                                 b.begin() + long(kCommand + kWriteBytes));
            answer = m_withhold != 1;
            if (m_withhold > 0) --m_withhold;
        }
    }
    // The answer names the address it took.
    if (answer)
        card.SendAnswer(
            addressed, 8,
            std::vector<uint8_t>(b.begin() + long(kCommand + 5), b.begin() + long(kCommand + 10)));
}

}  // namespace lt::test
