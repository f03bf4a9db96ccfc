// The service manager on loopback TCP: controllers are plain sockets, the
// frame is a recorder of the relays, the main program's answers are given
// as the frame would hand them over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <thread>

#include "FileReceiver.h"
#include "ScriptedController.h"
#include "ServiceManager.h"
#include "ltplatform/diag/Diag.h"
#include "ltsupport/LogCapture.h"
#include "ltsupport/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using namespace scripted;

// Runs the real service manager against scripted controllers on loopback sockets and checks what
// reaches the relay, the command queue, the remote-desktop sink and the receive folder. A logon
// goes round in four steps: the controller sends 1005, the manager relays 1826, the test answers
// with kind 8 through OnPlayerAnswer, and the controller gets its 1006. The relay's record is
// filled by the manager and polled by the tests, so it is locked, and the checks wait for a
// condition before they look. The file-transfer tests log a controller on first, because a
// transfer is accepted only from an address that has one.
struct SRelayed {
    // The tests look for three of these: 1826 for a logon, 1827 for a path to play and 1825 for a
    // compressed file.
    uint32_t message;
    std::vector<uint8_t> block;
};

// Takes the frame's place and keeps each relay in order of arrival. It is never cleared, so a test
// that logs on more than once must compare counts, not look for the first entry.
class CRecordingRelay : public IFrameRelay {
public:
    // The completion callback is dropped uncalled and the flag ignored, so no test here learns
    // anything from a relay's completion. Answers are given separately through OnPlayerAnswer.
    void Relay(uint32_t message, std::vector<uint8_t> block, bool, std::function<void(bool)>) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_relayed.push_back({message, std::move(block)});
    }
    // Answers on the caller's thread before returning. The name matches the player that Logon
    // sends by default, so commands from these controllers have a main program to go to.
    void CollectPlayerNames(std::function<void(const QString&)> done) override { done("wall|"); }
    // Returns copies made under the lock, so a test can go on reading a block while further relays
    // are added.
    std::vector<SRelayed> Of(uint32_t message) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<SRelayed> out;
        for (auto& r : m_relayed)
            if (r.message == message) out.push_back(r);
        return out;
    }

private:
    // Guards m_relayed: relays are added while the test's thread polls Of.
    std::mutex m_mutex;
    std::vector<SRelayed> m_relayed;
};

// The manager is given pointers to the queue and the relay, so both are declared before it.
// Members are destroyed in reverse order, and the manager goes first.
class ServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // FreePort's listener is closed again when it returns, which leaves the port for the
        // manager to bind.
        m_port = FreePort();
        ASSERT_EQ(m_manager.StartRemoteService({"/tmp/recv", m_port, {}}), S_OK);
    }
    bool Until(const std::function<bool()>& done, int ms = 5000) { return lt::test::WaitFor(done, ms); }
    // Logs a controller on and checks its 1006.
    void LogOn(Controller& c, const GUID& g = kController) {
        // Counting first lets the helper work after earlier logons: with one 1826 already
        // recorded, it waits for the second before it answers.
        const size_t before = m_relay.Of(1826).size();
        c.Send(Logon(g, u"pw"));
        ASSERT_TRUE(Until([&] { return m_relay.Of(1826).size() > before; }));
        // The answer must come after the 1826. Kind8's block is 90 bytes with the result at offset
        // 18, and 0 there means accepted.
        m_manager.OnPlayerAnswer(8, Kind8(g, 0).data(), 90);
        std::vector<uint8_t> reply;
        ASSERT_TRUE(c.Next(reply));
        // The result is the last field, at 72, so the whole payload is 72 + 4 = 76 bytes, its type
        // included.
        ASSERT_EQ(reply.size(), 76u);
        EXPECT_EQ(reply[0] | reply[1] << 8, 1006);
        EXPECT_EQ(int32_t(Get32(reply, 72)), 0);
    }

    uint16_t m_port = 0;
    CRecordingRelay m_relay;
    CCmdTransceiver m_queue;
    CServiceManager m_manager{&m_queue, &m_relay};
};

