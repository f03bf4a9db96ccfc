#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <thread>

#include "DaemonFixture.h"
#include "DaemonLink.h"
#include "ltplatform/diag/Diag.h"
#include "ltsupport/LogCapture.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

using namespace lt::copydata;

namespace {

QByteArray Utf16(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

GUID Guid(uint8_t seed) {
    GUID g;
    g.Data1 = 0x01020304u * seed;
    g.Data2 = uint16_t(0x0506 * seed);
    g.Data3 = uint16_t(0x0708 * seed);
    for (int i = 0; i < 8; ++i) g.Data4[i] = uint8_t(seed + i);
    return g;
}

QString GuidHex(const GUID& g) {
    QByteArray b(16, 0);
    for (int i = 0; i < 4; ++i) b[i] = char(g.Data1 >> (8 * i));
    b[4] = char(g.Data2), b[5] = char(g.Data2 >> 8), b[6] = char(g.Data3), b[7] = char(g.Data3 >> 8);
    std::memcpy(b.data() + 8, g.Data4, 8);
    return QString::fromLatin1(b.toHex());
}

// ---------------------------------------------------------------------------
// Registration, relays and the bounds of the exchange

TEST_F(DaemonTest, RegistrationAndTheDaemonsBlocksAtTheMainProgram) {
    const QString home = m_root.filePath("main");
    WriteSettings(home, {.enLive = true});
    const qint64 pid = StartFakeMain(home);
    _tagAppMonitored* record = WaitRegistered(pid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->programPath, QFileInfo(LT_FAKE_MAIN).canonicalFilePath());
    EXPECT_EQ(record->programFolder, home + '/');
    EXPECT_EQ(record->timerId, CMainFrame::kFirstRecordTimer);
    EXPECT_EQ(m_frame->Records().size(), 1u);

    // "is_alive=TRUE" in 100 bytes with junk after its zero still resets the count.
    Order(pid, "stop");
    ASSERT_TRUE(Until([&] { return record->missedBeats >= 4; })) << Log().join('\n').toStdString();
    Order(pid, "junk-alive");
    ASSERT_TRUE(Until([&] { return !LogOf(pid, "did junk-alive").isEmpty(); }));
    EXPECT_LE(record->missedBeats, 1u);

    // A command: 38 + n bytes, the two GUIDs at 2 and 18, n at 34.
    const QByteArray doc = Utf16("<TdnCommand><Type>TideCmd_Play</Type></TdnCommand>");
    ASSERT_EQ(m_queue.PushIncoming(Guid(1), Guid(2), {}, reinterpret_cast<const uint8_t*>(doc.constData()),
                                   int32_t(doc.size())),
              S_OK);
    // The frame's messages: login record, play path, controller gone.
    QByteArray logon(274, 'L'), path(520, 'P');
    const GUID gone = Guid(3);
    EXPECT_EQ(m_frame->SendFrameMessage(kFrameRelayLogon, logon.constData(), 0), 0);
    EXPECT_EQ(m_frame->SendFrameMessage(kFrameRelayPlayPath, path.constData(), 0), 0);
    EXPECT_EQ(m_frame->SendFrameMessage(kFrameControllerGone, &gone, 0), 0);
    // No FTP player: the path for one has nowhere to go.
    EXPECT_EQ(m_frame->SendFrameMessage(kFrameRelayPlayPath, path.constData(), 1), E_FAIL);
    QString names;
    EXPECT_EQ(m_frame->SendFrameMessage(kFrameCollectPlayerNames, &names, 0), 0);
    EXPECT_EQ(names, "|");

    ASSERT_TRUE(Until([&] { return LogOf(pid, "block").size() >= 4; }));
    const QStringList blocks = LogOf(pid, "block");
    QByteArray length(4, 0);
    length[0] = char(doc.size());
    const QString expectHeader =
        "0000" + GuidHex(Guid(1)) + GuidHex(Guid(2)) + QString::fromLatin1(length.toHex());
    EXPECT_TRUE(
        blocks.contains(QStringLiteral("block 627 %1 %2 <TdnCommand><Type>TideCmd_Play</Type></TdnCommand>")
                            .arg(38 + doc.size())
                            .arg(expectHeader)))
        << blocks.join('\n').toStdString();
    EXPECT_TRUE(blocks.contains("block 629 274"));
    EXPECT_TRUE(blocks.contains("block 62a 520"));
    EXPECT_TRUE(blocks.contains("block 63d 18"));

    // The main program drops a block that announces more than it carries.
    const std::string window = WindowEndpointName(record->window);
    QByteArray overlong(38 + 4, 0);
    overlong[34] = 5;
    int64_t result = -1;
    ASSERT_EQ(Send(window, 0, 2, overlong.constData(), uint32_t(overlong.size()), true, &result), S_OK);
    EXPECT_EQ(result, 0);
    overlong[34] = 4;
    ASSERT_EQ(Send(window, 0, 2, overlong.constData(), uint32_t(overlong.size()), true, &result), S_OK);
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(Until([&] { return LogOf(pid, "block").size() == 5; }));
    EXPECT_TRUE(LogOf(pid, "block").last().startsWith("block 627 42 "));

    // The relay keeps the two players apart: with no FTP player here, what is
    // meant for one reaches nobody, while the live player's path still does.
    CFrameRelay relay(m_frame.get());
    relay.Relay(kFrameRelayPlayPath, std::vector<uint8_t>(520, 'F'), true);
    relay.Relay(kFrameRelayPlayPath, std::vector<uint8_t>(520, 'Q'), false);
    relay.Relay(kFrameRelayLogon, std::vector<uint8_t>(274, 'L'), false);  // comes last: the mark
    ASSERT_TRUE(Until([&] { return LogOf(pid, "block 629").size() == 2; }));
    EXPECT_EQ(LogOf(pid, "block 62a").size(), 2);
}

TEST_F(DaemonTest, TextsThatLeadNowhereLeaveNoRecord) {
    // A window of the test process's own, registering nothing yet.
    CDaemonLink own;
    ASSERT_EQ(own.Open({}), S_OK);
    const uint32_t window = own.MainWindow();
    for (const char* text : {"hello=1", "processid=1", "address=/bin/sh", "handle=0x1", "close=TRUE"}) {
        EXPECT_TRUE(SendDaemonText(text, window));
        EXPECT_TRUE(m_frame->Records().empty()) << text;
    }
    // A heartbeat from a program not registered asks it to register (0).
    int64_t heard = -1;
    EXPECT_TRUE(SendDaemonText("is_alive=TRUE", window, &heard));
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(m_frame->Records().empty());
    // A registering text stays, and one from a window of another process is
    // not heard at all.
    EXPECT_TRUE(SendDaemonText(FormatDaemonText(kDaemonTextHandle, window), window));
    ASSERT_EQ(m_frame->Records().size(), 1u);
    CDaemonLink other;
    ASSERT_EQ(other.Open({}), S_OK);
    int64_t result = -1;
    const QByteArray alive = Utf16("is_alive=TRUE") + QByteArray(2, 0);
    ASSERT_EQ(Send(kDaemonEndpoint, 0x12345678, 1, alive.constData(), uint32_t(alive.size()), true, &result),
              S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(m_frame->Records().size(), 1u);
    // Kinds for controllers and the reload come only from a registered program.
    QByteArray answer(38, 0);
    ASSERT_EQ(Send(kDaemonEndpoint, window, 3, answer.constData(), 38, true, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(SendDaemonText("is_alive=TRUE", window, &result));
    EXPECT_EQ(result, 0) << "a window without its process id is no registration";
    EXPECT_TRUE(SendDaemonText(FormatDaemonText(kDaemonTextProcessId, window), window));
    EXPECT_TRUE(SendDaemonText("is_alive=TRUE", window, &result));
    EXPECT_EQ(result, 1);
    ASSERT_EQ(Send(kDaemonEndpoint, window, 3, answer.constData(), 37, true, &result), S_OK);
    EXPECT_EQ(result, 0);  // too short for its block
    ASSERT_EQ(Send(kDaemonEndpoint, window, 3, answer.constData(), 38, true, &result), S_OK);
    EXPECT_EQ(result, 1);  // taken, and dropped without a service manager
    ASSERT_EQ(Send(kDaemonEndpoint, window, 13, answer.constData(), 22, true, &result), S_OK);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(m_services.calls.isEmpty());
}

TEST_F(DaemonTest, AnswersForControllersAreReadOnlyWhenTheyHoldTheirBlock) {
    // A main program whose settings run the protocol server, so the service
    // manager exists.
    const QString home = m_root.filePath("main");
    WriteSettings(home, {.enLive = true});
    const qint64 pid = StartFakeMain(home);
    ASSERT_NE(WaitRegistered(pid), nullptr);
    ASSERT_EQ(m_services.calls.value(0).section(' ', 0, 0), "start-live");
    m_services.calls.clear();

    // Service threads reach the frame from their own thread.
    QString names;
    int64_t collected = -1;
    std::thread service([&] { collected = m_frame->SendFrameMessage(kFrameCollectPlayerNames, &names, 0); });
    ASSERT_TRUE(Until([&] { return collected == 0; }));
    service.join();
    EXPECT_EQ(names, "|");

    const struct {
        uint32_t kind;
        uint32_t holds;
        int lengthAt;  // where n of a variable block lies
    } cases[] = {{3, 38, -1}, {6, 22, -1}, {8, 90, -1}, {11, 22, -1}, {14, 46 + 5, 38}, {15, 26, -1}};
    for (const auto& c : cases) {
        Order(pid, QStringLiteral("answer %1 %2 %3").arg(c.kind).arg(c.holds - 1).arg(c.lengthAt));
        Order(pid, QStringLiteral("answer %1 %2 %3").arg(c.kind).arg(c.holds).arg(c.lengthAt));
    }
    ASSERT_TRUE(Until([&] { return LogOf(pid, "did answer").size() == 12; }));
    EXPECT_EQ(m_services.calls, (QStringList{"answer 3 38", "answer 6 22", "answer 8 90", "answer 11 22",
                                             "answer 14 51", "answer 15 26"}));
}

// ---------------------------------------------------------------------------
// Watchdog

TEST_F(DaemonTest, HungProgramIsRestartedAndEachNewOneGetsPlayOnce) {
    const QString home = m_root.filePath("main");
    WriteSettings(home, {});
    WriteSettings(m_daemonHome, {});
    const qint64 first = StartFakeMain(home);
    ASSERT_NE(WaitRegistered(first), nullptr);

    // Someone else's words about it change nothing: a sleep named as its
    // process, a shell as its program, a close.
    QProcess sleeper;
    sleeper.start("sleep", {"120"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const uint32_t firstWindow = m_frame->Records()[0]->window;
    CDaemonLink stranger;
    ASSERT_EQ(stranger.Open({}), S_OK);
    for (uint32_t window : {firstWindow, stranger.MainWindow()}) {
        SendDaemonText(QStringLiteral("processid=%1").arg(sleeper.processId()), window);
        SendDaemonText("address=/bin/sh", window);
        SendDaemonText("close=TRUE", window);
    }
    ASSERT_EQ(m_frame->Records().size(), 1u);
    EXPECT_EQ(m_frame->Records()[0]->processId, first);

    // Each restart is one warning naming the program, its pid and the reason, and is counted.
    lt::test::CLogCapture log("lt.daemon");
    const uint64_t killedBefore = lt::diag::Counted(lt::diag::EEvent::PlayerKilled);
    const uint64_t restartedBefore = lt::diag::Counted(lt::diag::EEvent::PlayerRestarted);
    qint64 hung = first;
    QList<qint64> hungOnes;
    for (int round = 0; round < 2; ++round) {
        hungOnes << hung;
        QElapsedTimer t;
        t.start();
        Order(hung, "stop");
        ASSERT_TRUE(Until([&] { return !ProcessRuns(hung); }, 40000)) << "round " << round;
        // 50 ticks of 300 ms.
        EXPECT_GT(t.elapsed(), 14000);
        qint64 next = -1;
        ASSERT_TRUE(Until([&] {
            const QList<qint64> started = Started();
            next = started.size() > round + 1 ? started[round + 1] : -1;
            return next > 0 && !LogOf(next, "text play").isEmpty();
        }));
        EXPECT_EQ(LogOf(next, "start").value(0).section(' ', 2), "-norecover");
        hung = next;
    }
    Spin(2500);
    for (qint64 pid : Started()) EXPECT_LE(LogOf(pid, "text play").size(), 1) << pid;
    EXPECT_EQ(LogOf(first, "text play").size(), 0);
    EXPECT_EQ(LogOf(Started()[1], "text play").size(), 1);
    EXPECT_EQ(LogOf(Started()[2], "text play").size(), 1);
    EXPECT_TRUE(ProcessRuns(sleeper.processId()));
    EXPECT_EQ(m_frame->Records().size(), 1u);
    const QStringList warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(
            warnings[i].contains(QStringLiteral("(pid %1) missed 50 heartbeats; killed").arg(hungOnes[i])))
            << warnings[i].toStdString();
        EXPECT_TRUE(warnings[i].contains(QFileInfo(LT_FAKE_MAIN).fileName())) << warnings[i].toStdString();
    }
    EXPECT_EQ(lt::diag::Counted(lt::diag::EEvent::PlayerKilled) - killedBefore, 2u);
    EXPECT_EQ(lt::diag::Counted(lt::diag::EEvent::PlayerRestarted) - restartedBefore, 2u);
    sleeper.kill();
    sleeper.waitForFinished();
}

TEST_F(DaemonTest, RebootOtherThanTrueForbidsRestarts) {
    const QString home = m_root.filePath("main");
    WriteSettings(home, {});
    const qint64 off = StartFakeMain(home, {"LT_FAKE_MAIN_REBOOT=FALSE"});
    const qint64 lower = StartFakeMain(home, {"LT_FAKE_MAIN_REBOOT=true"});
    _tagAppMonitored* a = WaitRegistered(off);
    _tagAppMonitored* b = WaitRegistered(lower);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Order(off, "stop");
    Order(lower, "stop");
    uint32_t most = 0;
    Until(
        [&] {
            for (const auto& r : m_frame->Records()) most = std::max(most, r->missedBeats);
            return false;
        },
        17000);
    EXPECT_EQ(most, 0u);
    EXPECT_TRUE(ProcessRuns(off));
    EXPECT_TRUE(ProcessRuns(lower));
    EXPECT_EQ(Started().size(), 2);
}

TEST(KillPlayerProcess, OnlyWhileThePidStillRunsTheProgram) {
    QProcess sleeper;
    sleeper.start("sleep", {"60"});
    ASSERT_TRUE(sleeper.waitForStarted());
    const int32_t pid = int32_t(sleeper.processId());
    // The pid now runs another program than the record's.
    EXPECT_FALSE(KillPlayerProcess(pid, LT_FAKE_MAIN));
    EXPECT_FALSE(sleeper.waitForFinished(300));
    EXPECT_TRUE(KillPlayerProcess(pid, QString::fromStdString(ExecutableOf(pid))));
    ASSERT_TRUE(sleeper.waitForFinished(5000));
    EXPECT_EQ(sleeper.exitStatus(), QProcess::CrashExit);
}

// ---------------------------------------------------------------------------
// Schedules on the test clock

class DaemonSchedule : public DaemonTest {
protected:
    // One tick of timer 1 at time t; between ticks the clock stands outside
    // every window, so the frame's own timer adds nothing.
    void TickAt(const QTime& t) {
        m_clock.Set(t);
        m_frame->OnTimer(CMainFrame::kTimerPeriodic);
        m_clock.Set(QTime(12, 0, 0));
    }
    qint64 Registered(const SFakeSettings& s, const QStringList& env = {}) {
        const QString home = m_root.filePath("main");
        WriteSettings(home, s);
        const qint64 pid = StartFakeMain(home, env);
        return WaitRegistered(pid) ? pid : -1;
    }
};

TEST_F(DaemonSchedule, StopQuitsOnEveryTickOfItsSixteenSeconds) {
    struct {
        QTime stop;
        QTime firstTick;
        int ticks;
        int quits;
    } cases[] = {
        {QTime(22, 0, 0), QTime(21, 59, 59), 18, 16},  // 21:59:59 no, 22:00:00..15 yes, 22:00:16 no
        {QTime(23, 59, 50), QTime(0, 0, 5), 2, 1},     // across midnight: 00:00:05 yes, 00:00:06 no
    };
    for (const auto& c : cases) {
        const qint64 pid =
            Registered({.monitorEnd = true, .endTime = c.stop}, {"LT_FAKE_MAIN_KEEP_ON_QUIT=1"});
        ASSERT_GT(pid, 0);
        for (int i = 0; i < c.ticks; ++i) TickAt(c.firstTick.addSecs(i));
        Until([&] { return LogOf(pid, "quit").size() >= c.quits; }, 5000);
        Spin(300);
        EXPECT_EQ(LogOf(pid, "quit").size(), c.quits) << c.stop.toString().toStdString();
        ::kill(pid_t(pid), SIGKILL);
        Until([&] { return !ProcessRuns(pid); });
    }
}

TEST_F(DaemonSchedule, StartsOnlyForAProgramThatIsNotRunning) {
    const QTime eight(8, 0, 0);
    // Running: nothing is started.
    const qint64 pid = Registered({.monitorStart = true, .startTime = eight});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 16; ++i) TickAt(eight.addSecs(i));
    Spin(500);
    EXPECT_EQ(Started().size(), 1);

    // Start and stop at the same time with the program gone: only the stop
    // holds, and it has nobody to quit.
    WriteSettings(m_root.filePath("main"),
                  {.monitorStart = true, .monitorEnd = true, .startTime = eight, .endTime = eight});
    Order(pid, "kind4");
    ASSERT_TRUE(Until([&] { return !LogOf(pid, "did kind4").isEmpty(); }));
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(Until([&] { return !ProcessRuns(pid); }));
    for (int i = 0; i < 16; ++i) TickAt(eight.addSecs(i));
    Spin(500);
    EXPECT_EQ(Started().size(), 1);

    // Start alone: the program beside the daemon is started, with -norecover.
    WriteSettings(m_root.filePath("main"), {.monitorStart = true, .startTime = eight});
    m_frame->Records()[0]->settings->Load();
    TickAt(eight.addSecs(3));
    ASSERT_TRUE(Until([&] { return Started().size() == 2; }));
    EXPECT_EQ(LogOf(Started()[1], "start").value(0).section(' ', 2), "-norecover");
}

TEST_F(DaemonSchedule, RestartInsideAStartWindowLeavesOneProgramThatGotPlayOnce) {
    const SFakeSettings s{.monitorStart = true, .startTime = QTime(8, 0, 0)};
    WriteSettings(m_daemonHome, s);
    qputenv("LT_FAKE_MAIN_SINGLE", "1");
    const qint64 first = Registered(s);
    ASSERT_GT(first, 0);
    // It stops beating at 07:59:50, so the watchdog restarts it at about 08:00:05.
    m_clock.RunFrom(QTime(7, 59, 50));
    Order(first, "stop");
    ASSERT_TRUE(Until([&] { return !ProcessRuns(first); }, 40000));
    ASSERT_TRUE(Until([&] { return m_clock.LocalTime() >= QTime(8, 0, 16); }, 20000));
    Spin(1500);
    QList<qint64> running;
    for (qint64 pid : Started())
        if (ProcessRuns(pid)) running << pid;
    ASSERT_EQ(running.size(), 1) << Log().join('\n').toStdString();
    EXPECT_EQ(LogOf(running[0], "text play").size(), 1);
    ASSERT_EQ(m_frame->Records().size(), 1u);
    EXPECT_EQ(m_frame->Records()[0]->processId, running[0]);
}

// ---------------------------------------------------------------------------
// Command queue

TEST(CmdTransceiver, EmptyCommandsAreRefusedAndTheOrderKept) {
    CCmdTransceiver queue;
    const uint8_t data[] = {1, 2, 3};
    EXPECT_EQ(queue.PushIncoming(Guid(1), Guid(2), {}, data, 0), lt::E_PARAM);
    EXPECT_EQ(queue.PushIncoming(Guid(1), Guid(2), {}, nullptr, 3), lt::E_PARAM);
    EXPECT_EQ(queue.Count(), 0u);
    for (uint8_t i = 1; i <= 3; ++i) EXPECT_EQ(queue.PushIncoming(Guid(i), Guid(i), {}, data, i), S_OK);
    EXPECT_EQ(queue.PushIncoming(Guid(9), Guid(9), {}, data, -1), lt::E_PARAM);
    EXPECT_EQ(queue.Count(), 3u);
    for (uint8_t i = 1; i <= 3; ++i) {
        auto c = queue.PopIncoming();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->data.size(), i);
        EXPECT_EQ(c->sender, Guid(i));
    }
    EXPECT_EQ(queue.PopIncoming(), nullptr);
}

TEST_F(DaemonTest, CommandsGoOneATickToTheFirstSuitablePlayer) {
    const QString noFtp = m_root.filePath("a"), ftp = m_root.filePath("b");
    WriteSettings(noFtp, {.enLive = true});
    WriteSettings(ftp, {.enLive = true, .enFtp = true});
    const qint64 first = StartFakeMain(noFtp);
    ASSERT_NE(WaitRegistered(first), nullptr);
    const qint64 second = StartFakeMain(ftp);
    ASSERT_NE(WaitRegistered(second), nullptr);

    auto push = [&](const GUID& sender, const QString& type, const QString& player = {}) {
        const QByteArray doc = Utf16("<TdnCommand><Type>" + type + "</Type></TdnCommand>");
        return m_queue.PushIncoming(sender, Guid(7), player,
                                    reinterpret_cast<const uint8_t*>(doc.constData()), int32_t(doc.size()));
    };
    // Three at once: one per tick, in push order, to the first live player.
    for (const char* type : {"TideCmd_Play", "TideCmd_Pause", "TideCmd_Stop"}) push(Guid(1), type);
    EXPECT_EQ(m_queue.Count(), 3u);
    m_frame->ForwardCommand();
    EXPECT_EQ(m_queue.Count(), 2u);
    // A command from the FTP server goes past the player without FTP.
    push(kFtpSenderId, "TideCmd_ShowOnLEDScreen");
    // A player name matches no record.
    push(Guid(1), "TideCmd_Named", "hall");
    auto types = [&](qint64 pid) {
        QStringList out;
        for (const QString& line : LogOf(pid, "block 627"))
            out << line.section("<Type>", 1).section("</Type>", 0, 0);
        return out;
    };
    ASSERT_TRUE(
        Until([&] { return m_queue.Count() == 0 && types(first).size() >= 3 && !types(second).isEmpty(); }));
    Spin(300);
    EXPECT_EQ(types(first), (QStringList{"TideCmd_Play", "TideCmd_Pause", "TideCmd_Stop"}));
    EXPECT_EQ(types(second), QStringList{"TideCmd_ShowOnLEDScreen"});

    // The first live player dead: a command is dropped though the second lives.
    ::kill(pid_t(first), SIGKILL);
    ASSERT_TRUE(Until([&] { return !ProcessRuns(first); }));
    push(Guid(1), "TideCmd_Dropped");
    ASSERT_TRUE(Until([&] { return m_queue.Count() == 0; }));
    Spin(300);
    EXPECT_EQ(types(second), QStringList{"TideCmd_ShowOnLEDScreen"});
}

// ---------------------------------------------------------------------------
// Service policy through the seam

TEST_F(DaemonTest, ServicesFollowTheSettingsOfTheRegisteredProgram) {
    const QString home = m_root.filePath("main");
    WriteSettings(home, {.enLive = true, .enFtp = true, .livePort = 6100});
    const qint64 pid = StartFakeMain(home);
    ASSERT_NE(WaitRegistered(pid), nullptr);
    const QString folder = home + "/PrgData/";
    ASSERT_TRUE(Until([&] { return m_services.calls.size() == 2; }));
    EXPECT_EQ(m_services.calls,
              (QStringList{"start-live 6100 " + folder, "start-ftp 127.0.0.1 60 Ledname " + folder}));

    auto reload = [&](const SFakeSettings& s) {
        WriteSettings(home, s);
        m_services.calls.clear();
        Order(pid, "kind4");
        const int done = LogOf(pid, "did kind4").size() + 1;
        EXPECT_TRUE(Until([&] { return LogOf(pid, "did kind4").size() == done; }));
        return m_services.calls;
    };
    // A new port: stop and start again.
    EXPECT_EQ(reload({.enLive = true, .enFtp = true, .livePort = 6200}),
              (QStringList{"stop-live", "start-live 6200 " + folder}));
    // Only the command interval: nothing restarts.
    EXPECT_EQ(reload({.enLive = true, .enFtp = true, .livePort = 6200, .cmdUpdateTime = "5"}), QStringList{});
    // The same "address=" again: nothing at all.
    m_services.calls.clear();
    Order(pid, "send address=" + QFileInfo(LT_FAKE_MAIN).canonicalFilePath());
    ASSERT_TRUE(Until([&] { return !LogOf(pid, "did send address=").isEmpty(); }));
    EXPECT_TRUE(m_services.calls.isEmpty());
    // Both off.
    EXPECT_EQ(reload({}), (QStringList{"stop-live", "stop-ftp"}));

    // A second program's reload applies the policy too, though its timer id
    // is not the first.
    const QString other = m_root.filePath("other");
    WriteSettings(other, {.enLive = true, .livePort = 6300});
    m_services.calls.clear();
    const qint64 second = StartFakeMain(other);
    _tagAppMonitored* record = WaitRegistered(second);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->timerId, CMainFrame::kFirstRecordTimer + 1);
    Spin(500);
    EXPECT_TRUE(m_services.calls.isEmpty());  // its address alone applies nothing
    Order(second, "kind4");
    ASSERT_TRUE(Until([&] { return !m_services.calls.isEmpty(); }));
    EXPECT_EQ(m_services.calls, QStringList{"start-live 6300 " + other + "/PrgData/"});
}

// A program that tells a new daemon its reboot state before registering (it
// still took itself for registered with the one that went) gets its services
// and its reboot state once it registers.
TEST_F(DaemonTest, ARebootTextBeforeTheRegistrationKeepsNoRecord) {
    const QString home = m_root.filePath("main");
    WriteSettings(home, {.enLive = true, .livePort = 6400});
    const qint64 pid = StartFakeMain(home, {"LT_FAKE_MAIN_REBOOT_FIRST=FALSE", "LT_FAKE_MAIN_REBOOT=FALSE"});
    _tagAppMonitored* record = WaitRegistered(pid);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->timerId, CMainFrame::kFirstRecordTimer);
    ASSERT_TRUE(Until([&] { return !m_services.calls.isEmpty(); }));
    EXPECT_EQ(m_services.calls, QStringList{"start-live 6400 " + home + "/PrgData/"});
    ASSERT_TRUE(Until([&] { return record->restartAllowed == 0; }));
    EXPECT_EQ(m_frame->Records().size(), 1u);
}

// ---------------------------------------------------------------------------
// The daemon program

class DaemonProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove("DISPLAY");
        m_env.insert("XDG_RUNTIME_DIR", m_root.path());
        m_env.insert("LUMENTIDE_HOME", m_root.path());
        qputenv("XDG_RUNTIME_DIR", m_root.path().toLocal8Bit());
    }
    std::unique_ptr<QProcess> Start() {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(m_env);
        p->start(LT_TIDEMONITOR, QStringList{});
        p->waitForStarted();
        return p;
    }
    bool WaitEndpoint() {
        return lt::test::WaitFor([] { return IsLive(kDaemonEndpoint); });
    }
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
};

