// The service manager on loopback TCP: controllers are plain sockets, the
// frame is a recorder of the relays, the main program's answers are given
// as the frame would hand them over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "LoopbackPeer.h"
#include "ServiceManager.h"

namespace {

using namespace std::chrono_literals;

struct SRelayed {
    uint32_t message;
    std::vector<uint8_t> block;
};

class CRecordingRelay : public IFrameRelay {
public:
    void Relay(uint32_t message, std::vector<uint8_t> block) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_relayed.push_back({message, std::move(block)});
    }
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done("wall|"); }
    std::vector<SRelayed> Of(uint32_t message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<SRelayed> out;
        for (auto& r : m_relayed)
            if (r.message == message) out.push_back(r);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<SRelayed> m_relayed;
};

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void PutText(std::vector<uint8_t>& b, size_t at, const std::u16string& t) {
    for (size_t i = 0; i < t.size(); ++i) Put16(b, at + 2 * i, t[i]);
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void PutGuid(std::vector<uint8_t>& b, size_t at, const GUID& g) {
    const auto bytes = lt::GuidToBytes(g);
    std::memcpy(b.data() + at, bytes.data(), 16);
}

const GUID kController{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kCommand{0xCAFE, 1, 2, {9, 9, 9, 9, 9, 9, 9, 9}};

std::vector<uint8_t> Typed(uint16_t type, std::vector<uint8_t> body) {
    std::vector<uint8_t> p(2);
    Put16(p, 0, type);
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

std::vector<uint8_t> Logon(const GUID& g, const std::u16string& password, size_t bodySize = 402) {
    std::vector<uint8_t> body(bodySize, 0);
    Put16(body, 0, 1);
    PutGuid(body, 2, g);
    PutText(body, 18, u"wall");
    PutText(body, 146, u"admin");
    if (bodySize >= 402) PutText(body, 274, password);
    return Typed(1005, body);
}

std::vector<uint8_t> Command(const std::vector<uint8_t>& doc, uint32_t announced) {
    std::vector<uint8_t> body(22, 0);
    Put16(body, 0, 1);
    PutGuid(body, 2, kCommand);
    Put32(body, 18, announced);
    body.insert(body.end(), doc.begin(), doc.end());
    return Typed(1010, body);
}

// The main program's kind 8 for a controller.
std::vector<uint8_t> Kind8(const GUID& g, int32_t result) {
    std::vector<uint8_t> b(90, 0);
    Put16(b, 0, 1);
    PutGuid(b, 2, g);
    Put32(b, 18, uint32_t(result));
    Put32(b, 22, 1);
    Put32(b, 26, 1920);
    Put32(b, 30, 1080);
    return b;
}

class Controller {
public:
    explicit Controller(uint16_t port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(10ms))
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return;
        ADD_FAILURE() << "no listener on " << port;
    }
    ~Controller() { ::close(m_fd); }
    void Send(const std::vector<uint8_t>& payload) {
        const auto f = lttest::Frame(payload);
        lttest::WriteAll(m_fd, f.data(), f.size());
    }
    // The next frame of the type, skipping none; false on time-out.
    bool Next(std::vector<uint8_t>& payload, int ms = 5000) { return lttest::ReadFrame(m_fd, payload, ms); }
    bool ClosedByPeer(int ms = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        char c;
        return ::recv(m_fd, &c, 1, 0) == 0;
    }

private:
    int m_fd = -1;
};

uint16_t FreePort() {
    lttest::Listener l;
    return l.Port();
}

class ServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_port = FreePort();
        ASSERT_EQ(m_manager.StartRemoteService({"/tmp/recv", m_port}), S_OK);
    }
    bool Until(const std::function<bool()>& done, int ms = 5000) {
        for (int i = 0; i < ms / 5; ++i, std::this_thread::sleep_for(5ms))
            if (done()) return true;
        return done();
    }
    // Logs a controller on and checks its 1006.
    void LogOn(Controller& c, const GUID& g = kController) {
        const size_t before = m_relay.Of(1826).size();
        c.Send(Logon(g, u"pw"));
        ASSERT_TRUE(Until([&] { return m_relay.Of(1826).size() > before; }));
        m_manager.OnPlayerAnswer(8, Kind8(g, 0).data(), 90);
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.Next(reply));
        ASSERT_EQ(reply.size(), 76u);
        EXPECT_EQ(reply[0] | reply[1] << 8, 1006);
        EXPECT_EQ(int32_t(Get32(reply, 72)), 0);
    }

    uint16_t m_port = 0;
    CRecordingRelay m_relay;
    CCmdTransceiver m_queue;
    CServiceManager m_manager{&m_queue, &m_relay};
};