// Walks one connection through its states: messages before the logon leave no trace, a refused
// logon changes nothing, and after an accepted one commands are queued and their answers find the
// way back.
TEST_F(ServiceManagerTest, NothingBeforeLogonThenCommandsAndTheirAnswers) {
    Controller c(m_port);
    c.Send(Command({'<', 'a', '>'}, 3));
    c.Send(Typed(1025, {1, 2, 3}));
    c.Send(Typed(1015, {}));
    c.Send(Logon(kController, u"secret"));
    // The three messages before the logon went over the same connection, so once the logon is
    // relayed they have been dealt with and the empty queue below means they were dropped.
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1826).empty(); }));
    EXPECT_EQ(m_queue.Count(), 0u);
    EXPECT_EQ(m_manager.HasData(kController), 0);
    const std::vector<uint8_t> record = m_relay.Of(1826)[0].block;
    // The logon body of 402 bytes less the player's name of 128 gives 274: the GUID at 2, the user
    // at 18 and the password at 146.
    ASSERT_EQ(record.size(), 274u);
    EXPECT_EQ(lt::GuidFromBytes(record.data() + 2), kController);
    // No length is passed to fromUtf16, so this also relies on the text ending in a zero inside
    // its 128-byte field.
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

    // The refusal did not end the connection: the same socket logs on again and this time is
    // accepted.
    LogOn(c);
    EXPECT_TRUE(m_manager.AnyControllerLoggedOn());
    c.Send(Command({'<', 'b', '>'}, 3));
    ASSERT_TRUE(Until([&] { return m_queue.Count() == 1; }));
    auto queued = m_queue.PopIncoming();
    EXPECT_EQ(queued->sender, kController);
    EXPECT_EQ(queued->command, kCommand);
    // A command carries no player name. This one was remembered from the controller's logon.
    EXPECT_EQ(queued->playerName, "wall");
    EXPECT_EQ(queued->data, (std::vector<uint8_t>{'<', 'b', '>'}));

    // The main program's answer to a command: the controller at 2, the command at 18 and the
    // result at 34, 2 + 16 + 16 + 4 = 38 bytes. The controller's GUID picks the connection, the
    // command's GUID goes back in the 1011.
    std::vector<uint8_t> kind3(38, 0);
    PutGuid(kind3, 2, kController);
    PutGuid(kind3, 18, kCommand);
    Put32(kind3, 34, 7);
    m_manager.OnPlayerAnswer(3, kind3.data(), 38);
    ASSERT_TRUE(c.Next(reply));
    // Type, a 16-bit field, the command's GUID at 4 and the result at 20 make 24 bytes.
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
    EXPECT_EQ(lt::GuidFromBytes(reply.data() + 4), kCommand);
    EXPECT_EQ(Get32(reply, 20), 7u);

    // 1040: the path below the receive folder goes on as kind 9.
    std::vector<uint8_t> play(520, 0);
    // The path is sent with backslashes and a leading dot. It must come out below the receive
    // folder given at the start, with forward slashes and without the dot.
    PutText(play, 0, u".\\sub\\show.tdn");
    c.Send(Typed(1040, play));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1827).empty(); }));
    const auto path = m_relay.Of(1827)[0].block;
    ASSERT_EQ(path.size(), 520u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(path.data())), "/tmp/recv/sub/show.tdn");
}

// Sends each kind of message with a length that does not hold, then a good one. The connection
// must survive them all, and only the good messages may leave a trace.
TEST_F(ServiceManagerTest, ShortAndOverlongMessagesAreDropped) {
    Controller c(m_port);
    // One byte short of the 402 a logon needs. Logon leaves the password out at this size, since
    // its field would run past the body.
    c.Send(Logon(kController, u"pw", 401));  // 403 bytes of payload
    c.Send(Typed(1005, {}));
    LogOn(c);
    // Only LogOn's own message was relayed, so neither the 401-byte body nor the empty one passed
    // for a logon.
    EXPECT_EQ(m_relay.Of(1826).size(), 1u);
    c.Send(Command({'x'}, 2));       // n past the body
    c.Send(Typed(1010, {1, 2, 3}));  // shorter than its header
    // The first number announces 9 bytes and one follows the two lengths.
    c.Send(Typed(1035, {9, 0, 0, 0, 1, 0, 0, 0, 1}));
    // One byte short of the 520 that a path message holds.
    c.Send(Typed(1040, std::vector<uint8_t>(519, 'a')));
    // The good file: n = 1, original length 7, one byte. It is sent last, so its relay shows that
    // the bad ones before it have been handled.
    c.Send(Typed(1035, {1, 0, 0, 0, 7, 0, 0, 0, 0x55}));
    ASSERT_TRUE(Until([&] { return !m_relay.Of(1825).empty(); }));
    EXPECT_EQ(m_queue.Count(), 0u);
    EXPECT_TRUE(m_relay.Of(1827).empty());
    const auto files = m_relay.Of(1825);
    ASSERT_EQ(files.size(), 1u);
    // 2 for the leading field, 16 for the sender, 4 + 4 for the two lengths and 1 byte of data
    // make 27, with the data at 26. The byte is no zlib stream, so the manager passes the data on
    // without unpacking it.
    EXPECT_EQ(files[0].block.size(), 27u);
    EXPECT_EQ(lt::GuidFromBytes(files[0].block.data() + 2), kController);
    EXPECT_EQ(files[0].block[26], 0x55);
}

// Counts openings and closings only and starts no reader, so the test itself decides when bytes
// are read. The counts are atomic because the test polls them while the manager calls in.
class RecordingSink : public IVNCNetServerSink {
public:
    HRESULT SessionOpen(const GUID&) override {
        ++opened;
        return S_OK;
    }
    void SessionClosed(const GUID&) override { ++closed; }
    std::atomic<int> opened{0}, closed{0};
};

