/*
 * Asks the X server for the Scroll Lock indicator anew on each call and keeps no state between
 * calls.
 */
#include "SessionKeyboard.h"

#include <QGuiApplication>

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace walllink {

bool ScrollLockState() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    const Atom name = XInternAtom(display, "Scroll Lock", False);
    Bool on = False;
    // A keyboard without an indicator of that name counts as off.
    if (!XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr)) return false;
    return on;
}

}  // namespace walllink