TEST_F(DaemonProgram, SecondDaemonEndsWithZeroAndCloseFromTheRegisteredProgramEndsTheFirst) {
    auto first = Start();
    ASSERT_TRUE(WaitEndpoint());
    auto second = Start();
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Not registered: nothing.
    CDaemonLink stranger;
    ASSERT_EQ(stranger.Open({}), S_OK);
    EXPECT_TRUE(SendDaemonText("close=TRUE", stranger.MainWindow()));
    EXPECT_FALSE(first->waitForFinished(1000));

    // A fake main program registers and asks for the close.
    QDir().mkpath(m_root.filePath("control"));
    QProcess program;
    QProcessEnvironment env = m_env;
    env.insert("LT_FAKE_MAIN_CONTROL", m_root.filePath("control"));
    env.insert("LT_FAKE_MAIN_LOG", m_root.filePath("events.log"));
    program.setProcessEnvironment(env);
    program.start(LT_FAKE_MAIN, QStringList{});
    ASSERT_TRUE(program.waitForStarted());
    QFile order(m_root.filePath("control") + '/' + QString::number(program.processId()));
    ASSERT_TRUE(order.open(QIODevice::WriteOnly));
    order.write("send close=TRUE\n");
    order.close();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->exitCode(), 0);
    program.kill();
    program.waitForFinished();
}

