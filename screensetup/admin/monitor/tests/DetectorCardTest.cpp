// The card-state detector against the real engine: receiving cards polled
// over a veth pair with the fake card chain answering (root), and the
// sending-card cycle over a pty pair with the simulated sending card.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "FakeCardPort.h"
#include "LedSysInfoDetector.h"
#include "LibraryState.h"
#include "MonitorTables.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
namespace fs = std::filesystem;

namespace {

using Record = std::array<uint8_t, 114>;

// A monitored card's answer, every default-on reading normal.
Record CardRecord(int card, uint8_t type = 8) {
    Record a{};
    a[1] = type;
    a[4] = 25;
    // The card index is stored high byte first: card 300 gives 1 and 44.
    a[84] = uint8_t(card >> 8);
    a[85] = uint8_t(card);
    // Raw values are two bytes, high first. 0x0800 at byte 87 reads as 3.305 V and 0x0440 at byte
    // 96 as 1.758 V, both in their normal ranges.
    a[87] = 0x08;
    a[96] = 0x04;
    a[97] = 0x40;
    return a;
}

// What the main window does with answer frames: hands the receiving cards'
// answers to the detector on its own thread.
struct SAnswerRelay {
    // Static, because the engine is given a plain function without an object. The lock lets
    // OnEngineEvent and Deliver run on different threads.
    static inline std::mutex lock;
    static inline std::deque<std::vector<uint8_t>> answers;

    static void OnEngineEvent(int code, intptr_t value, intptr_t) {
        if (code != 2 || !value) return;
        const auto* f = reinterpret_cast<const Zk4AnswerFrame*>(value);
        // The answer follows a 13-byte header whose last byte is the type, so a usable frame has
        // at least 127 bytes and 8 at index 12.
        if (f->length < 13 + 114 || f->frame[12] != 8) return;
        std::lock_guard<std::mutex> hold(lock);
        // Copies the bytes, so the queue does not depend on the engine's frame after the callback
        // returns.
        answers.emplace_back(f->frame + 13, f->frame + f->length);
    }
    static void Deliver(CLedSysInfoDetector& detector) {
        std::deque<std::vector<uint8_t>> taken;
        {
            std::lock_guard<std::mutex> hold(lock);
            // Takes the whole queue under the lock and handles it outside, so a slow OnAnswer does
            // not hold up the callback.
            taken.swap(answers);
        }
        for (const auto& a : taken) detector.OnAnswer(a.data(), 0);
    }
    static void Clear() {
        std::lock_guard<std::mutex> hold(lock);
        answers.clear();
    }
};

// Runs the host's timer: answers as they come, OnTimer every 200 ms, until
// done or the time is up.
bool RunTimer(CLedSysInfoDetector& detector, const std::function<bool()>& done, int timeoutMs) {
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::milliseconds(timeoutMs);
    auto nextTick = clock::now();
    while (clock::now() < end) {
        // Delivered ahead of the check, so done sees the effect of answers that have just come in.
        SAnswerRelay::Deliver(detector);
        if (done()) return true;
        if (clock::now() >= nextTick) {
            detector.OnTimer();
            // Counts from the planned time, not from now. If OnTimer blocks for a second, the
            // missed ticks follow in quick succession.
            nextTick += std::chrono::milliseconds(200);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a condition met during the final pass.
    return done();
}

// Keeps the order of the list, so a test can check the sorting as well as the content.
std::vector<std::pair<int, int>> Keys() {
    std::vector<std::pair<int, int>> k;
    for (const auto& r : RcvStateList) k.emplace_back(r->PortCode(), r->CardIndex());
    return k;
}

// These tables are library-wide and outlive a test; what one leaves behind would show up as known
// cards in the next.
void CleanTables() {
    RcvStateList.clear();
    SendingCardList.clear();
    ErrorInfoList.clear();
    ErrorTipTable.Clear();
    SetCurrentSendingCard(SSCDetectBack::Default(), 0);
}

// Runs the detector in mode 0 against a chain of three receiving cards. The base class brings the
// link and m_card; this one adds the screen, the engine callback and the card's replies.
class DetectorLinkTest : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before the engine is used.
        if (IsSkipped() || HasFatalFailure()) return;
        CleanTables();
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        // Emptied before the callback is set, so leftovers of an earlier test are not taken for
        // new answers.
        SAnswerRelay::Clear();
        Zk4SetCallBackFun(&SAnswerRelay::OnEngineEvent);
        // Cards 0 to 2 of port 0 answer their monitor request.
        m_card.SetHandler(0x07, [](lt::test::CFakeReceivingCard& card, const auto& frame) {
            if (frame.bytes.size() < 17) return;
            const int asked = frame.bytes[15] << 8 | frame.bytes[16];
            // Cards from 3 on stay silent, which is what the retry test needs.
            if (asked > 2) return;
            const Record r = CardRecord(asked);
            // The record fills the first 114 of 1026 bytes and the rest stays zero; the relay
            // accepts any payload of at least 114.
            std::vector<uint8_t> payload(1026, 0);
            std::copy(r.begin(), r.end(), payload.begin());
            card.SendAnswer(asked, 8, payload);
        });
    }
    void TearDown() override {
        // The callback goes first, so no new answers are queued while the tables are emptied and
        // the link is taken down.
        Zk4SetCallBackFun(nullptr);
        CleanTables();
        CardLinkTest::TearDown();
    }
    // Arrival times (ms) of the requests for one card, in order.
    std::vector<int64_t> RequestsFor(int card) {
        // Bytes 15 and 16 of a request hold the card index, high byte first. FromHost leaves out
        // frames that the card side sent.
        std::vector<int64_t> out;
        for (const auto& f : m_card.FramesOfType(0x07))
            if (f.FromHost() && f.bytes.size() >= 17 && (f.bytes[15] << 8 | f.bytes[16]) == card)
                out.push_back(f.timeNs / 1000000);
        return out;
    }
    CLedSysInfoDetector m_detector;
};

}  // namespace

