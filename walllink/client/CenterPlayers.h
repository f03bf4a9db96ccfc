// The clients centre's players: the list, the one TCP client their
// connections share, the logon and the messages a player sends, and the
// watchers told of them. The transfer tasks, FTP sites and remote desktop
// behind the centre reach the players through the lock and helpers here.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "P2PClient.h"
#include "PlayerMessages.h"
#include "lt/unknown.h"
#include "walllink/ClientsCenter.h"

namespace walllink {

// One incoming desktop-data message: its bytes and how many the viewer took.
struct VNCNetPack {
    std::vector<uint8_t> bytes;
    size_t taken = 0;
};

struct CPlayer : SLiveClient {
    std::list<STranTask> tasks;
    std::deque<VNCNetPack> desktop;
    // Counts the session's closes: a waiting reader sees it move.
    uint64_t desktopCloses = 0;
    QStringList names;  // from the names message; the logon carries the first
};

class CCenterPlayers {
public:
    // Told under the lock: a player was dialled, and the last dialled one hung
    // up; a player's remote-desktop session closes (its connection closed, a
    // reset, a disconnect), and a player was disconnected.
    struct SDialHooks {
        std::function<void()> dialled;
        std::function<void()> noneDialled;
        std::function<void(CPlayer&)> sessionClosed;
        std::function<void(CPlayer&)> disconnected;
    };

    CCenterPlayers(IP2PClientNotify* sink, SDialHooks hooks) : m_sink(sink), m_hooks(std::move(hooks)) {}

    // Everything goes; the TCP client's threads are joined without the lock,
    // because they take it to report.
    void Shutdown();

    HRESULT AddClient(const SLiveClient* c);
    HRESULT UpdateClient(const SLiveClient* c);
    HRESULT RemoveClient(const GUID* player);
    HRESULT ConnectClient(const GUID* player);
    HRESULT DisconnectClient(const GUID* player);
    HRESULT ResetAllClients();
    HRESULT ReconnectIdleClients();
    HRESULT DisconnectAllClients();
    HRESULT GetClientState(const GUID* player, int32_t* state);
    HRESULT GetClientValue(const GUID* player, int32_t* value);
    HRESULT SendCommand(const GUID* player, const GUID* command, const uint8_t* data, int32_t n);
    HRESULT SendFileCompressed(const GUID* player, const QString& path);
    HRESULT SendBufferCompressed(const GUID* player, const uint8_t* data, int32_t n);
    HRESULT AddWatcher(IClientsCenterWatcher* w);
    HRESULT RemoveWatcher(IClientsCenterWatcher* w);

    // Connection events of one player, under the lock.
    HRESULT OnConnected(CPlayer& p);
    HRESULT OnClosed(CPlayer& p);
    // A decoded message of the player protocol other than remote-desktop data.
    HRESULT OnMessage(CPlayer& p, const SPlayerMessage& m);

    // ---- for the parts behind the centre; all under Lock() ----
    // Recursive: the watchers are told under it and may call the centre back
    // (a disconnect then waits through SNotifyDepth). Before the TCP client's locks.
    std::recursive_mutex& Lock() { return m_lock; }
    CPlayer* Find(const GUID* g);
    CPlayer* FindHandle(uint32_t handle);
    // 1 unknown, E_FAIL without client or logon; else S_OK and p set.
    HRESULT LoggedOn(const GUID* player, CPlayer*& p);
    IP2PClient* Client() { return m_client.Get(); }
    HRESULT SendTo(CPlayer& p, uint16_t type, const uint8_t* body, int32_t n);

    template <class F>
    void Tell(F f) {
        // A watcher may add or remove watchers while it is told.
        const std::vector<IClientsCenterWatcher*> watchers = m_watchers;
        for (IClientsCenterWatcher* w : watchers) f(w);
    }

    // Marks a thread inside a notification: a client it gives up cannot be
    // released there, since its release would wait for this very thread.
    struct SNotifyDepth {
        SNotifyDepth() { ++t_depth; }
        ~SNotifyDepth() { --t_depth; }
        static inline thread_local int t_depth = 0;
    };

private:
    std::vector<std::unique_ptr<CPlayer>>::iterator FindIt(const GUID* g);
    HRESULT ConnectStep(CPlayer& p);
    HRESULT Disconnect(CPlayer& p, lt::ComPtr<IP2PClient>& release);
    HRESULT SendLogon(CPlayer& p);
    void CloseSession(CPlayer& p);
    // Releases what the caller gave up and what notifications left behind,
    // without the lock; inside a notification they wait for the next caller.
    void ReleaseClients(lt::ComPtr<IP2PClient> release);

    IP2PClientNotify* m_sink;
    SDialHooks m_hooks;
    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<CPlayer>> m_players;
    std::vector<IClientsCenterWatcher*> m_watchers;
    lt::ComPtr<IP2PClient> m_client;
    std::vector<lt::ComPtr<IP2PClient>> m_deferred;  // given up inside a notification
};

}  // namespace walllink