TEST_F(ServiceManagerTest, NothingBeforeLogonThenCommandsAndTheirAnswers) {
    Controller c(m_port);
    c.Send(Command({'<', 'a', '>'}, 3));
    c.Send(Typed(1025, {1, 2, 3}));
    c.Send(Typed(1015, {}));
    c.Send(Logon(kController, u"secret"));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1826).empty(); }));
    EXPECT_EQ(m_queue.Count(), 0u);
    EXPECT_EQ(m_manager.HasData(kController), 0);
    const std::vector<uint8_t> record = m_relay.Of(1826)[0].block;
    ASSERT_EQ(record.size(), 274u);
    EXPECT_EQ(lt::GuidFromBytes(record.data() + 2), kController);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(record.data() + 18)), "admin");
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(record.data() + 146)), "secret");
    EXPECT_FALSE(m_manager.AnyControllerLoggedOn());

    // Refused: 1006 with -1, still not logged on.
    m_manager.OnPlayerAnswer(8, Kind8(kController, -1).data(), 90);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(c.Next(reply));
    ASSERT_EQ(reply.size(), 76u);
    EXPECT_EQ(int32_t(Get32(reply, 72)), -1);
    EXPECT_FALSE(m_manager.AnyControllerLoggedOn());

    LogOn(c);
    EXPECT_TRUE(m_manager.AnyControllerLoggedOn());
    c.Send(Command({'<', 'b', '>'}, 3));
    ASSERT_TRUE(Until([&] { return m_queue.Count() == 1; }));
    auto queued = m_queue.PopIncoming();
    EXPECT_EQ(queued->sender, kController);
    EXPECT_EQ(queued->command, kCommand);
    EXPECT_EQ(queued->playerName, "wall");
    EXPECT_EQ(queued->data, (std::vector<uint8_t>{'<', 'b', '>'}));

    std::vector<uint8_t> kind3(38, 0);
    PutGuid(kind3, 2, kController);
    PutGuid(kind3, 18, kCommand);
    Put32(kind3, 34, 7);
    m_manager.OnPlayerAnswer(3, kind3.data(), 38);
    ASSERT_TRUE(c.Next(reply));
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
    EXPECT_EQ(lt::GuidFromBytes(reply.data() + 4), kCommand);
    EXPECT_EQ(Get32(reply, 20), 7u);

    // 1040: the path below the receive folder goes on as kind 9.
    std::vector<uint8_t> play(520, 0);
    PutText(play, 0, u".\\sub\\show.tdn");
    c.Send(Typed(1040, play));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1827).empty(); }));
    const auto path = m_relay.Of(1827)[0].block;
    ASSERT_EQ(path.size(), 520u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(path.data())), "/tmp/recv/sub/show.tdn");
}

