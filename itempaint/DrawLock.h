// Process-wide services of ItemPaint shared by its renderers.
#pragma once

#include <mutex>

// Every plain draw of an item renderer fills the device's one shared vertex
// buffer under this lock.
std::mutex& ItemPaintDrawLock();

// Marks the media players ready for use; 1 when already marked, else 0.
int EnableMediaPlayers();
bool MediaPlayersEnabled();
