/*
 * Checks how control packets cross the serial line, how they are acknowledged and repeated, and
 * how answers come back as events or as frames. The engine tests send through the Zk4 calls and
 * then compare what the simulator captured at the far end of the pty pair. The link tests leave
 * the engine stopped and drive an ICommunicator directly, so that its own result codes can be
 * seen. Queued sends and events arrive later on other threads, so those tests poll up to a
 * deadline, while Zk4SendRTCSetting has finished its acknowledged writes when it returns.
 */
#include <chrono>
#include <thread>
#include <utility>

#include "SerialFixture.h"
#include "lt/endian.h"

using namespace std::chrono_literals;
using lt::test::SimFault;
using lt::test::SimFrame;
using serialtest::EventLog;
using serialtest::SerialEngineTest;

namespace {

// Byte 0 is the packet code and byte i is 3 * i + 1 modulo 256, so bytes 1, 2 and 3 are 4, 7 and
// 10. Neighbours differ, so a shifted or lost byte shows up in a comparison.
std::vector<uint8_t> Packet(uint8_t code, size_t length = 20) {
    std::vector<uint8_t> p(length);
    for (size_t i = 0; i < length; ++i) p[i] = uint8_t(i * 3 + 1);
    p[0] = code;
    return p;
}

std::vector<uint8_t> Selectors(const std::vector<SimFrame>& frames) {
    std::vector<uint8_t> s;
    for (const SimFrame& f : frames) s.push_back(f.bytes[1]);
    return s;
}

bool IsData(const SimFrame& f) {
    return f.kind == SimFrame::kData;
}

}  // namespace

TEST_F(SerialEngineTest, QueuedControlPacketCrossesAsDataFramesPerOutput) {
    const std::vector<uint8_t> packet = Packet(0x21);
    ASSERT_EQ(Zk4SendControlPack(packet.data(), int(packet.size()), 255), S_OK);
    ASSERT_TRUE(m_sim.WaitForFrames(2, 3s));
    // Two frames have arrived by now; the extra wait gives an unwanted third one time to show
    // before the count is checked.
    std::this_thread::sleep_for(300ms);
    std::vector<SimFrame> frames = m_sim.Frames();
    ASSERT_EQ(frames.size(), 2u);  // the start packet was refused by the queue, as before the send thread
    EXPECT_EQ(Selectors(frames), (std::vector<uint8_t>{0, 1}));
    for (const SimFrame& f : frames) {
        ASSERT_EQ(f.kind, SimFrame::kData);
        // The link adds eight bytes: 0xCC, the selector, a big-endian length that counts the whole
        // frame, and four zero bytes at the end. A 20-byte packet becomes 28 bytes with 00 1C in
        // the length field.
        ASSERT_EQ(f.bytes.size(), packet.size() + 8);
        EXPECT_EQ(f.bytes[0], 0xCC);
        EXPECT_EQ(lt::ReadBE16(f.bytes.data() + 2), packet.size() + 8);
        EXPECT_EQ(std::vector<uint8_t>(f.bytes.begin() + 4, f.bytes.end() - 4), packet);
        EXPECT_EQ(std::vector<uint8_t>(f.bytes.end() - 4, f.bytes.end()), std::vector<uint8_t>(4, 0));
    }
    // Each output waited for its own acknowledgement.
    EXPECT_GE(frames[1].at - frames[0].at, 40ms);
}

// One card type and port number, with the selector bytes expected on the line in the order of
// sending.
struct RoutingCase {
    const char* name;
    int cardType;
    int port;
    std::vector<uint8_t> selectors;
};

class SerialRoutingTest : public SerialEngineTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(SerialRoutingTest, OutputsAndSelectorsFollowTheCardType) {
    const RoutingCase& c = GetParam();
    Zk4SetSendingCardTypeVersion(c.cardType, 0, 0);
    const std::vector<uint8_t> packet = Packet(0x22);
    ASSERT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), c.port), S_OK);
    EXPECT_EQ(Selectors(m_sim.Frames()), c.selectors);
}