// Follows the bytes of one session through Peek, Read, a close, a Write and a stop. The
// controller's queue of bytes is what joins the steps: a session's end empties it, and a read on
// an empty one waits.
TEST_F(ServiceManagerTest, RemoteDesktopBytesAreQueuedAndReadInTheSizesAsked) {
    RecordingSink sink;
    m_manager.SetSink(&sink);
    Controller c(m_port);
    // The socket is connected, but the manager learns a controller's GUID only from its logon, so
    // this fails as unknown. After the logon arrives and before it is accepted, the error is
    // E_NOTLOGGEDON instead.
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
    // The bytes were sent ahead of the 1015, so once the session is open they are already queued.
    ASSERT_TRUE(Until([&] { return sink.opened == 1; }));
    uint8_t buf[10];
    // A peek leaves the bytes in place, which is why the read after it starts at 0 again.
    EXPECT_EQ(m_manager.Peek(kController, buf, 10), 10);
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 10);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 10);
    EXPECT_EQ(buf[0], 10);
    // A read returns what is there and does not wait for the size asked: 25 bytes come as 10, 10
    // and 5, and the last byte, 24, is at index 4.
    EXPECT_EQ(m_manager.Read(kController, buf, 10), 5);
    EXPECT_EQ(buf[4], 24);
    EXPECT_EQ(m_manager.HasData(kController), 0);

    // 1020 discards what was not read; until the next 1015 a read fails at once.
    c.Send(Typed(1025, {1, 2, 3}));
    c.Send(Typed(1020, {}));
    ASSERT_TRUE(Until([&] { return sink.closed == 1; }));
    EXPECT_EQ(m_manager.HasData(kController), 0);
    // An open session with an empty queue would make this call wait, as the read further down
    // does. After the 1020 it must return at once.
    EXPECT_EQ(m_manager.Read(kController, buf, 10), E_FAIL);

    // Writes go out as 1025.
    EXPECT_EQ(m_manager.Write(kController, "abc", 3), S_OK);
    ASSERT_TRUE(c.Next(reply));
    EXPECT_EQ(reply, Typed(1025, {'a', 'b', 'c'}));

    // A read waiting when the service stops returns E_FAIL.
    c.Send(Typed(1015, {}));
    ASSERT_TRUE(Until([&] { return sink.opened == 2; }));
    // The explicit async policy gives the read its own thread. A deferred one would not start
    // before get, and the wait below would report deferred.
    auto waiting = std::async(std::launch::async, [&] { return m_manager.Read(kController, buf, 10); });
    // Still waiting after 200 ms shows that the read blocks on the empty queue, so the E_FAIL
    // later comes from the stop.
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(m_manager.StopRemoteService(), S_OK);
    // The future of std::async waits for its thread when destroyed, so a read that the stop did
    // not release would hang the test after failing here.
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), E_FAIL);
    // Needs an orderly end with no byte left unread. It holds because the 1006 and the 1025 were
    // both taken off the socket before.
    EXPECT_TRUE(c.ClosedByPeer());
    EXPECT_FALSE(m_manager.ProtocolServerExists());
}

// A server as the real one works: a thread per session reading until the
// read fails, joined when the session closes or the server is destroyed.
class PumpingSink : public IVNCNetServerSink {
public:
    // The server is only borrowed and must outlive each pump, as the pumps read from it until a
    // read fails.
    explicit PumpingSink(IVNCNetServer* net) : m_net(net) {}
    // Takes the whole map under the lock and joins after releasing it, so that a SessionClosed
    // arriving meanwhile is not held up. What is left in the map can be joined, because
    // SessionClosed erases an entry in the same locked step that moves its thread out.
    ~PumpingSink() {
        std::map<GUID, std::thread> all;
        {
            std::lock_guard<std::mutex> l(m_lock);
            all.swap(m_pumps);
        }
        for (auto& [g, t] : all) t.join();
    }
    HRESULT SessionOpen(const GUID& g) override {
        std::lock_guard<std::mutex> l(m_lock);
        // Assigning over a running std::thread ends the program, so a controller's session must be
        // closed before it is opened again.
        m_pumps[g] = std::thread([this, g] {
            uint8_t b[64];
            // Read gives a byte count or a negative HRESULT, so the loop adds up counts and leaves
            // on the first failure. Three queued bytes bring the total to 3, and the next call
            // waits.
            HRESULT hr;
            while ((hr = m_net->Read(g, b, sizeof b)) >= 0) bytes += hr;
            // Counted as the thread's last act, so the test can tell that the reader got out of
            // its read.
            ++g_pumpsEnded;
        });
        return S_OK;
    }
    void SessionClosed(const GUID& g) override {
        std::thread t;
        {
            std::lock_guard<std::mutex> l(m_lock);
            // An unknown GUID yields an empty thread here, which the joinable check below skips.
            t = std::move(m_pumps[g]);
            m_pumps.erase(g);
        }
        if (t.joinable()) t.join();
        // Raised after the join, so a closed count of 1 means the reader has gone.
        ++closed;
    }
    std::atomic<int> closed{0}, bytes{0};
    // Static, because stopping the service destroys the sink before the test reads this count. It
    // runs on over all cases, so the test compares it with an earlier value.
    static inline std::atomic<int> g_pumpsEnded{0};

private:
    IVNCNetServer* m_net;
    std::mutex m_lock;
    std::map<GUID, std::thread> m_pumps;
};

// Filled and emptied by the two functions handed to SetRemoteDesktopServer. The test also reads it
// to see whether the server still exists.
std::unique_ptr<PumpingSink> g_pumping;

