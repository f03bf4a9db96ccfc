// The centre as the viewer's transport, against the scripted daemon: 1025
// blocks queued and read, the session's 1015 and 1020, and every closing
// path waking a reader that waits.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <chrono>
#include <future>
#include <numeric>

#include "CenterDesktop.h"
#include "LoopbackPeer.h"
#include "ViewerApp.h"
#include "VncExceptions.h"
#include "lt/quuid.h"
#include "ltsupport/FakePlayerDaemon.h"
#include "walllink/ClientsCenter.h"
#include "walllink/Viewer.h"

using namespace lttest;
using namespace std::chrono_literals;
using ltsupport::DaemonFrame;
using ltsupport::FakePlayerDaemon;

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t first) {
    std::vector<uint8_t> b(n);
    std::iota(b.begin(), b.end(), first);
    return b;
}

class Desktop : public testing::Test {
public:
    void SetUp() override {
        App();
        centre = CreateClientsCenter();
        ASSERT_TRUE(centre);
        player = LoopbackPlayer(daemon.Port());
        ASSERT_EQ(centre->AddClient(&player), S_OK);
    }
    void TearDown() override {
        DestoryClientsCenter();
        walllink::SetSessionMaker(nullptr);
    }

    void LogOn() {
        ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
        ASSERT_TRUE(WaitLoggedOn());
        net = walllink::VncTransport();
        ASSERT_TRUE(net);
    }
    bool WaitLoggedOn() {
        return PumpUntil([&] {
            int32_t s = -1;
            return centre->GetClientState(&player.guid, &s) == S_OK && s == 3;
        });
    }
    bool WaitQueued() {
        return PumpUntil([&] { return net->HasData(&player.guid) == 1; });
    }
    // The types on the wire once a command sent after them has arrived.
    std::vector<uint16_t> TypesUpToBarrier() {
        const GUID command = lt::NewRandomGuid();
        const uint8_t data[] = {1};
        EXPECT_EQ(centre->SendCommand(&player.guid, &command, data, 1), S_OK);
        EXPECT_TRUE(daemon.WaitFor([&](const std::vector<DaemonFrame>& frames) {
            return !frames.empty() && frames.back().Type() == 1010 &&
                   lt::GuidFromBytes(frames.back().Body() + 2) == command;
        }));
        std::vector<uint16_t> types;
        for (auto& f : daemon.Frames())
            if (f.Type() != 1005 && f.Type() != 1010) types.push_back(f.Type());
        return types;
    }
    std::future<HRESULT> ReadLater(int32_t n) {
        return std::async(std::launch::async, [this, n] {
            uint8_t buffer[64];
            return net->Read(&player.guid, buffer, n);
        });
    }

    FakePlayerDaemon daemon;
    IClientsCenter* centre = nullptr;
    IVNCNetClient* net = nullptr;
    SLiveClient player;
};

TEST_F(Desktop, ReadsTakeAtMostOneBlock) {
    struct Case {
        std::vector<size_t> blocks;
        int32_t n;
        std::vector<int32_t> counts;
    };
    const Case cases[] = {{{10, 20}, 100, {10, 20}}, {{10}, 4, {4, 4, 2}}, {{3, 5}, 4, {3, 4, 1}}};
    LogOn();
    for (const Case& c : cases) {
        std::vector<uint8_t> sent;
        for (size_t size : c.blocks) {
            const auto b = Bytes(size, uint8_t(sent.size()));
            sent.insert(sent.end(), b.begin(), b.end());
            daemon.SendTyped(1025, b);
        }
        std::vector<uint8_t> got;
        for (int32_t want : c.counts) {
            std::vector<uint8_t> buffer(size_t(c.n));
            const HRESULT k = net->Read(&player.guid, buffer.data(), c.n);
            ASSERT_EQ(k, want) << c.blocks.size() << " blocks, n " << c.n;
            got.insert(got.end(), buffer.begin(), buffer.begin() + k);
        }
        EXPECT_EQ(got, sent);
        EXPECT_EQ(net->HasData(&player.guid), 0);
    }
    // With everything taken the next read waits.
    auto waiting = ReadLater(4);
    EXPECT_EQ(waiting.wait_for(150ms), std::future_status::timeout);
    EXPECT_EQ(centre->CloseRemoteDesktop(&player.guid), S_OK);
    EXPECT_EQ(waiting.get(), 0);
}

