#include "CapabilityTable.h"

#include <cstring>

namespace walllink {

void CapabilityTable::Add(int32_t code, const char* vendor, const char* name, const char* description) {
    m_known[code] = Entry{std::string(vendor, 4), std::string(name, 8), description, false};
}

bool CapabilityTable::Enable(int32_t code, const char vendor[4], const char name[8]) {
    auto it = m_known.find(code);
    if (it == m_known.end()) return false;
    Entry& e = it->second;
    if (std::memcmp(e.vendor.data(), vendor, 4) != 0 || std::memcmp(e.name.data(), name, 8) != 0) {
        e.enabled = false;
        return false;
    }
    e.enabled = true;
    // Past the limit a code still counts as enabled, it is only not listed.
    if (m_enabled.size() < kMaxEnabled) m_enabled.push_back(code);
    return true;
}

bool CapabilityTable::IsEnabled(int32_t code) const {
    auto it = m_known.find(code);
    return it != m_known.end() && it->second.enabled;
}

const char* CapabilityTable::GetDescription(int32_t code) const {
    auto it = m_known.find(code);
    return it == m_known.end() ? nullptr : it->second.description.c_str();
}

}  // namespace walllink
