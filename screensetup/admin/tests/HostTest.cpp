// The test host over the real engine: its restarts open and close the serial
// link, and the engine's events reach the notify window on its own thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <thread>

#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"

namespace {

int g_argc = 1;
char g_name[] = "screensetup_host_tests";
char* g_argv[] = {g_name, nullptr};

struct Message {
    uint32_t id;
    uintptr_t w;
    // A copy of the bytes, so the checks don't depend on the engine's buffer after the handler
    // returns.
    std::vector<uint8_t> answer;
    QThread* thread;
};

TEST(ScreenSetupHost, RestartsTheEngineAndForwardsDetectionAnswersToTheWindowsThread) {
    if (!QCoreApplication::instance()) new QCoreApplication(g_argc, g_argv);
    lt::test::CSocatPtyPair pair;
    if (!pair.Ok()) GTEST_SKIP() << pair.Error();
    // Set before RestartSender, which opens the serial link through this pattern.
    setenv("LUMENTIDE_COM_DEVICE", pair.HostPattern().c_str(), 1);
    lt::test::CSendingCardSimulator sim;
    ASSERT_TRUE(sim.Start(pair.CardPath()));
    lt::test::CSendingCardSimulator::CardAnswer card{};
    card[1] = 4;
    card[2] = 7;
    // The 7 in byte 2 marks this card's answer and is looked for again in the first message.
    sim.SetCardOutputs(1, {card});

    lt::test::CScreenSetupHost host;
    host.UseSerialLink(1);
    ASSERT_EQ(host.RestartSender(1), S_OK);
    EXPECT_EQ(Zk4IsSenderRunning(2), S_OK);

    QObject window;
    std::vector<Message> seen;
    lt::MessageBus::Listen(&window, [&](uint32_t id, uintptr_t w, intptr_t l) {
        std::vector<uint8_t> answer;
        // Only when w is below 0x10000 does l point to a 114-byte answer. The closing message has
        // w 0x10001, so its l is not read.
        if (id == 1531 && w < 0x10000 && l) answer.assign((const uint8_t*)l, (const uint8_t*)l + 114);
        seen.push_back({id, w, answer, QThread::currentThread()});
        return intptr_t(0);
    });
    ASSERT_EQ(host.SetNotifyWindow(&window), S_OK);
    int count = -1;
    // Detection blocks its caller, so it runs on a worker while this thread stays free to receive
    // the window's messages.
    std::thread worker([&] { Zk4Ctrl_DetectRcvCardEx(&count, 1); });
    EXPECT_TRUE(lt::test::WaitFor([&] { return seen.size() >= 2; }));
    worker.join();
    // Leaves time for a surplus message to arrive, which the count of exactly two would then
    // catch.
    lt::test::Pump(50);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, 1531u);
    EXPECT_EQ(seen[0].w, 0u);
    ASSERT_EQ(seen[0].answer.size(), 114u);
    EXPECT_EQ(seen[0].answer[2], 7);
    EXPECT_EQ(seen[1].w, 0x10001u);
    for (const Message& m : seen) EXPECT_EQ(m.thread, window.thread());

    ASSERT_EQ(host.RestartSender(0), S_OK);
    EXPECT_NE(Zk4IsSenderRunning(255), S_OK);
    EXPECT_EQ(host.CallsOf("RestartSender"), (std::vector<QVariantList>{{1}, {0}}));
    // Detached while the window still exists, as the window is a local destroyed before the host.
    host.SetNotifyWindow(nullptr);
    sim.Stop();
    unsetenv("LUMENTIDE_COM_DEVICE");
}

}  // namespace
