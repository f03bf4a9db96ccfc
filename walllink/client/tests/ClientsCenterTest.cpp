/*
 * Drives a clients centre over loopback connections and checks the states, notifications and
 * frames that follow. A recording watcher logs each connection or message event together with the
 * state the centre gives at that moment, and the tests pump the event loop until the state, event
 * count or frame they need appears. The connection tests run against both a scripted daemon and a
 * daemon process, while tests that compare bytes use the scripted one, which keeps the frames it
 * receives. CreateClientsCenter returns the same centre until it is destroyed, so each test must
 * destroy it before the next one starts.
 */
#include <gtest/gtest.h>

#include <zlib.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "LoopbackPeer.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "ltsupport/TideMonitorProcess.h"
#include "walllink/ClientsCenter.h"

using namespace lttest;
using ltsupport::DaemonFrame;
using ltsupport::FakePlayerDaemon;

namespace {

// Records what it is told, with the player's state as the centre gives it
// at that moment (a watcher may call the centre again).
struct Watcher : IClientsCenterWatcher {
    explicit Watcher(std::string n = "W") : name(std::move(n)) {}
    std::string name;
    // While this is null, Log records the state as -1; fixtures set it before they add the
    // watcher.
    IClientsCenter* centre = nullptr;
    std::vector<std::string>* shared = nullptr;  // a log several watchers write in turn
    std::mutex lock;
    std::vector<std::string> events;
    std::vector<int32_t> states;
    int32_t screenCount = 0;
    std::vector<int32_t> sizes;
    GUID record;
    uint32_t v1 = 0, v2 = 0;
    int32_t result = 0;
    std::vector<uint8_t> block;

    // Stores the event and asks the centre for the player's state under one lock, so events and
    // states keep matching positions. The call into the centre happens inside the notification,
    // which also proves that a watcher may call back without blocking itself.
    void Log(const std::string& e, const GUID* player) {
        std::lock_guard<std::mutex> l(lock);
        events.push_back(e);
        if (shared) shared->push_back(name + ":" + e);
        int32_t s = -1;
        if (centre) centre->GetClientState(player, &s);
        states.push_back(s);
    }
    HRESULT OnConnectionChanged(const GUID* p) override {
        Log("changed", p);
        return S_OK;
    }
    HRESULT OnLoggedOn(const GUID* p, int32_t count, const int32_t* s) override {
        // Values are stored before Log counts the event, so a test that has seen the count go up
        // finds them in place. The other handlers keep the same order.
        screenCount = count;
        // Sixteen numbers: eight pairs, one after the other.
        sizes.assign(s, s + 16);
        Log("logon", p);
        return S_OK;
    }
    HRESULT OnStatusRecord(const GUID* p, const GUID* r, uint32_t v) override {
        record = *r;
        v1 = v;
        Log("1011", p);
        return S_OK;
    }
    HRESULT OnDataBlock(const GUID* p, const uint8_t* body) override {
        // The block has a head of 28 bytes with the data length at offset 20. With two bytes of
        // data, 28 + 2 = 30 bytes are copied. The handler relies on the centre having checked that
        // the body really is that long.
        const uint32_t n = lt::ReadLE32(body + 20);
        block.assign(body, body + 28 + n);
        Log("1056", p);
        return S_OK;
    }
    HRESULT OnBlockResult(const GUID* p, int32_t r) override {
        // Results of types 1046 and 1036 share this field, so a test waits for one before it sends
        // the other.
        result = r;
        Log("1046", p);
        return S_OK;
    }
    HRESULT OnFileResult(const GUID* p, int32_t r) override {
        result = r;
        Log("1036", p);
        return S_OK;
    }
    HRESULT OnPlayerValues(const GUID* p, uint32_t a, uint32_t b) override {
        v1 = a;
        v2 = b;
        Log("1060", p);
        return S_OK;
    }
    // These two notifications are ignored, so they never add to the event counts.
    HRESULT OnFtpConnectionChanged(const GUID*) override { return S_OK; }
    HRESULT OnFtpEvent(const GUID*) override { return S_OK; }

