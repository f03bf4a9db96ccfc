#include "CenterDesktop.h"

#include <algorithm>
#include <cstring>

namespace walllink {

using Hold = std::lock_guard<std::recursive_mutex>;

namespace {
CDesktopGate& Gate() {
    static CDesktopGate gate;
    return gate;
}
}  // namespace

void CDesktopGate::Attach(IVNCNetClient* centre) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_centre = centre;
}

void CDesktopGate::Detach() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_centre = nullptr;
    m_idle.wait(hold, [&] { return m_calls == 0; });
}

template <class F>
HRESULT CDesktopGate::Call(F f) {
    IVNCNetClient* centre;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_centre) return E_FAIL;
        centre = m_centre;
        ++m_calls;
    }
    const HRESULT hr = f(*centre);
    std::lock_guard<std::mutex> hold(m_lock);
    if (--m_calls == 0) m_idle.notify_all();
    return hr;
}

HRESULT CDesktopGate::SetSink(IVNCNetSink* sink) {
    return Call([&](IVNCNetClient& c) { return c.SetSink(sink); });
}

HRESULT CDesktopGate::Write(const GUID* player, const uint8_t* bytes, int32_t n) {
    return Call([&](IVNCNetClient& c) { return c.Write(player, bytes, n); });
}

HRESULT CDesktopGate::Read(const GUID* player, uint8_t* buffer, int32_t n) {
    return Call([&](IVNCNetClient& c) { return c.Read(player, buffer, n); });
}

HRESULT CDesktopGate::Peek(const GUID* player, uint8_t* buffer, int32_t n) {
    return Call([&](IVNCNetClient& c) { return c.Peek(player, buffer, n); });
}

HRESULT CDesktopGate::StartSession(const GUID* player) {
    return Call([&](IVNCNetClient& c) { return c.StartSession(player); });
}

HRESULT CDesktopGate::StopSession(const GUID* player) {
    return Call([&](IVNCNetClient& c) { return c.StopSession(player); });
}

HRESULT CDesktopGate::HasData(const GUID* player) {
    return Call([&](IVNCNetClient& c) { return c.HasData(player); });
}

CCenterDesktop::CCenterDesktop(IVNCNetClient* centre, CCenterPlayers& players)
    : m_transport(Gate()), m_players(players) {
    m_transport.Attach(centre);
}

void CCenterDesktop::Shutdown() {
    m_transport.Detach();
}

HRESULT CCenterDesktop::OpenRemoteDesktop(const GUID* player, int32_t quality) {
    GUID g;
    {
        Hold hold(m_players.Lock());
        if (!m_players.Client()) return S_FALSE;
        CPlayer* p = m_players.Find(player);
        if (!p || !p->connected) return E_FAIL;
        if (p->sessionOpen) return S_FALSE;
        g = p->guid;
    }
    // The handshake reads through this transport: the lock stays free.
    const HRESULT hr = CreateConnection(g, quality);
    if (LT_SUCCEEDED(hr)) {
        Hold hold(m_players.Lock());
        // A connection lost meanwhile has closed the session already.
        if (CPlayer* p = m_players.Find(&g); p && p->connected) p->sessionOpen = 1;
        return S_OK;
    }
    // A start that reached the player ends there too, so the next open starts afresh.
    StopSession(&g);
    return hr;
}

HRESULT CCenterDesktop::CloseRemoteDesktop(const GUID* player) {
    Hold hold(m_players.Lock());
    if (!m_players.Client()) return S_FALSE;
    CPlayer* p = m_players.Find(player);
    if (!p) return E_FAIL;
    SessionClosed(*p);
    return S_OK;
}

HRESULT CCenterDesktop::SetSink(IVNCNetSink* sink) {
    Hold hold(m_players.Lock());
    m_sink = sink;
    return S_OK;
}

HRESULT CCenterDesktop::Write(const GUID* player, const uint8_t* bytes, int32_t n) {
    Hold hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!m_players.Client() || !p) return E_FAIL;
    if (!p->connected) return lt::E_NOTCONNECTED;
    if (!p->loggedOn) return lt::E_NOTLOGGEDON;
    if (!bytes || n <= 0) return lt::E_PARAM;
    HRESULT hr = S_OK;
    for (int32_t at = 0; at < n && LT_SUCCEEDED(hr); at += kMaxWrite)
        hr = m_players.SendTo(*p, kMsgDesktopData, bytes + at, std::min(kMaxWrite, n - at));
    return hr;
}

HRESULT CCenterDesktop::Read(const GUID* player, uint8_t* buffer, int32_t n, bool take) {
    std::unique_lock<std::recursive_mutex> hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!m_players.Client() || !p) return E_FAIL;
    if (!buffer || n <= 0) return lt::E_PARAM;
    if (!p->loggedOn) return 0;
    const GUID g = p->guid;
    const uint64_t closes = p->desktopCloses;
    // A close moves the counter: readers that slept through it still see it.
    m_changed.wait(hold, [&] {
        p = m_players.Find(&g);
        return !p || p->desktopCloses != closes || !p->desktop.empty();
    });
    if (!p) return E_FAIL;
    if (p->desktopCloses != closes) return 0;
    VNCNetPack& block = p->desktop.front();
    const int32_t count = int32_t(std::min<size_t>(size_t(n), block.bytes.size() - block.taken));
    std::memcpy(buffer, block.bytes.data() + block.taken, size_t(count));
    if (take) {
        block.taken += size_t(count);
        if (block.taken == block.bytes.size()) p->desktop.pop_front();
    }
    return count;
}

HRESULT CCenterDesktop::StartSession(const GUID* player) {
    Hold hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!p || p->sessionOpen) return S_FALSE;
    if (!m_players.Client()) return E_FAIL;
    if (!p->handle) return lt::E_PARAM;
    // Bytes left from an earlier session would be read as this one's handshake.
    p->desktop.clear();
    const HRESULT hr = m_players.SendTo(*p, kMsgStartDesktop, nullptr, 0);
    // Open from here on, so every closing path wakes the handshake's reads.
    if (LT_SUCCEEDED(hr)) p->sessionOpen = 1;
    return hr;
}

HRESULT CCenterDesktop::StopSession(const GUID* player) {
    Hold hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!p || !p->sessionOpen) return S_FALSE;
    SessionClosed(*p);
    if (!m_players.Client()) return E_FAIL;
    if (!p->handle) return lt::E_PARAM;
    return m_players.SendTo(*p, kMsgStopDesktop, nullptr, 0);
}

HRESULT CCenterDesktop::HasData(const GUID* player) {
    Hold hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    return m_players.Client() && p && p->loggedOn && !p->desktop.empty() ? S_FALSE : S_OK;
}

void CCenterDesktop::PlayerDialled() {
    InitVncViewer(&m_transport);
}

void CCenterDesktop::NoneDialled() {
    ReleaseVncViewer();
}

void CCenterDesktop::SessionClosed(CPlayer& p) {
    p.sessionOpen = 0;
    ++p.desktopCloses;
    p.desktop.clear();
    m_changed.notify_all();
}

void CCenterDesktop::Disconnected(CPlayer& p) {
    if (m_sink) m_sink->OnPlayerDisconnected(&p.guid);
}

HRESULT CCenterDesktop::OnDesktopData(CPlayer& p, const SPlayerMessage& m) {
    if (!m.body || m.bodyLength <= 0) return S_FALSE;
    p.desktop.push_back({std::vector<uint8_t>(m.body, m.body + m.bodyLength), 0});
    m_changed.notify_all();
    return S_OK;
}

}  // namespace walllink
