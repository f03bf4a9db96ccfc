// What the view asks of the X keyboard beside Qt's key events.
#pragma once

namespace walllink {

// Scroll Lock's indicator; off where there is no X display.
bool ScrollLockState();

}  // namespace walllink
