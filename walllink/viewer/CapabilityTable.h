// One capability list of the Tight security type: the codes this viewer
// knows, each with its vendor and name signatures, and the ones the server
// offered with matching signatures, in the order it offered them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace walllink {

class CapabilityTable {
public:
    static constexpr size_t kMaxEnabled = 64;

    void Add(int32_t code, const char* vendor, const char* name, const char* description);
    // True when the code is known and both signatures match byte for byte.
    bool Enable(int32_t code, const char vendor[4], const char name[8]);
    bool IsEnabled(int32_t code) const;
    // Null for an unknown code.
    const char* GetDescription(int32_t code) const;
    size_t Count() const { return m_enabled.size(); }
    int32_t At(size_t i) const { return m_enabled.at(i); }

private:
    struct Entry {
        std::string vendor, name, description;
        bool enabled = false;
    };
    std::map<int32_t, Entry> m_known;
    std::vector<int32_t> m_enabled;
};

}  // namespace walllink
