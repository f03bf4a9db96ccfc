#include <QDir>

#include "DialogParts.h"
#include "PlayerControls.h"
#include "lt/quuid.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/TdnCommand.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

using namespace controls;

namespace {

constexpr CPlayersDlg::SColumn kColumns[] = {
    {"IDD1570_listctrl_num", 40}, {"IDD1570_1489", 90},        {"IDD1570_SCREENSIZE", 90},
    {"IDD1570_1490", 100},        {"IDD1570_LED_STATUS", 100},
};
constexpr CPlayersDlg::SButton kButtons[] = {
    {kConnect, "Connect"},
    {kAdd, "Add"},
    {kEdit, "Edit"},
    {kDelete, "Delete"},
    {kSendCommand, "Send command"},
    {kSendTable, "Timed commands"},
    {kSendProject, "Send project"},
    {kTaskList, "Transfer tasks"},
};
constexpr const char* kStates[] = {"Connection_Status_live_invalid", "Connection_Status_live_notConnected",
                                   "Connection_Status_live_has_logon"};
constexpr int kSingle[] = {kConnect, kEdit, kSendCommand, kSendTable, kSendProject, kTaskList};
constexpr int kSend[] = {kSendCommand, kSendTable, kSendProject};

const CPlayersDlg::SKind kKind{1570,
                               CRemoteServerSettings::kFtpSite,
                               kColumns,
                               kButtons,
                               kStates,
                               2,
                               kSingle,
                               kSend,
                               "IDD1570_SEL_FIRST",
                               &CZk4Config::GetFtpTransRemoteCount,
                               &CZk4Config::GetFtpTransRemoteConfig,
                               &CZk4Config::AddFtpTransRemoteConfig,
                               &CZk4Config::DeleteFtpTransRemoteConfig,
                               &IClientsCenter::RemoveFtpSite,
                               &IClientsCenter::ConnectFtpSite,
                               &IClientsCenter::ResetAllFtpSites,
                               &IClientsCenter::GetFtpSiteState};

SFTPClient Record(const CRemoteConfig& entry) {
    SFTPClient c;
    c.guid = entry.GetId();
    c.host = entry.GetIP();
    c.port = uint32_t(entry.GetPort());
    c.user = entry.GetUserNameW();
    c.password = entry.GetPassword();
    c.playerFolder = entry.GetLedName();
    return c;
}

}  // namespace

CFtpTransDlg::CFtpTransDlg(CZk4Config& config, IClientsCenter* centre, QWidget* parent)
    : CPlayersDlg(kKind, config, centre, parent) {
    Start();
}

CFtpTransDlg::~CFtpTransDlg() {
    Stop();
}

void CFtpTransDlg::CentreAdd(const CRemoteConfig& entry) {
    const SFTPClient c = Record(entry);
    m_centre->AddFtpSite(&c);
}
void CFtpTransDlg::CentreUpdate(const CRemoteConfig& entry) {
    const SFTPClient c = Record(entry);
    m_centre->UpdateFtpSite(&c);
}
void CFtpTransDlg::CentreSendTable(const CRemoteConfig& entry, const QString& path) {
    const GUID id = entry.GetId();
    m_centre->SendTimingTableByFtp(&id, path);
}

void CFtpTransDlg::SendChosenCommand(const CTdnCommand& command) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    const GUID site = entry->GetId(), id = NewRandomGuid();
    const QString folder = GetModuleFolder() + QStringLiteral("temp/");
    QDir().mkpath(folder);
    const QString file = folder + QString::fromStdString(GuidToString(id)) + QStringLiteral(".xml");
    if (LT_FAILED(command.SaveXmlFile(file))) {
        MessageByKey("IDS_Send_Immediate_Orders_Failed", QMessageBox::Critical);
        return;
    }
    m_centre->SendCommandsByFtp(&site, &id, file);
}

// No target: the site's folder on the server is where projects go.
void CFtpTransDlg::SendChosenProject(const QString& project, const QString&, bool play) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    const GUID site = entry->GetId(), task = NewRandomGuid();
    m_centre->SendProgramByFtp(&site, &task, project, QString(), play ? 1 : 0);
}

HRESULT CFtpTransDlg::OnFtpConnectionChanged(const GUID* site) {
    const GUID id = *site;
    Post([this, id] { OnSiteReport(id); });
    return 0;
}

HRESULT CFtpTransDlg::OnFtpEvent(const GUID* site) {
    const GUID id = *site;
    Post([this, id] { OnSiteReport(id); });
    return 0;
}

HRESULT CFtpTransDlg::OnSiteReport(const GUID& site) {
    const int row = RowOf(site);
    if (row < 0) return E_FAIL;
    RefreshRow(row);
    return 0;
}

}  // namespace lt::remote
