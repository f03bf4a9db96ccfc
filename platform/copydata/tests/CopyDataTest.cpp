/*
 * Runs the copy-data calls over real sockets, with both ends in this process and each test in a
 * temporary runtime folder. Senders that need an answer from another thread's endpoint get a
 * thread of their own. The cases cover the round trip of a message, two threads sending to each
 * other, the life of an endpoint from stale file to close, and the refusal of an unsuitable
 * folder.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <barrier>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"

using namespace lt::copydata;

namespace {

class CopyData : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // RuntimeFolder reads the variable on each call, so setting it here is enough to keep
        // tests apart from each other and from a running program.
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }
    QTemporaryDir m_dir;
};

TEST_F(CopyData, MessageReachesTheOwnerThreadAndTheResultComesBack) {
    std::vector<SIncoming> seen;
    std::vector<std::vector<uint8_t>> bytes;
    CEndpoint endpoint;
    ASSERT_EQ(endpoint.Open(kDaemonEndpoint,
                            [&](const SIncoming& in) {
                                seen.push_back(in);
                                // The bytes end with the handler, so they are copied; the data
                                // pointers kept in seen must not be followed later.
                                bytes.emplace_back(in.data, in.data + in.size);
                                // Needs more than 32 bits and a sign: kind 7 gives 70 -
                                // 1000000000000 = -999999999930, which a truncated or unsigned
                                // reply would not reproduce.
                                return int64_t(in.kind) * 10 - 1000000000000LL;
                            }),
              S_OK);
    std::atomic<int> done{0};
    int64_t results[3] = {};
    HRESULT statuses[3] = {};
    std::thread sender([&] {
        const uint8_t block[] = {1, 2, 3};
        statuses[0] = Send(kDaemonEndpoint, 0x1234, 7, block, 3, true, &results[0]);
        statuses[1] = Send(kDaemonEndpoint, 0x1234, 4, nullptr, 0, false, &results[1]);
        statuses[2] = Send(kDaemonEndpoint, 0x1234, 9, block, 0, true, &results[2]);
        done = 1;
    });
    EXPECT_TRUE(lt::test::WaitFor([&] { return done.load() == 1; }));
    sender.join();
    ASSERT_EQ(seen.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(statuses[i], S_OK);
    EXPECT_EQ(results[0], 70 - 1000000000000LL);
    EXPECT_EQ(bytes[0], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(seen[0].hasBlock);
    EXPECT_FALSE(seen[1].hasBlock);  // no block at all
    EXPECT_TRUE(seen[2].hasBlock);   // an empty block
    EXPECT_EQ(seen[2].size, 0u);
    EXPECT_EQ(seen[0].wParam, 0x1234u);
    EXPECT_EQ(seen[0].peer.pid, getpid());
    EXPECT_EQ(seen[0].peer.uid, geteuid());
    EXPECT_FALSE(seen[0].quit);
}

TEST_F(CopyData, TwoThreadsSendingToEachOtherAtOnceBothGetThrough) {
    // Neither side sends before both endpoints are open; otherwise the earlier Send could find no
    // listener and return E_FAIL.
    std::barrier sync(2);
    std::atomic<int> finished{0};
    auto side = [&](const char* own, const char* other, HRESULT* status, int64_t* result) {
        CEndpoint endpoint;
        endpoint.Open(own, [](const SIncoming& in) { return int64_t(in.kind); });
        sync.arrive_and_wait();
        // Both threads are blocked in Send at once: each answers the other
        // from inside its own wait.
        *status = Send(other, 1, 42, nullptr, 0, false, result, 3000);
        // The side that finishes first keeps serving until the other is done. Leaving at once
        // would close its endpoint while the other may still wait for an answer.
        ++finished;
        // Then back to the event loop, as a window thread returns to it.
        while (finished.load() < 2) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    HRESULT a = E_FAIL, b = E_FAIL;
    int64_t ra = 0, rb = 0;
    // QThread and not std::thread, because socket notifiers work only in threads that Qt started.
    std::unique_ptr<QThread> first(QThread::create(side, "first", "second", &a, &ra));
    std::unique_ptr<QThread> second(QThread::create(side, "second", "first", &b, &rb));
    first->start();
    second->start();
    first->wait();
    second->wait();
    EXPECT_EQ(a, S_OK);
    EXPECT_EQ(b, S_OK);
    EXPECT_EQ(ra, 42);
    EXPECT_EQ(rb, 42);
}

TEST_F(CopyData, EndpointLifeAndQuit) {
    EXPECT_FALSE(IsLive(kDaemonEndpoint));
    EXPECT_EQ(Send(kDaemonEndpoint, 1, 1, nullptr, 0, false), E_FAIL);

    // A socket file that nobody listens on (a process that ended) is replaced.
    std::string folder;
    ASSERT_EQ(RuntimeFolder(&folder), S_OK);
    {
        // Bound but never listened on: closing the descriptor leaves the file behind, and
        // connecting to it is refused. Open must see that the name is taken but dead, remove the
        // file and bind again.
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s%s", folder.c_str(), kDaemonEndpoint);
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        close(fd);
    }
    bool quit = false;
    CEndpoint endpoint;
    ASSERT_EQ(endpoint.Open(kDaemonEndpoint,
                            [&](const SIncoming& in) {
                                quit = in.quit;
                                return int64_t(0);
                            }),
              S_OK);
    SPeer owner;
    EXPECT_TRUE(IsLive(kDaemonEndpoint, &owner));
    EXPECT_EQ(owner.pid, getpid());
    // A live endpoint is not taken over.
    CEndpoint second;
    // The bind fails on the existing file and the probe finds the first endpoint listening, so its
    // file stays.
    EXPECT_EQ(second.Open(kDaemonEndpoint, nullptr), E_FAIL);

    std::atomic<HRESULT> status{E_FAIL - 1};
    std::thread sender([&] { status = SendQuit(kDaemonEndpoint); });
    // quit can be a plain bool, since the handler sets it on this thread, which opened the
    // endpoint.
    EXPECT_TRUE(lt::test::WaitFor([&] { return quit; }));
    sender.join();
    EXPECT_EQ(status.load(), S_OK);

    // A window endpoint gets a nonzero handle of its own.
    uint32_t handle = 0;
    CEndpoint window;
    // An endpoint without a handler still counts as live, because the probe only needs a listening
    // socket.
    ASSERT_EQ(window.OpenWindow(&handle, nullptr), S_OK);
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(IsLive(WindowEndpointName(handle)));

    endpoint.Close();
    EXPECT_FALSE(IsLive(kDaemonEndpoint));
    EXPECT_EQ(Send(kDaemonEndpoint, 1, 1, nullptr, 0, false), E_FAIL);
    // One byte above the limit. The window endpoint is still open, so the refusal comes from the
    // size and not from a missing listener.
    std::vector<uint8_t> huge(kMaxBlockBytes + 1);
    EXPECT_EQ(Send(WindowEndpointName(handle), 1, 1, huge.data(), uint32_t(huge.size()), true), E_INVALIDARG);
}

TEST_F(CopyData, FolderOpenToOthersOrALinkIsRefused) {
    std::string folder;
    ASSERT_EQ(RuntimeFolder(&folder), S_OK);
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // 0755 & 077 leaves 055, so group and others have access and the folder is refused; Open and
    // Send pass that status on unchanged.
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(RuntimeFolder(&folder), E_ACCESSDENIED);
    CEndpoint endpoint;
    EXPECT_EQ(endpoint.Open(kDaemonEndpoint, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(Send(kDaemonEndpoint, 1, 1, nullptr, 0, false), E_ACCESSDENIED);

    const QString link = m_dir.path() + "/lumentide";
    // rmdir works only on an empty folder, which holds here because no endpoint was opened in it.
    rmdir(link.toLocal8Bit().constData());
    QTemporaryDir elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().toLocal8Bit().constData(), link.toLocal8Bit().constData()), 0);
    // The target is ours and has mode 0700, so only the link itself can cause the refusal.
    chmod(elsewhere.path().toLocal8Bit().constData(), 0700);
    EXPECT_EQ(RuntimeFolder(&folder), E_ACCESSDENIED);
}

}  // namespace

int main(int argc, char** argv) {
    // Socket notifiers and processEvents need the application object, so it exists before any test
    // runs.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