    size_t Count(const std::string& e) {
        std::lock_guard<std::mutex> l(lock);
        return size_t(std::count(events.begin(), events.end(), e));
    }
    // Returns a copy made under the lock, which the caller can read while more events arrive.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> l(lock);
        return events;
    }
};

// Pumps the event loop until the centre reports the wanted state; a failed call counts as not
// there yet. Tests pass 0 for ms after a Pump of their own, to check the state as it stands and
// not wait for a change.
bool WaitState(IClientsCenter* c, const GUID& g, int32_t want, int ms = 5000) {
    return PumpUntil(
        [&] {
            int32_t s = -1;
            return c->GetClientState(&g, &s) == S_OK && s == want;
        },
        ms);
}

// A way to make a player end, run in SetUp and not when the tests are listed, so the peer's
// threads start after the baseline count is taken. The name becomes part of the test name, so it
// must hold only characters gtest allows there.
struct PeerKind {
    const char* name;
    std::function<std::unique_ptr<ltsupport::DaemonPeer>()> make;
};

// What the centre does with any player end: the states of its connection.
class CentreWithPeer : public testing::TestWithParam<PeerKind> {
protected:
    void SetUp() override {
        App();
        Pump(50);
        // Counted before the peer and the centre exist, so TearDown can demand that all their
        // threads are gone again.
        baseline = ThreadCount();
        peer = GetParam().make();
        centre = CreateClientsCenter();
        ASSERT_TRUE(centre);
        player = LoopbackPlayer(peer->Port());
        ASSERT_EQ(centre->AddClient(&player), S_OK);
        // Set before the watcher is added, so that each logged event has a real state beside it.
        watcher.centre = centre;
        centre->AddWatcher(&watcher);
    }
    void TearDown() override {
        // The centre goes first, while the peer and the watcher still exist; only after both ends
        // are gone can the thread count be back at the baseline. The check pumps for up to two
        // seconds, as threads may take a moment to end.
        EXPECT_EQ(DestoryClientsCenter(), S_OK);
        peer.reset();
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }, 2000));
    }
    int baseline = 0;
    std::unique_ptr<ltsupport::DaemonPeer> peer;
    IClientsCenter* centre = nullptr;
    SLiveClient player;
    Watcher watcher;
};

TEST_P(CentreWithPeer, StatesFollowTheConnection) {
    // -1 is no state, so a call that leaves the value untouched cannot pass for state 0.
    int32_t s = -1;
    ASSERT_EQ(centre->GetClientState(&player.guid, &s), S_OK);
    EXPECT_EQ(s, 0);
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 3));
    // Told at the dial (1), when the connection opened (2), at the logon (3).
    EXPECT_EQ(watcher.states, (std::vector<int32_t>{1, 2, 3}));
    // Connecting a player that is already connected is no error, but S_FALSE says that nothing was
    // done.
    EXPECT_EQ(centre->ConnectClient(&player.guid), S_FALSE);

    peer->CloseConnections();
    // A connection lost from the other end falls back to state 1, not 0: the player is still meant
    // to be connected.
    ASSERT_TRUE(WaitState(centre, player.guid, 1));
    EXPECT_EQ(watcher.states.back(), 1);
    // The thread stays and dials again when told.
    EXPECT_EQ(centre->ReconnectIdleClients(), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 3));

    EXPECT_EQ(centre->DisconnectClient(&player.guid), S_OK);
    // Read without waiting: after DisconnectClient returns, the state is already 0.
    ASSERT_EQ(centre->GetClientState(&player.guid, &s), S_OK);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(centre->DisconnectClient(&player.guid), S_FALSE);
}

