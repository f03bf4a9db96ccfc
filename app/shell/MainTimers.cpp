#include "MainTimers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cmath>

#include "ltapp/output/FrameReceiver.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

CMainTimers::CMainTimers(const CZk4Config& config, QWidget* window, SHooks hooks)
    : QObject(window), m_config(config), m_window(window), m_hooks(std::move(hooks)) {
    m_start = lt::Tick();
    m_lastMove = m_now = m_start;
    m_lastPos = QCursor::pos();
    const std::pair<int, int> periods[] = {{kTimerCards, 200},
                                           {kTimerBackup, 60000},
                                           {kTimerTimedCmds, 3000},
                                           {kTimerClients, 8000},
                                           {kTimerRunTime, 400}};
    for (auto [id, ms] : periods) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::number(id));
        connect(t, &QTimer::timeout, this, [this, id = id] { OnTimer(id); });
        t->start(ms);
        m_timers[id] = t;
    }
}

CMainTimers::~CMainTimers() {
    if (m_hidden) QGuiApplication::restoreOverrideCursor();
}

QTimer* CMainTimers::Timer(int id) const {
    auto it = m_timers.find(id);
    return it == m_timers.end() ? nullptr : it->second;
}

int CMainTimers::PollEvery(float framePeriodMs) {
    const int n = framePeriodMs > 0 ? int(std::lround(1000.0 / framePeriodMs)) : 5;
    return n < 5 ? 5 : n;
}

QString CMainTimers::RunTimeText(int64_t s) {
    return QString(16, u' ') + lt::ui::LoadLangString(QStringLiteral("IDS_SOFT_RUNTIME")) +
           QStringLiteral(" %1:%2:%3 ")
               .arg(s / 3600, 2, 10, QLatin1Char('0'))
               .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
               .arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString CMainTimers::Marquee(const QString& text, int& position) {
    position += 2;
    if (position >= text.size()) position = 0;
    return text.mid(position, kMarqueeWidth);
}

void CMainTimers::OnTimer(int id) {
    Preamble();
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (id) {
        case kTimerCards: {
            run(m_hooks.detectorTick);
            ++m_ticks;
            const int n = PollEvery(lt::output::PlaybackValues().framePeriodMs.load());
            if (m_config.IsUseSendCard()) run(m_hooks.sendingCardWatch);
            if (m_ticks % uint32_t(n) == 0) run(m_hooks.pollSensors);
            break;
        }
        case kTimerBackup:
            if (m_config.IsAutoBackup()) run(m_hooks.backup);
            break;
        case kTimerTimedCmds:
            run(m_hooks.timedCommands);
            break;
        case kTimerClients:
            run(m_hooks.reconnectClients);
            break;
        case kTimerRunTime:
            run(m_hooks.daemonHeartbeat);
            RunTime();
            break;
        default:
            break;
    }
    DailyRestart();
}

void CMainTimers::Preamble() {
    const QPoint pos = QCursor::pos();
    if (m_window) m_client = QRect(m_window->mapToGlobal(QPoint(0, 0)), m_window->size());
    const uint32_t now = lt::Tick();
    if (!m_config.IsAutoHideMouse()) {
        m_lastPos = pos;
        m_lastMove = m_now = now;
        return;
    }
    // The park at the corner is this rule's own move, not the user's.
    const QPoint corner(m_client.x() + m_client.width(), m_client.y() + m_client.height());
    if (pos != m_lastPos && pos != corner) {
        m_lastPos = pos;
        m_lastMove = now;
    }
    m_now = now;
    IdleCursor();
}

void CMainTimers::IdleCursor() {
    const uint32_t idle = m_now - m_lastMove;
    if (idle > kCursorIdleMs && !m_hidden) {
        m_saved = QCursor::pos();
        QCursor::setPos(m_client.x() + m_client.width(), m_client.y() + m_client.height());
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        m_hidden = true;
    } else if (idle <= kCursorIdleMs && m_hidden) {
        QGuiApplication::restoreOverrideCursor();
        QCursor::setPos(m_saved);
        m_hidden = false;
    }
}

void CMainTimers::DailyRestart() {
    if (!m_config.IsMonitorReboot()) return;
    const SYSTEMTIME at = m_config.GetMonitorRebootTime();
    const int32_t e = at.wHour * 3600 + at.wMinute * 60 + at.wSecond;
    const int32_t t = lt::LocalMinutesOfDay() * 60 + lt::LocalSecond();
    if (t < e)
        m_armed = true;
    else if (t <= e + 15 && m_armed && m_hooks.restartSoftware) {
        // One restart: the window's ticks go on while it shuts down.
        m_armed = false;
        m_hooks.restartSoftware();
    }
}

void CMainTimers::RunTime() {
    const QString shown = Marquee(RunTimeText(int64_t((lt::Tick() - m_start) / 1000)), m_marquee);
    if (m_hooks.showRunTime) m_hooks.showRunTime(shown);
}

}  // namespace lt::shell
