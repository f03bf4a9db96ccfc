#include "CenterPlayers.h"

#include <QFile>
#include <algorithm>
#include <cstring>

#include "walllink/BaseSocket.h"

namespace walllink {

void CCenterPlayers::Shutdown() {
    lt::ComPtr<IP2PClient> release;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        for (auto& p : m_players) Disconnect(*p, release);
        m_players.clear();
        m_watchers.clear();
        if (release) m_deferred.push_back(std::move(release));
    }
    ReleaseClients(nullptr);
}

HRESULT CCenterPlayers::AddClient(const SLiveClient* c) {
    if (!c || c->guid.IsNull() || c->host.isEmpty() || c->port == 0 || c->user.isEmpty()) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (Find(&c->guid)) return S_FALSE;
    auto p = std::make_unique<CPlayer>();
    p->guid = c->guid;
    p->host = c->host;
    p->port = c->port;
    p->user = c->user;
    p->password = c->password;
    m_players.push_back(std::move(p));
    return S_OK;
}

HRESULT CCenterPlayers::UpdateClient(const SLiveClient* c) {
    if (!c) return lt::E_PARAM;
    lt::ComPtr<IP2PClient> release;
    HRESULT hr = S_OK;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(&c->guid);
        if (!p) return lt::E_PARAM;
        const bool changed = p->host.compare(c->host, Qt::CaseInsensitive) != 0 || p->port != c->port ||
                             p->user.compare(c->user, Qt::CaseInsensitive) != 0 || p->password != c->password;
        p->host = c->host;
        p->port = c->port;
        p->user = c->user;
        p->password = c->password;
        if (changed && p->dialled) {
            Disconnect(*p, release);
            hr = ConnectStep(*p);
        }
    }
    ReleaseClients(std::move(release));
    return hr;
}

HRESULT CCenterPlayers::RemoveClient(const GUID* player) {
    lt::ComPtr<IP2PClient> release;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        auto it = FindIt(player);
        if (it == m_players.end()) return S_FALSE;
        if ((*it)->dialled) Disconnect(**it, release);
        m_players.erase(it);
    }
    ReleaseClients(std::move(release));
    return S_OK;
}

HRESULT CCenterPlayers::ConnectClient(const GUID* player) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = Find(player);
    return p ? ConnectStep(*p) : E_FAIL;
}

HRESULT CCenterPlayers::DisconnectClient(const GUID* player) {
    lt::ComPtr<IP2PClient> release;
    HRESULT hr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        if (!p) return E_FAIL;
        hr = Disconnect(*p, release);
    }
    ReleaseClients(std::move(release));
    return hr;
}

HRESULT CCenterPlayers::ResetAllClients() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_client) return S_FALSE;
    for (auto& p : m_players) {
        CloseSession(*p);
        if (p->dialled && p->handle) m_client->Reconnect(p->handle);
    }
    return S_OK;
}

HRESULT CCenterPlayers::ReconnectIdleClients() {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_client) return S_FALSE;
    for (auto& p : m_players)
        if (p->handle && !p->connected) m_client->Reconnect(p->handle);
    return S_OK;
}

HRESULT CCenterPlayers::DisconnectAllClients() {
    lt::ComPtr<IP2PClient> release;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_client) return S_FALSE;
        for (auto& p : m_players) Disconnect(*p, release);
    }
    ReleaseClients(std::move(release));
    return S_OK;
}

HRESULT CCenterPlayers::GetClientState(const GUID* player, int32_t* state) {
    if (!state) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = Find(player);
    if (!p) return E_FAIL;
    *state = p->loggedOn ? 3 : p->connected ? 2 : p->dialled ? 1 : 0;
    return S_OK;
}

HRESULT CCenterPlayers::GetClientValue(const GUID* player, int32_t* value) {
    if (!value) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = Find(player);
    if (!m_client || !p) return E_FAIL;
    *value = p->value;
    return S_OK;
}

