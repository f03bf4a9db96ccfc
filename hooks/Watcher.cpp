#include "Watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include "Log.h"
#include "SharedSection.h"
#include "XErrors.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

namespace wisphooks {

namespace {

Prefs g_prefs;
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

constexpr auto kAnswerTimeout = std::chrono::seconds(5);

long Clamp16(long v) {
    return std::clamp(v, -32767L, 32767L);
}

std::atomic<bool> g_broken{false};

// Instead of Xlib's exit: the thread ends, the host goes on.
void OnIoError(Display*, void*) {
    g_broken = true;
}

void SetMask(std::vector<unsigned char>& mask, int event) {
    if (size_t(XIMaskLen(event)) > mask.size()) mask.resize(size_t(XIMaskLen(event)), 0);
    XISetMask(mask.data(), event);
}

}  // namespace

void Watcher::SetPrefs(const Prefs& prefs) {
    g_prefs = prefs;
}

void Watcher::StartClock() {
    g_start = std::chrono::steady_clock::now();
}

uint32_t Watcher::ClockMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - g_start).count());
}

Watcher& Watcher::Instance() {
    static Watcher watcher;
    return watcher;
}

Watcher::~Watcher() {
    Stop();
}

int Watcher::Enable(Feature feature, bool on) {
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> result = answer->get_future();
    {
        std::lock_guard life(m_life);
        if (!m_thread.joinable() && (!on || !StartLocked())) return on ? 0 : 1;
        std::lock_guard lock(m_mutex);
        if (m_dead) return 0;
        m_tasks.push_back({feature, on, answer});
    }
    const uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) != sizeof one) return 0;
    if (result.wait_for(kAnswerTimeout) != std::future_status::ready) {
        qCWarning(lcHooks, "the event thread did not answer");
        return 0;
    }
    return result.get();
}

bool Watcher::StartLocked() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        qCWarning(lcHooks, "cannot open the display");
        return false;
    }
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(d, "XInputExtension", &m_xiOpcode, &event, &error) ||
        XIQueryVersion(d, &major, &minor) != Success || major * 10 + minor < 22 ||
        !XDamageQueryExtension(d, &m_damageEvent, &error) ||
        !XFixesQueryExtension(d, &m_fixesEvent, &error)) {
        qCWarning(lcHooks, "the display lacks XInput 2.2, DAMAGE or XFIXES");
        XCloseDisplay(d);
        return false;
    }
    XFixesQueryVersion(d, &major, &minor);
    XDamageQueryVersion(d, &major, &minor);
    QuietErrors(d, true);
    XSetIOErrorExitHandler(d, OnIoError, nullptr);
    m_d = d;
    m_root = DefaultRootWindow(d);
    m_messageAtom = XInternAtom(d, "WispHooks.Message", False);
    m_parts = XFixesCreateRegion(d, nullptr, 0);
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::fill(std::begin(m_on), std::end(m_on), false);
    m_quit = m_dead = false;
    g_broken = false;
    RefreshDevices();
    UpdateRawSelection();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void Watcher::Stop() {
    std::lock_guard life(m_life);
    if (!m_thread.joinable()) return;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    const uint64_t one = 1;
    if (write(m_wake, &one, sizeof one) != sizeof one) qCWarning(lcHooks, "cannot wake the event thread");
    m_thread.join();
    if (!g_broken) {
        QuietErrors(m_d, false);
        XCloseDisplay(m_d);
    }
    m_d = nullptr;
    close(m_wake);
    m_wake = -1;
    m_tops.clear();
    m_local.clear();
    m_grabbed[0].clear();
    m_grabbed[1].clear();
}

void Watcher::Run() {
    const int fd = ConnectionNumber(m_d);
    for (;;) {
        RunTasks();
        {
            std::lock_guard lock(m_mutex);
            if (m_quit) break;
        }
        while (!g_broken && XPending(m_d) > 0) {
            XEvent e;
            XNextEvent(m_d, &e);
            Handle(e);
        }
        if (g_broken) break;
        XFlush(m_d);
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (XEventsQueued(m_d, QueuedAlready) == 0) poll(fds, 2, -1);
        uint64_t count = 0;
        if (fds[1].revents & POLLIN) (void)!read(m_wake, &count, sizeof count);
    }
    std::deque<Task> left;
    {
        std::lock_guard lock(m_mutex);
        m_dead = true;
        left.swap(m_tasks);
    }
    for (Task& task : left) task.answer->set_value(0);
    if (g_broken) qCWarning(lcHooks, "the X connection broke; the hooks ended");
}