TEST_P(CentreWithPeer, LastDisconnectEndsTheClientAndTheNextConnectMakesItAgain) {
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 3));
    // Shows that threads were really added, without which the fall checked below would mean
    // nothing.
    EXPECT_GT(ThreadCount(), baseline);
    ASSERT_EQ(centre->DisconnectClient(&player.guid), S_OK);
    EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline + 1; }, 2000));  // the peer's own thread
    int32_t value = 0;
    EXPECT_EQ(centre->GetClientValue(&player.guid, &value), E_FAIL);  // no TCP client now
    EXPECT_TRUE(PumpUntil([&] { return peer->Connections() == 0; }));

    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 3));
    // The value can be read again only because the second connect made a new TCP client, which
    // starts at 0.
    EXPECT_EQ(centre->GetClientValue(&player.guid, &value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_P(CentreWithPeer, ChangedPasswordReconnectsAndSameRecordDoesNothing) {
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 3));
    // Both checks below count from here: an unchanged record must leave the number as it is, a
    // changed password must raise it by one.
    const size_t logons = watcher.Count("logon");
    EXPECT_EQ(centre->UpdateClient(&player), S_OK);
    // There is no event to wait for when nothing happens, so the test gives a wrong reconnect 200
    // ms to show itself.
    Pump(200);
    EXPECT_EQ(watcher.Count("logon"), logons);

    SLiveClient changed = player;
    changed.password = "other";
    EXPECT_EQ(centre->UpdateClient(&changed), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("logon") == logons + 1; }));
    EXPECT_TRUE(WaitState(centre, player.guid, 3));
    // Only the scripted daemon records frames; for the daemon process the cast gives null and the
    // byte checks are skipped.
    if (auto* fake = dynamic_cast<FakePlayerDaemon*>(peer.get())) {
        const auto logon = fake->FramesOfType(1005);
        ASSERT_EQ(logon.size(), 2u);
        EXPECT_EQ(logon[1].connection, 2);
        // The password field starts at 274: 2 bytes, a GUID of 16, then two text fields of 128
        // each. The new logon carries the first letter of "other", the old one that of "secret".
        EXPECT_EQ(lt::ReadLE16(logon[1].Body() + 274), 'o');
        EXPECT_EQ(lt::ReadLE16(logon[0].Body() + 274), 's');
    }
}

std::unique_ptr<ltsupport::DaemonPeer> MakeFake() {
    return std::make_unique<FakePlayerDaemon>();
}

// The real daemon as a process, with a main program that knows both passwords
// the suite logs on with.
std::unique_ptr<ltsupport::DaemonPeer> MakeDaemon() {
    ltsupport::TideMonitorOptions options;
    options.users = QStringList{"Admin:secret", "Admin:other"};
    auto daemon = std::make_unique<ltsupport::TideMonitorProcess>(options);
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void. The
    // daemon's own output goes into the message, so a failed start can be understood from the test
    // log.
    EXPECT_TRUE(daemon->Running()) << daemon->Failure().toStdString() << "\n"
                                   << daemon->Output().toStdString();
    return daemon;
}