TEST_F(Desktop, PeekLeavesTheBytesQueued) {
    LogOn();
    daemon.SendTyped(1025, Bytes(10, 7));
    uint8_t first = 0;
    ASSERT_EQ(net->Peek(&player.guid, &first, 1), 1);
    uint8_t all[10] = {};
    ASSERT_EQ(net->Read(&player.guid, all, 10), 10);
    EXPECT_EQ(first, 7);
    EXPECT_EQ(all[0], 7);
    EXPECT_EQ(all[9], 16);
}

// Every way a session ends wakes a reader waiting in it and drops what was
// queued for it.
TEST_F(Desktop, EveryClosingPathWakesTheReaderAndEmptiesTheQueue) {
    struct Case {
        const char* name;
        std::function<void(Desktop&)> close;
        bool dropsConnection;
    };
    const Case cases[] = {
        {"CloseRemoteDesktop", [](Desktop& t) { t.centre->CloseRemoteDesktop(&t.player.guid); }, false},
        {"StopSession", [](Desktop& t) { t.net->StopSession(&t.player.guid); }, false},
        {"daemon closes", [](Desktop& t) { t.daemon.CloseConnections(); }, true},
        {"ResetAllClients", [](Desktop& t) { t.centre->ResetAllClients(); }, true},
    };
    LogOn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto closeAndComeBack = [&] {
            const size_t logons = daemon.FramesOfType(1005).size();
            c.close(*this);
            if (!c.dropsConnection) return;
            if (c.name == std::string("daemon closes")) {
                ASSERT_TRUE(PumpUntil([&] {
                    int32_t s = -1;
                    return centre->GetClientState(&player.guid, &s) == S_OK && s == 1;
                }));
                centre->ReconnectIdleClients();
            }
            ASSERT_TRUE(daemon.WaitForType(1005, logons + 1));
            ASSERT_TRUE(WaitLoggedOn());
        };
        ASSERT_EQ(net->StartSession(&player.guid), S_OK);
        // A block partly read stays queued until the close.
        daemon.SendTyped(1025, Bytes(10, 0));
        uint8_t four[4];
        ASSERT_EQ(net->Read(&player.guid, four, 4), 4);
        ASSERT_EQ(net->HasData(&player.guid), 1);
        closeAndComeBack();
        EXPECT_EQ(net->HasData(&player.guid), 0);
        // The session is closed: the next start opens it again, and its
        // handshake read, waiting, is woken by the same path.
        ASSERT_EQ(net->StartSession(&player.guid), S_OK);
        auto waiting = ReadLater(12);
        ASSERT_EQ(waiting.wait_for(150ms), std::future_status::timeout);
        closeAndComeBack();
        ASSERT_EQ(waiting.wait_for(5s), std::future_status::ready);
        EXPECT_EQ(waiting.get(), 0);
        EXPECT_EQ(net->HasData(&player.guid), 0);
    }
    // Only StopSession tells the player.
    EXPECT_EQ(TypesUpToBarrier(),
              (std::vector<uint16_t>{1015, 1015, 1015, 1020, 1015, 1020, 1015, 1015, 1015, 1015}));
}

TEST_F(Desktop, SessionStartsAndStopsOnce) {
    LogOn();
    EXPECT_EQ(net->StopSession(&player.guid), S_FALSE);
    EXPECT_EQ(net->StartSession(&player.guid), S_OK);
    EXPECT_EQ(net->StartSession(&player.guid), S_FALSE);
    EXPECT_EQ(net->StopSession(&player.guid), S_OK);
    EXPECT_EQ(net->StopSession(&player.guid), S_FALSE);
    EXPECT_EQ(TypesUpToBarrier(), (std::vector<uint16_t>{1015, 1020}));
    const GUID stranger = lt::NewRandomGuid();
    EXPECT_EQ(net->StartSession(&stranger), S_FALSE);
    EXPECT_EQ(net->StopSession(&stranger), S_FALSE);
}

