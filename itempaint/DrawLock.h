// Process-wide services of ItemPaint shared by its renderers.
#pragma once

#include <mutex>

#include "itempaint_export.h"

// Every plain draw of an item renderer fills the device's one shared vertex
// buffer under this lock.
ITEMPAINT_EXPORT std::mutex& ItemPaintDrawLock();

// Marks the media players ready for use; 1 when already marked, else 0.
ITEMPAINT_EXPORT int EnableMediaPlayers();
ITEMPAINT_EXPORT bool MediaPlayersEnabled();
