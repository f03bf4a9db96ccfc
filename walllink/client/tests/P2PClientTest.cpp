#include <gtest/gtest.h>

#include <QDir>
#include <condition_variable>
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
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int32_t> codes;
    std::vector<std::vector<uint8_t>> messages;
    bool holdNextConnect = false;
    bool held = false;

    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        std::unique_lock<std::mutex> l(lock);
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
            changed.wait(l, [&] { return !holdNextConnect; });
        }
        return S_OK;
    }
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::milliseconds(ms), done);
    }
    size_t Count(int32_t code) { return size_t(std::count(codes.begin(), codes.end(), code)); }
};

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
        baseline = ThreadCount();
        ASSERT_EQ(CreateP2PClient(&client), S_OK);
        client->Advise(&sink);
    }
    void TearDown() override {
        if (client) client->Release();
        EXPECT_TRUE(PumpUntil([&] { return ThreadCount() <= baseline; }, 2000))
            << ThreadCount() << " " << baseline;
    }
    // Connects and accepts; the peer end is returned.
    int Open(uint32_t& handle) {
        EXPECT_EQ(client->Connect("127.0.0.1", listener.Port(), &handle), S_OK);
        EXPECT_NE(handle, 0u);
        const int fd = listener.Accept();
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
    WriteAll(peer, f.data(), f.size());
    ASSERT_TRUE(sink.WaitFor([&] { return !sink.messages.empty(); }));
    EXPECT_EQ(sink.messages[0], (std::vector<uint8_t>{0xEE, 0x03, 'h', 'i'}));
    ::close(peer);
    EXPECT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PClosed) >= 2; }));  // the dial's and the close's
}

TEST_F(ClientFixture, FramesQueuedWhenADialStartsAreDropped) {
    uint32_t h = 0;
    sink.holdNextConnect = true;
    EXPECT_EQ(client->Connect("127.0.0.1", listener.Port(), &h), S_OK);
    const int first = listener.Accept();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.held; }));
    // The thread is busy: the dial is queued first, then two frames.
    EXPECT_EQ(client->Reconnect(h), S_OK);
    Send(h, "stale-1");
    Send(h, "stale-2");
    {
        std::lock_guard<std::mutex> l(sink.lock);
        sink.holdNextConnect = false;
    }
    sink.changed.notify_all();
    const int second = listener.Accept();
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
        before = sink.codes;
    }
    EXPECT_EQ(client->Reconnect(h), S_OK);
    const int second = listener.Accept();
    ASSERT_TRUE(sink.WaitFor([&] { return sink.Count(kP2PConnected) >= 2; }));
    std::vector<int32_t> after(sink.codes.begin() + before.size(), sink.codes.end());
    EXPECT_EQ(after, (std::vector<int32_t>{kP2PClosed, kP2PConnected}));
    ::close(first);
    ::close(second);
}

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
        const int before = started[0]->pauses;
        client->PauseTask(a);
        return started[0]->pauses == before;
    }));
    ::close(peer);
}

}  // namespace
