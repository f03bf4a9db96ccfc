// The clients centre's remote desktop: the transport the viewer reads and
// writes through (desktop-data messages on the player connection), the
// session of each player (opened and ended on the player by the start and
// stop messages) and the viewer
// itself, given the centre as its transport while a player is dialled.
#pragma once

#include <condition_variable>
#include <cstdint>

#include "CenterPlayers.h"
#include "walllink/BaseSocket.h"
#include "walllink/Viewer.h"

namespace walllink {

class CCenterDesktop {
public:
    // players is only used once the centre runs.
    CCenterDesktop(IVNCNetClient* transport, CCenterPlayers& players)
        : m_transport(transport), m_players(players) {}

    HRESULT OpenRemoteDesktop(const GUID* player, int32_t quality);
    HRESULT CloseRemoteDesktop(const GUID* player);

    // IVNCNetClient
    HRESULT SetSink(IVNCNetSink* sink);
    HRESULT Write(const GUID* player, const uint8_t* bytes, int32_t n);
    HRESULT Read(const GUID* player, uint8_t* buffer, int32_t n, bool take);
    HRESULT StartSession(const GUID* player);
    HRESULT StopSession(const GUID* player);
    HRESULT HasData(const GUID* player);

    // Under the players' lock.
    void PlayerDialled();
    void NoneDialled();
    void SessionClosed(CPlayer& p);
    void Disconnected(CPlayer& p);
    HRESULT OnDesktopData(CPlayer& p, const SPlayerMessage& m);

    // The largest desktop-data body one frame carries.
    static constexpr int32_t kMaxWrite = CBaseSocket::kMaxFrameLength - kTypeBytes;

private:
    IVNCNetClient* m_transport;
    CCenterPlayers& m_players;
    IVNCNetSink* m_sink = nullptr;
    // Readers of every player wait on it with the players' lock given up.
    std::condition_variable_any m_changed;
};

}  // namespace walllink
