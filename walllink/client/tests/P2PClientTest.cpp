/*
 * Tests the connection client and the file transfer task over real loopback sockets, with the test
 * itself playing the remote end. In the fixture tests a Listener accepts what the client dials,
 * and a Sink records the events that the connection thread delivers, so the test thread waits on
 * the Sink before it checks them. The fixture counts threads before the client exists and again
 * after its release, which turns a thread left running into a failure. The last test runs a
 * transfer task without the client, answers it message by message through ScriptedReceiver and
 * follows its progress through ProgressHost.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "LoopbackPeer.h"
#include "P2PClient.h"
#include "ScriptedTask.h"
#include "lt/quuid.h"

using namespace lttest;

namespace {

// Records every event; can hold the connection thread inside its next
// "connected" report until let go.
struct Sink : IP2PClientNotify {
    // Guards the fields below, which the connection thread writes and the test thread reads.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int32_t> codes;
    std::vector<std::vector<uint8_t>> messages;
    bool holdNextConnect = false;
    // Goes true once the connection thread is parked in OnNotify, and is not set back.
    bool held = false;

    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        std::unique_lock<std::mutex> l(lock);
        // Status texts are dropped before they are recorded, so the exact code sequences compared
        // in the tests hold only the other events.
        if (code == kP2PStatusText) return S_OK;
        codes.push_back(code);
        if (code == kP2PMessage) {
            auto* p = static_cast<const uint8_t*>(data);
            messages.emplace_back(p, p + length);
        }
        changed.notify_all();
        if (code == kP2PConnected && holdNextConnect) {
            held = true;
            changed.notify_all();
            // The wait gives up the lock while it blocks, so the test thread can still see held
            // and clear holdNextConnect. Until then the connection thread can do no other work.
            changed.wait(l, [&] { return !holdNextConnect; });
        }
        return S_OK;
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        // The condition runs with the lock held, so it may read codes and messages directly but
        // must not lock again.
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::milliseconds(ms), done);
    }
    // Takes no lock itself, because it is called from inside WaitFor conditions that already hold
    // it.
    size_t Count(int32_t code) { return size_t(std::count(codes.begin(), codes.end(), code)); }
};

// Owns the client for one test. The sink is a member, so it is still alive when TearDown releases
// the client that reports into it.
struct ClientFixture : testing::Test {
    void SetUp() override {
        App();
        // Threads the runtime starts once (the sanitizer's among them) are
        // part of the baseline; an ended thread's entry goes soon after.
        {
            QThread warm;
            warm.start();
            warm.quit();
            warm.wait();
        }
        Pump(100);
        // Taken before the client is created, so threads the client starts count above it.
        baseline = ThreadCount();
        ASSERT_EQ(CreateP2PClient(&client), S_OK);
        client->Advise(&sink);
    }
    void TearDown() override {
        // Null when a test has already released the client itself.
        if (client) client->Release();
        // At most the baseline, not equal to it, since the baseline may still include the entry of
        // a thread that was just ending.
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }, 2000))
            << ThreadCount() << " " << baseline;
    }
    // Connects and accepts; the peer end is returned.
    int Open(uint32_t& handle) {
        EXPECT_EQ(client->Connect("127.0.0.1", listener.Port(), &handle), S_OK);
        EXPECT_NE(handle, 0u);
        const int fd = listener.Accept();
        // Waits for one more connect than earlier Open calls have seen, so an event recorded for a
        // previous connection does not satisfy it.
        EXPECT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PConnected) >= connects + 1; }));
        ++connects;
        return fd;
    }
    void Send(uint32_t handle, const std::string& s) {
        EXPECT_EQ(client->Send(handle, int32_t(s.size()), s.data(), 20), S_OK);
    }
    static std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

    int baseline = 0;
    size_t connects = 0;
    Listener listener;
    Sink sink;
    IP2PClient* client = nullptr;
};

TEST_F(ClientFixture, SendsLeaveInOrder) {
    uint32_t h = 0;
    const int peer = Open(h);
    for (const char* s : {"one", "two", "three"}) Send(h, s);
    std::vector<uint8_t> p;
    for (const char* s : {"one", "two", "three"}) {
        ASSERT_TRUE(ReadFrame(peer, p));
        EXPECT_EQ(Text(p), s);
    }
    // And what the peer sends reaches the sink as one message per frame.
    const auto f = Frame({0xEE, 0x03, 'h', 'i'});
    // On the wire this is 04 00 00 00 followed by the four payload bytes. The sink gets the
    // payload without the length but with its first two bytes kept.
    WriteAll(peer, f.data(), f.size());
    ASSERT_TRUE(sink.WaitFor([&] { return !sink.messages.empty(); }));
    EXPECT_EQ(sink.messages[0], (std::vector<uint8_t>{0xEE, 0x03, 'h', 'i'}));
    ::close(peer);
    EXPECT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PClosed) >= 2; }));  // the dial's and the close's
}

// Parks the connection thread in its first "connected" report so that the order of the queue is
// certain: redial, stale-1, stale-2. When let go, the redial must discard both frames, so the
// first frame on the second socket is "fresh" and the first socket gets nothing.
TEST_F(ClientFixture, FramesQueuedWhenADialStartsAreDropped) {
    uint32_t h = 0;
    // Has to be set before Connect, or the report could pass before the hold is in place.
    sink.holdNextConnect = true;
    EXPECT_EQ(client->Connect("127.0.0.1", listener.Port(), &h), S_OK);
    const int first = listener.Accept();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.held; }));
    // The thread is busy: the dial is queued first, then two frames.
    EXPECT_EQ(client->Reconnect(h), S_OK);
    // The helper expects S_OK here too: success means the frame was queued, not that it will reach
    // the peer.
    Send(h, "stale-1");
    Send(h, "stale-2");
    {
        // Changed under the lock so the parked thread cannot miss it between testing its condition
        // and going to sleep.
        std::lock_guard<std::mutex> l(sink.lock);
        sink.holdNextConnect = false;
    }
    sink.changed.notify_all();
    const int second = listener.Accept();
    // The parked report was already recorded as the first connect, so the second is the redial's.
    // Sending "fresh" before it could put that frame among the dropped ones.
    ASSERT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PConnected) >= 2; }));
    Send(h, "fresh");
    std::vector<uint8_t> p;
    ASSERT_TRUE(ReadFrame(second, p));
    EXPECT_EQ(Text(p), "fresh");
    EXPECT_FALSE(ReadFrame(first, p, 200));
    ::close(first);
    ::close(second);
}

TEST_F(ClientFixture, ReconnectReportsClosedThenConnected) {
    uint32_t h = 0;
    const int first = Open(h);
    std::vector<int32_t> before;
    {
        std::lock_guard<std::mutex> l(sink.lock);
        // Marks where the first dial's events end, so that only those of the redial are compared.
        before = sink.codes;
    }
    EXPECT_EQ(client->Reconnect(h), S_OK);
    const int second = listener.Accept();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PConnected) >= 2; }));
    // The whole tail is compared, so an extra or repeated event fails as well as a wrong order.
    std::vector<int32_t> after(sink.codes.begin() + before.size(), sink.codes.end());
    EXPECT_EQ(after, (std::vector<int32_t>{kP2PClosed, kP2PConnected}));
    ::close(first);
    ::close(second);
}

// An unknown connection is an error, but an unknown task is not: a task leaves the map on its own
// thread, so a caller may name one that has just ended.
TEST_F(ClientFixture, UnknownHandlesAndTasks) {
    EXPECT_EQ(client->Reconnect(77), E_FAIL);
    EXPECT_EQ(client->Send(77, 1, "x", 20), E_FAIL);
    EXPECT_EQ(client->SendFiles(77, lt::NewRandomGuid(), {}, "t"), E_FAIL);
    const GUID none = lt::NewRandomGuid();
    EXPECT_EQ(client->CancelTask(none), S_OK);
    EXPECT_EQ(client->PauseTask(none), S_OK);
    EXPECT_EQ(client->ResumeTask(none), S_OK);
}

TEST_F(ClientFixture, TasksWithoutTransferAreRefused) {
    uint32_t h = 0;
    const int peer = Open(h);
    // The factory setting outlives this test, so the previous one is kept and put back. The check
    // between uses EXPECT, which carries on after a failure and so still reaches the restore.
    const TransferTaskFactory previous = SetTransferTaskFactory(nullptr);
    EXPECT_EQ(client->SendFiles(h, lt::NewRandomGuid(), {"/nonexistent"}, "t"), lt::E_NOIMPLEMENT);
    SetTransferTaskFactory(previous);
    ::close(peer);
}

TEST_F(ClientFixture, CloseEndsTheConnectionAndItsTasksAndReleaseJoinsThem) {
    ScriptedTasks tasks;
    uint32_t h = 0;
    const int peer = Open(h);
    const GUID a = lt::NewRandomGuid(), b = lt::NewRandomGuid();
    ASSERT_EQ(client->SendFiles(h, a, {"/x"}, "t"), S_OK);
    ASSERT_EQ(client->SendDirectory(h, b, "/src", "t"), S_OK);
    ASSERT_EQ(ScriptedTasks::Live(), 2);
    const auto started = tasks.Started();
    // Kind 1 is a list of files and kind 2 a directory. The start data carries the port as well as
    // the handle, since a task dials its own connection.
    EXPECT_EQ(started[0]->start.kind, 1);
    EXPECT_EQ(started[0]->start.handle, h);
    EXPECT_EQ(started[0]->start.port, listener.Port());
    EXPECT_EQ(started[1]->start.kind, 2);
    EXPECT_EQ(started[1]->start.source, "/src");

    // A progress report reaches the sink under the connection's handle.
    ASSERT_TRUE(tasks.Report(a, 0, 0.25f));
    ASSERT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PProgress) == 1; }));

    client->PauseTask(a);
    client->ResumeTask(a);
    EXPECT_EQ(started[0]->pauses, 1);
    EXPECT_EQ(started[0]->resumes, 1);

    EXPECT_EQ(client->Close(h), S_OK);
    client->PauseTask(a);  // gone from the map with its connection
    EXPECT_EQ(started[0]->pauses, 1);
    EXPECT_EQ(client->Send(h, 1, "x", 20), E_FAIL);
    // Released here and not in TearDown, so the checks that follow run at once. They wait for
    // nothing, so Release must have ended both tasks before it returned.
    client->Release();
    client = nullptr;
    EXPECT_EQ(ScriptedTasks::Live(), 0);
    EXPECT_FALSE(started[0]->running);
    EXPECT_FALSE(started[1]->running);
    ::close(peer);
}

TEST_F(ClientFixture, CancelledTaskLeavesTheMap) {
    ScriptedTasks tasks;
    uint32_t h = 0;
    const int peer = Open(h);
    const GUID a = lt::NewRandomGuid();
    ASSERT_EQ(client->SendFiles(h, a, {"/x"}, "t"), S_OK);
    client->CancelTask(a);
    const auto started = tasks.Started();
    EXPECT_EQ(started[0]->cancels, 1);
    // The task takes itself out of the map on its own thread.
    EXPECT_TRUE(PumpUntil([&] {
        // The probe is the pause itself: while the task is still mapped the call raises its count
        // and the condition fails, and once it is gone the count stays put.
        const int before = started[0]->pauses;
        client->PauseTask(a);
        return started[0]->pauses == before;
    }));
    ::close(peer);
}

// The progress a transfer task reports, as the centre would take it.
struct ProgressHost : ITransferTaskHost {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::pair<uint32_t, float>> reports;

    // Called from the task's side while the test waits, hence the lock and the wake-up.
    void ReportProgress(uint32_t, const GUID&, uint32_t finished, float fraction) override {
        std::lock_guard<std::mutex> l(lock);
        reports.emplace_back(finished, fraction);
        changed.notify_all();
    }
    void TaskCancelled(const GUID&) override {}
    // Looks only at the latest report, whose finished value must be 1. False after the timeout.
    bool WaitFinished(int ms = 10000) {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::milliseconds(ms),
                                [&] { return !reports.empty() && reports.back().first == 1; });
    }
};

// The player's end of a file transfer, written from the wire layout.
struct ScriptedReceiver {
    int fd = -1;
    // The next payload of the type, the ones before it skipped; empty when
    // none comes.
    std::vector<uint8_t> Next(uint16_t type) {
        std::vector<uint8_t> payload;
        // The 5000 ms applies to each read, not to the whole search. The returned payload still
        // starts with its two type bytes, so body offsets are shifted by 2.
        while (ReadFrame(fd, payload, 5000))
            if (payload.size() >= 2 && uint16_t(payload[0] | payload[1] << 8) == type) return payload;
        return {};
    }
    // Adds the type, low byte first, and then the length prefix: type 4 with an empty body goes
    // out as 02 00 00 00 04 00.
    void Send(uint16_t type, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> payload{uint8_t(type), uint8_t(type >> 8)};
        payload.insert(payload.end(), body.begin(), body.end());
        const std::vector<uint8_t> frame = Frame(payload);
        WriteAll(fd, frame.data(), frame.size());
    }
    void Reply(int32_t exists, int64_t offset) {
        // Bytes 0 to 3 hold exists, 4 to 11 the offset and 12 to 15 stay zero. An offset of 5001
        // (0x1389) puts 0x89 in byte 4 and 0x13 in byte 5.
        std::vector<uint8_t> body(16, 0);
        for (int i = 0; i < 4; ++i) body[size_t(i)] = uint8_t(uint32_t(exists) >> (8 * i));
        for (int i = 0; i < 8; ++i) body[size_t(4 + i)] = uint8_t(uint64_t(offset) >> (8 * i));
        Send(2, body);
    }
    bool Quiet(int ms) {
        pollfd p{fd, POLLIN, 0};
        // A closed connection also counts as readable, so true means that the other end neither
        // sent nor hung up.
        return ::poll(&p, 1, ms) == 0;
    }
};

TEST(TransferTask, AResumeOffsetPastTheFileIsNotTaken) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath("first.bin"), second = dir.filePath("second.bin");
    for (const auto& [path, bytes] : {std::pair{first, 100}, std::pair{second, 5000}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    // 5001 is one past the 5000 bytes of the second file. INT64_MAX would overflow if anything
    // were added to it before the comparison.
    for (const int64_t offset : {int64_t(5001), INT64_MAX}) {
        SCOPED_TRACE(offset);
        Listener listener;
        ProgressHost host;
        STransferTaskStart start;
        start.handle = 7;
        start.host = "127.0.0.1";
        start.port = listener.Port();
        start.task = lt::NewRandomGuid();
        start.kind = 1;
        start.files = {first, second};
        start.target = "t";
        std::unique_ptr<CTransferTask> task = CreateThrdTask(start, &host);
        ScriptedReceiver player{listener.Accept()};
        ASSERT_GE(player.fd, 0);
        // The first file is held already; the second claims more than it has.
        ASSERT_FALSE(player.Next(1).empty());
        // An offset of 100 is the whole of the first file, the accepted case beside the refused
        // one.
        player.Reply(1, 100);
        ASSERT_FALSE(player.Next(4).empty());
        player.Send(4, {});
        ASSERT_FALSE(player.Next(1).empty());
        player.Reply(0, offset);
        // After the bad offset the task must neither send data nor drop the connection.
        EXPECT_TRUE(player.Quiet(300));

        // Resumed, the player holds nothing of it: every byte goes from 0.
        task->Resume();
        // Resuming makes the task dial again, so the rest runs on a second socket.
        ScriptedReceiver again{listener.Accept()};
        ASSERT_GE(again.fd, 0);
        ASSERT_FALSE(again.Next(1).empty());
        again.Reply(0, 0);
        const std::vector<uint8_t> data = again.Next(3);
        // Two type bytes, eight of offset and four of count come before the data.
        ASSERT_GE(data.size(), 14u);
        uint64_t at = 0;
        for (int i = 0; i < 8; ++i) at |= uint64_t(data[size_t(2 + i)]) << (8 * i);
        EXPECT_EQ(at, 0u);
        // Skips the remaining data messages up to the end of the file.
        ASSERT_FALSE(again.Next(4).empty());
        again.Send(4, {});
        ASSERT_FALSE(again.Next(6).empty());
        again.Send(6, {});
        ASSERT_TRUE(host.WaitFinished());
        {
            std::lock_guard<std::mutex> l(host.lock);
            // An impossible offset that leaked into the progress would show as a fraction outside
            // 0 to 1.
            for (const auto& [finished, fraction] : host.reports) {
                EXPECT_GE(fraction, 0.0f);
                EXPECT_LE(fraction, 1.0f);
            }
            EXPECT_EQ(host.reports.back().second, 1.0f);
        }
        // The task is stopped and waited for before it is destroyed, while the host it reports to
        // and both sockets still exist.
        task->Quit();
        task->Wait();
        task.reset();
        ::close(player.fd);
        ::close(again.fd);
    }
}

}  // namespace
