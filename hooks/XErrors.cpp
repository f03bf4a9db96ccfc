#include "XErrors.h"

#include <mutex>
#include <set>

#include <X11/Xlib.h>

namespace wisphooks {

namespace {

// Lives to the process's very end: connections close in other objects'
// destructors.
struct State {
    std::mutex mutex;
    std::set<Display*> quiet;
    XErrorHandler previous = nullptr;
};

State& Errors() {
    static State* state = new State;
    return *state;
}

int OnError(Display* d, XErrorEvent* e) {
    State& s = Errors();
    XErrorHandler previous = nullptr;
    {
        std::lock_guard lock(s.mutex);
        if (s.quiet.count(d)) return 0;
        previous = s.previous;
    }
    return previous ? previous(d, e) : 0;
}

}  // namespace

void QuietErrors(Display* display, bool on) {
    State& s = Errors();
    std::lock_guard lock(s.mutex);
    if (on) {
        if (!s.previous) s.previous = XSetErrorHandler(OnError);
        s.quiet.insert(display);
    } else {
        s.quiet.erase(display);
    }
}

}  // namespace wisphooks