// Ends a session in three ways while its reader is blocked in Read. In each case the read must
// fail and the thread be joined, and a manager that held a lock during that join would hang here.
TEST_F(ServiceManagerTest, EveryEndOfASessionLetsTheServerJoinItsReader) {
    struct Case {
        const char* name;
        std::function<void(Controller&)> end;
    };
    const Case cases[] = {
        {"1020", [](Controller& c) { c.Send(Typed(1020, {})); }},
        {"connection closed", [](Controller& c) { c.Abort(); }},
        {"service stopped", [this](Controller&) { m_manager.StopRemoteService(); }},
    };
    // The former server functions are kept and put back at the end, as they outlast this test's
    // manager.
    const SRemoteDesktopServer before = SetRemoteDesktopServer({[](IVNCNetServer* net) {
                                                                    g_pumping =
                                                                        std::make_unique<PumpingSink>(net);
                                                                    net->SetSink(g_pumping.get());
                                                                },
                                                                [] { g_pumping.reset(); }, nullptr});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // SetUp started the service before these functions were set. A new start is needed for the
        // pumping server to be made, and each case gets a fresh one.
        m_manager.StopRemoteService();
        m_port = FreePort();
        ASSERT_EQ(m_manager.StartRemoteService({"/tmp/recv", m_port, {}}), S_OK);
        PumpingSink* sink = g_pumping.get();
        ASSERT_TRUE(sink);
        Controller c(m_port);
        LogOn(c);
        c.Send(Typed(1015, {}));
        c.Send(Typed(1025, {1, 2, 3}));
        // With all three bytes counted, the reader is known to have started and to have nothing
        // left to read when the session ends.
        ASSERT_TRUE(Until([&] { return sink->bytes == 3; }));
        // The server's lock order is its own: the manager holds none of its
        // locks while the session's reader is joined.
        const int ended = PumpingSink::g_pumpsEnded;
        k.end(c);
        EXPECT_TRUE(Until([&] { return PumpingSink::g_pumpsEnded == ended + 1; }));
        // After a stop the server is gone and sink points to nothing, so its count is read only
        // while g_pumping still holds it.
        if (g_pumping) {
            EXPECT_TRUE(Until([&] { return sink->closed == 1; }));
        }
    }
    // Stopped before the old functions return, so that the server made by this test's function is
    // also dropped by it.
    m_manager.StopRemoteService();
    SetRemoteDesktopServer(before);
}

// Attempt counts a try for the address and returns the wait in milliseconds. The clock is passed
// in, so minutes go by without waiting.
TEST(LogonThrottle, TheDefaultsSlowAnAddressASecondMoreEachUpToHalfAMinute) {
    const SDaemonLimits d;
    CLogonThrottle throttle(d.freeLogons, d.logonStepMs, d.logonCapMs);
    const uint32_t guesser = 0x7F000001, other = 0x7F000002;
    int64_t now = 1000;
    std::vector<int> waits;
    // The 40 attempts are 100 ms apart, 4 s in all. The first five are free, the sixth waits
    // 1,000, the 35th reaches 30,000 and the rest stay there.
    for (int attempt = 1; attempt <= 40; ++attempt) waits.push_back(throttle.Attempt(guesser, now += 100));
    for (int attempt = 1; attempt <= 40; ++attempt)
        EXPECT_EQ(waits[size_t(attempt - 1)], std::min(std::max(0, attempt - 5) * 1000, 30000)) << attempt;
    EXPECT_EQ(throttle.Attempt(other, now), 0);
    throttle.Succeeded(guesser);
    EXPECT_EQ(throttle.Attempt(guesser, now), 0);
    // Failures long past are forgotten.
    for (int i = 0; i < 10; ++i) throttle.Attempt(guesser, now);
    // Eleven attempts have been counted since the success, so a twelfth at the same time would
    // wait 7,000. Sixteen minutes later it waits 0.
    EXPECT_EQ(throttle.Attempt(guesser, now + 16 * 60 * 1000), 0);
}

// Names are taken with or without a space after the comma. The unknown name, the negative number
// and the text are passed over, and their limits keep the defaults of 120000 and 64.
TEST(DaemonLimits, OverridesAreReadByNameAndBadOnesIgnored) {
    const SDaemonLimits l = DaemonLimitsFromText(
        "connections=8, logon_timeout_ms=500,commands=3,bogus=1,idle_timeout_ms=-5,backlog=x");
    EXPECT_EQ(l.connections.maxConnections, 8);
    EXPECT_EQ(l.connections.logonTimeoutMs, 500);
    EXPECT_EQ(l.commandQueue, 3u);
    EXPECT_EQ(l.connections.idleTimeoutMs, 120000);
    EXPECT_EQ(l.connections.listenBacklog, 64);
    EXPECT_EQ(l.connections.frameLimitBeforeLogon, 4096);
}

// ---------------------------------------------------------------------------
// File receiving

struct SReply {
    // The -1 values stay when no reply came, so an expected offset of 0 cannot be met by accident.
    int32_t exists = -1;
    int64_t offset = -1;
    int32_t error = 0;
};

