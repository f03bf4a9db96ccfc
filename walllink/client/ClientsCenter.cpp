// The clients centre is a façade: each call goes to the part behind it that
// owns it (players, transfer tasks, FTP sites, remote desktop), and the TCP
// client's notifications are routed to them under the players' lock.
#include "walllink/ClientsCenter.h"

#include <mutex>

#include "CenterDesktop.h"
#include "CenterFtpSites.h"
#include "CenterPlayers.h"
#include "CenterTasks.h"
#include "P2PClient.h"
#include "PlayerMessages.h"

using namespace walllink;

namespace {

class CClientsCenter final : public IClientsCenter, public IP2PClientNotify, public IVNCNetClient {
public:
    CClientsCenter()
        : m_desktop(this, m_players),
          m_players(this, {[this] { m_desktop.PlayerDialled(); }, [this] { m_desktop.NoneDialled(); },
                           [this](CPlayer& p) { m_desktop.SessionClosed(p); },
                           [this](CPlayer& p) { m_desktop.Disconnected(p); }}),
          m_tasks(m_players),
          m_ftp(m_players) {}
    ~CClientsCenter() = default;

    void Shutdown() {
        m_ftp.Shutdown();
        m_players.Shutdown();
        m_desktop.Shutdown();
    }

    HRESULT AddClient(const SLiveClient* c) override { return m_players.AddClient(c); }
    HRESULT UpdateClient(const SLiveClient* c) override { return m_players.UpdateClient(c); }
    HRESULT RemoveClient(const GUID* player) override { return m_players.RemoveClient(player); }
    HRESULT ConnectClient(const GUID* player) override { return m_players.ConnectClient(player); }
    HRESULT DisconnectClient(const GUID* player) override { return m_players.DisconnectClient(player); }
    HRESULT OpenRemoteDesktop(const GUID* player, int32_t quality) override {
        return m_desktop.OpenRemoteDesktop(player, quality);
    }
    HRESULT CloseRemoteDesktop(const GUID* player) override { return m_desktop.CloseRemoteDesktop(player); }
    HRESULT ResetAllClients() override { return m_players.ResetAllClients(); }
    HRESULT ReconnectIdleClients() override { return m_players.ReconnectIdleClients(); }
    HRESULT DisconnectAllClients() override { return m_players.DisconnectAllClients(); }
    HRESULT GetClientState(const GUID* player, int32_t* state) override {
        return m_players.GetClientState(player, state);
    }
    HRESULT GetClientValue(const GUID* player, int32_t* value) override {
        return m_players.GetClientValue(player, value);
    }
    HRESULT SendCommand(const GUID* player, const GUID* command, const uint8_t* data, int32_t n) override {
        return m_players.SendCommand(player, command, data, n);
    }
    HRESULT SendFileCompressed(const GUID* player, const QString& path) override {
        return m_players.SendFileCompressed(player, path);
    }
    HRESULT SendBufferCompressed(const GUID* player, const uint8_t* data, int32_t n) override {
        return m_players.SendBufferCompressed(player, data, n);
    }

    HRESULT SendCalibrationData(const GUID* player, const GUID* task, const QString& path) override {
        return m_tasks.SendCalibrationData(player, task, path);
    }
    HRESULT SendFiles(const GUID* player, const GUID* task, const QStringList& files,
                      const QString& target) override {
        return m_tasks.SendFiles(player, task, files, target);
    }
    HRESULT SendDirectory(const GUID* player, const GUID* task, const QString& source,
                          const QString& target) override {
        return m_tasks.SendDirectory(player, task, source, target);
    }
    HRESULT SendProgram(const GUID* player, const GUID* task, const QString& project, const QString& target,
                        int32_t play) override {
        return m_tasks.SendProgram(player, task, project, target, play);
    }
    HRESULT GetTasks(const GUID* player, std::vector<STranTask*>& list) override {
        return m_tasks.GetTasks(player, list);
    }
    HRESULT PauseTask(const GUID* player, const GUID* task) override {
        return m_tasks.PauseTask(player, task);
    }
    HRESULT ResumeTask(const GUID* player, const GUID* task) override {
        return m_tasks.ResumeTask(player, task);
    }
    HRESULT CancelTask(const GUID* player, const GUID* task) override {
        return m_tasks.CancelTask(player, task);
    }
    HRESULT GetTask(const GUID* player, const GUID* task, STranTask* out) override {
        return m_tasks.GetTask(player, task, out);
    }