// Each test runs once per peer, with the peer's name as a suffix, such as
// StatesFollowTheConnection/FakeDaemon.
INSTANTIATE_TEST_SUITE_P(Peers, CentreWithPeer,
                         testing::Values(PeerKind{"FakeDaemon", &MakeFake},
                                         PeerKind{"TideMonitor", &MakeDaemon}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- against the scripted daemon, which shows every frame ---------------------------

class CentreWithFake : public testing::Test {
protected:
    void SetUp() override {
        App();
        centre = CreateClientsCenter();
        ASSERT_TRUE(centre);
        player = LoopbackPlayer(daemon.Port());
        ASSERT_EQ(centre->AddClient(&player), S_OK);
        watcher.centre = centre;
        centre->AddWatcher(&watcher);
    }
    // Runs before the members are destroyed, so the daemon and the watcher outlast the centre that
    // uses them.
    void TearDown() override { DestoryClientsCenter(); }

    void LogOn() {
        ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
        ASSERT_TRUE(WaitState(centre, player.guid, 3));
    }
    // A command sent after an operation shows what the operation left on the wire.
    std::vector<uint16_t> TypesUpToBarrier() {
        // A new GUID at each call tells this command from earlier ones. The player must be logged
        // on, or the command is refused and never arrives.
        const GUID command = lt::NewRandomGuid();
        const uint8_t data[] = {1, 2, 3};
        EXPECT_EQ(centre->SendCommand(&player.guid, &command, data, 3), S_OK);
        // Frames on one connection arrive in the order sent, so once the command is the last
        // frame, whatever was sent before it has been recorded too.
        EXPECT_TRUE(daemon.WaitFor([&](const std::vector<DaemonFrame>& frames) {
            return !frames.empty() && frames.back().Type() == 1010 &&
                   lt::GuidFromBytes(frames.back().Body() + 2) == command;
        }));
        std::vector<uint16_t> types;
        // The list covers the whole test so far and therefore starts with the logon, 1005, and
        // ends with the command, 1010.
        for (auto& f : daemon.Frames()) types.push_back(f.Type());
        return types;
    }
    // Builds a fixed text field of 64 UTF-16 units. At most 63 are filled, so at least one zero
    // unit always ends the text.
    static std::vector<uint8_t> Field(const std::u16string& text) {
        std::vector<uint8_t> f(128, 0);
        for (size_t i = 0; i < text.size() && i < 63; ++i) lt::WriteLE16(f.data() + 2 * i, text[i]);
        return f;
    }
    static std::u16string NameOf(const DaemonFrame& logon) {
        std::u16string s;
        for (size_t i = 0; i < 64; ++i) {
            // The name is the first text field, after 2 bytes and the 16 of the GUID. The loop
            // stops at 64 units, so a field without a zero does not run on into the user name.
            const char16_t c = lt::ReadLE16(logon.Body() + 18 + 2 * i);
            if (!c) break;
            s += c;
        }
        return s;
    }

    FakePlayerDaemon daemon;
    IClientsCenter* centre = nullptr;
    SLiveClient player;
    Watcher watcher;
};

TEST_F(CentreWithFake, LogonBodyIsTheFixedRecord) {
    // Seven characters more than the field can hold; the logon must carry the first 63 and a zero.
    player.user = QString(70, QChar('u'));
    player.password = "pässwörd";
    // Changed before the first connect, so the one logon sent already has these values.
    ASSERT_EQ(centre->UpdateClient(&player), S_OK);
    LogOn();
    const auto logons = daemon.FramesOfType(1005);
    ASSERT_EQ(logons.size(), 1u);
    // Little-endian 1005 for the type, then 402, which is also the size of the whole body: 2 + 16
    // + 3 * 128.
    std::vector<uint8_t> want{0xED, 0x03, 0x92, 0x01};
    const auto g = lt::GuidToBytes(player.guid);
    want.insert(want.end(), g.begin(), g.end());
    // The first field is empty because the daemon has not sent any names yet; the accented letters
    // take one UTF-16 unit each.
    for (const auto& f : {Field(u""), Field(std::u16string(63, u'u')), Field(u"pässwörd")})
        want.insert(want.end(), f.begin(), f.end());
    EXPECT_EQ(logons[0].payload, want);
}

TEST_F(CentreWithFake, PlayerNamesGoIntoTheNextLogon) {
    LogOn();
    // Each names message brings a new logon. The name it carries is the text before the first bar,
    // so "A|B|" gives A, while "AB" has no bar and gives an empty name.
    daemon.SendNames(u"A|B|");
    ASSERT_TRUE(daemon.WaitForType(1005, 2));
    EXPECT_EQ(NameOf(daemon.FramesOfType(1005)[1]), u"A");
    daemon.SendNames(u"AB");
    ASSERT_TRUE(daemon.WaitForType(1005, 3));
    EXPECT_EQ(NameOf(daemon.FramesOfType(1005)[2]), u"");
    // A text without its zero ends with the payload.
    daemon.SendTyped(1031, {'Z', 0, '|', 0});
    ASSERT_TRUE(daemon.WaitForType(1005, 4));
    EXPECT_EQ(NameOf(daemon.FramesOfType(1005)[3]), u"Z");
}

// Builds the body of a logon reply: a 16-bit 1, the screen count at 2, eight pairs from 6 to 69
// and the result at 70, which makes 74 bytes. A caller may ask for less to get a reply cut short,
// but not below 70, as the pairs are always written.
std::vector<uint8_t> LogonReply(int32_t result, uint32_t count, size_t bodySize = 74) {
    std::vector<uint8_t> b(bodySize, 0);
    lt::WriteLE16(b.data(), 1);
    lt::WriteLE32(b.data() + 2, count);
    for (int i = 0; i < 8; ++i) {
        lt::WriteLE32(b.data() + 6 + 8 * i, uint32_t(100 + i));
        lt::WriteLE32(b.data() + 10 + 8 * i, uint32_t(200 + i));
    }
    // Skipped for a shorter body, where these four bytes would pass its end.
    if (bodySize >= 74) lt::WriteLE32(b.data() + 70, uint32_t(result));
    return b;
}

TEST_F(CentreWithFake, LogonRepliesAreCheckedAndStored) {
    daemon.ScriptLogonResults({-1});
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(WaitState(centre, player.guid, 2));
    ASSERT_TRUE(daemon.WaitForType(1005, 1));
    // Time for the refusal to arrive and be handled; state 2 alone was already true before it.
    Pump(100);
    EXPECT_TRUE(WaitState(centre, player.guid, 2, 0));  // refused: connected, not logged on
    // Before the logon nothing but the logon goes out.
    const GUID command = lt::NewRandomGuid();
    EXPECT_EQ(centre->SendCommand(&player.guid, &command, reinterpret_cast<const uint8_t*>("x"), 1), E_FAIL);

    daemon.SendTyped(1006, LogonReply(0, 10, 73));  // 75 bytes of payload: dropped
    Pump(100);
    EXPECT_TRUE(WaitState(centre, player.guid, 2, 0));
    EXPECT_EQ(watcher.Count("logon"), 0u);

    daemon.SendTyped(1006, LogonReply(0, 10));
    // The same connection can still be logged on by a later reply that is whole and has the result
    // 0.
    ASSERT_TRUE(WaitState(centre, player.guid, 3));
    ASSERT_EQ(watcher.Count("logon"), 1u);
    // The count is passed on as sent, although the reply has room for only eight pairs.
    EXPECT_EQ(watcher.screenCount, 10);
    std::vector<int32_t> sizes;
    for (int i = 0; i < 8; ++i) sizes.insert(sizes.end(), {100 + i, 200 + i});
    EXPECT_EQ(watcher.sizes, sizes);
    // Also proves that the command refused above left nothing on the wire.
    for (auto& f : daemon.Frames()) EXPECT_EQ(f.Type(), 1005);
}

TEST_F(CentreWithFake, ShortOrUnknownMessagesChangeNothing) {
    LogOn();
    const size_t before = watcher.Events().size();
    struct Short {
        uint16_t type;
        size_t body;
    };
    // Known types whose bodies are too short, and 1099 as an unknown one with plenty of body. For
    // 1056, 27 bytes are one less than its head; for 1036 and 1046, 3 bytes cannot hold a 32-bit
    // result.
    for (const Short s : {Short{1011, 21}, Short{1036, 3}, Short{1046, 3}, Short{1056, 27}, Short{1060, 9},
                          Short{1099, 40}, Short{1006, 0}})
        daemon.SendTyped(s.type, std::vector<uint8_t>(s.body, 0));
    // A data block whose count reaches past its body.
    std::vector<uint8_t> overrun(28 + 3, 0);
    // Claims four bytes of data where three follow the head. The watcher copies 28 + n bytes, so
    // passing this on would make it read past the end.
    lt::WriteLE32(overrun.data() + 20, 4);
    daemon.SendTyped(1056, overrun);
    daemon.SendPayload({0x0B});  // shorter than a type
    Pump(300);
    EXPECT_EQ(watcher.Events().size(), before);
    // Bad messages are dropped without closing the connection or losing the logon, which the whole
    // messages below depend on.
    EXPECT_TRUE(WaitState(centre, player.guid, 3, 0));

    // Whole ones reach the watchers with their values.
    const GUID record = lt::NewRandomGuid();
    daemon.SendStatusRecord(record, 77);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("1011") == 1; }));
    EXPECT_EQ(watcher.record, record);
    EXPECT_EQ(watcher.v1, 77u);
    daemon.SendFileResult(-5);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("1036") == 1; }));
    EXPECT_EQ(watcher.result, -5);
    daemon.SendBlockResult(6);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("1046") == 1; }));
    EXPECT_EQ(watcher.result, 6);
    daemon.SendPlayerValues(8, 9);
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("1060") == 1; }));
    EXPECT_EQ(watcher.v1, 8u);
    EXPECT_EQ(watcher.v2, 9u);
    daemon.SendDataBlock(3, record, 11, {'x', 'y'});
    ASSERT_TRUE(PumpUntil([&] { return watcher.Count("1056") == 1; }));
    ASSERT_EQ(watcher.block.size(), 30u);
    EXPECT_EQ(lt::ReadLE32(watcher.block.data()), 3u);
    EXPECT_EQ(lt::GuidFromBytes(watcher.block.data() + 4), record);
    EXPECT_EQ(lt::ReadLE32(watcher.block.data() + 24), 11u);
    EXPECT_EQ(watcher.block[28], 'x');
}