TEST_F(Desktop, WritesNeedALoggedOnPlayer) {
    daemon.ScriptLogonResults({-5});
    ASSERT_EQ(centre->ConnectClient(&player.guid), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1005, 1));
    ASSERT_TRUE(PumpUntil([&] { return walllink::VncTransport() != nullptr; }));
    net = walllink::VncTransport();
    SLiveClient idle = player;
    idle.guid = lt::NewRandomGuid();
    ASSERT_EQ(centre->AddClient(&idle), S_OK);
    const GUID stranger = lt::NewRandomGuid();
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_TRUE(PumpUntil([&] {
        int32_t s = -1;
        return centre->GetClientState(&player.guid, &s) == S_OK && s == 2;
    }));
    EXPECT_EQ(net->Write(&player.guid, bytes, 3), lt::E_NOTLOGGEDON);
    EXPECT_EQ(net->Write(&idle.guid, bytes, 3), lt::E_NOTCONNECTED);
    EXPECT_EQ(net->Write(&stranger, bytes, 3), E_FAIL);
    uint8_t b[4];
    EXPECT_EQ(net->Read(&player.guid, b, 4), 0);
    EXPECT_EQ(net->Read(&stranger, b, 4), E_FAIL);
    EXPECT_EQ(net->HasData(&player.guid), 0);
    EXPECT_TRUE(daemon.FramesOfType(1025).empty());
}

TEST_F(Desktop, LongWritesGoAsSeveralFrames) {
    LogOn();
    const int32_t max = walllink::CCenterDesktop::kMaxWrite;
    EXPECT_EQ(max, CBaseSocket::kMaxFrameLength - 2);
    std::vector<uint8_t> data(size_t(max) * 3);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 20));
    ASSERT_EQ(net->Write(&player.guid, data.data(), int32_t(data.size())), S_OK);
    ASSERT_TRUE(daemon.WaitForType(1025, 3, 30000));
    const auto frames = daemon.FramesOfType(1025);
    ASSERT_EQ(frames.size(), 3u);
    std::vector<uint8_t> joined;
    for (const auto& f : frames) {
        EXPECT_LE(f.BodySize(), size_t(max));
        joined.insert(joined.end(), f.Body(), f.Body() + f.BodySize());
    }
    EXPECT_TRUE(joined == data);
}

// A session whose start runs a script against the transport.
class ScriptedSession : public walllink::CViewerSession {
public:
    ScriptedSession(std::shared_ptr<walllink::VNCviewerApp> app, std::function<void(ScriptedSession&)> script)
        : CViewerSession(std::move(app)), m_script(std::move(script)) {}
    void Run() override { m_script(*this); }

private:
    std::function<void(ScriptedSession&)> m_script;
};

TEST_F(Desktop, OpeningRunsTheSessionStartWithoutTheLock) {
    EXPECT_EQ(centre->OpenRemoteDesktop(&player.guid, 0), S_FALSE);  // no TCP client yet
    bool fail = true;
    std::vector<std::unique_ptr<walllink::CViewerSession>> running;
    walllink::SetSessionMaker([&](std::shared_ptr<walllink::VNCviewerApp> app) {
        return std::make_unique<ScriptedSession>(std::move(app), [&](ScriptedSession& s) {
            IVNCNetClient* t = walllink::VncTransport();
            if (t->StartSession(&s.player) != S_OK) throw walllink::QuietException();
            const uint8_t hello[] = {'R', 'F', 'B'};
            if (t->Write(&s.player, hello, 3) != S_OK) throw walllink::QuietException();
            uint8_t reply[3];
            if (t->Read(&s.player, reply, 3) != 3) throw walllink::QuietException();
            if (fail) throw walllink::QuietException();
            running.emplace_back(&s);
        });
    });
    LogOn();
    SLiveClient idle = player;
    idle.guid = lt::NewRandomGuid();
    ASSERT_EQ(centre->AddClient(&idle), S_OK);
    EXPECT_EQ(centre->OpenRemoteDesktop(&idle.guid, 0), E_FAIL);

    // The daemon answers each hello; the first start fails after it.
    std::thread answer([&] {
        for (size_t n = 1; n <= 2; ++n)
            if (daemon.WaitForType(1025, n, 10000)) daemon.SendTyped(1025, {'R', 'F', 'B'});
    });
    EXPECT_EQ(centre->OpenRemoteDesktop(&player.guid, 0), E_FAIL);
    fail = false;
    EXPECT_EQ(centre->OpenRemoteDesktop(&player.guid, 1), S_OK);
    answer.join();
    EXPECT_EQ(centre->OpenRemoteDesktop(&player.guid, 1), S_FALSE);
    EXPECT_EQ(TypesUpToBarrier(), (std::vector<uint16_t>{1015, 1025, 1020, 1015, 1025}));
    ASSERT_EQ(running.size(), 1u);
    running.clear();
}

