// FTP polling: what controllers left in this player's folder of an FTP server
// is fetched by three pollers (commands, the timed table, programs), each a
// thread with its own event loop, timer and FTP client, and handed to the
// main program that takes FTP work.
#pragma once

#include <QString>
#include <memory>

#include "DaemonServices.h"

class CCmdTransceiver;
class IFrameRelay;
class CFtpPoller;

class CFtpDaemon {
public:
    // Starts the three pollers; each connects once and polls at once.
    CFtpDaemon(const SFtpPollSettings& settings, CCmdTransceiver* queue, IFrameRelay* relay);
    // Ends every poller after the request in flight and joins it.
    ~CFtpDaemon();
    CFtpDaemon(const CFtpDaemon&) = delete;
    CFtpDaemon& operator=(const CFtpDaemon&) = delete;

    const SFtpPollSettings& Settings() const { return m_settings; }

private:
    SFtpPollSettings m_settings;
    std::unique_ptr<CFtpPoller> m_commands, m_table, m_programs;
};