TEST(Centre, RecordsAreCheckedAndTheFirstKept) {
    App();
    IClientsCenter* centre = CreateClientsCenter();
    ASSERT_TRUE(centre);
    // A second call returns the same centre and makes no new one.
    EXPECT_EQ(CreateClientsCenter(), centre);
    SLiveClient good;
    good.guid = lt::NewRandomGuid();
    good.host = "127.0.0.1";
    good.port = 6000;
    good.user = "Admin";
    // Each case spoils one field of a record that is otherwise good, so the error can only come
    // from that field.
    struct Bad {
        const char* what;
        std::function<void(SLiveClient&)> spoil;
    };
    for (const Bad& b : {Bad{"zero GUID", [](SLiveClient& c) { c.guid = GUID{}; }},
                         Bad{"empty host", [](SLiveClient& c) { c.host.clear(); }},
                         Bad{"port 0", [](SLiveClient& c) { c.port = 0; }},
                         Bad{"empty user", [](SLiveClient& c) { c.user.clear(); }}}) {
        SLiveClient c = good;
        b.spoil(c);
        EXPECT_EQ(centre->AddClient(&c), lt::E_PARAM) << b.what;
    }
    const GUID unknown = lt::NewRandomGuid();
    // The null pointer is reported even though the player is unknown, so arguments are checked
    // before the list is searched.
    EXPECT_EQ(centre->GetClientState(&unknown, nullptr), lt::E_PARAM);
    int32_t s;
    EXPECT_EQ(centre->GetClientState(&unknown, &s), E_FAIL);
    EXPECT_EQ(centre->UpdateClient(&good), lt::E_PARAM);  // not listed yet

    // Declared after the centre is made but destroyed at the end of the test, so the explicit
    // destroy on the last line must come first.
    FakePlayerDaemon daemon;
    good.port = daemon.Port();
    ASSERT_EQ(centre->AddClient(&good), S_OK);
    SLiveClient second = good;
    // The same GUID with a port where the daemon does not listen: reaching state 3 below is
    // possible only if the first record was kept.
    second.port = 1;
    EXPECT_EQ(centre->AddClient(&second), S_FALSE);
    ASSERT_EQ(centre->ConnectClient(&good.guid), S_OK);
    EXPECT_TRUE(WaitState(centre, good.guid, 3));  // the first record's port

    std::vector<STranTask*> list{new STranTask, new STranTask};
    EXPECT_EQ(centre->GetTasks(&good.guid, list), S_OK);
    EXPECT_TRUE(list.empty());
    // An unknown player gives S_FALSE here, while connecting or disconnecting one gives E_FAIL.
    EXPECT_EQ(centre->GetTasks(&unknown, list), S_FALSE);
    EXPECT_EQ(centre->ConnectClient(&unknown), E_FAIL);
    EXPECT_EQ(centre->DisconnectClient(&unknown), E_FAIL);
    // The player is still connected at this point; removing it needs no disconnect first.
    EXPECT_EQ(centre->RemoveClient(&good.guid), S_OK);
    EXPECT_EQ(centre->GetClientState(&good.guid, &s), E_FAIL);
    EXPECT_EQ(DestoryClientsCenter(), S_OK);
}