// Port 255 addresses each output in turn by its plain index. For a single port on the two-output
// card both values fit port / 2 in the high nibble and port % 2 in the low one: 3 gives 0x11 and 4
// gives 0x20. On the four-output card port 3 stays 0x03.
INSTANTIATE_TEST_SUITE_P(Ports, SerialRoutingTest,
                         ::testing::Values(RoutingCase{"AllOfTwo", 0, 255, {0, 1}},
                                           RoutingCase{"AllOfFour", 1, 255, {0, 1, 2, 3}},
                                           RoutingCase{"Port3OfTwo", 0, 3, {0x11}},
                                           RoutingCase{"Port3OfFour", 1, 3, {0x03}},
                                           RoutingCase{"Port4OfTwo", 0, 4, {0x20}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialEngineTest, FaultyAcknowledgementIsResentAndTenSilencesFail) {
    // FF FF FF FE in bytes 2-5 does not acknowledge: that frame goes again.
    m_sim.AddFault([](const SimFrame& f) { return IsData(f) && f.bytes[1] == 0; }, SimFault::kCorruptAck, 1);
    const std::vector<uint8_t> packet = Packet(0x23);
    ASSERT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 255), S_OK);
    // The first frame on output 0 gets the corrupt acknowledgement and is repeated; the fault was
    // good for one frame, so the repeat passes and output 1 follows.
    EXPECT_EQ(Selectors(m_sim.Frames()), (std::vector<uint8_t>{0, 0, 1}));

    m_sim.ClearFrames();
    m_sim.AddFault(IsData, SimFault::kWithhold, -1);
    EXPECT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 255), lt::E_SERIALNOACK);
    // Ten writes on output 0; output 1 is not served.
    EXPECT_EQ(Selectors(m_sim.Frames()), std::vector<uint8_t>(10, 0));
    // Starting at -1 proves that the call writes the value: after the failed send the flags read
    // 0.
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
}

TEST_F(SerialEngineTest, StartPacketCodeIsSentOnceOnOutputZeroWithoutWaiting) {
    const std::vector<uint8_t> packet = Packet(0x40, 66);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 255), S_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 40ms);
    ASSERT_TRUE(m_sim.WaitForFrames(1, 2s));
    ASSERT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 1), S_OK);  // output 1: never written
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Selectors(m_sim.Frames()), (std::vector<uint8_t>{0}));
}

TEST_F(SerialEngineTest, PacketsBeyondTheSendBufferAreRefused) {
    // With the eight framing bytes 2041 would make 2049, one above the 2048 that the longest
    // accepted packet, 2040 bytes, fills exactly.
    std::vector<uint8_t> packet = Packet(0x24, 2041);
    EXPECT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 0), lt::E_PARAM);
    EXPECT_TRUE(m_sim.Frames().empty());
    packet.resize(2040);
    EXPECT_EQ(Zk4SendRTCSetting(packet.data(), int(packet.size()), 0), S_OK);
    ASSERT_EQ(m_sim.Frames().size(), 1u);
    EXPECT_EQ(m_sim.Frames()[0].bytes.size(), 2048u);
}

