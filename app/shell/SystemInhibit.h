// While the main window lives the screen saver, monitor power-off and
// suspend stay off: the freedesktop screen saver's inhibit, X11 DPMS and a
// logind sleep inhibitor. A service that is missing is skipped.
#pragma once

#include <cstdint>

namespace lt::shell {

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
