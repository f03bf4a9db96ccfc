/*
 * Plays the storage of a chain of receiving cards: two handlers decode command frames, and one
 * lock guards the state they share with the test. Erase requests drop stored writes and open an
 * erase state for the addressed card, which later detect requests move forward and report. Writes
 * are kept by card and start address and acknowledged unless told otherwise. Frames too short for
 * their fields are ignored.
 */
#include "ltsupport/FakeCardStorage.h"

#include <algorithm>

namespace lt::test {

namespace {
constexpr size_t kCommand = 12;  // command bytes sit behind the addresses
constexpr size_t kWriteBytes = 1034;
}  // namespace

CFakeCardStorage::CFakeCardStorage(CFakeReceivingCard& card) {
    // The handler captures this, so this object must outlive the card's use of it.
    card.SetHandler(0x30,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnStorage(c, f); });
}

// Counts down over writes: with 2 the next write is answered and the one after is not, then
// answers resume; 0 withholds none.
void CFakeCardStorage::WithholdAnswer(int nth) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_withhold = nth;
}

void CFakeCardStorage::SetEraseBlockBytes(uint32_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_blockBytes = bytes;
}

// A negative polls value keeps an erase running unless fail is set. The values are stored before
// the handler is installed, so its first request already sees them.
void CFakeCardStorage::ReportEraseState(CFakeReceivingCard& card, int cards, int polls, bool fail) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_chain = cards;
        m_pollsToDone = polls;
        m_failErase = fail;
    }
    card.SetHandler(CFakeReceivingCard::kDetectCommand,
                    [this](CFakeReceivingCard& c, const CFakeReceivingCard::SFrame& f) { OnDetect(c, f); });
}

void CFakeCardStorage::OnDetect(CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
    const auto& b = f.bytes;
    if (b.size() < kCommand + 5) return;
    const int addressed = b[kCommand + 3] << 8 | b[kCommand + 4];
    // Answers are collected under the lock and sent after it is released.
    std::vector<std::pair<int, std::vector<uint8_t>>> answers;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (int i = 0; i < m_chain; ++i) {
            if (addressed != 0xFFFF && addressed != i) continue;
            std::vector<uint8_t> record(CFakeReceivingCard::kDetectRecordBytes, 0);
            record[1] = 4;
            record[2] = uint8_t(i >> 8);
            record[3] = uint8_t(i);
            auto it = m_eraseStates.find(i);
            if (it != m_eraseStates.end()) {
                SEraseState& e = it->second;
                // The count is tested before it grows: with m_pollsToDone at 2, two polls report
                // 0x10 and the third 0x20. A failing erase turns to 0x30 at its first poll.
                if (e.state == 0x10 && (m_failErase || (m_pollsToDone >= 0 && e.polls >= m_pollsToDone)))
                    e.state = m_failErase ? 0x30 : 0x20;
                ++e.polls;
                record[kEraseStateByte] = e.state;
            }
            answers.emplace_back(i, std::move(record));
        }
    }
    for (auto& [index, record] : answers) card.SendAnswer(index, CFakeReceivingCard::kDetectAnswer, record);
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
            const SErase e{addressed, b[kCommand + 6] << 8 | b[kCommand + 7],
                           b[kCommand + 8] << 8 | b[kCommand + 9]};
            m_erases.push_back(e);
            auto& written = m_written[addressed];
            // The 64-bit products keep high block numbers from wrapping. With 65536-byte blocks,
            // first block 2 and count 1 drop the writes that start at 131072 up to 196607.
            const uint64_t first = uint64_t(e.firstBlock) * m_blockBytes;
            const uint64_t end = first + uint64_t(e.blockCount) * m_blockBytes;
            for (auto it = written.lower_bound(uint32_t(std::min<uint64_t>(first, UINT32_MAX)));
                 it != written.end();)
                it = it->first < end ? written.erase(it) : written.end();
            m_eraseStates[addressed] = {0x10, 0};
        } else if ((op & 0x3F) == 2 && b.size() >= kCommand + kWriteBytes) {
            const uint32_t address = uint32_t(b[kCommand + 6]) << 24 | uint32_t(b[kCommand + 7]) << 16 |
                                     uint32_t(b[kCommand + 8]) << 8 | b[kCommand + 9];
            m_written[addressed][address].assign(b.begin() + long(kCommand + 10),
                                                 b.begin() + long(kCommand + kWriteBytes));
            // The data is stored even when its answer is withheld.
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
