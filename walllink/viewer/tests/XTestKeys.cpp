#include "XTestKeys.h"

// Last: Xlib's macros would rewrite Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

bool PressCodes(const QStringList& steps) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    for (const QString& step : steps) {
        XTestFakeKeyEvent(d, step.chopped(1).toUInt(), step.endsWith(QLatin1Char('+')), 0);
        XSync(d, False);
    }
    XCloseDisplay(d);
    return true;
}
