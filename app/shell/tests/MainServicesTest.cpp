// The main window's small services: frames from milliseconds, the file test,
// and the clients centre filled from the settings, whose idle players the
// window's timer redials (a fake player daemon on loopback).
#include <QDir>
#include <QFile>
#include <memory>

#include "MainDialog.h"
#include "MainServices.h"
#include "MainTimers.h"
#include "ShellTestEnv.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/WaitFor.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/Zk4Config.h"
#include "zk4common/Zk4ConfigEntries.h"

namespace lt::shell::test {
namespace {

// Covers the window's helper functions on plain values and files, then the clients centre on a
// real loopback connection. For the centre, players have to be in the settings before the window
// is built, as it fills the centre from them. The test then connects one, drops it from the
// daemon's side and runs the timer's tick by hand to see it redialled.
TEST(MainServices, FramesFromMilliseconds) {
    struct SCase {
        double ms, period;
        // Halves round away from zero: 100 / 40 is 2.5 and gives 3, -100 / 40 gives -3, while 59 /
        // 40 is 1.475 and gives 1. A period of 0 gives 0 frames instead of a division.
        int32_t frames;
    } cases[] = {{100, 40, 3}, {60, 40, 2}, {-60, 40, -2}, {-100, 40, -3},
                 {59, 40, 1},  {0, 40, 0},  {100, 0, 0}};
    for (const SCase& c : cases) EXPECT_EQ(FramesFromMilliseconds(c.ms, c.period), c.frames) << c.ms;
}

TEST(MainServices, IsFileExist) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(IsFileExist(f.fileName()));
    // An existing folder doesn't count as a file.
    EXPECT_FALSE(IsFileExist(dir.path()));
    EXPECT_FALSE(IsFileExist(QString()));
    EXPECT_FALSE(IsFileExist(dir.filePath(QStringLiteral("missing"))));
}

class ClientsCentre : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
    }
    void TearDown() override {
        m_main.reset();
        ShellTest::TearDown();
    }
    GUID AddPlayer(const QString& host, uint16_t port) {
        auto* r = new CRemoteConfig;
        r->SetIP(host);
        r->SetPort(port);
        r->SetUserName(QStringLiteral("Admin"));
        r->SetPassword(QStringLiteral("pw"));
        // The id is read before the pointer is handed to the settings, so r isn't touched after
        // that.
        const GUID id = r->GetId();
        m_config.AddRemoteConfig(r);
        return id;
    }

    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
};

TEST_F(ClientsCentre, HoldsTheSettingsPlayersAndRedialsOnTheTimer) {
    ltsupport::FakePlayerDaemon daemon;
    const GUID player = AddPlayer(QStringLiteral("127.0.0.1"), daemon.Port());
    const GUID noHost = AddPlayer(QString(), daemon.Port());
    m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    IClientsCenter* centre = m_main->ClientsCenter();
    ASSERT_NE(centre, nullptr);
    // Starting from -1 shows that the 0 expected below was written by the call.
    int32_t state = -1;
    EXPECT_EQ(centre->GetClientState(&player, &state), S_OK);
    EXPECT_EQ(state, 0);
    // The player without a host isn't held by the centre, so asking for its state fails.
    EXPECT_NE(centre->GetClientState(&noHost, &state), S_OK);

    ASSERT_EQ(centre->ConnectClient(&player), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return daemon.Connections() == 1; }));
    daemon.CloseConnections();
    // The count has to reach 0 first, or the final wait for 1 would be met by the old connection.
    ASSERT_TRUE(lt::test::WaitFor([&] { return daemon.Connections() == 0; }));
    // Until a tick of its timer nothing redials it.
    ASSERT_TRUE(
        lt::test::WaitFor([&] { return centre->GetClientState(&player, &state) == S_OK && state <= 1; }));
    // Called directly, so the test doesn't wait for the timer's own period.
    m_main->Timers()->OnTimer(kTimerClients);
    EXPECT_TRUE(lt::test::WaitFor([&] { return daemon.Connections() == 1; }));
}

}  // namespace
}  // namespace lt::shell::test
