// Sensor polling against the fake cards on the veth pair: the receiving
// card's detection answer and the function card's status block, reaching the
// detector as the main window hands them on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <mutex>
#include <vector>

#include "ltapp/output/EnviInfoDetector.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeFunctionCard.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using namespace lt::output;
using lt::test::CFakeReceivingCard;
using Bytes = std::vector<uint8_t>;

// The application object keeps references to argc and argv, so these are static too and last as
// long as it does. The first call builds it and later calls return the same one; SetUp calls this
// before anything that needs Qt events.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "lt_envinfo_net_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Stands in for the main window: m_main listens on the message bus, passes each answer to the
// detector and then lets the test see it through a counter. A poll therefore runs from PollNext
// through the sending engine to a fake card and back over the bus before a test reads the result
// with Read.
class EnviInfoNet : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        App();
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that call alone, so it has to be
        // checked here before the rest touches a link that may not exist.
        if (IsSkipped() || HasFatalFailure()) return;
        // The detector is one object for the whole process; entries left by an earlier test would
        // join the polling turn and change the order seen here.
        CEnviInfoDetector::Instance().Clear();
        // The main window's rows for the two answers.
        lt::MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t) {
            if (m == kMsgRcvCardAnswer) {
                ++m_rcvAnswers;
                // The bus carries the record's address as an integer. The length passed along is
                // what remains of an answer frame after the offset of the card's record.
                CEnviInfoDetector::Instance().OnRcvCardData(reinterpret_cast<const uint8_t*>(w),
                                                            kAnswerFrameBytes - kAnswerCardOffset);
            } else if (m == kMsgFunCardAnswer) {
                ++m_funAnswers;
                CEnviInfoDetector::Instance().OnFunCardData();
            }
            return intptr_t(0);
        });
        lt::MessageBus::SetMainWindow(&m_main);
        SetSenderMainWindow(&m_main);
        SetSenderNotifyWindow(&m_main);
        Zk4SetCallBackFun(&OnSenderEvent);
        // The receiving cards answer detection with a full answer whose
        // bytes 4 and 5 hold the temperature.
        m_card.SetHandler(CFakeReceivingCard::kDetectCommand,
                          [this](CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
                              // The address takes bytes 15 and 16, so a frame needs at least 17
                              // bytes before it can be read.
                              if (f.bytes.size() < 17) return;
                              // High byte first: 0x01 and 0x02 address card 258.
                              const int addressed = f.bytes[15] << 8 | f.bytes[16];
                              Bytes answer(2 + 1024, 0);
                              {
                                  // m_asked and m_temperature are shared with Asked and
                                  // SetTemperature, which take the same lock. The answer is sent
                                  // after the lock is released.
                                  std::lock_guard<std::mutex> hold(m_lock);
                                  m_asked.push_back(addressed);
                                  answer[4] = m_temperature[0];
                                  answer[5] = m_temperature[1];
                              }
                              card.SendAnswer(addressed, 8, answer);
                          });
        m_status.assign(1024, 0);
        m_funCard.SetStatusBlock(m_status);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        // The callback goes first so that no new events are raised, then the pump lets those
        // already queued reach m_main while it is still registered.
        Zk4SetCallBackFun(nullptr);
        lt::test::Pump(20);
        SetSenderMainWindow(nullptr);
        SetSenderNotifyWindow(nullptr);
        lt::MessageBus::SetMainWindow(nullptr);
        CEnviInfoDetector::Instance().Clear();
        CardLinkTest::TearDown();
    }
    // The fixture's own address serves as the subscriber's identity. The assertion ends just this
    // helper, so a test goes on after a failed subscription.
    void Subscribe(uint32_t kind, uint32_t source) {
        ASSERT_EQ(EnviInfoHostFunction(kEnviSubscribe, kind, source, this), S_OK);
    }
    SEnviInfo Read(uint32_t kind, uint32_t source) {
        SEnviInfo info;
        EXPECT_EQ(EnviInfoHostFunction(kEnviRead, kind, source, &info), S_OK);
        return info;
    }
    // One poll and the answer it brings.
    void PollAndWait(int* counter) {
        // The count is taken before the poll, so an answer that arrives quickly still counts as
        // new.
        const int before = *counter;
        CEnviInfoDetector::Instance().PollNext();
        ASSERT_TRUE(lt::test::WaitFor([&] { return *counter > before; }, 5000));
    }
    std::vector<int> Asked() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_asked;
    }
    void SetTemperature(uint8_t whole, uint8_t sixteenths) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_temperature[0] = whole;
        m_temperature[1] = sixteenths;
    }

    QObject m_main;
    lt::test::CFakeFunctionCard m_funCard{m_card};
    Bytes m_status;
    std::mutex m_lock;
    std::vector<int> m_asked;
    // A whole part of 0xFF stands for a card without a sensor, which is the state until
    // SetTemperature is called.
    uint8_t m_temperature[2] = {0xFF, 0};
    int m_rcvAnswers = 0, m_funAnswers = 0;
};

