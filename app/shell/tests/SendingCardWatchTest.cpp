// The sending-card watch with no card answering: the alarm on every tick, the
// attempts at growing intervals on a worker, the end after the last one and
// the start over when a port arrives; the interface thread goes on meanwhile.
#include <QTemporaryDir>
#include <vector>

#include "FakeScreenSetup.h"
#include "SendingCardSimulator.h"
#include "SendingCardWatch.h"
#include "ShellTestEnv.h"
#include "SocatPtyPair.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/WaitFor.h"

using namespace lt::shell;
using lt::shell::test::CFakeScreenSetup;

namespace {

class SendingCardWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::App();
        ASSERT_TRUE(m_folders.isValid());
        // No serial converter anywhere: the port search finds nothing.
        QDir(m_folders.path()).mkpath(QStringLiteral("tty"));
        QDir(m_folders.path()).mkpath(QStringLiteral("dev"));
        qputenv("LUMENTIDE_TTY_FOLDERS", QFile::encodeName(m_folders.filePath(QStringLiteral("tty")) + u':' +
                                                           m_folders.filePath(QStringLiteral("dev"))));
        lt::output::SendingCardState().port = 0;
    }
    void TearDown() override { qunsetenv("LUMENTIDE_TTY_FOLDERS"); }

    QTemporaryDir m_folders;
};

TEST_F(SendingCardWatchTest, AlarmEveryTickAttemptsAtGrowingIntervals) {
    CFakeScreenSetup setup;
    std::vector<uint32_t> attempts;
    std::vector<int> icons;
    std::vector<int32_t> results;
    int restarts = 0, paused = 0, resumed = 0;
    uint32_t tick = 0;
    CSendingCardWatch::SHooks hooks;
    hooks.screenSetup = [&] { return &setup; };
    hooks.showAlarmIcon = [&](int icon) { icons.push_back(icon); };
    hooks.pauseDetector = [&] {
        ++paused;
        attempts.push_back(tick);
    };
    hooks.resumeDetector = [&] { ++resumed; };
    hooks.result = [&](int32_t port, const uint8_t* record) {
        results.push_back(port);
        EXPECT_EQ(record[101], 40);  // the defaults, as no card filled it
    };
    hooks.restartSender = [&] { ++restarts; };
    CSendingCardWatch watch(hooks);

    auto run = [&](uint32_t last) {
        while (tick < last) {
            watch.Tick(++tick);
            // The interface thread turns while a detection runs.
            ASSERT_TRUE(lt::test::WaitFor([&] { return !watch.Detecting(); }, 20000));
        }
        lt::test::Pump(5);
    };
    run(100);
    EXPECT_EQ(attempts, (std::vector<uint32_t>{10, 20, 40, 60, 90}));
    EXPECT_EQ(results, std::vector<int32_t>(5, 0));
    EXPECT_EQ(restarts, 5);
    EXPECT_EQ(resumed, paused);
    ASSERT_EQ(setup.records.size(), 100u);
    for (const auto& r : setup.records) {
        EXPECT_EQ(r.answer, nullptr);
        EXPECT_EQ(r.size, 114);
        EXPECT_EQ(r.portIndex, 0);
        EXPECT_EQ(r.portCount, 0);
        EXPECT_EQ(r.cardCount, -1);
    }
    EXPECT_EQ(icons, std::vector<int>(100, kIconAlarm2));
    EXPECT_EQ(watch.AlarmLevel(), 2);

    // On to the last attempt, after which only the alarm runs.
    while (watch.Retry() != 0) run(tick + 1);
    EXPECT_EQ(attempts.size(), 30u);
    const size_t recordsBefore = setup.records.size();
    run(tick + 400);
    EXPECT_EQ(attempts.size(), 30u);
    EXPECT_EQ(setup.records.size(), recordsBefore + 400);

    watch.PortArrived();
    tick = tick - tick % 10;
    run(tick + 10);
    EXPECT_EQ(attempts.size(), 31u);
}

TEST_F(SendingCardWatchTest, QuietWhileTheCardAnswersAndWithoutTheLibrary) {
    int icons = 0, attempts = 0;
    CSendingCardWatch::SHooks hooks;
    hooks.screenSetup = [] { return nullptr; };
    hooks.showAlarmIcon = [&](int) { ++icons; };
    hooks.pauseDetector = [&] { ++attempts; };
    CSendingCardWatch watch(hooks);
    lt::output::SetAnswerSeen();
    lt::output::SendingCardState().port = 3;
    for (uint32_t t = 1; t <= 20; ++t) watch.Tick(t);
    EXPECT_EQ(icons + attempts, 0);
    // Answers seen but no card on a port: the watch goes on, without records.
    lt::output::SendingCardState().port = 0;
    for (uint32_t t = 1; t <= 10; ++t) watch.Tick(t);
    EXPECT_EQ(icons, 10);
    EXPECT_EQ(attempts, 1);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !watch.Detecting(); }, 20000));
}

// The simulator behind a converter the port search knows: a sysfs tree of
// the test's own whose tty0 is a Prolific converter, its node the pty.
TEST_F(SendingCardWatchTest, TheCardFoundEndsTheWatch) {
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    lt::test::CSendingCardSimulator sim;
    ASSERT_TRUE(sim.Start(pair.CardPath()));
    std::array<uint8_t, 114> answer{};
    answer[2] = 0x21, answer[3] = 0x05, answer[37] = 255;
    sim.SetDetectAnswer(answer);
    QDir root(m_folders.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("drivers/pl2303")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("class/tty/tty0/device")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("drivers/pl2303")),
                            root.filePath(QStringLiteral("class/tty/tty0/device/driver"))));
    qputenv("LUMENTIDE_TTY_FOLDERS", QFile::encodeName(root.filePath(QStringLiteral("class/tty"))) + ':' +
                                         QByteArray::fromStdString(pair.Folder()));
    qputenv("LUMENTIDE_COM_DEVICE", QByteArray::fromStdString(pair.HostPattern()));

    std::vector<int32_t> found;
    int alarms = 0;
    CSendingCardWatch::SHooks hooks;
    hooks.showAlarmIcon = [&](int) { ++alarms; };
    hooks.result = [&](int32_t port, const uint8_t* record) {
        found.push_back(port);
        lt::output::ApplySendingCardResult(port, record);
    };
    CSendingCardWatch watch(hooks);
    for (uint32_t t = 1; t <= 10; ++t) watch.Tick(t);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !watch.Detecting(); }, 20000));
    lt::test::Pump(5);
    ASSERT_EQ(found, std::vector<int32_t>{1});
    EXPECT_EQ(lt::output::SendingCardState().version, 0x2105);
    const int before = alarms;
    for (uint32_t t = 11; t <= 40; ++t) watch.Tick(t);
    EXPECT_EQ(alarms, before);
    EXPECT_FALSE(watch.Detecting());
    qunsetenv("LUMENTIDE_COM_DEVICE");
    lt::output::SendingCardState().port = 0;
}

}  // namespace
