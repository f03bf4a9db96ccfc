#include "CenterFtpSites.h"

namespace walllink {

HRESULT CCenterFtpSites::AddFtpSite(const SFTPClient*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::UpdateFtpSite(const SFTPClient*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::RemoveFtpSite(const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::ConnectFtpSite(const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::ResetAllFtpSites() {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::DisconnectFtpSite(const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::ReconnectIdleFtpSites() {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::DisconnectAllFtpSites() {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::GetFtpSiteState(const GUID*, int32_t*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::GetFtpSiteValue(const GUID*, int32_t*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::SendCommandsByFtp(const GUID*, const GUID*, const QString&) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::SendTimingTableByFtp(const GUID*, const QString&) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::SendProgramByFtp(const GUID*, const GUID*, const QString&, const QString&, int32_t) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::GetFtpTasks(const GUID*, std::vector<STranTask*>&) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::PauseFtpTask(const GUID*, const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::ResumeFtpTask(const GUID*, const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::CancelFtpTask(const GUID*, const GUID*) {
    return lt::E_NOIMPLEMENT;
}
HRESULT CCenterFtpSites::GetFtpTask(const GUID*, const GUID*, STranTask*) {
    return lt::E_NOIMPLEMENT;
}

}  // namespace walllink