TEST_F(DetectorLinkTest, SilentCardIsAskedFourTimesThenThePortStartsOver) {
    // Cards of the port the chain no longer has, and another port's card.
    for (int card : {3, 7}) {
        Record r = CardRecord(card);
        m_detector.OnRcvCardAnswer(r.data());
    }
    Record other = CardRecord(0);
    // Port byte 1 is port 1 of sending card 0. Its record must outlive the clean-up of port 0.
    other[86] = 1;
    m_detector.OnRcvCardAnswer(other.data());

    m_detector.SetMode(0);
    m_detector.Enable(1);
    const auto cardZeroAgain = [&] {
        const auto third = RequestsFor(3), first = RequestsFor(0);
        // Card 0 being asked after the last request for card 3 shows that the round has begun
        // again.
        return third.size() >= 4 && !first.empty() && first.back() > third.back();
    };
    ASSERT_TRUE(RunTimer(m_detector, cardZeroAgain, 20000));
    const std::vector<int64_t> asked = RequestsFor(3);
    // One request and three repeats, at least a second apart.
    ASSERT_EQ(asked.size(), 4u);
    for (size_t i = 1; i < asked.size(); ++i) EXPECT_GE(asked[i] - asked[i - 1], 1000) << i;
    // The run ends as soon as card 0 comes round again, before card 1 gets its second turn.
    EXPECT_EQ(RequestsFor(1).size(), 1u);

    std::vector<std::pair<int, int>> keys = Keys();
    std::sort(keys.begin(), keys.end());
    // Silence at card 3 removes it and card 7 behind it, while the three answering cards and the
    // other port's card remain. The list itself runs by card first, hence the sort by port.
    EXPECT_EQ(keys, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
}

namespace {

// Atomic, so a tick read on another thread does not race with the test moving time on.
std::atomic<uint32_t> g_fakeTick{1000};
uint32_t FakeTick() {
    return g_fakeTick.load();
}

// Runs the detector through a host whose serial link ends in a simulated sending card. SetUp
// leaves the simulator stopped: a test may change m_answer first, or keep the line silent by not
// calling StartCard.
class DetectorSendingCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // googletest calls TearDown even after a skip here, so TearDown must cope with a half-done
        // SetUp.
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        CleanTables();
        m_root = fs::path(m_host.Folder().toStdString()) / "sys";
        lt::test::FakeCardConverter(m_root, m_pair.HostPath());
        m_answer[2] = 1;
        m_answer[3] = 2;
        m_answer[80] = 0x33;
        // Byte 81 separates supported from unsupported cards in these tests: 3 is accepted, 2
        // leads to the tip.
        m_answer[81] = 3;
        m_host.UseSerialLink(3);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        SAnswerRelay::Clear();
        Zk4SetCallBackFun(&SAnswerRelay::OnEngineEvent);
    }
    void TearDown() override {
        // Detection is switched off before the callback, the clock and the simulator it uses are
        // taken away.
        m_detector.Enable(0);
        Zk4SetCallBackFun(nullptr);
        lt::SetClockSource({});
        m_sim.Stop();
        lt::test::ForgetCardConverter();
        CleanTables();
    }
    void StartCard() {
        m_sim.SetDetectAnswer(m_answer);
        ASSERT_TRUE(m_sim.Start(m_pair.CardPath()));
    }
    // The slots that bracket a sending-card detection, in order.
    std::vector<std::string> Bracket() const {
        std::vector<std::string> out;
        // Other host calls are left out, so the result reads as stop, post, start:
        // RestartSender(0), PostMonitorResult(3), RestartSender(1).
        for (const auto& c : m_host.Calls())
            if (c.slot == "RestartSender" || c.slot == "PostMonitorResult")
                out.push_back(c.slot + "(" + std::to_string(c.args[0].toInt()) + ")");
        return out;
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CSendingCardSimulator m_sim;
    lt::test::CScreenSetupHost m_host;
    Record m_answer{};
    fs::path m_root;
    // Declared last and so destroyed first, while the host and the line still exist.
    CLedSysInfoDetector m_detector;
};

}  // namespace

