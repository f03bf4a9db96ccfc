// The event function registered with the engine on a veth pair, a fake
// receiving card and a fake function card on the far end: the answers the
// cards send reach the windows with their bytes, and a window handling a
// detection's reports may call the engine while the detection runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "lt/endian.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeFunctionCard.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::output;
using lt::test::CFakeReceivingCard;
using Bytes = std::vector<uint8_t>;

namespace {

// Bytes rise by 13 and wrap at 256: seed 5 gives 5, 18, 31. As 13 is odd, a value comes back only
// after 256 bytes, so lost or shifted bytes show up.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 13);
    return b;
}

// One object plays both the main window and the notify window, so everything the event function
// passes on ends up in one list.
class SenderEventsNet : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or failure in the base SetUp only returns from that function, so it has to be
        // checked here before the engine is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        lt::MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t l) {
            // The lock is held while OnDetection runs too. A handler must therefore not call
            // Count, which would wait for the same lock for ever.
            std::lock_guard<std::mutex> guard(m_lock);
            m_messages.push_back(m);
            // w points to 2 + 1024 bytes, which are copied during the call.
            if (m == kMsgRcvCardAnswer) m_answers.emplace_back((const uint8_t*)w, (const uint8_t*)w + 1026);
            if (m == kMsgCardDetection && OnDetection) OnDetection(w, l);
            return intptr_t(0);
        });
        SetSenderMainWindow(&m_main);
        SetSenderNotifyWindow(&m_main);
        // Registered after both windows are set and before the engine starts, so the first event
        // already has somewhere to go.
        Zk4SetCallBackFun(&OnSenderEvent);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        // The callback goes first so that no new events come in. The pump then delivers what is
        // still queued while the windows are set.
        Zk4SetCallBackFun(nullptr);
        lt::test::Pump(20);
        SetSenderMainWindow(nullptr);
        SetSenderNotifyWindow(nullptr);
        CardLinkTest::TearDown();
    }
    size_t Count(uint32_t message) {
        std::lock_guard<std::mutex> guard(m_lock);
        return size_t(std::count(m_messages.begin(), m_messages.end(), message));
    }

    QObject m_main;
    std::mutex m_lock;
    std::vector<uint32_t> m_messages;
    std::vector<Bytes> m_answers;
    std::function<void(uintptr_t, intptr_t)> OnDetection;
};

TEST_F(SenderEventsNet, ReceivingCardAnswerOnceWithItsBytes) {
    const Bytes answer = Pattern(2 + 1024, 5);
    m_card.SetHandler(CFakeReceivingCard::kDetectCommand,
                      [&](CFakeReceivingCard& card, const CFakeReceivingCard::SFrame&) {
                          card.SendAnswer(0, 8, answer);
                          // One byte short of 1026, and sent after the good answer. It must be
                          // dropped, not passed on with a missing byte.
                          card.SendAnswer(0, 8, Bytes(answer.begin(), answer.end() - 1));  // short
                      });
    ASSERT_EQ(Zk4Ctrl_DetectRcvCard(0xFFFF, 255), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return Count(kMsgRcvCardAnswer) == 1; }));
    // The wait above ends with the first message. This gives a wrong second one time to arrive
    // before the count is checked again.
    lt::test::Pump(300);
    EXPECT_EQ(Count(kMsgRcvCardAnswer), 1u);
    std::lock_guard<std::mutex> guard(m_lock);
    EXPECT_EQ(m_answers[0], answer);
    EXPECT_TRUE(AnswerSeen());
}

TEST_F(SenderEventsNet, FunctionCardStatusBlock) {
    lt::test::CFakeFunctionCard funCard(m_card);
    Bytes block = Pattern(1024, 9);
    // 0x03 has bit 0 set and gives 1. The 0x02 used later keeps bit 1 but clears bit 0 and must
    // give 0, so only the lowest bit counts.
    block[770] = 0x03;
    funCard.SetStatusBlock(block);
    ASSERT_EQ(Zk4Ctrl_DetectFunCard(7, 255), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return Count(kMsgFunCardAnswer) == 1; }));
    const auto got = FunCardAnswer();
    EXPECT_TRUE(std::equal(got.begin(), got.end(), block.begin()));
    EXPECT_EQ(FunCardBit(), 1);

    block[770] = 0x02;
    funCard.SetStatusBlock(block);
    ASSERT_EQ(Zk4Ctrl_DetectFunCard(7, 255), S_OK);
    // The count runs on from the first detection, so 2 means one more answer.
    ASSERT_TRUE(lt::test::WaitFor([&] { return Count(kMsgFunCardAnswer) == 2; }));
    EXPECT_EQ(FunCardBit(), 0);
    EXPECT_EQ(Count(kMsgRcvCardAnswer), 0u);
}