TEST_F(DaemonProgram, AnotherUserIsNotHeard) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the daemon as a second user";
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "needs setpriv (util-linux)";
    // The daemon runs as nobody in a folder of nobody's; root, a stranger to
    // it, registers a window there and asks it to close.
    const QString run = m_root.filePath("run");
    QDir().mkpath(run + "/lumentide");
    for (const QString& d : {m_root.path(), run, run + "/lumentide"}) {
        ASSERT_EQ(chown(d.toLocal8Bit().constData(), 65534, 65534), 0);
    }
    chmod(m_root.path().toLocal8Bit().constData(), 0755);
    chmod((run + "/lumentide").toLocal8Bit().constData(), 0700);
    m_env.insert("XDG_RUNTIME_DIR", run);
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    QProcess daemon;
    daemon.setProcessEnvironment(m_env);
    daemon.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", LT_TIDEMONITOR});
    ASSERT_TRUE(daemon.waitForStarted());
    // The folder is nobody's: our own checks refuse it, so reach the socket by hand.
    const std::string socketPath = (run + "/lumentide/TideMonitor").toStdString();
    ASSERT_TRUE(lt::test::WaitFor([&] { return QFile::exists(QString::fromStdString(socketPath)); }));
    const QByteArray text = Utf16("close=TRUE") + QByteArray(2, 0);
    // The exchange's wire: one message, a reply that never comes.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", socketPath.c_str());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    uint8_t header[24] = {0x4C, 0x54, 0x43, 0x44, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    header[20] = uint8_t(text.size());
    ASSERT_EQ(write(fd, header, 24), 24);
    ASSERT_EQ(write(fd, text.constData(), size_t(text.size())), text.size());
    char reply[8];
    EXPECT_LE(read(fd, reply, sizeof(reply)), 0);  // closed unread
    close(fd);
    EXPECT_FALSE(daemon.waitForFinished(1500));
    EXPECT_EQ(daemon.state(), QProcess::Running);
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