TEST_F(DetectorSendingCardTest, ChainIsWalkedPortByPortBehindTheFoundCard) {
    StartCard();
    m_sim.SetCardOutputs(0, {CardRecord(0), CardRecord(1), CardRecord(2)});
    m_sim.SetCardOutputs(1, {CardRecord(0), CardRecord(1)});

    // Disabled by the switch of mode until enabled again.
    m_detector.Enable(1);
    // SetMode clears the enable given just before, so the three ticks below must not start a
    // detection.
    m_detector.SetMode(1);
    for (int i = 0; i < 3; ++i) m_detector.OnTimer();
    EXPECT_FALSE(m_detector.IsDetecting());
    EXPECT_TRUE(m_host.CallsOf("RestartSender").empty());

    m_detector.Enable(1);
    ASSERT_TRUE(RunTimer(
        m_detector, [] { return RcvStateList.size() == 5; }, 30000));
    const std::vector<std::string> bracket = Bracket();
    // More detections may follow before the fifth record arrives, so just the first bracket is
    // compared.
    ASSERT_GE(bracket.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(bracket.begin(), bracket.begin() + 3),
              (std::vector<std::string>{"RestartSender(0)", "PostMonitorResult(3)", "RestartSender(1)"}));
    ASSERT_FALSE(m_host.MonitorResults().empty());
    const SSCDetectBack posted = m_host.MonitorResults()[0].second;
    // Compares the bytes that SetUp filled in.
    for (int at : {2, 3, 80, 81}) EXPECT_EQ(posted.bytes[at], m_answer[size_t(at)]) << at;
    EXPECT_EQ(CurrentSendingCardPort, 3);
    EXPECT_EQ(CurrentSendingCard.bytes[81], 3);
    ASSERT_EQ(SendingCardList.size(), 1u);
    EXPECT_EQ(SendingCardList[0]->bytes[81], 3);
    // Sorted by card index, then port: both cards 0, both cards 1, then card 2, which only port 0
    // has.
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}));
}

TEST_F(DetectorSendingCardTest, UnsupportedSendingCardLeavesATip) {
    m_answer[81] = 2;  // an Xr5
    StartCard();
    m_detector.SetMode(1);
    m_detector.Enable(1);
    // A posted result alone is not enough; the detection must also have ended before the tip and
    // the state are read.
    ASSERT_TRUE(RunTimer(
        m_detector, [&] { return !m_host.MonitorResults().empty() && !m_detector.IsDetecting(); }, 30000));
    const SYSTEMERRORTIPINFO tip = ErrorTipTable.Read(CErrorTipTable::kUnsupportedSendingCard);
    EXPECT_EQ(tip.kind, 3);
    EXPECT_EQ(tip.text, QStringLiteral(u"探测到非IHq4类型的发送卡，不支持监控功能！"));
    EXPECT_GT(tip.time, 0);
    EXPECT_TRUE(SendingCardList.empty());
    // An unsupported card does not advance the round: the detector still waits, with a sending
    // card as its target.
    EXPECT_TRUE(m_detector.IsWaiting());
    EXPECT_EQ(m_detector.CurrentTarget().kind, 0);
}

