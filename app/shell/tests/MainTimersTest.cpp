// The main window's timers on a clock of the test's: the ids and periods, what
// each tick runs, the idle pointer on an X server, the daily restart and the
// run-time marquee.
#include <QCursor>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <ctime>

#include "MainTimers.h"
#include "ShellTestEnv.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

using namespace lt::shell;

namespace {

// Drives CMainTimers with a tick count and a wall clock kept in two globals, so idle time, run
// time and time of day move only when a test moves them. Make builds the object and stops its real
// timers; the tests then call OnTimer themselves and count what the hooks were asked to do. The
// two clocks are independent: the daily restart is tested by moving the wall time, the idle
// pointer and the run time by moving the ticks. Marquee needs neither clock.
uint32_t g_tick = 0;
int64_t g_wall = 0;
uint32_t TestTick() {
    return g_tick;
}
int64_t TestWall() {
    return g_wall;
}

class MainTimersTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // With the zone set to UTC, the restart hour in the settings and the UTC seconds made by
        // At mean the same time of day.
        qputenv("TZ", "UTC");
        tzset();
        g_tick = 1000;
        g_wall = At(12, 0, 0);
        lt::SetClockSource({&TestTick, &TestWall});
        m_owner = std::make_unique<QWidget>();
        m_owner->resize(300, 200);
    }
    void TearDown() override {
        m_owner.reset();
        // The globals outlive the test, so its clock is taken out again here, once the owner
        // widget is gone.
        lt::SetClockSource({});
        ShellTest::TearDown();
    }
    static int64_t At(int h, int m, int s) {
        return QDateTime(QDate(2026, 12, 28), QTime(h, m, s), Qt::UTC).toSecsSinceEpoch();
    }
    // The timers' own ticks are not waited for: each test drives them.
    CMainTimers* Make(CMainTimers::SHooks hooks) {
        // The caller owns the result and holds it in a unique_ptr, so it goes before m_owner does.
        // The timers are stopped because tests that run the event loop would otherwise get extra
        // ticks.
        auto* t = new CMainTimers(m_config, m_owner.get(), std::move(hooks));
        for (int id : {kTimerCards, kTimerBackup, kTimerTimedCmds, kTimerClients, kTimerRunTime})
            t->Timer(id)->stop();
        return t;
    }

    CZk4Config m_config;
    std::unique_ptr<QWidget> m_owner;
};

