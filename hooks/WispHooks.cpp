// The exports, and what the library does when it enters and leaves a process.
#include "wisphooks/WispHooks.h"

#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "Log.h"
#include "Prefs.h"
#include "SharedSection.h"
#include "Watcher.h"
#include "XErrors.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

using namespace wisphooks;

namespace {

constexpr char kCopyRectAtom[] = "WispHooks.CopyRect.WindowPos";
constexpr char kPopUpMenuAtom[] = "WispHooks.PopUpMenu.Selected";
constexpr char kDeferredMessage[] = "WispHooks.Deferred.UpdateMessage";

std::atomic<WispHooksPrompter> g_prompter{nullptr};

uint32_t Pid() {
    return uint32_t(getpid());
}

bool Gone(uint32_t pid) {
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool Mine(uint32_t pid) {
    return pid == Pid();
}

std::string DisplayName() {
    const char* name = std::getenv("DISPLAY");
    return name ? name : "";
}

// The atoms every process shares: the two property names, the deferred
// update message and the type of posted messages.
bool AddAtoms() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    char* names[] = {const_cast<char*>(kCopyRectAtom), const_cast<char*>(kPopUpMenuAtom),
                     const_cast<char*>(kDeferredMessage), const_cast<char*>("WispHooks.Message")};
    Atom atoms[4] = {};
    const bool ok = XInternAtoms(d, names, 4, False, atoms) != 0;
    XCloseDisplay(d);
    return ok;
}

class Library {
public:
    Library() {
        Watcher::StartClock();
        // Built first, so it outlives this object at the process's end.
        Watcher::Instance();
        Section().Open(DisplayName());
        Section().ClearHooksOf(Gone);
        if (!AddAtoms()) {
            qCWarning(lcHooks, "no X display: the switches stay off");
            return;
        }
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (!m_key.Open(exe)) {
            qCWarning(lcHooks, "the settings key cannot be opened or made: the switches stay off");
            return;
        }
        m_prefs = m_key.Read();
        m_open = true;
        Watcher::SetPrefs(m_prefs);
    }
    ~Library() {
        Watcher::Instance().Stop();
        // The hooks of this process ended with its event thread.
        Section().ClearHooksOf(Mine);
        if (m_open) m_key.Write(m_prefs);
        Section().Close();
    }

private:
    PrefsKey m_key;
    Prefs m_prefs;
    bool m_open = false;
};

Library g_library;

// Installs or removes a hook whose word names the process that runs it. A
// hook of another process is not this one's to remove.
int32_t SwitchHook(Word word, Feature feature, bool on) {
    SharedSection& s = Section();
    const uint32_t owner = s.Get(word);
    if (on) {
        if (owner != 0) return 1;
        if (!Watcher::Instance().Enable(feature, true)) return 0;
        s.Set(word, Pid());
        return 1;
    }
    if (owner == 0) return 1;
    if (!Mine(owner) || !Watcher::Instance().Enable(feature, false)) return 0;
    s.Set(word, 0);
    return 1;
}

int32_t Report(Word hook, Feature feature, Word windowWord, Word messageWord, uint32_t window, int32_t on,
               uint32_t message) {
    Section().Set(messageWord, message);
    const int32_t done = SwitchHook(hook, feature, on != 0);
    if (done) Section().Set(windowWord, on ? window : 0);
    return done;
}

void RemoveProperties() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    QuietErrors(d, true);
    const Atom copyRect = XInternAtom(d, kCopyRectAtom, True), popUp = XInternAtom(d, kPopUpMenuAtom, True);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            if (copyRect != None) XDeleteProperty(d, children[i], copyRect);
            if (popUp != None) XDeleteProperty(d, children[i], popUp);
        }
        if (children) XFree(children);
    }
    XSync(d, False);
    QuietErrors(d, false);
    XCloseDisplay(d);
}

}  // namespace

