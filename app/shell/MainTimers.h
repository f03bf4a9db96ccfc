// The main window's periodic work: one timer per id, what each tick runs,
// the idle-cursor rule and the daily restart check after every tick. The
// window hands in what each tick does; an empty function does nothing.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class QTimer;
class QWidget;
class CZk4Config;

namespace lt::shell {

constexpr int kTimerCards = 1000;      // 200 ms: card monitoring, sending-card watch, sensor poll
constexpr int kTimerBackup = 1001;     // 60 s: automatic backup
constexpr int kTimerTimedCmds = 1002;  // 3 s: timed commands
constexpr int kTimerClients = 1003;    // 8 s: clients-centre reconnection
constexpr int kTimerRunTime = 1005;    // 400 ms: daemon heartbeat and run-time marquee

// Idle time after which the pointer is hidden.
constexpr uint32_t kCursorIdleMs = 30000;
// Characters of the run-time text shown at once.
constexpr int kMarqueeWidth = 54;

class CMainTimers : public QObject {
public:
    struct SHooks {
        std::function<void()> detectorTick;  // the card-state detector's timer
        std::function<void()> sendingCardWatch;
        std::function<void()> pollSensors;  // with the card-state detector paused
        std::function<void()> backup;
        std::function<void()> timedCommands;
        std::function<void()> reconnectClients;
        std::function<void()> restartSoftware;  // without asking
        std::function<void()> daemonHeartbeat;  // the four registration texts
        std::function<void(const QString&)> showRunTime;
    };

    // window: whose client area the idle pointer is parked at.
    CMainTimers(const CZk4Config& config, QWidget* window, SHooks hooks);
    ~CMainTimers() override;

    // What a tick of the id runs; the timers call it.
    void OnTimer(int id);

    QTimer* Timer(int id) const;
    uint32_t TickCount() const { return m_ticks; }
    bool CursorHidden() const { return m_hidden; }
    // Ticks of timer 1000 between sensor polls for a frame period.
    static int PollEvery(float framePeriodMs);
    // 16 blanks, the "IDS_SOFT_RUNTIME" text and hh:mm:ss (hours past 24).
    static QString RunTimeText(int64_t seconds);
    // Moves the marquee 2 characters on (back to 0 at the end) and gives the
    // part shown.
    static QString Marquee(const QString& text, int& position);

private:
    void Preamble();
    void IdleCursor();
    void DailyRestart();
    void RunTime();

    const CZk4Config& m_config;
    QWidget* m_window;
    SHooks m_hooks;
    std::map<int, QTimer*> m_timers;
    uint32_t m_start;
    uint32_t m_ticks = 0;
    int m_marquee = 0;
    bool m_armed = false;
    // Idle pointer.
    QRect m_client;
    QPoint m_lastPos;
    uint32_t m_lastMove;
    uint32_t m_now;
    bool m_hidden = false;
    QPoint m_saved;
};

}  // namespace lt::shell
