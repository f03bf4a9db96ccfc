/*
 * Runs a message client against a real TCP server on loopback, with both ends on one thread.
 * Socket events are handled only while a pump helper runs, so each step that waits for the network
 * must pump. The fixture listens before each test, a helper connects and accepts, and the test
 * then drives the raw peer socket by hand while the client subclass records what is delivered. The
 * cases cover reassembly, queued sending, refusal without a connection, the payload limit and
 * reconnecting.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <random>

#include "zk4common/LQdClient.h"

namespace {

// A message as the agent frames it, built here byte by byte.
QByteArray Frame(uint32_t first, uint32_t second, const QByteArray& payload) {
    // The header is three little-endian 32-bit words, the last being the payload size. Frame(7,
    // 0x12345678, "hello agent") starts 07 00 00 00 78 56 34 12 0B 00 00 00 and is 12 + 11 = 23
    // bytes long.
    QByteArray m;
    for (uint32_t v : {first, second, uint32_t(payload.size())})
        for (int i = 0; i < 4; ++i) m.append(char(v >> (8 * i)));
    return m + payload;
}

// Checks the condition before the clock, so a condition that already holds succeeds without
// handling any event. The result is false on a timeout.
bool Pump(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Used where there is no event to wait for: it gives something unwanted, such as a second
// delivery, time to show up.
void PumpFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class Client : public CLQdClient {
public:
    HRESULT OnReceiveMessage(const uint8_t* message) override {
        // The handler gets no length, so it is read back from bytes 8 to 11. Each byte is widened
        // to uint32_t first, because a byte of 0x80 or more shifted by 24 would not fit an int.
        const uint32_t n = uint32_t(message[8]) | uint32_t(message[9]) << 8 | uint32_t(message[10]) << 16 |
                           uint32_t(message[11]) << 24;
        messages.emplace_back(reinterpret_cast<const char*>(message), qsizetype(kHeaderSize + n));
        return S_OK;
    }
    std::vector<QByteArray> messages;
};

class LQdClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static.
        static int argc = 1;
        static char name[] = "lqd";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override {
        // Port 0 lets the system pick a free port; tests read it back with serverPort().
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)) << server.errorString().toStdString();
    }

    // The client connected and the peer's side of the connection accepted.
    void Connect() {
        ASSERT_EQ(client.Init(QString(), server.serverPort(), true), 1);
        // The two sides finish at different moments, and nextPendingConnection() returns null
        // until the server has accepted.
        ASSERT_TRUE(Pump([&] { return client.IsConnected() && server.hasPendingConnections(); }));
        peer = server.nextPendingConnection();
        ASSERT_NE(peer, nullptr);
    }

    QTcpServer server;
    Client client;
    // Owned by the server, which deletes its accepted sockets with itself.
    QTcpSocket* peer = nullptr;
};

TEST_F(LQdClient, MessageInSingleBytesArrivesOnceComplete) {
    Connect();
    const QByteArray m = Frame(7, 0x12345678, "hello agent");
    for (char c : m) {
        peer->write(&c, 1);
        // Flushing and pumping after each byte lets the client see the message in many pieces,
        // header included.
        peer->flush();
        PumpFor(2);
    }
    ASSERT_TRUE(Pump([&] { return !client.messages.empty(); }));
    PumpFor(50);
    ASSERT_EQ(client.messages.size(), 1u);
    EXPECT_EQ(client.messages[0], m);
}

TEST_F(LQdClient, MessagesInOneWriteAllArriveInOrder) {
    Connect();
    // The middle message is a bare 12-byte header, so a size of zero must still count as a
    // complete message.
    const QByteArray a = Frame(1, 2, "first"), empty = Frame(3, 4, {}),
                     b = Frame(5, 6, QByteArray(3000, 'x'));
    peer->write(a + empty + b);
    peer->flush();
    ASSERT_TRUE(Pump([&] { return client.messages.size() >= 3; }));
    PumpFor(50);
    ASSERT_EQ(client.messages.size(), 3u);
    EXPECT_EQ(client.messages[0], a);
    EXPECT_EQ(client.messages[1], empty);
    EXPECT_EQ(client.messages[2], b);
}

TEST_F(LQdClient, LargeMessageReachesALatePeerWholeAndInOrder) {
    Connect();
    // The peer takes nothing at first, so the kernel's buffers fill up.
    peer->setReadBufferSize(4096);
    QByteArray payload(4 << 20, '\0');
    // A fixed seed gives the same bytes on each run, and random content makes a lost or swapped
    // piece visible.
    std::mt19937 rng(7);
    for (auto& c : payload) c = char(rng());
    const QByteArray m = Frame(9, 10, payload);
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), S_OK);
    const QByteArray tail = Frame(11, 12, "after");
    // Sent while most of the first message is still waiting, so it must queue behind it and not
    // overtake it.
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(tail.constData())), S_OK);
    PumpFor(300);
    EXPECT_TRUE(client.IsConnected());

    // Zero means no limit, so the peer starts to drain the connection.
    peer->setReadBufferSize(0);
    QByteArray got;
    ASSERT_TRUE(Pump(
        [&] {
            got += peer->readAll();
            return got.size() >= m.size() + tail.size();
        },
        20000))
        << got.size();
    EXPECT_EQ(got.size(), m.size() + tail.size());
    // Comparing to a bool keeps a failure from printing two 4 MiB arrays.
    EXPECT_TRUE(got.left(m.size()) == m);
    EXPECT_EQ(got.mid(m.size()), tail);
}

TEST_F(LQdClient, SendingNeedsAConnection) {
    const QByteArray m = Frame(1, 1, "x");
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), E_FAIL);
    // Init without connecting: still refused, nothing queued for later.
    ASSERT_EQ(client.Init(QString(), server.serverPort(), false), 1);
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), E_FAIL);
    EXPECT_EQ(client.DoConnect(), S_OK);
    ASSERT_TRUE(Pump([&] { return client.IsConnected() && server.hasPendingConnections(); }));
    peer = server.nextPendingConnection();
    PumpFor(50);
    // Neither of the two refused sends may turn up after the connection is made.
    EXPECT_EQ(peer->bytesAvailable(), 0);
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), S_OK);
    ASSERT_TRUE(Pump([&] { return peer->bytesAvailable() >= m.size(); }));
    EXPECT_EQ(peer->readAll(), m);

    // No listener on the port: the connect fails and the flag stays clear.
    Client nobody;
    // Read before close(), since a server that isn't listening reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    // Init answers 1 although nobody listens: the connect is only started here and fails later,
    // during pumping.
    ASSERT_EQ(nobody.Init(QStringLiteral("127.0.0.1"), port, true), 1);
    PumpFor(200);
    EXPECT_EQ(nobody.IsConnected(), 0);
}

TEST_F(LQdClient, OversizeAnnouncementClosesTheConnection) {
    Connect();
    QByteArray header = Frame(1, 2, {});
    // Announces 0xFFFFFFFF payload bytes. Adding the 12-byte header in 32 bits would wrap round to
    // 11.
    header[8] = header[9] = header[10] = header[11] = char(0xFF);
    bool closed = false;
    QObject::connect(peer, &QTcpSocket::disconnected, [&] { closed = true; });
    peer->write(header + QByteArray(100, 'y'));
    peer->flush();
    ASSERT_TRUE(Pump([&] { return closed; }));
    EXPECT_EQ(client.IsConnected(), 0);
    EXPECT_TRUE(client.messages.empty());

    // Past a lowered maximum too, while one just at it is delivered.
    Client bounded;
    bounded.SetMaxPayload(16);
    ASSERT_EQ(bounded.Init(QString(), server.serverPort(), true), 1);
    ASSERT_TRUE(Pump([&] { return bounded.IsConnected() && server.hasPendingConnections(); }));
    QTcpSocket* other = server.nextPendingConnection();
    const QByteArray fits = Frame(1, 1, QByteArray(16, 'a'));
    // Both go out in one write: the 16-byte payload must be delivered before the 17-byte one ends
    // the connection.
    other->write(fits + Frame(1, 1, QByteArray(17, 'b')));
    ASSERT_TRUE(Pump([&] { return !bounded.IsConnected(); }));
    ASSERT_EQ(bounded.messages.size(), 1u);
    EXPECT_EQ(bounded.messages[0], fits);
}

TEST_F(LQdClient, PeerCloseClearsTheFlagAndDoConnectReconnects) {
    Connect();
    peer->disconnectFromHost();
    ASSERT_TRUE(Pump([&] { return !client.IsConnected(); }));
    const QByteArray m = Frame(2, 3, "again");
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), E_FAIL);

    // DoConnect takes no address; it goes back to the one given to Init.
    EXPECT_EQ(client.DoConnect(), S_OK);
    ASSERT_TRUE(Pump([&] { return client.IsConnected() && server.hasPendingConnections(); }));
    QTcpSocket* second = server.nextPendingConnection();
    EXPECT_EQ(client.SendMessageW(reinterpret_cast<const uint8_t*>(m.constData())), S_OK);
    ASSERT_TRUE(Pump([&] { return second->bytesAvailable() >= m.size(); }));
    EXPECT_EQ(second->readAll(), m);
    second->write(Frame(4, 5, "back"));
    ASSERT_TRUE(Pump([&] { return client.messages.size() == 1; }));
    EXPECT_EQ(client.messages[0], Frame(4, 5, "back"));
}

}  // namespace
