#include "DaemonServices.h"

namespace {

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

HRESULT CServicePolicy::ApplyServicePolicy(const SNetServiceSettings& next) {
    // Folders are compared exactly: paths differ in case here.
    const SNetServiceSettings& last = m_last;
    if (last.liveEnabled) {
        if (!next.liveEnabled) {
            m_services->StopRemoteService();
        } else if (last.live.port != next.live.port || last.live.receiveFolder != next.live.receiveFolder) {
            m_services->StopRemoteService();
            m_services->StartRemoteService(next.live);
        } else if (last.live.vncPassword != next.live.vncPassword) {
            // The running server takes the new password for the next sessions.
            m_services->StartRemoteService(next.live);
        }
    } else if (next.liveEnabled) {
        m_services->StartRemoteService(next.live);
    }

    if (last.ftpEnabled) {
        if (next.ftpEnabled) {
            const SFtpPollSettings& a = last.ftp;
            const SFtpPollSettings& b = next.ftp;
            // A change of the intervals alone restarts nothing: the running
            // pollers keep theirs.
            const bool changed = !SameText(a.server, b.server) || !SameText(a.user, b.user) ||
                                 !SameText(a.password, b.password) || a.port != b.port ||
                                 !SameText(a.ledName, b.ledName) || a.localFolder != b.localFolder;
            if (changed) {
                if (m_services->ServiceManagerExists()) m_services->StopFtpService();
                m_services->StartFtpService(b);
            }
        } else if (m_services->ServiceManagerExists()) {
            m_services->StopFtpService();
        }
    } else if (next.ftpEnabled) {
        m_services->StartFtpService(next.ftp);
    }
    m_last = next;
    return S_OK;
}