TEST_F(CentreWithFake, WatchersAreToldInTheOrderAdded) {
    std::vector<std::string> log;
    std::mutex logLock;
    Watcher a("A"), b("B");
    a.shared = b.shared = &log;
    // The fixture's watcher leaves, so that A and B are the only ones told.
    centre->RemoveWatcher(&watcher);
    EXPECT_EQ(centre->AddWatcher(&a), S_OK);
    EXPECT_EQ(centre->AddWatcher(&b), S_OK);
    // Adding A again succeeds but must neither double its events nor move it behind B.
    EXPECT_EQ(centre->AddWatcher(&a), S_OK);
    LogOn();
    // B's logon is the last event of the sequence, so the log is complete once it is there.
    ASSERT_TRUE(PumpUntil([&] { return b.Count("logon") == 1; }));
    // Each event reaches A, then B, once each.
    std::vector<std::string> want;
    // The two changes are the dial and the opened connection; the logon follows as its own event.
    for (const char* e : {"changed", "changed", "logon"}) {
        want.push_back(std::string("A:") + e);
        want.push_back(std::string("B:") + e);
    }
    EXPECT_EQ(log, want);
    // Both watchers are locals and the centre lives until TearDown, so they must be removed before
    // the test returns.
    centre->RemoveWatcher(&a);
    centre->RemoveWatcher(&b);
}

