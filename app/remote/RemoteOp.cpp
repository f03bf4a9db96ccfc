#include <QPushButton>
#include <QTableWidget>

#include "DialogParts.h"
#include "PlayerControls.h"
#include "lt/quuid.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/SendChoosers.h"
#include "ltapp/remote/TdnCommand.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote {

using namespace controls;

namespace {

constexpr int kMaxScreens = 8;

constexpr CPlayersDlg::SColumn kColumns[] = {
    {"IDD263_listctrl_num", 40}, {"IDD263_1489", 90},           {"IDD263_SCREENSIZE", 90},
    {"IDD263_1490", 100},        {"IDD263_CONN_STATUS", 150},   {"IDD263_LED_STATUS", 100},
    {"IDD263_1491", 50},         {"IDD263_RCTRL_QUALITY", 100},
};
constexpr CPlayersDlg::SButton kButtons[] = {
    {kConnect, "Connect"},
    {kAdd, "Add"},
    {kEdit, "Edit"},
    {kDelete, "Delete"},
    {kRemoteDesktop, "Remote desktop"},
    {kSendCommand, "Send command"},
    {kSendTable, "Timed commands"},
    {kSendFiles, "Send files"},
    {kSendFolder, "Send folder"},
    {kSendProject, "Send project"},
    {kTaskList, "Transfer tasks"},
};
constexpr const char* kStates[] = {"Connection_Status_live_invalid", "Connection_Status_live_notConnected",
                                   "Connection_Status_live_connected", "Connection_Status_live_has_logon"};
constexpr int kSingle[] = {kConnect,   kEdit,       kRemoteDesktop, kSendCommand, kSendTable,
                           kSendFiles, kSendFolder, kSendProject,   kTaskList};
constexpr int kSend[] = {kSendCommand, kRemoteDesktop, kSendTable, kSendFiles, kSendFolder, kSendProject};

SLiveClient Record(const CRemoteConfig& entry) {
    SLiveClient c;
    c.guid = entry.GetId();
    c.host = entry.GetIP();
    c.port = uint32_t(entry.GetPort());
    c.user = entry.GetUserNameW();
    c.password = entry.GetPassword();
    return c;
}

const CPlayersDlg::SKind kKind{263,
                               CRemoteServerSettings::kPlayer,
                               kColumns,
                               kButtons,
                               kStates,
                               3,
                               kSingle,
                               kSend,
                               "IDD263_SEL_FIRST",
                               &CZk4Config::GetRemoteCount,
                               &CZk4Config::GetRemoteConfig,
                               &CZk4Config::AddRemoteConfig,
                               &CZk4Config::DeleteRemoteConfig,
                               &IClientsCenter::RemoveClient,
                               &IClientsCenter::ConnectClient,
                               &IClientsCenter::ResetAllClients,
                               &IClientsCenter::GetClientState};

}  // namespace

CRemoteOp::CRemoteOp(CZk4Config& config, IClientsCenter* centre, QWidget* parent)
    : CPlayersDlg(kKind, config, centre, parent) {
    connect(Button(kRemoteDesktop), &QPushButton::clicked, this, [this] { OnRemoteDesktop(); });
    connect(Button(kSendFiles), &QPushButton::clicked, this, [this] { OnSendFiles(); });
    connect(Button(kSendFolder), &QPushButton::clicked, this, [this] { OnSendFolder(); });
    Start();
}

CRemoteOp::~CRemoteOp() {
    Stop();
}

void CRemoteOp::CentreAdd(const CRemoteConfig& entry) {
    const SLiveClient c = Record(entry);
    m_centre->AddClient(&c);
}
void CRemoteOp::CentreUpdate(const CRemoteConfig& entry) {
    const SLiveClient c = Record(entry);
    m_centre->UpdateClient(&c);
}
void CRemoteOp::CentreSendTable(const CRemoteConfig& entry, const QString& path) {
    const GUID id = entry.GetId();
    m_centre->SendFileCompressed(&id, path);
}

void CRemoteOp::OnRemoteDesktop() {
    const CRemoteConfig* entry = SelectedOrSay();
    if (!entry) return;
    if (!m_centre) return;
    const GUID id = entry->GetId();
    m_centre->OpenRemoteDesktop(&id, entry->GetVncQuality());
}