void Watcher::RunTasks() {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task.answer->set_value(Switch(task.feature, task.on));
    }
}

int Watcher::Switch(Feature feature, bool on) {
    if (m_on[feature] == on) return 1;
    bool done = true;
    switch (feature) {
        case kWindows:
            done = WatchWindows(on);
            break;
        case kKeyboardFilter:
        case kMouseFilter:
            done = Grab(feature == kKeyboardFilter, on);
            break;
        default:
            break;
    }
    if (!done) return 0;
    m_on[feature] = on;
    UpdateRawSelection();
    XSync(m_d, False);
    return 1;
}

bool Watcher::WatchWindows(bool on) {
    if (!on) {
        XSelectInput(m_d, m_root, NoEventMask);
        XFixesSelectCursorInput(m_d, m_root, 0);
        for (auto& [window, top] : m_tops)
            if (top.damage) XDamageDestroy(m_d, top.damage);
        m_tops.clear();
        return true;
    }
    XSelectInput(m_d, m_root, SubstructureNotifyMask);
    XFixesSelectCursorInput(m_d, m_root, XFixesDisplayCursorNotifyMask);
    if (XFixesCursorImage* image = XFixesGetCursorImage(m_d)) {
        m_cursorSerial = image->cursor_serial;
        XFree(image);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_d, m_root, &root, &parent, &children, &count)) return false;
    for (unsigned i = 0; i < count; ++i) Track(children[i]);
    if (children) XFree(children);
    return true;
}

void Watcher::Track(unsigned long window) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(m_d, window, &a) || a.c_class == InputOnly) return;
    Top& top = m_tops[window];
    top.x = a.x;
    top.y = a.y;
    top.width = a.width;
    top.height = a.height;
    top.border = a.border_width;
    top.mapped = a.map_state != IsUnmapped;
    if (!top.damage) top.damage = XDamageCreate(m_d, window, XDamageReportNonEmpty);
}

void Watcher::Forget(unsigned long window) {
    // A destroyed window took its damage object with it.
    m_tops.erase(window);
}

void Watcher::RefreshDevices() {
    m_local.clear();
    const Atom xtest = XInternAtom(m_d, "XTEST Device", True);
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(m_d, XIAllDevices, &count);
    std::set<int> core;
    for (int i = 0; i < count; ++i) {
        const std::string name = info[i].name ? info[i].name : "";
        if (name == "Virtual core pointer" || name == "Virtual core keyboard") core.insert(info[i].deviceid);
    }
    for (int i = 0; i < count; ++i) {
        const XIDeviceInfo& dev = info[i];
        if (dev.use != XISlaveKeyboard && dev.use != XISlavePointer && dev.use != XIFloatingSlave) continue;
        bool isXtest = false;
        if (xtest != None) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XIGetProperty(m_d, dev.deviceid, xtest, 0, 1, False, AnyPropertyType, &type, &format, &items,
                              &after, &data) == Success) {
                isXtest = items > 0;
                if (data) XFree(data);
            }
        }
        m_local[dev.deviceid] = !(isXtest && core.count(dev.attachment));
    }
    if (info) XIFreeDeviceInfo(info);
}

bool Watcher::Grab(bool keyboard, bool on) {
    std::set<int>& grabbed = m_grabbed[keyboard ? 0 : 1];
    if (!on) {
        for (int id : grabbed) XIUngrabDevice(m_d, id, CurrentTime);
        grabbed.clear();
        return true;
    }
    int count = 0;
    XIDeviceInfo* info = XIQueryDevice(m_d, XIAllDevices, &count);
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        const XIDeviceInfo& dev = info[i];
        if (dev.use != (keyboard ? XISlaveKeyboard : XISlavePointer) || grabbed.count(dev.deviceid)) continue;
        auto known = m_local.find(dev.deviceid);
        if (known == m_local.end() || !known->second) continue;
        std::vector<unsigned char> bits;
        if (keyboard) {
            SetMask(bits, XI_KeyPress);
            SetMask(bits, XI_KeyRelease);
        } else {
            SetMask(bits, XI_ButtonPress);
            SetMask(bits, XI_ButtonRelease);
            SetMask(bits, XI_Motion);
        }
        XIEventMask mask{dev.deviceid, int(bits.size()), bits.data()};
        const Status s = XIGrabDevice(m_d, dev.deviceid, m_root, CurrentTime, None, XIGrabModeAsync,
                                      XIGrabModeAsync, False, &mask);
        if (s == GrabSuccess)
            grabbed.insert(dev.deviceid);
        else
            ok = false;
    }
    if (info) XIFreeDeviceInfo(info);
    if (!ok) {
        qCWarning(lcHooks, "a local %s is grabbed by another client", keyboard ? "keyboard" : "pointer");
        Grab(keyboard, false);
    }
    return ok;
}

