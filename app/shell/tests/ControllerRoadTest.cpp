// A controller's command on the whole road to a player and back: WallLink's
// clients centre logs on to the real daemon, which hands the command to the
// real program; the program carries it out and its answer comes back to the
// centre's watcher as the status record of the command.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <mutex>
#include <optional>
#include <vector>

#include "lt/quuid.h"
#include "ltsupport/CentreWatcher.h"
#include "ltsupport/TideMonitorProcess.h"
#include "ltsupport/WaitFor.h"
#include "walllink/ClientsCenter.h"

namespace {

// The status records the centre hands on, by command.
class CRecords final : public ltsupport::CCentreWatcher {
public:
    std::optional<uint32_t> Of(const GUID& command) {
        std::lock_guard<std::mutex> l(m_lock);
        for (const auto& [record, value] : m_records)
            if (record == command) return value;
        return std::nullopt;
    }

    HRESULT OnStatusRecord(const GUID*, const GUID* record, uint32_t value) override {
        std::lock_guard<std::mutex> l(m_lock);
        m_records.emplace_back(*record, value);
        return S_OK;
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<GUID, uint32_t>> m_records;
};

class ControllerRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY)";
        static int argc = 0;
        if (!QCoreApplication::instance()) new QCoreApplication(argc, nullptr);
        ltsupport::TideMonitorOptions options;
        options.mainProgram = QStringLiteral(LT_PROGRAM);
        m_player = std::make_unique<ltsupport::TideMonitorProcess>(options);
        ASSERT_TRUE(m_player->Running()) << m_player->Failure().toStdString();
        m_centre = CreateClientsCenter();
        ASSERT_NE(m_centre, nullptr);
        m_centre->AddWatcher(&m_records);
    }
    void TearDown() override {
        if (m_centre) {
            m_centre->RemoveWatcher(&m_records);
            DestoryClientsCenter();
        }
        m_player.reset();
    }

    SLiveClient Player(const QString& password) const {
        SLiveClient player;
        player.guid = m_playerId;
        player.host = QStringLiteral("127.0.0.1");
        player.port = m_player->Port();
        player.user = QStringLiteral("Admin");
        player.password = password;
        return player;
    }
    bool State(int32_t want, int ms = 20000) {
        return lt::test::WaitFor(
            [&] {
                int32_t state = -1;
                return m_centre->GetClientState(&m_playerId, &state) == S_OK && state == want;
            },
            ms);
    }
    // The program's answer to a command, or none.
    std::optional<uint32_t> Command(const QString& type) {
        const QString document = "<TdnCommand><Type>" + type + "</Type></TdnCommand>";
        const GUID command = lt::NewRandomGuid();
        EXPECT_EQ(
            m_centre->SendCommand(&m_playerId, &command, reinterpret_cast<const uint8_t*>(document.utf16()),
                                  int32_t(document.size() * 2)),
            S_OK);
        std::optional<uint32_t> value;
        lt::test::WaitFor([&] { return (value = m_records.Of(command)).has_value(); }, 20000);
        return value;
    }

    const GUID m_playerId = lt::NewRandomGuid();
    std::unique_ptr<ltsupport::TideMonitorProcess> m_player;
    IClientsCenter* m_centre = nullptr;
    CRecords m_records;
};

TEST_F(ControllerRoad, TheProgramCarriesOutTheCommandAndItsResultReachesTheWatcher) {
    // The program checks the logon against its user file.
    const SLiveClient wrong = Player(QStringLiteral("wrong"));
    ASSERT_EQ(m_centre->AddClient(&wrong), S_OK);
    ASSERT_EQ(m_centre->ConnectClient(&m_playerId), S_OK);
    ASSERT_TRUE(State(2));
    lt::test::Pump(1000);
    EXPECT_TRUE(State(2, 0)) << "logged on with a wrong password";
    const SLiveClient right = Player(QStringLiteral("secret"));
    ASSERT_EQ(m_centre->UpdateClient(&right), S_OK);
    ASSERT_TRUE(State(3)) << m_player->MainOutput().toStdString();

    EXPECT_EQ(Command(QStringLiteral("TideCmd_Stop")), 0u);
    EXPECT_EQ(Command(QStringLiteral("Foo")), uint32_t(E_FAIL));
    // Closed from afar, the program still answers and then ends, taking its
    // daemon with it (the support piece's end checks the daemon's).
    EXPECT_EQ(Command(QStringLiteral("TideCmd_CloseApp")), 0u);
    EXPECT_TRUE(lt::test::WaitFor([&] { return !m_player->MainRunning(); }, 30000))
        << m_player->MainOutput().toStdString();
}

}  // namespace