// Three sources and four polls: cards 0 and 1, the function card, then card 0 again. The handler
// records receiving cards alone, hence three entries, and the function card's turn shows in its
// own counter.
TEST_F(EnviInfoNet, PollsAskTheSourcesInTurn) {
    Subscribe(kEnviReceivingCard, 0);
    Subscribe(kEnviReceivingCard, 1);
    Subscribe(kEnviFunctionCard, 0);
    PollAndWait(&m_rcvAnswers);
    PollAndWait(&m_rcvAnswers);
    PollAndWait(&m_funAnswers);
    PollAndWait(&m_rcvAnswers);
    EXPECT_EQ(Asked(), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(m_funAnswers, 1);
}

TEST_F(EnviInfoNet, AnswersBecomeReadings) {
    Subscribe(kEnviReceivingCard, 0);
    Subscribe(kEnviFunctionCard, 0);

    // 0x19 is 25 and 0x08 is eight sixteenths, which gives 25.5.
    SetTemperature(0x19, 0x08);
    PollAndWait(&m_rcvAnswers);
    EXPECT_FLOAT_EQ(Read(kEnviReceivingCard, 0).temperature, 25.5f);

    // Byte 539 is the humidity, where 255 reads as 100; byte 773 is a signed temperature, so 0xF6
    // is -10; the low bit of byte 540 is smoke, set in 0x31 and clear in 0x30.
    m_status[539] = 255;
    m_status[773] = 0xF6;
    m_status[540] = 0x31;
    m_funCard.SetStatusBlock(m_status);
    PollAndWait(&m_funAnswers);
    SEnviInfo fun = Read(kEnviFunctionCard, 0);
    EXPECT_NEAR(fun.humidity, 100.0f, 0.001f);
    EXPECT_FLOAT_EQ(fun.temperature, -10.0f);
    EXPECT_EQ(fun.smoke, 1);

    // No sensor on the card: the reading stays.
    SetTemperature(0xFF, 0x08);
    PollAndWait(&m_rcvAnswers);
    EXPECT_FLOAT_EQ(Read(kEnviReceivingCard, 0).temperature, 25.5f);

    // A function-card status while the receiving card's answer is awaited
    // is not this poll's answer.
    PollAndWait(&m_funAnswers);
    m_status[540] = 0x30;
    m_status[539] = 0;
    m_funCard.SetStatusBlock(m_status);
    // With its handler gone the receiving card stays silent, so the poll below, whose turn falls
    // to that card, is still waiting when the function card's status comes in.
    m_card.SetHandler(CFakeReceivingCard::kDetectCommand, nullptr);
    CEnviInfoDetector::Instance().PollNext();
    const int before = m_funAnswers;
    // Asks the function card directly, past the detector. The new block would give humidity 0 and
    // no smoke, so unchanged readings prove that the status was not taken.
    ASSERT_EQ(Zk4Ctrl_DetectFunCard(0, 255), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_funAnswers > before; }, 5000));
    fun = Read(kEnviFunctionCard, 0);
    EXPECT_NEAR(fun.humidity, 100.0f, 0.001f);
    EXPECT_EQ(fun.smoke, 1);
    // A record too short for the reading leaves it.
    const uint8_t shortRecord[5] = {0, 0, 0, 0, 0x20};
    EXPECT_EQ(CEnviInfoDetector::Instance().OnRcvCardData(shortRecord, sizeof shortRecord), S_OK);
    EXPECT_FLOAT_EQ(Read(kEnviReceivingCard, 0).temperature, 25.5f);

    // The turn moves on to the function card although the receiving card never answered, and the
    // status ignored above is now accepted.
    PollAndWait(&m_funAnswers);
    EXPECT_EQ(Read(kEnviFunctionCard, 0).smoke, 0);
}

TEST_F(EnviInfoNet, NothingIsAskedWhileADialogHasTheAnswersOrTheEngineIsDown) {
    Subscribe(kEnviReceivingCard, 0);
    QObject dialog;
    // Answers go to the notify window; while that is not the main window, a poll must not put a
    // question on the wire.
    SetSenderNotifyWindow(&dialog);
    CEnviInfoDetector::Instance().PollNext();
    lt::test::Pump(300);
    EXPECT_TRUE(Asked().empty());

    SetSenderNotifyWindow(&m_main);
    Zk4SenderStop();
    CEnviInfoDetector::Instance().PollNext();
    lt::test::Pump(300);
    EXPECT_TRUE(Asked().empty());
    // The engine back: the same source is asked.
    StartEngine();
    PollAndWait(&m_rcvAnswers);
    // A single entry shows that the two silent polls were not kept and sent later.
    EXPECT_EQ(Asked(), (std::vector<int>{0}));
}

}  // namespace