void CRemoteOp::OnSendFiles() {
    if (!m_centre || !SelectedEntry()) return;
    CNetSendFiles chooser(this);
    if (chooser.exec() == QDialog::Accepted) SendChosenFiles(chooser.files, chooser.target);
}

void CRemoteOp::OnSendFolder() {
    if (!m_centre || !SelectedEntry()) return;
    CDlgNetSendDir chooser(this);
    if (chooser.exec() == QDialog::Accepted) SendChosenFolder(chooser.source, chooser.target);
}

void CRemoteOp::SendChosenCommand(const CTdnCommand& command) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    QString text;
    if (LT_FAILED(command.GetXmlString(&text))) return;
    // UTF-16 with its terminating zero.
    const GUID player = entry->GetId(), id = NewRandomGuid();
    const int32_t bytes = int32_t(text.size()) * 2 + 2;
    m_centre->SendCommand(&player, &id, reinterpret_cast<const uint8_t*>(text.utf16()), bytes);
}

void CRemoteOp::SendChosenProject(const QString& project, const QString& target, bool play) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    const GUID player = entry->GetId(), task = NewRandomGuid();
    m_centre->SendProgram(&player, &task, project, target, play ? 1 : 0);
}

void CRemoteOp::SendChosenFiles(const QStringList& files, const QString& target) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    const GUID player = entry->GetId(), task = NewRandomGuid();
    m_centre->SendFiles(&player, &task, files, target);
}

void CRemoteOp::SendChosenFolder(const QString& source, const QString& target) {
    const CRemoteConfig* entry = SelectedEntry();
    if (!m_centre || !entry) return;
    const GUID player = entry->GetId(), task = NewRandomGuid();
    m_centre->SendDirectory(&player, &task, source, target);
}

QString CRemoteOp::ScreenSizeText(int32_t count, const int32_t* sizes) {
    QString text;
    for (int i = 0; sizes && i < std::min(count, kMaxScreens); ++i)
        text += QStringLiteral("(%1,%2) ").arg(sizes[2 * i]).arg(sizes[2 * i + 1]);
    return text;
}

HRESULT CRemoteOp::OnConnectionChanged(const GUID* player) {
    const GUID id = *player;
    Post([this, id] { OnPlayerReport(id, false, QString()); });
    return 0;
}

HRESULT CRemoteOp::OnLoggedOn(const GUID* player, int32_t screenCount, const int32_t* sizes) {
    const GUID id = *player;
    const QString text = ScreenSizeText(screenCount, sizes);
    Post([this, id, text] { OnPlayerReport(id, true, text); });
    return 0;
}

HRESULT CRemoteOp::OnStatusRecord(const GUID* player, const GUID* record, uint32_t value) {
    const GUID id = *player, rec = *record;
    Post([this, id, rec, value] { OnCommandResult(id, rec, int32_t(value)); });
    return 0;
}

HRESULT CRemoteOp::OnFileResult(const GUID*, int32_t result) {
    Post([this, result] { OnTableResult(result); });
    return 0;
}

void CRemoteOp::OnPlayerReport(const GUID& player, bool loggedOn, const QString& screenSize) {
    const int row = RowOf(player);
    if (row < 0) return;
    if (loggedOn) {
        At(row)->SetScreenSize(screenSize);
        SetRowTexts(row);
    }
    RefreshRow(row);
}

void CRemoteOp::OnCommandResult(const GUID&, const GUID&, int32_t value) {
    if (value < 0)
        MessageByKey("IDS_LIVE_CMD_FAILED", QMessageBox::Critical);
    else
        MessageByKey("IDS_LIVE_CMD_OK", QMessageBox::Information);
}

void CRemoteOp::OnTableResult(int32_t result) {
    if (result < 0)
        MessageByKey("IDS_TIME_TALBE_SEND_FAILED", QMessageBox::Critical);
    else
        MessageByKey("IDS_TIME_TALBE_SEND_OK", QMessageBox::Information);
}

}  // namespace lt::remote
