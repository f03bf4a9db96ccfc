// The fixed pauses of the card protocols the main program's maintenance runs
// (before a detection, between record packets, before an end packet): the
// cards need them. Tests shorten them all through this one setting.
#pragma once

namespace lt::maintenance {

// Percent of each pause actually waited (100 unless lowered; 0..100).
void SetProtocolWaitPercent(int percent);
int ProtocolWaitPercent();
// Sleeps the calling thread for ms scaled by the setting.
void ProtocolPause(int ms);

}  // namespace lt::maintenance