HRESULT CCenterPlayers::SendCommand(const GUID* player, const GUID* command, const uint8_t* data, int32_t n) {
    if (!data || n <= 0 || !command) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = nullptr;
    if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
    if (int64_t(n) + kTypeBytes + kCommandHead > int64_t(CBaseSocket::kMaxFrameLength)) return E_FAIL;
    const std::vector<uint8_t> body = WriteCommand(*command, data, uint32_t(n));
    return SendTo(*p, kMsgCommand, body.data(), int32_t(body.size()));
}

HRESULT CCenterPlayers::SendFileCompressed(const GUID* player, const QString& path) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = nullptr;
    if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > int64_t(kMaxCompressedFile)) return E_FAIL;
    const QByteArray bytes = f.read(kMaxCompressedFile + 1);
    if (bytes.size() != f.size()) return E_FAIL;
    std::vector<uint8_t> body;
    if (!BuildCompressed(reinterpret_cast<const uint8_t*>(bytes.constData()), uint64_t(bytes.size()), body))
        return E_FAIL;
    return SendTo(*p, kMsgFile, body.data(), int32_t(body.size()));
}

HRESULT CCenterPlayers::SendBufferCompressed(const GUID* player, const uint8_t* data, int32_t n) {
    if ((!data && n > 0) || n < 0) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    CPlayer* p = nullptr;
    if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
    std::vector<uint8_t> body;
    if (!BuildCompressed(data, uint64_t(n), body)) return E_FAIL;
    return SendTo(*p, kMsgBlock, body.data(), int32_t(body.size()));
}

HRESULT CCenterPlayers::AddWatcher(IClientsCenterWatcher* w) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (w && std::find(m_watchers.begin(), m_watchers.end(), w) == m_watchers.end()) m_watchers.push_back(w);
    return S_OK;
}

HRESULT CCenterPlayers::RemoveWatcher(IClientsCenterWatcher* w) {
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), w), m_watchers.end());
    return S_OK;
}

HRESULT CCenterPlayers::OnConnected(CPlayer& p) {
    p.connected = 1;
    Tell([&](IClientsCenterWatcher* w) { w->OnConnectionChanged(&p.guid); });
    return SendLogon(p);
}

HRESULT CCenterPlayers::OnClosed(CPlayer& p) {
    p.loggedOn = 0;
    p.connected = 0;
    Tell([&](IClientsCenterWatcher* w) { w->OnConnectionChanged(&p.guid); });
    CloseSession(p);
    return S_OK;
}

HRESULT CCenterPlayers::OnMessage(CPlayer& p, const SPlayerMessage& m) {
    switch (m.type) {
        case kMsgLogonReply:
            if (m.result < 0) {
                p.loggedOn = 0;
                return S_OK;
            }
            p.loggedOn = 1;
            p.screenCount = int32_t(m.screenCount);
            std::memcpy(p.screens, m.screens, sizeof p.screens);
            Tell([&](IClientsCenterWatcher* w) { w->OnLoggedOn(&p.guid, p.screenCount, &p.screens[0][0]); });
            return S_OK;
        case kMsgNames:
            p.names.clear();
            if (m.hasName) p.names.append(m.firstName);
            return SendLogon(p);
        case kMsgStatusRecord:
            Tell([&](IClientsCenterWatcher* w) { w->OnStatusRecord(&p.guid, &m.record, m.value); });
            return S_OK;
        case kMsgFileResult:
            Tell([&](IClientsCenterWatcher* w) { w->OnFileResult(&p.guid, m.result); });
            return S_OK;
        case kMsgBlockResult:
            Tell([&](IClientsCenterWatcher* w) { w->OnBlockResult(&p.guid, m.result); });
            return S_OK;
        case kMsgDataBlock:
            Tell([&](IClientsCenterWatcher* w) { w->OnDataBlock(&p.guid, m.body); });
            return S_OK;
        case kMsgPlayerValues:
            Tell([&](IClientsCenterWatcher* w) { w->OnPlayerValues(&p.guid, m.first, m.second); });
            return S_OK;
        default:
            return S_FALSE;  // not ours
    }
}

