// Where the clients centre meets the remote-desktop viewer: the centre hands
// itself to the viewer as its transport when a player is dialled and lets it
// go when the last dialled player is disconnected. The viewer fills these.
#pragma once

#include "lt/hresult.h"

namespace walllink {
HRESULT InitVncViewer(void* transport);
HRESULT ReleaseVncViewer();
}  // namespace walllink
