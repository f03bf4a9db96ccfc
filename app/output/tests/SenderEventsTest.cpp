// The engine's event function and what the main window keeps of its answers:
// which event reaches which window with what, from the engine's threads and
// from the window's own; frames read only as far as captured; the sending
// card's state from a detection record; receiving cards numbered by screen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lt/endian.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/HWParamSendingCard.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::output;
using Bytes = std::vector<uint8_t>;

namespace {

struct SGot {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
    Bytes bytes;  // what the message pointed to, copied during the call
    std::u16string text;
    bool onOwnThread;
};

// A window that records its messages as its handler saw them.
class CRecorder {
public:
    CRecorder() {
        lt::MessageBus::Listen(&m_window, [this](uint32_t m, uintptr_t w, intptr_t l) {
            SGot g{m, w, l, {}, {}, QThread::currentThread() == m_window.thread()};
            if (m == kMsgRcvCardAnswer) g.bytes.assign((const uint8_t*)w, (const uint8_t*)w + 1026);
            if (m == kMsgCardDetection && l) g.bytes.assign((const uint8_t*)l, (const uint8_t*)l + 114);
            if (m == kMsgNotice) g.text = reinterpret_cast<const char16_t*>(l);
            std::lock_guard<std::mutex> guard(m_lock);
            m_got.push_back(std::move(g));
            return intptr_t(0);
        });
    }
    QObject* Window() { return &m_window; }
    std::vector<SGot> Got() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_got;
    }
    size_t Count() { return Got().size(); }

private:
    QObject m_window;
    std::mutex m_lock;
    std::vector<SGot> m_got;
};

class SenderEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSenderMainWindow(m_main.Window());
        SetSenderNotifyWindow(m_notify.Window());
    }
    void TearDown() override {
        lt::test::Pump(20);
        SetSenderMainWindow(nullptr);
        SetSenderNotifyWindow(nullptr);
    }
    static void FromWorker(int code, intptr_t value, intptr_t data) {
        std::thread([=] { OnSenderEvent(code, value, data); }).join();
    }
    CRecorder m_main, m_notify;
};

Bytes AnswerFrame(uint8_t type, int length) {
    Bytes f(size_t(length), 0);
    for (int i = 0; i < length; ++i) f[size_t(i)] = uint8_t(i * 7 + 1);
    if (length > kAnswerTypeOffset) f[kAnswerTypeOffset] = type;
    return f;
}

void Answer(const Bytes& frame) {
    // Exactly the captured bytes on the heap, so a read past them is seen.
    auto* copy = new uint8_t[frame.size()];
    std::memcpy(copy, frame.data(), frame.size());
    Zk4AnswerFrame a{copy, int(frame.size())};
    std::thread([&] { OnSenderEvent(2, reinterpret_cast<intptr_t>(&a), 0); }).join();
    std::memset(copy, 0xEE, frame.size());  // the engine reuses its buffer
    delete[] copy;
}

// First: the flag is never cleared.
TEST_F(SenderEventsTest, AnswerSeenFlag) {
    ASSERT_FALSE(AnswerSeen());
    FromWorker(7, 0x10000, 0);  // ended without cards
    FromWorker(7, 0x20000, 0);  // failed
    FromWorker(4, 1, 0);
    EXPECT_FALSE(AnswerSeen());
    FromWorker(7, 0x10003, 0);
    EXPECT_TRUE(AnswerSeen());
}

// Second: before any other test's function-card answer.
TEST_F(SenderEventsTest, FunctionCardAnswer) {
    const std::array<uint8_t, kFunCardAnswerBytes> before = FunCardAnswer();
    EXPECT_EQ(FunCardBit(), -1);
    // Short frames and other types: only the flag.
    for (const Bytes& f : {AnswerFrame(0xF2, 14), AnswerFrame(0xF2, kAnswerFrameBytes - 1),
                           AnswerFrame(0, 12), AnswerFrame(8, 1038), AnswerFrame(0x12, kAnswerFrameBytes)})
        Answer(f);
    Zk4AnswerFrame none{nullptr, 0};
    OnSenderEvent(2, reinterpret_cast<intptr_t>(&none), 0);
    lt::test::Pump(30);
    EXPECT_EQ(m_main.Count() + m_notify.Count(), 0u);
    EXPECT_EQ(FunCardAnswer(), before);
    EXPECT_EQ(FunCardBit(), -1);

    for (uint8_t bit : {1, 0}) {
        Bytes frame = AnswerFrame(0xF2, kAnswerFrameBytes + 20);
        frame[15 + 770] = uint8_t(0x40 | bit);
        Answer(frame);
        EXPECT_EQ(FunCardBit(), bit);
        const std::array<uint8_t, kFunCardAnswerBytes> got = FunCardAnswer();
        EXPECT_TRUE(std::equal(got.begin(), got.end(), frame.begin() + 15));
    }
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_notify.Count() == 2; }));
    EXPECT_EQ(m_notify.Got()[0].message, kMsgFunCardAnswer);
    EXPECT_EQ(m_main.Count(), 0u);
}

