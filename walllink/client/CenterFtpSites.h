// The clients centre's FTP sites. Until the FTP client is built, every slot
// answers lt::E_NOIMPLEMENT and keeps nothing.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "walllink/ClientsCenter.h"

namespace walllink {

class CCenterFtpSites {
public:
    HRESULT AddFtpSite(const SFTPClient* site);
    HRESULT UpdateFtpSite(const SFTPClient* site);
    HRESULT RemoveFtpSite(const GUID* site);
    HRESULT ConnectFtpSite(const GUID* site);
    HRESULT ResetAllFtpSites();
    HRESULT DisconnectFtpSite(const GUID* site);
    HRESULT ReconnectIdleFtpSites();
    HRESULT DisconnectAllFtpSites();
    HRESULT GetFtpSiteState(const GUID* site, int32_t* state);
    HRESULT GetFtpSiteValue(const GUID* site, int32_t* value);
    HRESULT SendCommandsByFtp(const GUID* site, const GUID* command, const QString& file);
    HRESULT SendTimingTableByFtp(const GUID* site, const QString& file);
    HRESULT SendProgramByFtp(const GUID* site, const GUID* task, const QString& project,
                             const QString& target, int32_t play);
    HRESULT GetFtpTasks(const GUID* site, std::vector<STranTask*>& list);
    HRESULT PauseFtpTask(const GUID* site, const GUID* task);
    HRESULT ResumeFtpTask(const GUID* site, const GUID* task);
    HRESULT CancelFtpTask(const GUID* site, const GUID* task);
    HRESULT GetFtpTask(const GUID* site, const GUID* task, STranTask* out);
};

}  // namespace walllink