TEST_F(SerialEngineTest, DetectionAnswerReachesEventTwoWithItsOutput) {
    m_sim.SetCardOutputs({1});
    const std::vector<uint8_t> detect = Packet(0x07, 30);
    ASSERT_EQ(Zk4SendControlPack(detect.data(), int(detect.size()), 255), S_OK);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    // The answer comes in on another thread. If the deadline passes, the loop simply ends and the
    // size check below reports the failure.
    while (EventLog::Get().Of(2).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::vector<serialtest::Event> answers = EventLog::Get().Of(2);
    ASSERT_EQ(answers.size(), 1u);
    std::vector<uint8_t> want = lt::test::CSendingCardSimulator::DetectAnswerFrame(1);
    // The expected frame is the simulator's own answer with the output number put into byte 99.
    want[99] = 1;
    EXPECT_EQ(answers[0].frame, want);
}

// Records of event 7 as a detection run raises them.
std::vector<std::pair<intptr_t, std::vector<uint8_t>>> g_detected;

TEST_F(SerialEngineTest, DetectionRunFollowsEachOutputsChainOfCards) {
    using Answer = lt::test::CSendingCardSimulator::CardAnswer;
    // Byte 1 is the card type under test; byte 2 is a tag of the test's own that comes back in
    // byte 2 of the event record and tells which card was reported.
    auto card = [](uint8_t type, uint8_t tag) {
        Answer a{};
        a[1] = type;
        a[2] = tag;
        return a;
    };
    // Output 0 ends its chain with a card that ends detection; output 1 runs
    // out of answers (a silent index).
    m_sim.SetCardOutputs(0, {card(4, 10), card(8, 11)});
    m_sim.SetCardOutputs(1, {card(5, 20)});
    g_detected.clear();
    // Takes the place of the fixture's recorder, because the record behind data has to be copied
    // during the callback. A null data pointer is kept as an empty record.
    Zk4SetCallBackFun([](int code, intptr_t value, intptr_t data) {
        if (code != 7) return;
        const auto* r = reinterpret_cast<const uint8_t*>(data);
        g_detected.emplace_back(value, r ? std::vector<uint8_t>(r, r + 114) : std::vector<uint8_t>{});
    });
    int count = -1;
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx(&count, 0), S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx(&count, 1), S_OK);
    EXPECT_EQ(count, 1);
    Zk4SetCallBackFun(nullptr);
    ASSERT_EQ(g_detected.size(), 5u);
    // Each card raises its index within the output, and each run closes with 0x10000 plus the
    // number of cards found, so 0x10002 follows two cards. The -1 marks closing events, whose
    // record is not compared.
    const std::vector<std::pair<intptr_t, int>> want = {
        {0, 10}, {1, 11}, {0x10002, -1}, {0, 20}, {0x10001, -1}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g_detected[i].first, want[i].first) << i;
        if (want[i].second < 0) continue;
        ASSERT_EQ(g_detected[i].second.size(), 114u);
        EXPECT_EQ(g_detected[i].second[2], want[i].second) << i;
    }
}

// Runs against a link of its own with the engine left stopped, so that the link has the port to
// itself and its result codes can be read directly.
class SerialLinkTest : public SerialEngineTest {
protected:
    bool StartEngine() const override { return false; }
    void SetUp() override {
        SerialEngineTest::SetUp();
        // A skip or failed assertion in the base SetUp returns from that function alone, so the
        // skip has to be tested again before a link is opened.
        if (IsSkipped()) return;
        ASSERT_EQ(CreateComLink(SenderState(), m_link), S_OK);
        ASSERT_EQ(m_link->Open(&m_com), S_OK);
    }
    void TearDown() override {
        // The link is null when SetUp was skipped. It is closed before the base class stops the
        // simulator at the other end.
        if (m_link) m_link->Close();
        m_link.Reset();
        SerialEngineTest::TearDown();
    }
    lt::ComPtr<ICommunicator> m_link;
};

TEST_F(SerialLinkTest, ReplyFramesAreCheckedBeforeTheyAreHandedOut) {
    m_sim.SetCardOutputs({0, 1});
    CSendControl detect(Packet(0x07, 30).data(), 30, 1);
    ASSERT_EQ(m_link->SendControl(detect, 1), S_OK);
    const uint8_t* frame = nullptr;
    int length = 0;
    ASSERT_EQ(m_link->WaitAnswer(&frame, &length, 8, 1000, 255), S_OK);
    ASSERT_EQ(length, 126);
    EXPECT_EQ(frame[99], 1);
    EXPECT_EQ(frame[6], 0x11);

    // A length field one above the bytes that came.
    m_sim.AddFault(IsData, SimFault::kCorruptReply, 1);
    ASSERT_EQ(m_link->SendControl(detect, 1), S_OK);
    // Gives the reply time to arrive, so that the single read below meets the damaged frame and
    // not an empty line. Receive gives the same code for both; WaitAnswer turns an empty line into
    // a timeout.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_link->Receive(&frame, &length, 255), lt::E_NOTFROMRCV);
    // Nothing on the line at all.
    EXPECT_EQ(m_link->Receive(&frame, &length, 255), lt::E_NOTFROMRCV);
    EXPECT_EQ(m_link->WaitAnswer(&frame, &length, 8, 50, 255), lt::E_NICREADTIMEOUT);
}