TEST_F(MainTimersTest, OneTimerPerIdGoneWithTheObject) {
    auto* timers = new CMainTimers(m_config, m_owner.get(), {});
    const std::pair<int, int> periods[] = {
        {1000, 200}, {1001, 60000}, {1002, 3000}, {1003, 8000}, {1005, 400}};
    for (auto [id, ms] : periods) {
        QTimer* t = timers->Timer(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_EQ(t->interval(), ms);
        EXPECT_TRUE(t->isActive());
    }
    // The ids have a gap at 1004, for which there is no timer.
    EXPECT_EQ(timers->Timer(1004), nullptr);
    // A QPointer turns null when its object is destroyed. The owner widget is still alive at that
    // point, so the timers must have gone with CMainTimers and not with their parent.
    QPointer<QTimer> one = timers->Timer(1000);
    delete timers;
    EXPECT_TRUE(one.isNull());
    EXPECT_TRUE(m_owner->findChildren<QTimer*>().isEmpty());
}

TEST_F(MainTimersTest, EachTickRunsItsWork) {
    std::map<std::string, int> ran;
    CMainTimers::SHooks hooks;
    hooks.detectorTick = [&] { ++ran["detector"]; };
    hooks.sendingCardWatch = [&] { ++ran["watch"]; };
    hooks.pollSensors = [&] { ++ran["poll"]; };
    hooks.backup = [&] { ++ran["backup"]; };
    hooks.timedCommands = [&] { ++ran["timed"]; };
    hooks.reconnectClients = [&] { ++ran["clients"]; };
    std::unique_ptr<CMainTimers> timers(Make(hooks));

    m_config.SetIsUseSendCard(0);
    m_config.SetIsAutoBackup(0);
    lt::output::PlaybackValues().framePeriodMs = 40.f;
    // At 40 ms one tick in 25 polls, so 50 ticks give 2 polls. The card watch and the backup stay
    // at 0 because their settings are off.
    for (int i = 0; i < 50; ++i) timers->OnTimer(kTimerCards);
    timers->OnTimer(kTimerBackup);
    EXPECT_EQ(ran["detector"], 50);
    EXPECT_EQ(ran["watch"], 0);
    EXPECT_EQ(ran["poll"], 2);  // every 25 ticks at 40 ms
    EXPECT_EQ(ran["backup"], 0);

    m_config.SetIsUseSendCard(1);
    m_config.SetIsAutoBackup(1);
    lt::output::PlaybackValues().framePeriodMs = 500.f;
    // The count goes on from 50 to 60. At 500 ms one tick in 5 polls, so these ten add 2 to the 2
    // polls before.
    for (int i = 0; i < 10; ++i) timers->OnTimer(kTimerCards);
    timers->OnTimer(kTimerBackup);
    timers->OnTimer(kTimerTimedCmds);
    timers->OnTimer(kTimerClients);
    // An id without a timer runs no hook. The count of 60 below also shows that only the
    // kTimerCards ticks are counted, 50 + 10.
    timers->OnTimer(1004);
    EXPECT_EQ(timers->TickCount(), 60u);
    EXPECT_EQ(ran["watch"], 10);
    EXPECT_EQ(ran["poll"], 4);  // and every 5 at 500 ms
    EXPECT_EQ(ran["backup"], 1);
    EXPECT_EQ(ran["timed"], 1);
    EXPECT_EQ(ran["clients"], 1);
    // The playback values are shared beyond this test, so the period is set back to the 40 ms used
    // above.
    lt::output::PlaybackValues().framePeriodMs = 40.f;

    EXPECT_EQ(CMainTimers::PollEvery(40.f), 25);
    // One second holds only 2 periods of 500 ms and 1 of 1000 ms, but the result doesn't go below
    // 5.
    EXPECT_EQ(CMainTimers::PollEvery(500.f), 5);
    EXPECT_EQ(CMainTimers::PollEvery(1000.f), 5);
    // 1000 / 16.67 is about 59.99, so the 60 shows rounding; cutting off would give 59.
    EXPECT_EQ(CMainTimers::PollEvery(16.67f), 60);
}

TEST_F(MainTimersTest, DailyRestartOnceInItsWindow) {
    SYSTEMTIME at;
    at.wHour = 8;
    m_config.SetMonitorRebootTime(at);
    m_config.SetIsMonitorReboot(1);
    struct SCase {
        int64_t start;
        int restarts;
    } cases[] = {{At(7, 59, 50), 1}, {At(8, 0, 20), 0}};
    // The first case passes 8:00:00 after ten seconds and restarts once. The second starts 20
    // seconds past the hour, outside the window, and has to stay quiet rather than catch up.
    for (const SCase& c : cases) {
        int restarts = 0;
        int64_t firstAt = 0;
        CMainTimers::SHooks hooks;
        hooks.restartSoftware = [&] {
            // Only the first call's time is kept, but each call is counted, so a repeat within the
            // window would make the count 2 or more.
            if (!restarts++) firstAt = g_wall;
        };
        g_wall = c.start;
        // Each case gets a new object, so a restart remembered from the first can't be what keeps
        // the second quiet.
        std::unique_ptr<CMainTimers> timers(Make(hooks));
        // Ten minutes of 200 ms ticks.
        for (int i = 0; i < 3000; ++i) {
            timers->OnTimer(kTimerCards);
            // Five ticks of 200 ms make one second of wall time, so 3000 ticks cover 600 seconds.
            if (i % 5 == 4) ++g_wall;
        }
        EXPECT_EQ(restarts, c.restarts);
        if (c.restarts) {
            EXPECT_GE(firstAt, At(8, 0, 0));
            EXPECT_LE(firstAt, At(8, 0, 15));
        }
    }
}

TEST(Marquee, MovesTwoAndWraps) {
    QString text;
    for (int i = 0; i < 80; ++i) text += QChar(u'A' + i % 26);
    int pos = 0;
    std::vector<QString> shown;
    // The position moves by 2 before the text is cut, so call i shows the text from 2 * (i + 1).
    // Call 12 starts at 26, the last start with a full 54 characters (26 + 54 = 80). Call 38
    // starts at 78 with two left, and call 39 reaches 80, the length, and goes back to 0.
    for (int i = 0; i < 41; ++i) shown.push_back(CMainTimers::Marquee(text, pos));
    EXPECT_EQ(shown[0], text.mid(2, 54));
    EXPECT_EQ(shown[0].size(), 54);
    EXPECT_EQ(shown[12], text.mid(26, 54));
    EXPECT_EQ(shown[38], text.mid(78));   // fewer at the end
    EXPECT_EQ(shown[39], text.left(54));  // the 40th tick starts over
    EXPECT_EQ(shown[40], text.mid(2, 54));
}

TEST_F(MainTimersTest, RunTimeFromTheTimersStart) {
    std::vector<QString> shown;
    CMainTimers::SHooks hooks;
    hooks.showRunTime = [&](const QString& s) { shown.push_back(s); };
    std::unique_ptr<CMainTimers> timers(Make(hooks));
    timers->OnTimer(kTimerRunTime);
    ASSERT_EQ(shown.size(), 1u);
    // The first tick has already moved the marquee by 2, so the text is compared from its third
    // character.
    EXPECT_EQ(shown[0], CMainTimers::RunTimeText(0).mid(2, kMarqueeWidth));
    EXPECT_TRUE(CMainTimers::RunTimeText(0).startsWith(QString(16, u' ')));
    // 3661 seconds are 3600 + 60 + 1, one of each unit.
    EXPECT_TRUE(CMainTimers::RunTimeText(3661).endsWith(QStringLiteral(" 01:01:01 ")));
    // Hours go on past a day.
    g_tick += 25u * 3600 * 1000;
    // The tick count has just moved by 90,000,000 ms, which still fits its 32 bits.
    shown.clear();
    // The text moves 2 characters per tick, so the time may be cut off in a single frame. Forty
    // ticks let it pass through, and it has to be whole in at least one.
    for (int i = 0; i < 40; ++i) timers->OnTimer(kTimerRunTime);
    bool seen = false;
    for (const QString& s : shown) seen = seen || s.contains(QStringLiteral("25:00:00"));
    EXPECT_TRUE(seen);
}

TEST_F(MainTimersTest, IdlePointerHidesAtTheCornerAndComesBack) {
    if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
    m_config.SetAutoHideMouse(1);
    m_owner->move(100, 80);
    m_owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_owner.get()));
    const QPoint start(150, 120);
    QCursor::setPos(start);
    // The X server moves the pointer in its own time. The timers are made only once it rests at
    // start, the place it has to return to.
    ASSERT_TRUE(lt::test::WaitFor([&] { return QCursor::pos() == start; }));
    std::unique_ptr<CMainTimers> timers(Make({}));
    const QRect client(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size());
    // The corner lies just outside the client area: from x 100 and 300 wide it is 400, where
    // QRect::right() would give 399.
    const QPoint corner(client.x() + client.width(), client.y() + client.height());

    auto tick = [&](uint32_t ms) {
        g_tick += ms;
        timers->OnTimer(kTimerCards);
    };
    // The idle limit is exclusive: 15000 + 15000 = 30000 ms leaves the pointer alone, and the tick
    // at 30200 hides it.
    tick(15000);
    tick(15000);  // exactly 30 s: not yet
    EXPECT_FALSE(timers->CursorHidden());
    tick(200);
    EXPECT_TRUE(timers->CursorHidden());
    ASSERT_TRUE(lt::test::WaitFor([&] { return QCursor::pos() == corner; }));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    // Standing at the corner is the park, not a move.
    tick(200);
    tick(200);
    EXPECT_TRUE(timers->CursorHidden());
    // A real move brings it back where it was.
    QCursor::setPos(corner - QPoint(40, 30));
    ASSERT_TRUE(lt::test::WaitFor([&] { return QCursor::pos() == corner - QPoint(40, 30); }));
    tick(200);
    EXPECT_FALSE(timers->CursorHidden());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // The pointer returns to where it stood before it was parked, not to where the move left it.
    EXPECT_TRUE(lt::test::WaitFor([&] { return QCursor::pos() == start; }));

    // Without auto hide it never hides.
    m_config.SetAutoHideMouse(0);
    // 60000 ms is twice the idle limit, so only the setting can keep the pointer visible.
    tick(60000);
    tick(200);
    EXPECT_FALSE(timers->CursorHidden());
}

}  // namespace
