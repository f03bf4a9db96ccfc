// The event thread of a process: one X connection of its own on which the
// window, input and filter hooks run. The exports hand it tasks and wait for
// their answers; it never waits on them.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

#include "Prefs.h"

// Xlib's macros (None, Bool, Status) stay out of the files that include this.
struct _XDisplay;
union _XEvent;

namespace wisphooks {

enum Feature : int {
    kWindows,  // window, paint and pointer reports to the server window
    kKeyboardFilter,
    kMouseFilter,
    kKeyboardLL,  // local key events to the keyboard report window
    kMouseLL,
    kKeyboardAll,  // every key event that reaches a client
    kMouseAll,
    kMouseShow,  // stamps the time of every mouse event
    kFeatureCount
};

class Watcher {
public:
    static Watcher& Instance();
    ~Watcher();

    // Switches a feature on the event thread (started when needed): 1 when
    // done, 0 when it failed or the thread cannot be had.
    int Enable(Feature feature, bool on);
    // Stops the thread; its X connection, and with it every grab, ends.
    void Stop();

    // The switches of this process and its clock (milliseconds since load).
    static void SetPrefs(const Prefs& prefs);
    static uint32_t ClockMs();
    static void StartClock();

private:
    Watcher() = default;
    bool StartLocked();
    void Run();
    void RunTasks();
    void Handle(_XEvent& e);

    int Switch(Feature feature, bool on);
    bool WatchWindows(bool on);
    bool Grab(bool keyboard, bool on);
    void UpdateRawSelection();
    void RefreshDevices();
    void Track(unsigned long window);
    void Forget(unsigned long window);

    void OnRaw(int type, int device, int detail);
    void OnDamage(unsigned long window, unsigned long damage);
    void Post(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
    void ReportRect(long left, long top, long right, long bottom);
    void ReportWindow(unsigned long window);
    unsigned long FocusedWindow();
    unsigned long WindowUnderPointer();

    struct Top {
        unsigned long damage = 0;
        int x = 0, y = 0, width = 0, height = 0, border = 0;
        bool mapped = false;
    };

    std::mutex m_life;  // start and stop
    std::thread m_thread;
    int m_wake = -1;
    std::mutex m_mutex;  // the tasks
    struct Task {
        Feature feature;
        bool on;
        std::shared_ptr<std::promise<int>> answer;
    };
    std::deque<Task> m_tasks;
    bool m_quit = false;
    bool m_dead = false;

    // The event thread's own.
    _XDisplay* m_d = nullptr;
    unsigned long m_root = 0;
    unsigned long m_messageAtom = 0;
    unsigned long m_parts = 0;
    int m_xiOpcode = 0, m_damageEvent = 0, m_fixesEvent = 0;
    bool m_on[kFeatureCount] = {};
    std::unordered_map<unsigned long, Top> m_tops;
    std::unordered_map<int, bool> m_local;  // slave device id: local
    std::set<int> m_grabbed[2];             // keyboard, pointer
    unsigned long m_cursorSerial = 0;
};

}  // namespace wisphooks