// The simulator gives this query no answer, so each round ends in silence and the captured frames
// count the rounds.
TEST_F(SerialLinkTest, SendAndWaitGivesUpAfterThreeRounds) {
    CSendControl query(Packet(0x09, 16).data(), 16, 0);
    const uint8_t* frame = nullptr;
    int length = 0;
    EXPECT_EQ(m_link->SendAndWait(query, &frame, &length), lt::E_NICREADTIMEOUT);
    EXPECT_EQ(m_sim.Frames().size(), 3u);
}

TEST_F(SerialLinkTest, PicturesAreNotThisLinksAndAClosedPortFailsEveryOperation) {
    CSendBuf picture(1, 16);
    EXPECT_EQ(m_link->SendPicture(picture, 0), lt::E_NOIMPLEMENT);
    EXPECT_EQ(m_link->SendCorrectCoef(picture), lt::E_NOIMPLEMENT);
    EXPECT_EQ(m_link->SendDelayPacket(CDelayPacket(100)), lt::E_NOIMPLEMENT);
    EXPECT_EQ(m_link->Open(nullptr), lt::E_PARAM);

    EXPECT_EQ(m_link->Close(), S_OK);
    CSendControl entry(Packet(0x21).data(), 20, 0);
    const uint8_t* frame = nullptr;
    int length = 0;
    EXPECT_EQ(m_link->SendControl(entry, 0), lt::E_SERIALNOTOPEN);
    EXPECT_EQ(m_link->Receive(&frame, &length, 255), lt::E_SERIALNOTOPEN);
    // The closed port is reported even though the data pointer is null and the length zero.
    EXPECT_EQ(m_link->WriteSendingFlash(0, nullptr, 0, 0, 0), lt::E_SERIALNOTOPEN);
    int missing = 7;
    EXPECT_EQ(m_link->Open(&missing), lt::E_SERIALOPEN);
    EXPECT_TRUE(m_sim.Frames().empty());
}

// Needs no pty pair: the directory does not exist, so the open fails for whatever port number is
// put into the pattern.
TEST(SerialEngine, StartOnAMissingPortFailsAndLeavesTheEngineStopped) {
    setenv("LUMENTIDE_COM_DEVICE", "/nonexistent/lt-tty%d", 1);
    int com = 3;
    EXPECT_EQ(Zk4SenderStart(ZK4_LINK_SERIAL, &com), lt::E_SERIALOPEN);
    EXPECT_EQ(Zk4IsSenderRunning(255), E_FAIL);
    unsetenv("LUMENTIDE_COM_DEVICE");
}

// Over the serial link the send thread reads a function card's answer right
// after each write step and queues the next one itself.
TEST_F(SerialEngineTest, ABackgroundWriteAdvancesOnAnswersReadAfterEachStep) {
    m_sim.SetFunctionCardOutputs({0});
    const std::vector<uint8_t> data(300, 0x3C);
    ASSERT_EQ(Zk4AsynWriteFunCard(0, data.data(), 300, 6, 0, 10000), S_OK);
    auto deadline = std::chrono::steady_clock::now() + 8s;
    while (EventLog::Get().Of(8).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    const auto done = EventLog::Get().Of(8);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].value, 1);
    // The event comes with the end packet's queueing; the packet itself follows.
    std::vector<std::pair<int, int>> steps;
    // Polls for up to two seconds and rebuilds the list from the whole capture each time, so no
    // step is counted twice. The packet starts at frame byte 4, so frame bytes 7 and 9 are packet
    // bytes 3 and 5. The selector test keeps the frames of output 0 alone.
    for (int i = 0; i < 200 && steps.size() < 4; ++i) {
        std::this_thread::sleep_for(10ms);
        steps.clear();
        for (const auto& f : m_sim.Frames(lt::test::SimFrame::kData))
            if (f.bytes.size() > 9 && f.bytes[4] == 0xF4 && f.bytes[1] == 0)
                steps.emplace_back(f.bytes[7], f.bytes[9]);
    }
    // One erase, two page writes and the end packet: 300 bytes fill one 256-byte page and 44 bytes
    // of a second, numbered 0 and 1.
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0x23, 0}, {0x85, 0}, {0x85, 1}, {0x44, 0}}));
}
