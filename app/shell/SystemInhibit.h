// While the main window lives the screen saver, monitor power-off and
// suspend stay off: the freedesktop screen saver's inhibit, X11 DPMS and a
// logind sleep inhibitor. A service that is missing is skipped.
#pragma once

#include <cstdint>

#include "lt/hresult.h"

namespace lt::shell {

// Asks logind to restart (reboot true) or power off the machine, without
// asking the user: E_FAIL when logind refuses or the system bus has none.
HRESULT RequestSystemPower(bool reboot);

class SystemInhibit {
public:
    SystemInhibit();
    ~SystemInhibit();
    SystemInhibit(const SystemInhibit&) = delete;
    SystemInhibit& operator=(const SystemInhibit&) = delete;
    bool ScreenSaverInhibited() const { return m_cookie != 0; }
    bool SleepInhibited() const { return m_sleepFd >= 0; }

private:
    uint32_t m_cookie = 0;
    int m_sleepFd = -1;
    bool m_dpmsWasOn = false;
};

}  // namespace lt::shell