CPlayer* CCenterPlayers::Find(const GUID* g) {
    auto it = FindIt(g);
    return it == m_players.end() ? nullptr : it->get();
}

CPlayer* CCenterPlayers::FindHandle(uint32_t handle) {
    CPlayer* found = nullptr;
    for (auto& q : m_players)
        if (handle && q->handle == handle) found = q.get();
    return found;
}

std::vector<std::unique_ptr<CPlayer>>::iterator CCenterPlayers::FindIt(const GUID* g) {
    if (!g) return m_players.end();
    return std::find_if(m_players.begin(), m_players.end(), [&](auto& p) { return p->guid == *g; });
}

HRESULT CCenterPlayers::LoggedOn(const GUID* player, CPlayer*& p) {
    p = Find(player);
    if (!p) return S_FALSE;
    if (!m_client || !p->loggedOn) return E_FAIL;
    return S_OK;
}

void CCenterPlayers::ReleaseClients(lt::ComPtr<IP2PClient> release) {
    std::vector<lt::ComPtr<IP2PClient>> now;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (release) m_deferred.push_back(std::move(release));
        if (SNotifyDepth::t_depth > 0) return;
        now.swap(m_deferred);
    }
    now.clear();  // the releases, outside the lock
}

HRESULT CCenterPlayers::ConnectStep(CPlayer& p) {
    if (p.connected) return S_FALSE;
    if (p.dialled && p.handle) {
        if (m_client) m_client->Reconnect(p.handle);
        return S_FALSE;
    }
    if (!m_client) {
        lt::ComPtr<IP2PClient> c;
        if (HRESULT hr = CreateP2PClient(c.Put()); LT_FAILED(hr)) return hr;
        m_client = std::move(c);
        m_client->Advise(m_sink);
    }
    uint32_t handle = 0;
    const HRESULT hr = m_client->Connect(p.host, p.port, &handle);
    if (LT_SUCCEEDED(hr)) {
        p.handle = handle;
        p.dialled = 1;
        if (m_hooks.dialled) m_hooks.dialled();
    }
    return hr;
}

// The TCP client, when no player keeps it, is handed out to be released once
// the lock is given up.
HRESULT CCenterPlayers::Disconnect(CPlayer& p, lt::ComPtr<IP2PClient>& release) {
    if (!m_client || !p.handle) return S_FALSE;
    CloseSession(p);
    p.loggedOn = 0;
    p.connected = 0;
    p.dialled = 0;
    m_client->Close(p.handle);
    p.handle = 0;
    if (m_hooks.disconnected) m_hooks.disconnected(p);
    if (std::none_of(m_players.begin(), m_players.end(), [](auto& q) { return q->dialled != 0; })) {
        if (m_hooks.noneDialled) m_hooks.noneDialled();
        m_client->Advise(nullptr);
        release = std::move(m_client);
    }
    return S_OK;
}

void CCenterPlayers::CloseSession(CPlayer& p) {
    if (m_hooks.sessionClosed)
        m_hooks.sessionClosed(p);
    else
        p.sessionOpen = 0;
}

HRESULT CCenterPlayers::SendTo(CPlayer& p, uint16_t type, const uint8_t* body, int32_t n) {
    if (n < 0 || (body && n == 0) || !p.handle) return lt::E_PARAM;
    if (!m_client) return E_FAIL;
    const std::vector<uint8_t> payload = WritePayload(type, body, size_t(n));
    return m_client->Send(p.handle, int32_t(payload.size()), payload.data(), 20);
}

HRESULT CCenterPlayers::SendLogon(CPlayer& p) {
    const QString name = p.names.isEmpty() ? QString() : p.names.first();
    const std::vector<uint8_t> body = WriteLogon({p.guid, name, p.user, p.password});
    return SendTo(p, kMsgLogon, body.data(), int32_t(body.size()));
}

}  // namespace walllink
