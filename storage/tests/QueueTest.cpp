// The send queue without a link: every write fails, so pages are given up.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <vector>

#include "SendQueue.h"
#include "StorageWaits.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using namespace lt::storage;

TEST(Queue, PagesThatCannotBeWrittenAreGivenUpAndTheEndSaysSo) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the
    // application does.
    static int argc = 1;
    static char name[] = "Zk4Storage_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // With the sender stopped there is no link to write pages to.
    Zk4SenderStop();
    SetWaitPercent(5);

    // Both are declared before the queue and so outlive it; the listener writes to the vector by
    // reference.
    QObject window;
    std::vector<int> over;
    lt::MessageBus::Listen(&window, [&](uint32_t message, uintptr_t w, intptr_t) {
        if (message == kMsgStorageSendOver) over.push_back(int(w));
        return intptr_t(0);
    });
    CStorageSendQueue queue;
    ASSERT_EQ(queue.Start({3, 7}, &window), S_OK);
    const uint8_t page[2048] = {};
    // Card 5 is not among the cards given to Start, so its page is refused and nothing is queued.
    EXPECT_EQ(queue.QueuePage(255, 5, 1, page, 2048), HRESULT(0xE0830001));
    EXPECT_FALSE(queue.HasPages());
    const int64_t start = lt::MonotonicMs();
    for (int p = 1; p <= 3; ++p) ASSERT_EQ(queue.QueuePage(255, 3, p, page, 2048), S_OK);
    ASSERT_EQ(queue.QueuePage(255, 7, 1, page, 2048), S_OK);
    queue.SetFinished(true);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !over.empty(); }, 6000));
    const int64_t took = lt::MonotonicMs() - start;
    EXPECT_GE(took, kPageGiveUpMs);
    // Two cards were given up, yet one message with the value 1 reports the end for both.
    EXPECT_EQ(over, std::vector<int>{1});
    EXPECT_FALSE(queue.HasPages());
    // A card given up takes no more pages.
    EXPECT_EQ(queue.QueuePage(255, 3, 4, page, 2048), E_FAIL);
    queue.Stop();
    // Delivers whatever is still pending, so a second end message sent by Stop would be counted.
    lt::test::Pump(50);
    EXPECT_EQ(over.size(), 1u);
    // The wait scale outlives this test, so it is put back.
    SetWaitPercent(100);
}

}  // namespace
