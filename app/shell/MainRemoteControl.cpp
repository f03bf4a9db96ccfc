// The main window's remote control: the multi-function card's dialog
// (command 33106), the player dialogs over the window's clients centre
// (33139 and 33313), and the local agent's connection, which the settings'
// choice to let the management program control this player connects at
// start-up and message 1324 follows.
#include "Commands.h"
#include "MainDialog.h"
#include "ltapp/remote/AgentClient.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/RemoteCtrl.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

namespace {
constexpr uint32_t kMsgNetworkSettings = 1324;
}

void CMainDialog::InitRemote() {
    if (!MainHooks().remoteControlDialog)
        MainHooks().remoteControlDialog = [](QWidget* parent) {
            if (auto* main = qobject_cast<CMainDialog*>(parent))
                lt::remote::CRemoteCtrl(main->Config(), parent).exec();
        };
    if (!MainHooks().remoteOperationDialog)
        MainHooks().remoteOperationDialog = [](QWidget* parent, IClientsCenter* clients) {
            if (auto* main = qobject_cast<CMainDialog*>(parent))
                lt::remote::CRemoteOp(main->Config(), clients, parent).exec();
        };
    if (!MainHooks().ftpRelayDialog)
        MainHooks().ftpRelayDialog = [](QWidget* parent, IClientsCenter* clients) {
            if (auto* main = qobject_cast<CMainDialog*>(parent))
                lt::remote::CFtpTransDlg(main->Config(), clients, parent).exec();
        };
    m_tables.messages.Add(kMsgNetworkSettings, [this](uintptr_t, intptr_t) {
        FollowAgentSetting();
        return intptr_t(0);
    });
    m_agent = std::make_unique<lt::remote::CAgentClient>();
    m_agent->SetHandler([this](const uint8_t* message) { OnAgentMessage(*m_agent, message); });
    m_agent->Init(QString(), lt::remote::CAgentClient::kPort, m_config.IsCanControlByQd() != 0);
}

void CMainDialog::FollowAgentSetting() {
    if (!m_agent) return;
    if (!m_config.IsCanControlByQd())
        m_agent->Close();
    else if (!m_agent->IsConnected())
        m_agent->Connect();
}

void CMainDialog::EndRemote() {
    if (!m_agent) return;
    ForgetAgent(m_agent.get());
    m_agent.reset();
}

}  // namespace lt::shell