    HRESULT AddFtpSite(const SFTPClient* site) override { return m_ftp.AddFtpSite(site); }
    HRESULT UpdateFtpSite(const SFTPClient* site) override { return m_ftp.UpdateFtpSite(site); }
    HRESULT RemoveFtpSite(const GUID* site) override { return m_ftp.RemoveFtpSite(site); }
    HRESULT ConnectFtpSite(const GUID* site) override { return m_ftp.ConnectFtpSite(site); }
    HRESULT ResetAllFtpSites() override { return m_ftp.ResetAllFtpSites(); }
    HRESULT DisconnectFtpSite(const GUID* site) override { return m_ftp.DisconnectFtpSite(site); }
    HRESULT ReconnectIdleFtpSites() override { return m_ftp.ReconnectIdleFtpSites(); }
    HRESULT DisconnectAllFtpSites() override { return m_ftp.DisconnectAllFtpSites(); }
    HRESULT GetFtpSiteState(const GUID* site, int32_t* state) override {
        return m_ftp.GetFtpSiteState(site, state);
    }
    HRESULT GetFtpSiteValue(const GUID* site, int32_t* value) override {
        return m_ftp.GetFtpSiteValue(site, value);
    }
    HRESULT SendCommandsByFtp(const GUID* site, const GUID* command, const QString& file) override {
        return m_ftp.SendCommandsByFtp(site, command, file);
    }
    HRESULT SendTimingTableByFtp(const GUID* site, const QString& file) override {
        return m_ftp.SendTimingTableByFtp(site, file);
    }
    HRESULT SendProgramByFtp(const GUID* site, const GUID* task, const QString& project,
                             const QString& target, int32_t play) override {
        return m_ftp.SendProgramByFtp(site, task, project, target, play);
    }
    HRESULT GetFtpTasks(const GUID* site, std::vector<STranTask*>& list) override {
        return m_ftp.GetFtpTasks(site, list);
    }
    HRESULT PauseFtpTask(const GUID* site, const GUID* task) override {
        return m_ftp.PauseFtpTask(site, task);
    }
    HRESULT ResumeFtpTask(const GUID* site, const GUID* task) override {
        return m_ftp.ResumeFtpTask(site, task);
    }
    HRESULT CancelFtpTask(const GUID* site, const GUID* task) override {
        return m_ftp.CancelFtpTask(site, task);
    }
    HRESULT GetFtpTask(const GUID* site, const GUID* task, STranTask* out) override {
        return m_ftp.GetFtpTask(site, task, out);
    }

    HRESULT AddWatcher(IClientsCenterWatcher* w) override { return m_players.AddWatcher(w); }
    HRESULT RemoveWatcher(IClientsCenterWatcher* w) override { return m_players.RemoveWatcher(w); }

    HRESULT SetSink(IVNCNetSink* sink) override { return m_desktop.SetSink(sink); }
    HRESULT Write(const GUID* player, const uint8_t* bytes, int32_t n) override {
        return m_desktop.Write(player, bytes, n);
    }
    HRESULT Read(const GUID* player, uint8_t* buffer, int32_t n) override {
        return m_desktop.Read(player, buffer, n, true);
    }
    HRESULT Peek(const GUID* player, uint8_t* buffer, int32_t n) override {
        return m_desktop.Read(player, buffer, n, false);
    }
    HRESULT StartSession(const GUID* player) override { return m_desktop.StartSession(player); }
    HRESULT StopSession(const GUID* player) override { return m_desktop.StopSession(player); }
    HRESULT HasData(const GUID* player) override { return m_desktop.HasData(player); }

    HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) override {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        const CCenterPlayers::SNotifyDepth depth;
        CPlayer* p = m_players.FindHandle(handle);
        if (!m_players.Client() || !p) return E_FAIL;
        switch (code) {
            case kP2PMessage:
                return OnMessage(*p, static_cast<const uint8_t*>(data), length);
            case kP2PConnected:
                return m_players.OnConnected(*p);
            case kP2PClosed:
                return m_players.OnClosed(*p);
            case kP2PProgress:
                if (length < kProgressRecordBytes || !data) return E_FAIL;
                return m_tasks.OnProgress(*p, static_cast<const uint8_t*>(data));
            default:
                return S_OK;
        }
    }

private:
    HRESULT OnMessage(CPlayer& p, const uint8_t* payload, int32_t length) {
        SPlayerMessage m;
        if (!DecodePlayerMessage(payload, length, m) || !m.valid) return E_FAIL;
        if (m.type == kMsgDesktopData) return m_desktop.OnDesktopData(p, m);
        const HRESULT hr = m_players.OnMessage(p, m);
        if (m.type == kMsgLogonReply && m.result >= 0) m_tasks.ResumeAfterLogon(p);
        return hr;
    }

    // The desktop before the players: a dial tells it.
    CCenterDesktop m_desktop;
    CCenterPlayers m_players;
    CCenterTasks m_tasks;
    CCenterFtpSites m_ftp;
};

std::mutex g_centreLock;
CClientsCenter* g_centre = nullptr;

}  // namespace

IClientsCenter* CreateClientsCenter() {
    std::lock_guard<std::mutex> hold(g_centreLock);
    if (!g_centre) g_centre = new (std::nothrow) CClientsCenter;
    return g_centre;
}

HRESULT DestoryClientsCenter() {
    CClientsCenter* centre;
    {
        std::lock_guard<std::mutex> hold(g_centreLock);
        centre = std::exchange(g_centre, nullptr);
    }
    if (centre) {
        centre->Shutdown();
        delete centre;
    }
    return S_OK;
}
