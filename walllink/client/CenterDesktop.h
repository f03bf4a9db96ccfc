// The clients centre's remote desktop: the transport the viewer reads and
// writes through (desktop-data messages on the player connection), the
// session of each player (opened and ended on the player by the start and
// stop messages) and the viewer
// itself, given the centre's gate as its transport while a player is dialled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "CenterPlayers.h"
#include "walllink/BaseSocket.h"
#include "walllink/Viewer.h"

namespace walllink {

// The transport the viewer is given. It outlives every centre, so a session
// thread that read the pointer before its centre went finds no centre behind
// it instead of freed memory; a centre leaving waits for the calls in flight.
class CDesktopGate final : public IVNCNetClient {
public:
    void Attach(IVNCNetClient* centre);
    // Returns once no call reaches the centre any more.
    void Detach();

    HRESULT SetSink(IVNCNetSink* sink) override;
    HRESULT Write(const GUID* player, const uint8_t* bytes, int32_t n) override;
    HRESULT Read(const GUID* player, uint8_t* buffer, int32_t n) override;
    HRESULT Peek(const GUID* player, uint8_t* buffer, int32_t n) override;
    HRESULT StartSession(const GUID* player) override;
    HRESULT StopSession(const GUID* player) override;
    HRESULT HasData(const GUID* player) override;

private:
    template <class F>
    HRESULT Call(F f);

    std::mutex m_lock;
    std::condition_variable m_idle;
    IVNCNetClient* m_centre = nullptr;
    int m_calls = 0;
};

class CCenterDesktop {
public:
    // centre is the transport behind the viewer's gate; players is only
    // used once the centre runs.
    CCenterDesktop(IVNCNetClient* centre, CCenterPlayers& players);
    // Once the players are gone, without their lock: the viewer's calls in
    // flight end before the centre is freed.
    void Shutdown();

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
    CDesktopGate& m_transport;
    CCenterPlayers& m_players;
    IVNCNetSink* m_sink = nullptr;
    // Readers of every player wait on it with the players' lock given up.
    std::condition_variable_any m_changed;
};

}  // namespace walllink
