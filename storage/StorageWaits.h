// The recorder's fixed pauses (the pause after an erase, the erase polls,
// the filler sleeps and the back-pressure sleeps) are what the cards need.
// The one setting that shortens them, for the library's tests only, is the
// percentage below: 100, the pauses' own length, unless a test sets it.
#pragma once

#include <cstdint>

namespace lt::storage {

void SetWaitPercent(int percent);
int WaitPercent();
// Sleeps ms scaled by the setting (at least 1 ms when ms and the setting are above 0).
void Wait(uint32_t ms);

}  // namespace lt::storage
