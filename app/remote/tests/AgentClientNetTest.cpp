// The agent link against a test agent listening on 127.0.0.1:7071 in a
// network namespace of the test's own.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <vector>

#include "RemoteCtrlFixture.h"
#include "lt/endian.h"
#include "ltapp/remote/AgentClient.h"
#include "ltsupport/NetnsVeth.h"
#include "ltsupport/WaitFor.h"

namespace lt::remote::test {
namespace {

struct SReceived {
    uint32_t first, type;
    QByteArray payload;
    bool operator==(const SReceived&) const = default;
};

class AgentClientNet : public lt::test::NetnsTest {
protected:
    void SetUp() override {
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        App();
        ASSERT_TRUE(m_netns->Ip("link set lo up"));
        m_client = std::make_unique<CAgentClient>(200);
        m_client->SetHandler([this](const uint8_t* m) {
            const uint32_t n = lt::ReadLE32(m + 8);
            m_received.push_back({lt::ReadLE32(m), lt::ReadLE32(m + 4),
                                  QByteArray(reinterpret_cast<const char*>(m + 12), qsizetype(n))});
        });
    }
    void TearDown() override {
        m_client.reset();
        delete m_peer;
        m_server.reset();
        NetnsTest::TearDown();
    }
    void Listen() {
        m_server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(m_server->listen(QHostAddress::LocalHost, CAgentClient::kPort))
            << m_server->errorString().toStdString();
    }
    // The agent's end once the client connected.
    bool Accepted(int ms = 3000) {
        if (!lt::test::WaitFor([&] { return m_server->hasPendingConnections() && m_client->IsConnected(); },
                               ms))
            return false;
        m_peer = m_server->nextPendingConnection();
        return m_peer != nullptr;
    }

    std::unique_ptr<CAgentClient> m_client;
    std::unique_ptr<QTcpServer> m_server;
    QTcpSocket* m_peer = nullptr;
    std::vector<SReceived> m_received;
};

TEST_F(AgentClientNet, ConnectsOnlyWhenAskedAndClosesOnRequest) {
    Listen();
    m_client->Init(QString(), CAgentClient::kPort, false);
    lt::test::Pump(400);
    EXPECT_FALSE(m_server->hasPendingConnections());
    EXPECT_FALSE(m_client->IsConnected());

    m_client->Connect();
    ASSERT_TRUE(Accepted());
    m_client->Close();
    EXPECT_FALSE(m_client->IsConnected());
    EXPECT_TRUE(
        lt::test::WaitFor([&] { return m_peer->state() == QAbstractSocket::UnconnectedState; }, 3000));
    // Closed on request: no retry comes.
    lt::test::Pump(600);
    EXPECT_FALSE(m_server->hasPendingConnections());
    const QByteArray answer = CLQdBase::MakeMessage(1, 6, "x");
    EXPECT_EQ(m_client->SendMessageW(reinterpret_cast<const uint8_t*>(answer.constData())), E_FAIL);
}

TEST_F(AgentClientNet, AnAgentThatComesLaterOrRestartsIsReached) {
    // Nothing listens yet: the connect is refused and tried again.
    m_client->Init(QString(), CAgentClient::kPort, true);
    lt::test::Pump(300);
    EXPECT_FALSE(m_client->IsConnected());
    Listen();
    ASSERT_TRUE(Accepted());
    // The agent goes away and comes back.
    delete m_peer;
    m_peer = nullptr;
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_client->IsConnected(); }, 3000));
    ASSERT_TRUE(Accepted());
}

TEST_F(AgentClientNet, EachMessageArrivesOnceInOrder) {
    Listen();
    m_client->Init(QString(), CAgentClient::kPort, true);
    ASSERT_TRUE(Accepted());
    const QByteArray path = QByteArray("C\0:\0/\0p\0.\0x\0\0\0", 14);
    const QByteArray a = CLQdBase::MakeMessage(1, 3, path);
    const QByteArray b = CLQdBase::MakeMessage(1, 4, {});
    const QByteArray c = CLQdBase::MakeMessage(1, 8, QByteArray(32, 'r'));
    // Two in one segment, then one split inside its header and its payload.
    m_peer->write(a + b);
    m_peer->flush();
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_received.size() == 2; }, 3000));
    for (const QByteArray& part : {c.left(5), c.mid(5, 15), c.mid(20)}) {
        m_peer->write(part);
        m_peer->flush();
        lt::test::Pump(50);
    }
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_received.size() == 3; }, 3000));
    lt::test::Pump(100);
    EXPECT_EQ(m_received, (std::vector<SReceived>{{1, 3, path}, {1, 4, {}}, {1, 8, QByteArray(32, 'r')}}));

    // The handler's answer goes back on the link.
    const QByteArray answer = CLQdBase::MakeMessage(1, 9, "state");
    ASSERT_EQ(m_client->SendMessageW(reinterpret_cast<const uint8_t*>(answer.constData())), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_peer->bytesAvailable() >= answer.size(); }, 3000));
    EXPECT_EQ(m_peer->readAll(), answer);
}

}  // namespace
}  // namespace lt::remote::test
