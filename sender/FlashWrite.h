// What the commands that erase and write card flash share: the flash's
// pauses, direct sends and the filler frames that keep the cards' link alive
// while they erase.
#pragma once

#include <cstdint>

#include "CommandPackets.h"
#include "lt/hresult.h"

struct SSenderState;
struct ICommunicator;

namespace zk4 {

// Sleeps ms scaled by the state's flashPausePercent, at least 1 ms.
void FlashPause(const SSenderState& state, uint32_t ms);
// Sends a packet directly on the link (not queued).
HRESULT SendDirect(ICommunicator* link, const Packet& packet, int port, int noAnswer);
// Filler frames of bytes in all, under the state lock so that they do not
// interleave with the send thread's frames.
HRESULT SendFiller(SSenderState& state, ICommunicator* link, uint32_t bytes);

}  // namespace zk4