extern "C" {

int32_t SetHook(uint32_t server, uint32_t updateMessage, uint32_t copyRectMessage, uint32_t mouseMessage) {
    SharedSection& s = Section();
    if (server == 0 || s.Get(kServerWindow) != 0) return 0;
    // The three window hooks are one watch of the display on X.
    if (!Watcher::Instance().Enable(kWindows, true)) {
        SetKeyboardFilterHook(0);
        SetMouseFilterHook(0);
        return 0;
    }
    s.Set(kCallWndProcHook, Pid());
    s.Set(kGetMessageHook, Pid());
    s.Set(kMsgFilterHook, Pid());
    s.Set(kUpdateMessage, updateMessage);
    s.Set(kCopyRectMessage, copyRectMessage);
    s.Set(kMouseMessage, mouseMessage);
    s.Set(kServerWindow, server);
    return 1;
}

int32_t UnSetHook(uint32_t server) {
    RemoveProperties();
    SetKeyboardFilterHook(0);
    SetMouseFilterHook(0);
    if (server == 0) {
        if (WispHooksPrompter prompt = g_prompter.load()) prompt("Window pointer is null", "Message");
        // Window 0 is never the server window.
        return 0;
    }
    SharedSection& s = Section();
    if (server != s.Get(kServerWindow)) return 0;
    bool all = true;
    for (Word w : {kCallWndProcHook, kGetMessageHook, kMsgFilterHook}) {
        const uint32_t owner = s.Get(w);
        if (owner != 0 && !Mine(owner)) all = false;
    }
    if (all && Mine(s.Get(kCallWndProcHook)) && !Watcher::Instance().Enable(kWindows, false)) all = false;
    if (all) {
        s.Set(kCallWndProcHook, 0);
        s.Set(kGetMessageHook, 0);
        s.Set(kMsgFilterHook, 0);
    }
    if (!SwitchHook(kMouseShowHook, kMouseShow, false)) all = false;
    if (all) s.Set(kServerWindow, 0);
    return all ? 1 : 0;
}

int32_t SetKeyboardFilterHook(int32_t on) {
    return SwitchHook(kKeyboardFilterHook, kKeyboardFilter, on != 0);
}

int32_t SetMouseFilterHook(int32_t on) {
    return SwitchHook(kMouseFilterHook, kMouseFilter, on != 0);
}

int32_t SetKeyboardPriorityLLHook(uint32_t window, int32_t on, uint32_t message) {
    return Report(kKeyboardLLReportHook, kKeyboardLL, kKeyboardWindow, kKeyboardReportMessage, window, on,
                  message);
}

int32_t SetMousePriorityLLHook(uint32_t window, int32_t on, uint32_t message) {
    return Report(kMouseLLReportHook, kMouseLL, kMouseWindow, kMouseReportMessage, window, on, message);
}

int32_t SetKeyboardPriorityHook(uint32_t window, int32_t on, uint32_t message) {
    return Report(kKeyboardReportHook, kKeyboardAll, kKeyboardWindow, kKeyboardReportMessage, window, on,
                  message);
}

int32_t SetMousePriorityHook(uint32_t window, int32_t on, uint32_t message) {
    return Report(kMouseReportHook, kMouseAll, kMouseWindow, kMouseReportMessage, window, on, message);
}

int32_t StartMouseShowHook(int32_t value) {
    Section().Set(kMouseShowValue, uint32_t(value));
    if (!SwitchHook(kMouseShowHook, kMouseShow, false)) return 0;
    return SwitchHook(kMouseShowHook, kMouseShow, true);
}

uint32_t TimeOfNoMouse(void) {
    SharedSection& s = Section();
    const uint32_t now = Watcher::ClockMs();
    s.Set(kLastIdleQuery, now);
    return now - s.Get(kLastMouseTime);
}

void SetWispHooksPrompter(WispHooksPrompter prompter) {
    g_prompter = prompter;
}

}  // extern "C"