// The MD5 of a file as md5sum gives it, as 16 bytes.
std::array<uint8_t, 16> Md5sum(const QString& path) {
    // Runs the md5sum program, so the receiver's hash is checked against a separate
    // implementation. If it gives no output, the result is 16 zero bytes.
    QProcess p;
    p.start("md5sum", {path});
    p.waitForFinished();
    const QByteArray hex = p.readAllStandardOutput().left(32);
    std::array<uint8_t, 16> out{};
    const QByteArray raw = QByteArray::fromHex(hex);
    std::memcpy(out.data(), raw.constData(), std::min<qsizetype>(16, raw.size()));
    return out;
}

// i * 31 alone repeats every 256 bytes, and all frames of 8,192 would look alike. The i >> 10 term
// raises each frame by 8 over the one before, so swapped or misplaced neighbours show.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + seed + (i >> 10));
    return b;
}

void WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT returns from this helper only. The calling test is marked failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A missing file and an empty one both give an empty vector, so a test that must tell them apart
// has to ask for the file's existence.
std::vector<uint8_t> ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

class FileReceivingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        // The folder is named but not created, so a test can see whether the receiver made it. The
        // closing slash lets the tests append names directly.
        m_receive = m_root.filePath("recv/");
        m_program = m_root.filePath("program/");
        QDir().mkpath(m_program);
        // Set before the service starts. Targets under $InstallerPath$ then land in this folder.
        qputenv("LUMENTIDE_HOME", m_program.toLocal8Bit());
        m_port = FreePort();
        ASSERT_EQ(m_manager.StartRemoteService({m_receive, m_port, {}}), S_OK);
        m_controller = std::make_unique<Controller>(m_port);
        m_controller->Send(Logon(kController, u"pw"));
        ASSERT_TRUE(Until([&] { return !m_relay.Of(1826).empty(); }));
        m_manager.OnPlayerAnswer(8, Kind8(kController, 0).data(), 90);
        std::vector<uint8_t> reply;
        ASSERT_TRUE(m_controller->Next(reply));
    }
    void TearDown() override { qunsetenv("LUMENTIDE_HOME"); }
    bool Until(const std::function<bool()>& done, int ms = 5000) { return lt::test::WaitFor(done, ms); }
    // Sends a begin and unpacks the 18-byte reply: type, exists at 2, offset at 6 and error at 14.
    // It consumes exactly one frame, so no earlier answer may be left unread.
    SReply AskBegin(Controller& c, const std::u16string& path, int64_t size,
                    const std::array<uint8_t, 16>& fp) {
        c.Send(Begin(path, size, fp));
        std::vector<uint8_t> p;
        SReply r;
        if (!c.Next(p) || p.size() != 18 || p[0] != 2) {
            ADD_FAILURE() << "no reply";
            return r;
        }
        r.exists = int32_t(Get32(p, 2));
        // The halves are joined unsigned, so the low one cannot spread its sign: 5,368,709,120
        // comes as 0x40000000 and 1.
        r.offset = int64_t(uint64_t(Get32(p, 6)) | uint64_t(Get32(p, 10)) << 32);
        r.error = int32_t(Get32(p, 14));
        return r;
    }
    // Sends bytes from offset in frames of 8,192 and checks each acknowledgement.
    void SendFrom(Controller& c, const std::vector<uint8_t>& file, int64_t from) {
        for (int64_t at = from; at < int64_t(file.size()); at += 8192) {
            // The last frame holds the rest: 1,048,577 bytes go as 128 full frames and one of a
            // single byte. An empty file sends none.
            const size_t n = std::min<size_t>(8192, file.size() - size_t(at));
            c.Send(Data(at, std::vector<uint8_t>(file.begin() + at, file.begin() + at + int64_t(n))));
            std::vector<uint8_t> ack;
            ASSERT_TRUE(c.Next(ack));
            ASSERT_EQ(ack.size(), 10u);
            EXPECT_EQ(ack[0], 5);
            EXPECT_EQ(Get32(ack, 2), 0u);
            // The acknowledgement counts this frame's bytes, not the total so far.
            EXPECT_EQ(Get32(ack, 6), n);
        }
    }
    // An end is answered with an end, so once this returns the file can be checked on disk.
    void End(Controller& c) {
        c.Send(Typed(4, {}));
        std::vector<uint8_t> p;
        ASSERT_TRUE(c.Next(p));
        EXPECT_EQ(p, Typed(4, {}));
    }

    QTemporaryDir m_root;
    QString m_receive, m_program;
    uint16_t m_port = 0;
    CRecordingRelay m_relay;
    CCmdTransceiver m_queue;
    CServiceManager m_manager{&m_queue, &m_relay};
    std::unique_ptr<Controller> m_controller;
};

