// The clients centre's FTP sites: their records and sessions through one FTP
// transfer client, numbered command uploads, and the sites' transfer tasks.
// The centre's one lock (the players') guards the sites and their tasks.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "CenterPlayers.h"
#include "walllink/ClientsCenter.h"
#include "walllink/FTPClient.h"

namespace walllink {

// The file a reader polls for, held back until every file before it is on
// the server: a half-sent table must never look new to the player.
struct SFtpTail {
    GUID task;
    STranFileInfo file;
    QString base;
    int64_t head = 0;  // bytes of the files before it
    bool started = false;
};

struct CFtpSite : SFTPClient {
    std::vector<STranTask> tasks;
    std::vector<SFtpTail> tails;
};

class CCenterFtpSites final : public IFTPClientNotify {
public:
    explicit CCenterFtpSites(CCenterPlayers& players) : m_players(players) {}
    ~CCenterFtpSites();

    // Closes every session and releases the client, without the lock.
    void Shutdown();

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

    HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) override;

private:
    CFtpSite* Find(const GUID* g);
    void OnProgress(CFtpSite& s, const uint8_t* record);
    HRESULT ConnectStep(CFtpSite& s);
    // Leaves in release the client once no site is dialled.
    HRESULT Disconnect(CFtpSite& s, IFTPClient*& release);
    // Without the lock; inside a notification the release waits for the next
    // caller, because it joins the very thread that notifies.
    void ReleaseClient(IFTPClient* release);
    // Uploads the head of a task and keeps its tail (the file the player
    // polls for) until the head's every file arrived.
    HRESULT StartHeld(CFtpSite& s, STranTask t, const std::vector<STranFileInfo>& head, SFtpTail tail);
    template <class Step>
    HRESULT TaskStep(const GUID* site, const GUID* task, Step step, int newState);

    CCenterPlayers& m_players;
    std::vector<std::unique_ptr<CFtpSite>> m_sites;
    IFTPClient* m_client = nullptr;
    std::vector<IFTPClient*> m_deferred;
};

}  // namespace walllink