TEST_F(CentreWithFake, CompressedFilesAndBlocksFitTheFrame) {
    QTemporaryDir dir;
    // A fixed seed gives the same bytes in each run.
    std::mt19937 random(7);
    // 2 MiB is the largest file accepted; the second file is one byte longer and must be refused.
    QByteArray bytes(2097152, Qt::Uninitialized);
    for (char& c : bytes) c = char(random() % 16);  // compresses, but not to nothing
    QFile exact(dir.filePath("exact.bin"));
    ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
    exact.write(bytes);
    exact.close();
    QFile over(dir.filePath("over.bin"));
    ASSERT_TRUE(over.open(QIODevice::WriteOnly));
    over.write(bytes + "x");
    over.close();

    EXPECT_EQ(centre->SendFileCompressed(&player.guid, exact.fileName()), E_FAIL);  // not logged on
    LogOn();
    EXPECT_EQ(centre->SendFileCompressed(&player.guid, exact.fileName()), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1035, 1));
    const DaemonFrame f = daemon.FramesOfType(1035)[0];
    // The body starts with the compressed size and the original size, and the stream follows from
    // offset 8.
    const uint32_t c = lt::ReadLE32(f.Body()), s = lt::ReadLE32(f.Body() + 4);
    ASSERT_EQ(f.BodySize(), 8 + size_t(c));
    ASSERT_EQ(s, 2097152u);
    std::vector<uint8_t> back(s);
    // uncompress reads this as the room in the buffer and writes back the number of bytes it
    // produced.
    uLongf n = s;
    ASSERT_EQ(uncompress(back.data(), &n, f.Body() + 8, c), Z_OK);
    ASSERT_EQ(n, s);
    EXPECT_EQ(0, std::memcmp(back.data(), bytes.constData(), s));

    EXPECT_EQ(centre->SendFileCompressed(&player.guid, over.fileName()), E_FAIL);
    EXPECT_EQ(centre->SendFileCompressed(&player.guid, dir.filePath("missing")), E_FAIL);
    // A block whose stream would pass the largest frame is refused whole.
    std::vector<uint8_t> noise(17 * 1024 * 1024);
    // Bytes drawn from the full range do not compress, so the stream stays about as large as its
    // 17 MiB of input.
    for (auto& v : noise) v = uint8_t(random());
    EXPECT_EQ(centre->SendBufferCompressed(&player.guid, noise.data(), int32_t(noise.size())), E_FAIL);
    // One compressed file stands between the logon and the command, so none of the refused sends
    // left even part of a frame.
    EXPECT_EQ(TypesUpToBarrier(), (std::vector<uint16_t>{1005, 1035, 1010}));

    const uint8_t small[] = "a block";
    // sizeof counts the closing zero, so eight bytes are sent and the size read back below is 8.
    EXPECT_EQ(centre->SendBufferCompressed(&player.guid, small, sizeof small), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1045, 1));
    const DaemonFrame blk = daemon.FramesOfType(1045)[0];
    EXPECT_EQ(lt::ReadLE32(blk.Body() + 4), sizeof small);
}