TEST_F(ServiceManagerTest, ShortAndOverlongMessagesAreDropped) {
    Controller c(m_port);
    c.Send(Logon(kController, u"pw", 401));  // 403 bytes of payload
    c.Send(Typed(1005, {}));
    LogOn(c);
    EXPECT_EQ(m_relay.Of(1826).size(), 1u);
    c.Send(Command({'x'}, 2));       // n past the body
    c.Send(Typed(1010, {1, 2, 3}));  // shorter than its header
    c.Send(Typed(1035, {9, 0, 0, 0, 1, 0, 0, 0, 1}));
    c.Send(Typed(1040, std::vector<uint8_t>(519, 'a')));
    c.Send(Typed(1035, {1, 0, 0, 0, 7, 0, 0, 0, 0x55}));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1825).empty(); }));
    EXPECT_EQ(m_queue.Count(), 0u);
    EXPECT_TRUE(m_relay.Of(1827).empty());
    const auto files = m_relay.Of(1825);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].block.size(), 27u);
    EXPECT_EQ(lt::GuidFromBytes(files[0].block.data() + 2), kController);
    EXPECT_EQ(files[0].block[26], 0x55);
}

TEST_F(ServiceManagerTest, ALogonReplacesAnOlderSessionOnlyWhenAccepted) {
    Controller first(m_port);
    LogOn(first);
    Controller second(m_port);
    second.Send(Logon(kController, u"wrong"));
    ASSERT_TRUE(Until([&] { return m_relay.Of(1826).size() == 2; }));
    m_manager.OnPlayerAnswer(8, Kind8(kController, -1).data(), 90);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(second.Next(reply));
    EXPECT_EQ(int32_t(Get32(reply, 72)), -1);
    // The first still works.
    first.Send(Command({'a'}, 1));
    ASSERT_TRUE(Until([&] { return m_queue.Count() == 1; }));
    EXPECT_FALSE(first.ClosedByPeer(200));

    Controller third(m_port);
    LogOn(third);
    EXPECT_TRUE(first.ClosedByPeer());
    third.Send(Command({'b'}, 1));
    ASSERT_TRUE(Until([&] { return m_queue.Count() == 2; }));
}

class RecordingSink : public IVNCNetServerSink {
public:
    HRESULT SessionOpen(const GUID&) override {
        ++opened;
        return S_OK;
    }
    void SessionClosed(const GUID&) override { ++closed; }
    std::atomic<int> opened{0}, closed{0};
};

TEST_F(ServiceManagerTest, RemoteDesktopBytesAreQueuedAndReadInTheSizesAsked) {
    RecordingSink sink;
    m_manager.SetSink(&sink);
    Controller c(m_port);
    EXPECT_EQ(m_manager.Write(kController, "x", 1), E_FAIL);  // no such controller yet
    c.Send(Logon(kController, u"pw"));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1826).empty(); }));
    EXPECT_EQ(m_manager.Write(kController, "x", 1), lt::E_NOTLOGGEDON);
    m_manager.OnPlayerAnswer(8, Kind8(kController, 0).data(), 90);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(c.Next(reply));

    std::vector<uint8_t> block(25);
    for (int i = 0; i < 25; ++i) block[i] = uint8_t(i);
    c.Send(Typed(1025, block));  // before the session opens
    c.Send(Typed(1015, {}));
    ASSERT_TRUE(Until([&] { return sink.opened == 1; }));
    uint8_t buf[10];
    EXPECT_EQ(m_manager.Peek(kController, buf, 10), 10);
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 10);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 10);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 5);
    EXPECT_EQ(buf[4], 24);
    EXPECT_EQ(m_manager.HasData(kController), 0);

    // 1020 discards what was not read.
    c.Send(Typed(1025, {1, 2, 3}));
    c.Send(Typed(1020, {}));
    ASSERT_TRUE(Until([&] { return sink.closed == 1; }));
    EXPECT_EQ(m_manager.HasData(kController), 0);

    // Writes go out as 1025.
    EXPECT_EQ(m_manager.Write(kController, "abc", 3), S_OK);
    ASSERT_TRUE(c.Next(reply));
    EXPECT_EQ(reply, Typed(1025, {'a', 'b', 'c'}));

    // A read waiting when the service stops returns E_FAIL.
    auto waiting = std::async(std::launch::async, [&] { return m_manager.Read(kController, buf, 10); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(m_manager.StopRemoteService(), S_OK);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), E_FAIL);
    EXPECT_TRUE(c.ClosedByPeer());
    EXPECT_FALSE(m_manager.ProtocolServerExists());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