void Watcher::UpdateRawSelection() {
    std::vector<unsigned char> raw;
    const bool keys = m_on[kWindows] || m_on[kKeyboardLL] || m_on[kKeyboardAll];
    const bool mouse = m_on[kWindows] || m_on[kMouseLL] || m_on[kMouseAll] || m_on[kMouseShow];
    if (keys) {
        SetMask(raw, XI_RawKeyPress);
        SetMask(raw, XI_RawKeyRelease);
    }
    if (mouse) {
        SetMask(raw, XI_RawButtonPress);
        SetMask(raw, XI_RawButtonRelease);
        SetMask(raw, XI_RawMotion);
    }
    // New devices join the local set (and the filters) as they come.
    SetMask(raw, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, int(raw.size()), raw.data()};
    XISelectEvents(m_d, m_root, &mask, 1);
}

void Watcher::Handle(XEvent& e) {
    if (e.type == GenericEvent && e.xcookie.extension == m_xiOpcode) {
        if (!XGetEventData(m_d, &e.xcookie)) return;
        if (e.xcookie.evtype == XI_HierarchyChanged) {
            RefreshDevices();
            for (int k = 0; k < 2; ++k)
                if (m_on[k == 0 ? kKeyboardFilter : kMouseFilter]) Grab(k == 0, true);
        } else if (e.xcookie.evtype >= XI_RawKeyPress && e.xcookie.evtype <= XI_RawMotion) {
            const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
            // Each event comes once from its slave and once more through its master.
            if (raw->deviceid == raw->sourceid) OnRaw(e.xcookie.evtype, raw->sourceid, raw->detail);
        }
        XFreeEventData(m_d, &e.xcookie);
        return;
    }
    if (e.type == m_damageEvent + XDamageNotify) {
        const auto& de = reinterpret_cast<const XDamageNotifyEvent&>(e);
        OnDamage(de.drawable, de.damage);
        return;
    }
    if (e.type == m_fixesEvent + XFixesCursorNotify) {
        m_cursorSerial = reinterpret_cast<const XFixesCursorNotifyEvent&>(e).cursor_serial;
        return;
    }
    if (!m_on[kWindows]) return;
    switch (e.type) {
        case CreateNotify:
            if (e.xcreatewindow.parent == m_root) Track(e.xcreatewindow.window);
            break;
        case DestroyNotify:
            Forget(e.xdestroywindow.window);
            break;
        case ReparentNotify:
            if (e.xreparent.parent == m_root)
                Track(e.xreparent.window);
            else
                Forget(e.xreparent.window);
            break;
        case MapNotify:
            if (auto it = m_tops.find(e.xmap.window); it != m_tops.end()) {
                it->second.mapped = true;
                ReportWindow(e.xmap.window);
            }
            break;
        case UnmapNotify:
            // What the window covered must be drawn again.
            if (auto it = m_tops.find(e.xunmap.window); it != m_tops.end() && it->second.mapped) {
                ReportWindow(e.xunmap.window);
                it->second.mapped = false;
            }
            break;
        case ConfigureNotify:
            if (auto it = m_tops.find(e.xconfigure.window); it != m_tops.end()) {
                Top& top = it->second;
                // The former rectangle goes at once, the new one as a report.
                if (top.mapped)
                    Post(Section().Get(kServerWindow), Section().Get(kUpdateMessage),
                         uint32_t(Clamp16(top.x) & 0xFFFF) | uint32_t(Clamp16(top.y) << 16),
                         uint32_t(Clamp16(long(top.x) + top.width + 2 * top.border) & 0xFFFF) |
                             uint32_t(Clamp16(long(top.y) + top.height + 2 * top.border) << 16));
                top.x = e.xconfigure.x;
                top.y = e.xconfigure.y;
                top.width = e.xconfigure.width;
                top.height = e.xconfigure.height;
                top.border = e.xconfigure.border_width;
                if (top.mapped) ReportWindow(e.xconfigure.window);
            }
            break;
        default:
            break;
    }
}