struct Sink : IVNCNetSink {
    std::vector<GUID> gone;
    void OnDesktopData(const GUID*) override {}
    void OnPlayerDisconnected(const GUID* p) override { gone.push_back(*p); }
};

TEST_F(Desktop, DisconnectTellsTheSink) {
    LogOn();
    Sink sink;
    ASSERT_EQ(net->SetSink(&sink), S_OK);
    EXPECT_EQ(centre->DisconnectClient(&player.guid), S_OK);
    ASSERT_EQ(sink.gone.size(), 1u);
    EXPECT_EQ(sink.gone[0], player.guid);
}

// Holds the thread it is sent to where the signal found it until released.
std::atomic<bool> g_parked{false}, g_release{false};
void Park(int) {
    g_parked = true;
    const timespec ms{0, 1000000};
    while (!g_release) nanosleep(&ms, nullptr);
}

// The state letter of one of this process's threads, 0 when it is gone.
char ThreadState(pid_t tid) {
    QFile f(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray stat = f.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? stat[end + 2] : 0;
}

// Told under the players' lock once the session closed: the reader, woken,
// then waits for that lock, and is parked there.
struct ParkReader : IVNCNetSink {
    pthread_t reader{};
    void OnDesktopData(const GUID*) override {}
    void OnPlayerDisconnected(const GUID*) override {
        std::this_thread::sleep_for(50ms);
        pthread_kill(reader, SIGUSR1);
        while (!g_parked) std::this_thread::sleep_for(1ms);
    }
};

// The centre freed while a session's read waits in it: the read must have
// left before the centre's memory goes, and a call through the transport
// afterwards finds no centre.
TEST_F(Desktop, FreeingTheCentreWaitsForTheReadsInFlight) {
    LogOn();
    ASSERT_EQ(net->StartSession(&player.guid), S_OK);
    std::atomic<pid_t> tid{0};
    std::atomic<HRESULT> got{S_OK};
    std::thread reader([&] {
        tid = gettid();
        uint8_t b[4];
        got = net->Read(&player.guid, b, 4);
    });
    const auto waiting = [&] { return tid && ThreadState(tid) == 'S'; };
    ASSERT_TRUE(PumpUntil(waiting));
    Pump(20);
    ASSERT_TRUE(waiting());

    struct sigaction park {
    }, old{};
    park.sa_handler = Park;
    park.sa_flags = SA_RESTART;
    ASSERT_EQ(sigaction(SIGUSR1, &park, &old), 0);
    ParkReader sink;
    sink.reader = reader.native_handle();
    ASSERT_EQ(net->SetSink(&sink), S_OK);
    // Lets the reader go once the centre is freed, or when freeing it waits.
    std::atomic<bool> freed{false};
    std::thread releaser([&] {
        for (int i = 0; i < 300 && !freed; ++i) std::this_thread::sleep_for(1ms);
        g_release = true;
    });
    DestoryClientsCenter();
    const bool releasedFirst = g_release;
    freed = true;
    releaser.join();
    reader.join();
    sigaction(SIGUSR1, &old, nullptr);
    EXPECT_TRUE(releasedFirst);
    EXPECT_EQ(got, E_FAIL);
    uint8_t b[4];
    EXPECT_EQ(net->Read(&player.guid, b, 4), E_FAIL);
}

}  // namespace