TEST_F(DetectorSendingCardTest, SilentSendingCardIsAskedThreeTimesThenTheChainGoes) {
    // Cards seen before; nothing answers on the line now.
    for (int target : {0x00, 0x10}) {
        auto card = std::make_unique<SSCDetectBack>();
        // The high nibble is the sending-card index, so these are cards 0 and 1.
        card->bytes[SSCDetectBack::kTarget] = uint8_t(target);
        SendingCardList.push_back(std::move(card));
    }
    Record seen = CardRecord(0);
    m_detector.OnRcvCardAnswer(seen.data());

    lt::SetClockSource({&FakeTick, nullptr});
    m_detector.SetMode(1);
    m_detector.Enable(1);
    // Time stands still while a detection blocks: what counts is the wait
    // for the answer between them.
    std::vector<uint32_t> started;
    // Limits the test in real time, because the fake clock stands still during a detection.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < end) {
        m_detector.OnTimer();
        size_t stops = 0;
        // Each detection stops the sender once, so calls with argument 0 count the detections
        // begun.
        for (const QVariantList& args : m_host.CallsOf("RestartSender")) stops += args[0].toInt() == 0;
        // Notes the fake time at which a new detection was first seen.
        if (stops > started.size()) started.push_back(g_fakeTick.load());
        if (started.size() == 3 && !m_detector.IsDetecting() && !m_detector.IsWaiting()) break;
        // Moves in steps of 200, so a wait of more than 3000 ends after 16 steps, at 3200, at the
        // earliest.
        if (!m_detector.IsDetecting()) g_fakeTick += 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(started.size(), 3u);
    EXPECT_FALSE(m_detector.IsWaiting());
    for (size_t i = 1; i < started.size(); ++i) EXPECT_GT(started[i] - started[i - 1], 3000u) << i;
    EXPECT_TRUE(m_host.MonitorResults().empty());
    // Three detections, each with one stop and one start.
    EXPECT_EQ(m_host.CallsOf("RestartSender").size(), 6u);
    // After the third silence the detector drops both known sending cards and, with them, the
    // receiving card's record.
    EXPECT_TRUE(SendingCardList.empty());
    EXPECT_TRUE(RcvStateList.empty());
    // Round again from the first sending card.
    EXPECT_EQ(m_detector.NextTarget().kind, 0);
    EXPECT_EQ(m_detector.NextTarget().sendingCard, 0);
}

TEST_F(DetectorSendingCardTest, OnlyTheMonitoredReceivingCardIsTaken) {
    StartCard();
    m_host.RestartSender(1);
    m_detector.SetMode(0);
    m_detector.Enable(1);
    // A single tick sends the request and leaves the detector waiting for its answer.
    m_detector.OnTimer();
    ASSERT_TRUE(m_detector.IsWaiting());
    // Type 4 is refused whatever its identification bytes say.
    for (uint8_t id : {0x00, 0x12, 0xFF}) {
        Record r = CardRecord(0, 4);
        // The end is exclusive, so bytes 10 to 14 are filled.
        std::fill(r.begin() + 10, r.begin() + 15, id);
        m_detector.OnAnswer(r.data(), 0);
        // A refused answer does not end the wait; the accepted one further down does.
        EXPECT_TRUE(m_detector.IsWaiting()) << int(id);
    }
    const SYSTEMERRORTIPINFO tip = ErrorTipTable.Read(CErrorTipTable::kUnsupportedRcvCard);
    EXPECT_EQ(tip.kind, 2);
    EXPECT_EQ(tip.text, QStringLiteral(u"探测到非IJx6类型的接收卡，不支持监控功能！"));
    EXPECT_TRUE(RcvStateList.empty());

    const Record ok = CardRecord(0);
    m_detector.OnAnswer(ok.data(), 0);
    EXPECT_FALSE(m_detector.IsWaiting());
    EXPECT_EQ(RcvStateList.size(), 1u);
    // Taking card 0 moves the round on to card 1.
    EXPECT_EQ(m_detector.NextTarget().card, 1);
}