TEST(ResolveTarget, PathsStayInsideTheirFolder) {
    const QString recv = "/r/recv/", prog = "/r/prog/";
    // An empty result means refused. Both slashes separate, and dots are allowed while the path
    // stays inside: a/../../x goes down one and up two, so it fails. The $InstallerPath$ prefix
    // counts only at the very start, and the program folder accepts particular names only, neither
    // the daemon's own files nor subfolders.
    const struct {
        const char* wire;
        const char* expected;
    } cases[] = {
        {"sub\\a.jpg", "/r/recv/sub/a.jpg"},
        {".\\sub\\.\\b\\..\\a.jpg", "/r/recv/sub/a.jpg"},
        {"a/b.txt", "/r/recv/a/b.txt"},
        {"$InstallerPath$\\CalibratinData", "/r/prog/CalibratinData"},
        {"$InstallerPath$/wall.3fCoef", "/r/prog/wall.3fCoef"},
        {"..\\..\\x", ""},
        {"\\etc\\x", ""},
        {"/etc/x", ""},
        {"C:\\x.dll", ""},
        {"a/../../x", ""},
        {"$InstallerPath$\\TideMonitor", ""},
        {"$InstallerPath$\\LUMENTIDE.cfg", ""},
        {"$InstallerPath$\\..\\x", ""},
        {"$InstallerPath$\\sub\\x.qs7", ""},
        {"a\\$InstallerPath$\\b", ""},
        {"", ""},
        {".", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFileReceiver::ResolveTarget(QString::fromUtf8(c.wire), recv, prog),
                  QString::fromUtf8(c.expected))
            << c.wire;
}

TEST(FileFingerprint, WholeUpToOneMebibyteAndSampledAbove) {
    QTemporaryDir dir;
    for (size_t size : {size_t(1048576), size_t(1048577)}) {
        const QString path = dir.filePath(QString::number(size));
        WriteFile(path, Pattern(size, 3));
        std::array<uint8_t, 16> fp;
        ASSERT_TRUE(CFileReceiver::Fingerprint(path, fp));
        // s = size / 1024 = 1024: the samples of 1,048,577 bytes cover the whole file.
        EXPECT_EQ(fp, Md5sum(path)) << size;
    }
    // Above that the samples are spread: a change between them goes unseen.
    const QString big = dir.filePath("big");
    // Three mebibytes give s = 3,145,728 / 1024 = 3072, so the second sample starts at 3072 and
    // byte 2000 belongs to none.
    std::vector<uint8_t> bytes = Pattern(3 * 1048576, 5);
    WriteFile(big, bytes);
    std::array<uint8_t, 16> a, b;
    ASSERT_TRUE(CFileReceiver::Fingerprint(big, a));
    bytes[2000] ^= 0xFF;  // between the samples at 0 and 3072
    WriteFile(big, bytes);
    ASSERT_TRUE(CFileReceiver::Fingerprint(big, b));
    // The fingerprint shows likely equality, not equal content. A test that needs different
    // fingerprints must change a sampled byte.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Md5sum(big));
}

// The sizes take both fingerprint rules and the file without data. One connection carries them
// all, so the state left by one file must not disturb the next.
TEST_F(FileReceivingTest, FilesArriveWholeThroughAPartialFile) {
    Controller t(m_port);
    for (size_t size : {size_t(5 * 1048576), size_t(1048577), size_t(0)}) {
        const std::vector<uint8_t> file = Pattern(size, uint8_t(size));
        const QString source = m_root.filePath("src");
        WriteFile(source, file);
        std::array<uint8_t, 16> fp;
        ASSERT_TRUE(CFileReceiver::Fingerprint(source, fp));
        const std::u16string name = u"sub\\f" + QString::number(size).toStdU16String();
        const SReply r = AskBegin(t, name, int64_t(size), fp);
        EXPECT_EQ(r.exists, 0);
        EXPECT_EQ(r.offset, 0);
        EXPECT_EQ(r.error, 0);
        const QString target = m_receive + "sub/f" + QString::number(size);
        // The partial file exists as soon as the begin is answered, before any data.
        EXPECT_TRUE(QFileInfo::exists(target + ".tmp"));
        SendFrom(t, file, 0);
        End(t);
        EXPECT_EQ(ReadAll(target), file) << size;
        // The end turned the partial file into the target, so nothing is left to resume.
        EXPECT_FALSE(QFileInfo::exists(target + ".tmp"));
        // Offered again: already there.
        const SReply again = AskBegin(t, name, int64_t(size), fp);
        EXPECT_EQ(again.exists, 1);
        // An offset equal to the size leaves nothing to send, yet the sender still closes the file
        // with an end and gets its answer.
        EXPECT_EQ(again.offset, int64_t(size));
        End(t);
        EXPECT_EQ(ReadAll(target), file);
    }
    // Type 6 is answered in kind, and the connection stays usable: the calibration file below goes
    // over it.
    t.Send(Typed(6, {}));
    std::vector<uint8_t> done;
    ASSERT_TRUE(t.Next(done));
    EXPECT_EQ(done, Typed(6, {}));

    // Calibration data lands in the program folder.
    WriteFile(m_root.filePath("cal"), {1, 2, 3});
    std::array<uint8_t, 16> fp;
    ASSERT_TRUE(CFileReceiver::Fingerprint(m_root.filePath("cal"), fp));
    EXPECT_EQ(AskBegin(t, u"$InstallerPath$\\CalibratinData", 3, fp).error, 0);
    SendFrom(t, {1, 2, 3}, 0);
    End(t);
    EXPECT_EQ(ReadAll(m_program + "CalibratinData"), (std::vector<uint8_t>{1, 2, 3}));
}

// An interrupted file keeps its bytes with the 16-byte fingerprint behind them. Only a begin with
// that same fingerprint may continue it, and another trailer means starting from 0.
TEST_F(FileReceivingTest, APartialFileResumesOnlyWithItsOwnTrailer) {
    const std::vector<uint8_t> file = Pattern(3 * 1048576, 9);
    const QString source = m_root.filePath("src");
    WriteFile(source, file);
    std::array<uint8_t, 16> fp;
    ASSERT_TRUE(CFileReceiver::Fingerprint(source, fp));
    const QString target = m_receive + "movie.mp4";
    {
        Controller t(m_port);
        ASSERT_EQ(AskBegin(t, u"movie.mp4", int64_t(file.size()), fp).offset, 0);
        SendFrom(t, std::vector<uint8_t>(file.begin(), file.begin() + 1048576), 0);
    }  // cut
    // The receiver adds the trailer after it notices the closed connection, so the test waits for
    // 1,048,576 + 16 bytes before it reads the file.
    ASSERT_TRUE(Until([&] { return QFileInfo(target + ".tmp").size() == 1048576 + 16; }));
    const std::vector<uint8_t> partial = ReadAll(target + ".tmp");
    EXPECT_TRUE(std::equal(fp.begin(), fp.end(), partial.end() - 16));

    Controller t(m_port);
    // Data beyond the partial file's length is dropped without an answer.
    EXPECT_EQ(AskBegin(t, u"movie.mp4", int64_t(file.size()), fp).offset, 1048576);
    t.Send(Data(1048576 + 5000, {1, 2, 3}));
    t.Send(Data(1048576, {1, 2}, 3));  // n past its body
    t.Send(Data(-1, {1}));
    std::vector<uint8_t> none;
    // No acknowledgement may come for the three frames. One left over would also be taken by
    // SendFrom for the answer to its first frame.
    EXPECT_FALSE(t.Next(none, 300));
    SendFrom(t, file, 1048576);
    End(t);
    EXPECT_EQ(ReadAll(target), file);

    // Another content under that name: the partial file starts again.
    WriteFile(target + ".tmp", Pattern(1000, 1));
    // With the finished target still there, the offer would be answered as already received and
    // the partial file not looked at.
    std::remove(QFile::encodeName(target).constData());
    EXPECT_EQ(AskBegin(t, u"movie.mp4", int64_t(file.size()), fp).offset, 0);
    // The 1,000 bytes end in something other than the fingerprint, so they were cut away. This
    // transfer stays open on t, and that is why the second connection is refused below.
    EXPECT_EQ(QFileInfo(target + ".tmp").size(), 0);

    // Two connections cannot write one partial file.
    Controller other(m_port);
    EXPECT_EQ(AskBegin(other, u"movie.mp4", int64_t(file.size()), fp).error, E_FAIL);
}

TEST_F(FileReceivingTest, ASparsePartialFileAboveFourGibibytesResumesAtItsLength) {
    const QString partial = m_receive + "huge.bin.tmp";
    QDir().mkpath(m_receive);
    // Any 16 bytes serve here, as the receiver compares the trailer with the begin's fingerprint
    // and the content is never finished.
    const std::array<uint8_t, 16> fp{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    {
        QFile f(partial);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file without writing leaves a hole, so five gibibytes take almost no disk
        // space.
        if (!f.resize(5368709120LL)) GTEST_SKIP() << "no sparse files here";
        f.seek(5368709120LL);
        f.write(reinterpret_cast<const char*>(fp.data()), 16);
    }
    {
        Controller t(m_port);
        const SReply r = AskBegin(t, u"huge.bin", 6000000000LL, fp);
        EXPECT_EQ(r.error, 0);
        // Past 32 bits: the file's length less its 16-byte trailer.
        EXPECT_EQ(r.offset, 5368709120LL);
        t.Send(Data(5368709120LL, {0xAB}));
        std::vector<uint8_t> ack;
        ASSERT_TRUE(t.Next(ack));
        EXPECT_EQ(Get32(ack, 6), 1u);
    }
    // The closed connection paused the transfer: the trailer follows the new byte.
    EXPECT_TRUE(Until([&] { return QFileInfo(partial).size() == 5368709120LL + 17; }));
    std::remove(QFile::encodeName(partial).constData());
}

// Stops the service with a client still sending and a reader blocked. All the service's threads
// must end, and the partial file must stay fit for resuming.
TEST_F(FileReceivingTest, StoppingDuringATransferJoinsEveryThreadAndEndsAWaitingRead) {
    // The service's own threads, counted from a stop.
    m_controller.reset();
    ASSERT_EQ(m_manager.StopRemoteService(), S_OK);
    ASSERT_TRUE(Until([&] { return m_manager.ControllerCount() == 0; }));
    // Taken with the service stopped, so that any thread above this number after the second stop
    // is one left behind.
    const int baseline = lttest::ThreadCount();
    ASSERT_EQ(m_manager.StartRemoteService({m_receive, m_port, {}}), S_OK);
    Controller c(m_port);
    c.Send(Logon(kController, u"pw"));
    // SetUp's logon is still on record, so this one is the second.
    ASSERT_TRUE(Until([&] { return m_relay.Of(1826).size() == 2; }));
    m_manager.OnPlayerAnswer(8, Kind8(kController, 0).data(), 90);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(c.Next(reply));

    Controller t(m_port);
    const std::array<uint8_t, 16> fp{4, 4, 4};
    ASSERT_EQ(AskBegin(t, u"big.bin", 1LL << 30, fp).offset, 0);
    std::atomic<bool> stop{false};
    std::atomic<int64_t> sent{0};
    std::thread feeder([&] {
        const std::vector<uint8_t> chunk = Pattern(8192, 1);
        // The feeder never waits for acknowledgements. sent moves on only after a frame has been
        // handed over.
        for (int64_t at = 0; !stop && at < (1LL << 30); at += 8192, sent = at) t.Send(Data(at, chunk));
    });
    const QString partial = m_receive + "big.bin.tmp";
    // Waits until over a mebibyte is on disk, so the stop falls in the middle of writing.
    EXPECT_TRUE(Until([&] { return QFileInfo(partial).size() > 1048576; }));
    uint8_t buf[10];
    // No 1015 was sent, yet the read waits: the controller is logged on and no session of its has
    // been closed.
    auto waiting = std::async(std::launch::async, [&] { return m_manager.Read(kController, buf, 10); });
    EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout);

    EXPECT_EQ(m_manager.StopRemoteService(), S_OK);
    ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(waiting.get(), E_FAIL);
    stop = true;
    feeder.join();
    // Ended reads past the unread acknowledgements, where ClosedByPeer would stop at the first
    // byte.
    EXPECT_TRUE(t.Ended());
    EXPECT_LT(sent, 1LL << 30);  // the stop came in the middle of the file
    EXPECT_TRUE(Until([&] { return lttest::ThreadCount() <= baseline; }, 1000));
    // What arrived stays resumable: its bytes and the trailer behind them.
    const std::vector<uint8_t> kept = ReadAll(partial);
    ASSERT_GT(kept.size(), 1048576u);
    EXPECT_TRUE(std::equal(fp.begin(), fp.end(), kept.end() - 16));
}

// A refused path is answered with E_FAIL and the connection goes on, whereas a malformed begin
// gets no answer at all.
TEST_F(FileReceivingTest, HostileTargetsAndStrangersAreRefused) {
    Controller t(m_port);
    const std::array<uint8_t, 16> fp{};
    for (const char16_t* path :
         {u"..\\..\\x", u"\\etc\\x", u"C:\\x.dll", u"a/../../x", u"$InstallerPath$\\TideMonitor",
          u"$InstallerPath$\\..\\x", u"a\\$InstallerPath$\\b"})
        EXPECT_EQ(AskBegin(t, path, 1, fp).error, E_FAIL) << QString::fromUtf16(path).toStdString();
    t.Send(Typed(1, std::vector<uint8_t>(543, 'a')));  // a begin under 546 bytes: no answer
    std::vector<uint8_t> nothing;
    EXPECT_FALSE(t.Next(nothing, 300));
    // Nothing was made outside the receive folder.
    QStringList made;
    QDirIterator it(m_root.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) made << it.next().mid(m_root.path().size());
    made.sort();
    // Only SetUp's folder is there: the refusals did not even create the receive folder. Hidden
    // entries are listed too, so a dot file would show.
    EXPECT_EQ(made, QStringList{"/program"});

    // A connection from an address with no logged-on controller.
    Controller stranger(m_port, "127.0.0.2");
    EXPECT_EQ(AskBegin(stranger, u"a.txt", 1, fp).error, E_FAIL);
    stranger.Send(Data(0, {1}));
    stranger.Send(Typed(4, {}));
    stranger.Send(Typed(6, {}));
    std::vector<uint8_t> none;
    // After the refused begin there is no open file, so the data and the end get no answer, and
    // from this address neither does the 6.
    EXPECT_FALSE(stranger.Next(none, 300));
    EXPECT_FALSE(QFileInfo::exists(m_receive + "a.txt.tmp"));
}

TEST_F(FileReceivingTest, RefusedFilesAreCountedAndLoggedAtMostOnceASecondPerConnection) {
    lt::test::CLogCapture log("lt.daemon");
    // The counter belongs to the whole process and other tests raise it, so only the difference
    // counts.
    const uint64_t before = lt::diag::Counted(lt::diag::EEvent::FileRefused);
    const std::array<uint8_t, 16> fp{};
    Controller t(m_port);
    for (const char16_t* path : {u"..\\x", u"\\etc\\y", u"C:\\z"})
        EXPECT_EQ(AskBegin(t, path, 1, fp).error, E_FAIL);
    Controller stranger(m_port, "127.0.0.2");
    EXPECT_EQ(AskBegin(stranger, u"a.txt", 1, fp).error, E_FAIL);

    EXPECT_EQ(lt::diag::Counted(lt::diag::EEvent::FileRefused) - before, 4u);
    const QStringList warnings = log.Warnings();
    // Four refusals give two warnings: the three on t fall within one second and only the first is
    // logged, while the stranger's connection has its own limit.
    ASSERT_EQ(warnings.size(), 2) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].contains("127.0.0.1") && warnings[0].contains("..\\x"))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].contains("127.0.0.2") && warnings[1].contains("may not send"))
        << warnings[1].toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    // Made before the first test and kept until the last has ended, as a Qt program may have only
    // one.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