TEST_F(SenderEventsTest, EventsReachTheirWindowsFromAWorker) {
    struct SCase {
        int code;
        intptr_t value, data;
        bool toMain;
        uint32_t message;
        uintptr_t w;
        intptr_t l;
    } cases[] = {
        {1, 7, 0, true, kMsgSendBacklog, 1, 7},
        {3, 55, 9, false, kMsgParamWriteProgress, 55, 0},
        {4, 0x1000003, 12, false, kMsgParamReadProgress, 0x1000003, 12},
        {5, 4, 6, false, kMsgLogicRead, 4, 6},
        {6, 80, 1, false, kMsgLogicUpgrade, 80, 0},
        {7, 0x10000, 0, false, kMsgCardDetection, 0x10000, 0},
        {8, 1, 3, false, kMsgFunCardWritten, 1, 0},
        {9, 0x10064, 3, false, kMsgCoefWrite, 0x10064, 0},
        {10, 42, 2, false, kMsgSendingFlashProgress, 42, 2},
        {12, 5, 9, false, kMsgParamReadResult, 5, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.code);
        const size_t mainBefore = m_main.Count(), notifyBefore = m_notify.Count();
        FromWorker(c.code, c.value, c.data);
        CRecorder& to = c.toMain ? m_main : m_notify;
        CRecorder& other = c.toMain ? m_notify : m_main;
        const size_t before = c.toMain ? mainBefore : notifyBefore;
        ASSERT_TRUE(lt::test::WaitFor([&] { return to.Count() == before + 1; }));
        const SGot g = to.Got().back();
        EXPECT_EQ(g.message, c.message);
        EXPECT_EQ(g.w, c.w);
        EXPECT_EQ(g.l, c.l);
        EXPECT_TRUE(g.onOwnThread);
        EXPECT_EQ(other.Count(), c.toMain ? notifyBefore : mainBefore);
    }
    for (int code : {0, 13, 99, -1}) FromWorker(code, 1, 1);
    lt::test::Pump(30);
    EXPECT_EQ(m_main.Count(), 1u);
    EXPECT_EQ(m_notify.Count(), std::size(cases) - 1);
}

TEST_F(SenderEventsTest, SentOnTheWindowsThreadRunNowPostedOnesQueue) {
    OnSenderEvent(3, 10, 0);
    EXPECT_EQ(m_notify.Count(), 1u);  // sent: handled before the event returns
    OnSenderEvent(8, 1, 0);
    OnSenderEvent(9, 50, 0);
    OnSenderEvent(1, 1, 0);
    EXPECT_EQ(m_notify.Count(), 1u);
    EXPECT_EQ(m_main.Count(), 0u);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_notify.Count() == 3 && m_main.Count() == 1; }));
}

TEST_F(SenderEventsTest, DetectionRecordAndTextOutliveTheEngine) {
    uint8_t record[114];
    for (int i = 0; i < 114; ++i) record[i] = uint8_t(200 - i);
    const Bytes expected(record, record + 114);
    std::thread([&] {
        OnSenderEvent(7, 3, reinterpret_cast<intptr_t>(record));
        std::memset(record, 0, sizeof record);
        std::string text = "eth9: <b>no</b> such device";
        OnSenderEvent(11, reinterpret_cast<intptr_t>(text.c_str()), 0);
        text.assign(text.size(), 'x');
    }).join();
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_notify.Count() == 1 && m_main.Count() == 1; }));
    EXPECT_EQ(m_notify.Got()[0].message, kMsgCardDetection);
    EXPECT_EQ(m_notify.Got()[0].w, 3u);
    EXPECT_EQ(m_notify.Got()[0].bytes, expected);
    EXPECT_EQ(m_main.Got()[0].message, kMsgNotice);
    EXPECT_EQ(m_main.Got()[0].text, u"eth9: <b>no</b> such device");
}