// The detection holds the engine while it reports; the window's handler asks
// the engine for a card of its own.
TEST_F(SenderEventsNet, DetectionHandlerMayCallTheEngine) {
    m_card.SetChain(3, 4);
    std::atomic<int> handled{0};
    OnDetection = [&](uintptr_t value, intptr_t) {
        // Values from 0x10000 up are not card numbers, so there is no card to ask for.
        if (value >= 0x10000) return;
        uint8_t record[114] = {};
        Zk4Ctrl_DetectRcvCardEx2(int(value), record, 255);
        // Counted after the engine call has returned. If that call blocked, the count would stay
        // behind and the wait below would run out.
        ++handled;
    };
    int count = 0;
    std::atomic<bool> done{false};
    // The detection gets its own thread, which leaves this one free to deliver the messages to the
    // handler meanwhile.
    std::thread detection([&] {
        EXPECT_EQ(Zk4Ctrl_DetectRcvCardEx(&count, 255), S_OK);
        done = true;
    });
    // done is tested first, so count is read only after the detection has finished writing it. One
    // message more than there are cards is expected: the one the handler passes over.
    const bool finished = lt::test::WaitFor(
        [&] { return done && handled == count && Count(kMsgCardDetection) == size_t(count + 1); }, 15000);
    // Joined before the assertion, because leaving the test with a running thread would end the
    // process.
    detection.join();
    ASSERT_TRUE(finished) << "handled " << handled << " of " << count;
    EXPECT_GE(count, 3);
}

// The power command's bytes as the function card receives them: the block
// follows the packet's type byte and two more.
TEST_F(SenderEventsNet, PowerSequenceReachesTheFunctionCard) {
    lt::test::CFakeFunctionCard funCard(m_card);
    struct Case {
        int32_t option;
        bool on;
        std::array<uint16_t, 4> channels;
    };
    // The values fall evenly to the last channel: by 0x180 for option 2, 0x100 for 1, 0x280 for 4
    // and 0x80 for 0. Option 9 steps by 0x80 like option 0. The top bit is set when switching on
    // and clear when switching off.
    const Case cases[] = {
        {2, true, {0x8480, 0x8300, 0x8180, 0x8000}},  {1, false, {0x0300, 0x0200, 0x0100, 0x0000}},
        {4, true, {0x8780, 0x8500, 0x8280, 0x8000}},  {9, true, {0x8180, 0x8100, 0x8080, 0x8000}},
        {0, false, {0x0180, 0x0100, 0x0080, 0x0000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Frames from the case before would otherwise satisfy the wait at once and be compared
        // with the wrong values.
        m_card.ClearFrames();
        ASSERT_TRUE(ExecFunCardPowerSequence(c.option, c.on, true));
        ASSERT_TRUE(lt::test::WaitFor([&] { return !m_card.FramesOfType(0xF0).empty(); }));
        const Bytes frame = m_card.FramesOfType(0xF0)[0].bytes;
        // Makes sure the whole block is there before the fixed offsets below are read.
        ASSERT_GE(frame.size(), 15u + 1024);
        const uint8_t* block = frame.data() + 15;
        // Four 16-bit values, high byte first, at offsets 520, 522, 524 and 526.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lt::ReadBE16(block + 520 + 2 * i), c.channels[i]) << i;
        EXPECT_EQ(block[537], 1);
        EXPECT_EQ(block[765], 0xF0);
        EXPECT_EQ(block[766], 0);
    }
    // The rest of the block is the configuration as it stands.
    EXPECT_EQ(FunCardConfig()[537], 1);
    // The configuration keeps the sequence carried out last: option 0 switching off, whose first
    // channel is 0x0180.
    EXPECT_EQ(lt::ReadBE16(FunCardConfig().data() + 520), 0x0180);
}

}  // namespace

// Messages are delivered through Qt's event loop, so the application object must exist before the
// tests run. No display is needed for this one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
