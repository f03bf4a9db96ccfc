/*
 * Keeps a list of environment sources, function cards and receiving cards, each with its
 * subscribers and last readings, and polls them in turn. PollNext picks an entry, notes which kind
 * of answer it awaits and queues the request; OnFunCardData or OnRcvCardData later stores the
 * answer in that entry. Readers get the last stored values without waiting for the hardware. One
 * mutex guards the list, the current source and the awaited kind.
 */
#include "ltapp/output/EnviInfoDetector.h"

#include <algorithm>

#include "ltapp/output/SenderEvents.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::output {

namespace {

constexpr size_t kHumidityByte = 539;
constexpr size_t kSmokeByte = 540;
constexpr size_t kTemperatureByte = 773;

}  // namespace

CEnviInfoDetector& CEnviInfoDetector::Instance() {
    static CEnviInfoDetector detector;
    return detector;
}

// Call with m_lock held. The pointer leads into the vector, so adding or erasing an entry makes it
// invalid.
CEnviInfoDetector::SEntry* CEnviInfoDetector::Find(uint32_t kind, uint32_t source) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const SEntry& e) {
        return uint32_t(e.info.sourceKind) == kind && uint32_t(e.info.sourceId) == source;
    });
    return it == m_entries.end() ? nullptr : &*it;
}

// The current source is remembered by kind and id, not by index, so it survives changes to the
// list. The result is null before the first poll and once the last subscriber of that source has
// left.
CEnviInfoDetector::SEntry* CEnviInfoDetector::Current() {
    if (m_currentKind < 0) return nullptr;
    return Find(uint32_t(m_currentKind), uint32_t(m_currentSource));
}

HRESULT CEnviInfoDetector::GetEnviInfo(uint32_t source, uint32_t kind, int32_t command, void* data) {
    std::lock_guard<std::mutex> hold(m_lock);
    const bool known = kind == kEnviFunctionCard || kind == kEnviReceivingCard;
    // For subscribing and unsubscribing, the pointer serves only as an identity and is not
    // dereferenced; for reading, it is the output buffer. Subscribing twice with the same pointer
    // counts once, so one unsubscribe undoes both.
    const intptr_t subscriber = reinterpret_cast<intptr_t>(data);
    switch (command) {
        case kEnviSubscribe: {
            if (!known) return S_OK;
            if (SEntry* e = Find(kind, source)) {
                if (std::find(e->subscribers.begin(), e->subscribers.end(), subscriber) ==
                    e->subscribers.end())
                    e->subscribers.push_back(subscriber);
                return S_OK;
            }
            SEntry e;
            e.info.sourceKind = int32_t(kind);
            e.info.sourceId = int32_t(source);
            e.subscribers.push_back(subscriber);
            m_entries.push_back(std::move(e));
            return S_OK;
        }
        case kEnviUnsubscribe: {
            if (!known) return S_OK;
            SEntry* e = Find(kind, source);
            if (!e) return S_OK;
            auto it = std::find(e->subscribers.begin(), e->subscribers.end(), subscriber);
            if (it == e->subscribers.end()) return S_OK;
            e->subscribers.erase(it);
            // An entry lives only as long as it has subscribers, so a source nobody wants is no
            // longer polled. The index comes from the entry's distance to the start of the vector.
            if (e->subscribers.empty()) m_entries.erase(m_entries.begin() + (e - m_entries.data()));
            return S_OK;
        }
        case kEnviRead: {
            SEntry* e = Find(kind, source);
            if (!e || !data) return E_FAIL;
            auto* out = static_cast<SEnviInfo*>(data);
            *out = e->info;
            return S_OK;
        }
        default:
            return E_FAIL;
    }
}

// Takes one step of the round. With three entries, index 0 is followed by 1, then 2, then 0 again;
// if the current entry has vanished, the round restarts at 0.
void CEnviInfoDetector::PollNext() {
    if (Zk4IsSenderRunning(255) != 0) return;
    int32_t kind = 0, source = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_entries.empty()) return;
        SEntry* current = Current();
        size_t next = 0;
        if (current && size_t(current - m_entries.data()) + 1 < m_entries.size())
            next = size_t(current - m_entries.data()) + 1;
        // A maintenance dialog owns the engine's answers while it has them.
        if (SenderNotifyWindow() != MessageBus::MainWindow()) return;
        kind = m_entries[next].info.sourceKind;
        source = m_entries[next].info.sourceId;
        // 1 awaits a receiving card, 0 a function card, and -1 nothing. It is set before the
        // request is queued, so the answer finds it in place. The requests themselves are made
        // after the lock is released.
        m_awaited = kind == int32_t(kEnviReceivingCard) ? 1 : 0;
        m_currentKind = kind;
        m_currentSource = source;
    }
    // Both are queued: the answers come later as messages on this thread.
    if (kind == int32_t(kEnviReceivingCard))
        Zk4Ctrl_DetectRcvCard(source, 255);
    else
        Zk4Ctrl_DetectFunCard(source, 255);
}

HRESULT CEnviInfoDetector::OnFunCardData() {
    const std::array<uint8_t, kFunCardAnswerBytes> status = FunCardAnswer();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_awaited != 0) return S_OK;
    SEntry* e = Current();
    if (!e) return S_OK;
    if (uint32_t(e->info.sourceKind) != kEnviFunctionCard) return E_FAIL;
    // Maps a byte of 0 to 255 onto 0 to 100: 102 becomes 40. The temperature byte is signed, so
    // 0xF6 reads as -10.
    e->info.humidity = float(status[kHumidityByte]) / 2.55f;
    e->info.temperature = float(int8_t(status[kTemperatureByte]));
    e->info.smoke = status[kSmokeByte] == 0x31 ? 1 : 0;
    // One request accepts one answer; a repeated one is ignored until the next poll.
    m_awaited = -1;
    return S_OK;
}

HRESULT CEnviInfoDetector::OnRcvCardData(const uint8_t* record, size_t length) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_awaited != 1) return S_OK;
    SEntry* e = Current();
    if (!e) return S_OK;
    if (uint32_t(e->info.sourceKind) != kEnviReceivingCard) return E_FAIL;
    // 0xFF: the card has no sensor. A record too short to hold the reading
    // changes nothing either.
    if (record && length >= 6 && record[4] != 0xFF)
        e->info.temperature = float(record[4]) + float(record[5]) * 0.0625f;
    m_awaited = -1;
    return S_OK;
}

// Drops all subscribers as well, and a late answer to an earlier request is then ignored.
void CEnviInfoDetector::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
    m_currentKind = m_currentSource = -1;
    m_awaited = -1;
}

size_t CEnviInfoDetector::EntryCount() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

HRESULT EnviInfoHostFunction(int32_t command, uint32_t sourceKind, uint32_t sourceId, void* data) {
    return CEnviInfoDetector::Instance().GetEnviInfo(sourceId, sourceKind, command, data);
}

}  // namespace lt::output
