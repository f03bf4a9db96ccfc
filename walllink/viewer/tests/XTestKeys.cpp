/*
 * Feeds key events and indicator state to the X server, each call over its own connection,
 * returning false if none opens.
 */
#include "XTestKeys.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool PressCodes(const QStringList& steps) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    for (const QString& step : steps) {
        // "108+" presses code 108; any other last character releases.
        XTestFakeKeyEvent(d, step.chopped(1).toUInt(), step.endsWith(QLatin1Char('+')), 0);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return true;
}

bool SetScrollLock(bool on) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Atom name = XInternAtom(d, "Scroll Lock", False);
    // Sets state only: a missing indicator is not created.
    const bool done = XkbSetNamedIndicator(d, name, True, on ? True : False, False, nullptr);
    XSync(d, False);
    XCloseDisplay(d);
    return done;
}
