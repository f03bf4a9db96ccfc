// The switches kept per application: read when the library enters a process,
// written back when it leaves.
#pragma once

#include <QString>
#include <cstdint>

namespace wisphooks {

struct Prefs {
    uint32_t getUpdateRect = 0;
    uint32_t timer = 0;
    uint32_t keyPress = 0;
    uint32_t lButtonUp = 0;
    uint32_t mButtonUp = 0;
    uint32_t rButtonUp = 0;
    uint32_t deferral = 0;
};

inline constexpr char kPrefsRoot[] = "Software\\Pxr\\WispHooks\\Application_Prefs\\";

class PrefsKey {
public:
    // The key of the executable's full path when it exists, else of its file
    // name (made when missing). False when neither can be had: the switches
    // stay 0 and nothing is written back.
    bool Open(const QString& executable);
    // Each value a DWORD, else its default.
    Prefs Read() const;
    void Write(const Prefs& prefs) const;
    const QString& Key() const { return m_key; }

private:
    QString m_key;
};

}  // namespace wisphooks