// A watcher that disconnects the last player from inside a notification: the
// TCP client cannot be released on its own connection thread, so it goes at
// the next call from outside.
TEST_F(CentreWithFake, DisconnectFromAWatcherDoesNotWaitForItself) {
    struct Leaving : Watcher {
        HRESULT OnLoggedOn(const GUID* p, int32_t, const int32_t*) override {
            // Logged before disconnecting, so the event is recorded with the state it had when the
            // logon was told.
            Log("logon", p);
            centre->DisconnectClient(p);
            return S_OK;
        }
    } leaving;
    leaving.centre = centre;
    centre->AddWatcher(&leaving);
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(PumpUntil([&] { return leaving.Count("logon") == 1; }));
    EXPECT_TRUE(WaitState(centre, player.guid, 0));
    // Removed before the next connect, or it would disconnect the player again at that logon.
    centre->RemoveWatcher(&leaving);
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    EXPECT_TRUE(WaitState(centre, player.guid, 3));
    EXPECT_EQ(centre->DisconnectClient(&player.guid), S_OK);
}

TEST_F(CentreWithFake, CommandsCarryTheirBody) {
    LogOn();
    const GUID command = lt::NewRandomGuid();
    // Data that is missing or has no length is refused as a bad argument although the player is
    // logged on, so nothing but the good command below is sent.
    EXPECT_EQ(centre->SendCommand(&player.guid, &command, nullptr, 3), lt::E_PARAM);
    EXPECT_EQ(centre->SendCommand(&player.guid, &command, reinterpret_cast<const uint8_t*>("x"), 0),
              lt::E_PARAM);
    const uint8_t data[] = {9, 8, 7, 6};
    EXPECT_EQ(centre->SendCommand(&player.guid, &command, data, 4), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1010, 1));
    const DaemonFrame f = daemon.FramesOfType(1010)[0];
    // 2 + 16 for the GUID + 4 for the length + 4 bytes of data.
    ASSERT_EQ(f.BodySize(), 26u);
    EXPECT_EQ(lt::ReadLE16(f.Body()), 0);
    EXPECT_EQ(lt::GuidFromBytes(f.Body() + 2), command);
    EXPECT_EQ(lt::ReadLE32(f.Body() + 18), 4u);
    EXPECT_EQ(0, std::memcmp(f.Body() + 22, data, 4));
}

}  // namespace
