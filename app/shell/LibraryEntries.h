// The libraries the main window fetches by entry point, one seam each, so
// that tests put fakes in their place.
#pragma once

#include "lt/hresult.h"

class IZk4ScreenSetup;
class ILedSysInfoDetector;

namespace lt::shell {

using ScreenSetupEntry = HRESULT (*)(IZk4ScreenSetup** out);
// GetZk4ScreenSetup unless a test set another.
ScreenSetupEntry& ScreenSetupEntryPoint();

// The administration library, or null when it cannot be had.
IZk4ScreenSetup* ScreenSetup();
// Its card-state detector, or null while it has none.
ILedSysInfoDetector* CardStateDetector();

}  // namespace lt::shell
