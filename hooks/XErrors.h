#pragma once

struct _XDisplay;

namespace wisphooks {

// Errors on the library's own connections are expected (a window gone before
// its request arrived) and are dropped; those of the host's connections go
// to the handler the host had.
void QuietErrors(_XDisplay* display, bool on);

}  // namespace wisphooks
