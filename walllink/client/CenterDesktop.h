// The clients centre's remote desktop: the viewer is given the centre as its
// transport while a player is dialled. Until the transport is built, opening
// and closing answer lt::E_NOIMPLEMENT and the desktop data a player sends is
// not taken.
#pragma once

#include <cstdint>

#include "CenterPlayers.h"

namespace walllink {

class CCenterDesktop {
public:
    explicit CCenterDesktop(IClientsCenter* transport) : m_transport(transport) {}

    HRESULT OpenRemoteDesktop(const GUID* player, int32_t quality);
    HRESULT CloseRemoteDesktop(const GUID* player);

    // Under the players' lock.
    void PlayerDialled();
    void NoneDialled();
    HRESULT OnDesktopData(CPlayer& p, const SPlayerMessage& m);

private:
    IClientsCenter* m_transport;
};

}  // namespace walllink