void Watcher::OnRaw(int type, int device, int detail) {
    const auto known = m_local.find(device);
    const bool local = known == m_local.end() || known->second;
    const SharedSection& s = Section();
    if (type == XI_RawKeyPress || type == XI_RawKeyRelease) {
        // A filtered key reaches no client, so no client's hook sees it.
        const bool reaches = !m_grabbed[0].count(device);
        if (m_on[kKeyboardLL] && local) Post(s.Get(kKeyboardWindow), s.Get(kKeyboardReportMessage), 0, 0);
        if (m_on[kKeyboardAll] && reaches) Post(s.Get(kKeyboardWindow), s.Get(kKeyboardReportMessage), 0, 0);
        if (type == XI_RawKeyRelease && m_on[kWindows] && reaches && g_prefs.keyPress)
            ReportWindow(FocusedWindow());
        return;
    }
    const bool reaches = !m_grabbed[1].count(device);
    if (m_on[kMouseShow]) Section().Set(kLastMouseTime, ClockMs());
    if (m_on[kMouseLL] && local) Post(s.Get(kMouseWindow), s.Get(kMouseReportMessage), 0, 0);
    const bool pressOrMove =
        type == XI_RawMotion || (type == XI_RawButtonPress && detail >= 1 && detail <= 3);
    if (m_on[kMouseAll] && reaches && pressOrMove)
        Post(s.Get(kMouseWindow), s.Get(kMouseReportMessage), 0, 0);
    if (!m_on[kWindows] || !reaches) return;
    if (type == XI_RawMotion) {
        Post(s.Get(kServerWindow), s.Get(kMouseMessage), uint32_t(m_cursorSerial), 0);
    } else if (type == XI_RawButtonRelease) {
        const bool report = (detail == 1 && g_prefs.lButtonUp) || (detail == 2 && g_prefs.mButtonUp) ||
                            (detail == 3 && g_prefs.rButtonUp);
        if (report) ReportWindow(WindowUnderPointer());
    }
}

void Watcher::OnDamage(unsigned long window, unsigned long damage) {
    // The update region: everything drawn since the last report.
    XDamageSubtract(m_d, damage, None, m_parts);
    const auto it = m_tops.find(window);
    if (it == m_tops.end()) return;
    if (!g_prefs.getUpdateRect) {
        ReportWindow(window);
        return;
    }
    int count = 0;
    XRectangle* rects = XFixesFetchRegion(m_d, m_parts, &count);
    const Top& top = it->second;
    for (int i = 0; i < count; ++i) {
        const long left = long(top.x) + top.border + rects[i].x, up = long(top.y) + top.border + rects[i].y;
        ReportRect(left, up, left + rects[i].width, up + rects[i].height);
    }
    if (rects) XFree(rects);
}

void Watcher::ReportRect(long left, long top, long right, long bottom) {
    const uint32_t wParam = uint32_t(Clamp16(left) & 0xFFFF) | uint32_t(Clamp16(top) << 16);
    const uint32_t lParam = uint32_t(Clamp16(right) & 0xFFFF) | uint32_t(Clamp16(bottom) << 16);
    Post(Section().Get(kServerWindow), Section().Get(kUpdateMessage), wParam, lParam);
}

void Watcher::ReportWindow(unsigned long window) {
    if (window == None) return;
    if (auto it = m_tops.find(window); it != m_tops.end()) {
        const Top& t = it->second;
        if (t.mapped)
            ReportRect(t.x, t.y, long(t.x) + t.width + 2 * t.border, long(t.y) + t.height + 2 * t.border);
        return;
    }
    // An inner window: where it lies on the screen now.
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = None;
    if (!XGetWindowAttributes(m_d, window, &a) || a.map_state != IsViewable ||
        !XTranslateCoordinates(m_d, window, m_root, 0, 0, &x, &y, &child))
        return;
    ReportRect(x - a.border_width, y - a.border_width, long(x) + a.width + a.border_width,
               long(y) + a.height + a.border_width);
}

unsigned long Watcher::FocusedWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_d, &focus, &revert);
    return focus == None || focus == PointerRoot || focus == m_root ? WindowUnderPointer() : focus;
}

unsigned long Watcher::WindowUnderPointer() {
    Window at = m_root, root = None, child = None;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned mask = 0;
    while (XQueryPointer(m_d, at, &root, &child, &rx, &ry, &x, &y, &mask) && child != None) at = child;
    return at == m_root ? None : at;
}

void Watcher::Post(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    if (window == 0) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = m_messageAtom;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(message);
    e.xclient.data.l[1] = long(wParam);
    e.xclient.data.l[2] = long(lParam);
    XSendEvent(m_d, window, False, NoEventMask, &e);
}

}  // namespace wisphooks