TEST_F(SenderEventsTest, NoNotifyWindow) {
    SetSenderNotifyWindow(nullptr);
    for (int code : {3, 4, 7, 8, 9, 12}) FromWorker(code, 1, 0);
    Answer(AnswerFrame(8, kAnswerFrameBytes));
    Answer(AnswerFrame(0xF2, kAnswerFrameBytes));
    FromWorker(1, 1, 0);
    const std::string text = "down";
    FromWorker(11, reinterpret_cast<intptr_t>(text.c_str()), 0);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main.Count() == 2; }));
    lt::test::Pump(30);
    ASSERT_EQ(m_main.Count(), 2u);
    EXPECT_EQ(m_main.Got()[0].message, kMsgSendBacklog);
    EXPECT_EQ(m_main.Got()[1].message, kMsgNotice);
    EXPECT_EQ(m_notify.Count(), 0u);
}

TEST_F(SenderEventsTest, ReceivingCardAnswerOnceToTheMainWindow) {
    SetSenderNotifyWindow(m_main.Window());
    const Bytes frame = AnswerFrame(8, kAnswerFrameBytes);
    Answer(frame);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main.Count() == 1; }));
    lt::test::Pump(30);
    ASSERT_EQ(m_main.Count(), 1u);
    EXPECT_EQ(m_main.Got()[0].message, kMsgRcvCardAnswer);
    EXPECT_EQ(m_main.Got()[0].bytes, Bytes(frame.begin() + 13, frame.end()));
}

TEST(SendingCardResult, FromTheDetectionRecord) {
    struct SCase {
        std::vector<std::pair<int, uint8_t>> bytes;
        float brightness;
        uint8_t type;
        uint16_t kelvin;
        bool known;
        bool screenOff;
    } cases[] = {
        {{{37, 255}, {80, 0x33}, {81, 3}, {47, 0x19}, {48, 0x64}, {36, 1}}, 1.0f, 3, 6500, true, false},
        {{{37, 128}, {80, 0x32}, {81, 3}, {36, 0}}, 0.1785f, 0, 6500, false, true},
        {{{37, 0}, {80, 0x33}, {81, 7}, {47, 0x0B}, {48, 0xB8}, {36, 9}}, 0.0f, 7, 3000, true, false},
    };
    for (const SCase& c : cases) {
        uint8_t r[114] = {};
        r[2] = 0x12;
        r[3] = 0x34;
        r[58] = 1;
        for (auto [at, v] : c.bytes) r[at] = v;
        ApplySendingCardResult(3, r);
        const SSendingCardState s = SendingCardState();
        EXPECT_EQ(s.port, 3);
        EXPECT_EQ(s.version, 0x1234);
        EXPECT_NEAR(PlaybackValues().brightness.load(), c.brightness, 0.0001);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.colorTemp, c.kelvin);
        EXPECT_EQ(s.colorTempKnown, c.known);
        EXPECT_EQ(s.autoBrightness, 1);
        EXPECT_EQ(PlaybackValues().screenOff.load(), c.screenOff);
    }
    // No card: only the port.
    const float brightness = PlaybackValues().brightness;
    uint8_t other[114];
    std::memset(other, 0x77, sizeof other);
    ApplySendingCardResult(0, other);
    EXPECT_EQ(SendingCardState().port, 0);
    EXPECT_EQ(SendingCardState().type, 7);
    EXPECT_EQ(SendingCardState().colorTemp, 3000);
    EXPECT_EQ(PlaybackValues().brightness.load(), brightness);
    EXPECT_TRUE(AnswerSeen());
}

TEST(SendingCardRecord, DefaultsLeaveTheAnswersBytes) {
    uint8_t r[114];
    std::memset(r, 0xAA, sizeof r);
    InitSendingCardRecord(r);
    uint8_t want[114] = {};
    want[7] = 2, want[11] = 5, want[13] = 2, want[15] = 2, want[19] = 5, want[36] = 1;
    for (int i : {37, 38, 43, 44, 45, 46}) want[i] = 255;
    want[88] = 1, want[96] = 1, want[101] = 40, want[102] = 40;
    for (int i : {80, 81, 89, 97, 98, 99, 110, 111, 112, 113}) want[i] = 0xAA;
    for (int i = 0; i < 114; ++i) EXPECT_EQ(r[i], want[i]) << "byte " << i;
}

