// The fixed pauses of the serial link and the sending-card commands (50 ms
// before an acknowledgement, 1 s per erase try, 800 ms for detection ...).
// They are part of the protocol: the card needs them. The one setting that
// shortens them, for tests against the simulator only, is the percentage
// below (100, the protocol's own length, unless a test sets it; 0, no pause
// at all, serves fuzzing).
#pragma once

#include <cstdint>

namespace zk4serial {

void SetWaitPercent(int percent);
int WaitPercent();
// Sleeps ms scaled by the setting (at least 1 ms when ms and the setting are above 0).
void Wait(uint32_t ms);

}  // namespace zk4serial
