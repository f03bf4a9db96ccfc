/*
 * Holds the list of cards in warning and the table of error tips. Each tip method takes the lock
 * for its whole run, so a reader gets a kind, text and time that belong together.
 */
#include "MonitorTables.h"

namespace lt::screensetup {

std::vector<LEDERRORINFO> ErrorInfoList;
CErrorTipTable ErrorTipTable;

void CErrorTipTable::Write(int slot, int32_t kind, const QString& text, int64_t time) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_slots.empty()) m_slots.resize(kSlots);
    if (slot < 0 || slot >= int(m_slots.size())) return;
    m_slots[size_t(slot)] = {kind, text, time};
}

SYSTEMERRORTIPINFO CErrorTipTable::Read(int slot) const {
    std::lock_guard<std::mutex> hold(m_lock);
    if (slot < 0 || slot >= int(m_slots.size())) return {};
    return m_slots[size_t(slot)];
}

int CErrorTipTable::Count() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return int(m_slots.size());
}

void CErrorTipTable::ClearText(int slot, int64_t time) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (slot < 0 || slot >= int(m_slots.size())) return;
    // The time serves as the tip's identity: a tip written at a later second after the caller's
    // Read keeps its text.
    if (m_slots[size_t(slot)].time == time) m_slots[size_t(slot)].text.clear();
}

void CErrorTipTable::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_slots.clear();
}

}  // namespace lt::screensetup