TEST(RcvCardPredicates, ModelCodes) {
    struct SCase {
        uint8_t model;
        Bytes ten;  // bytes 10-14
        uint8_t code;
        bool variant, chips, eight, sixteen;
    } cases[] = {
        {4, {1, 2, 3, 4, 5}, 0x84, true, true, false, false},
        {4, {0, 0, 0, 0, 0}, 4, false, true, false, false},
        {4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 4, false, true, false, false},
        {0x88, {0, 0, 0, 0, 0}, 0x88, true, true, true, false},
        {8, {0, 0, 0, 0, 0}, 8, false, true, true, false},
        {16, {0, 0, 0, 0, 0}, 16, false, true, false, true},
        {0x90, {0, 0, 0, 0, 0}, 0x90, true, true, false, true},
        {3, {0, 0, 0, 0, 0}, 3, false, false, false, false},
        {7, {0, 0, 9, 0, 0}, 7, true, false, false, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(int(c.model));
        uint8_t a[114] = {};
        a[1] = c.model;
        std::copy(c.ten.begin(), c.ten.end(), a + 10);
        EXPECT_EQ(RcvCardModelCode(a), c.code);
        EXPECT_EQ(IsRcvCardExtVariant(a), c.variant);
        EXPECT_EQ(IsRcvCardWithChipInfo(a), c.chips);
        EXPECT_EQ(IsRcvCardModelCode8(a), c.eight);
        EXPECT_EQ(IsRcvCardModelCode16(a), c.sixteen);
    }
}

TEST(RcvCardRecorder, NumbersEachRunOfAScreen) {
    CRcvCardsInfo list;
    for (int i = 0; i < 2; ++i) list.AddScrnInfo(new CScrnInfo);
    CRcvCardRecorder recorder(list, nullptr);
    auto answer = [](int screen, int x) {
        Bytes a(1026, 0);
        a[1] = 3;
        a[17] = 0, a[18] = uint8_t(x);
        const int y = 4096 * screen;
        a[19] = uint8_t(y >> 8), a[20] = uint8_t(y);
        a[21] = 0, a[22] = uint8_t(x + 32);
        a[23] = uint8_t((y + 16) >> 8), a[24] = uint8_t(y + 16);
        return a;
    };
    const int screens[] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(recorder.Record(answer(screens[i], 10 + i).data(), 2), S_OK);
    // The fifth starts a new run of screen 0 and replaces its card 0.
    ASSERT_EQ(list.GetScrnInfo(0)->GetRcvCardCount(), 2);
    ASSERT_EQ(list.GetScrnInfo(1)->GetRcvCardCount(), 2);
    EXPECT_EQ(list.GetScrnInfo(0)->GetRcvCardInfo(0)->GetX(), 14);
    EXPECT_EQ(list.GetScrnInfo(0)->GetRcvCardInfo(1)->GetX(), 11);
    EXPECT_EQ(list.GetScrnInfo(1)->GetRcvCardInfo(0)->GetX(), 12);
    EXPECT_EQ(list.GetScrnInfo(1)->GetRcvCardInfo(1)->GetX(), 13);
    EXPECT_EQ(list.GetScrnInfo(0)->GetRcvCardInfo(1)->GetIndex(), 1);

    EXPECT_EQ(recorder.Record(answer(2, 50).data(), 2), E_FAIL);
    EXPECT_EQ(recorder.Record(answer(1, 60).data(), 1), E_FAIL);
    EXPECT_EQ(list.GetScrnInfo(0)->GetRcvCardCount(), 2);
    EXPECT_EQ(list.GetScrnInfo(1)->GetRcvCardCount(), 2);
    // The refused ones were not counted: the next of screen 0 goes on its run.
    EXPECT_EQ(recorder.Record(answer(0, 70).data(), 2), S_OK);
    EXPECT_EQ(list.GetScrnInfo(0)->GetRcvCardInfo(1)->GetX(), 70);
}

TEST(PowerSequence, RefusedWhileTheEngineIsStopped) {
    Zk4SenderStop();
    QStringList shown;
    lt::ui::SetMessageSink([&](const lt::ui::ShellMessage& m) {
        shown << m.key;
        return QMessageBox::Ok;
    });
    EXPECT_FALSE(ExecFunCardPowerSequence(2, true, true));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(ExecFunCardPowerSequence(2, true, false));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail")});
    lt::ui::SetMessageSink({});
    // The words are kept for the card's next write, the switch is not set.
    EXPECT_EQ(lt::ReadBE16(FunCardConfig().data() + 520), 0x8480);
    EXPECT_EQ(FunCardConfig()[537], 0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
