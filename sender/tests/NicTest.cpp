// The engine on a real veth pair against the fake receiving card.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "NetAdapters.h"
#include "Nic.h"
#include "SenderState.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/diag/Diag.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/LogCapture.h"
#include "ltsupport/NetnsVeth.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/AllotypeSender.h"
#include "zk4sender/Zk4Sender.h"

using lt::test::CFakeReceivingCard;

namespace {

struct Answer {
    int code;
    std::vector<uint8_t> frame;
    std::string text;
};
std::mutex g_lock;
std::vector<Answer> g_answers;

void OnEvent(int code, intptr_t value, intptr_t) {
    std::lock_guard<std::mutex> g(g_lock);
    if (code == 2) {
        auto* a = reinterpret_cast<const Zk4AnswerFrame*>(value);
        g_answers.push_back({code, std::vector<uint8_t>(a->frame, a->frame + a->length), {}});
    } else if (code == 11) {
        g_answers.push_back({code, {}, reinterpret_cast<const char*>(value)});
    }
}

class Nic : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Zk4SetCallBackFun(&OnEvent);
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_answers.clear();
        }
    }
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4SetCallBackFun(nullptr);
        SenderState().nicRetryWindowMs = 120000;
        SenderState().nicRetryIntervalMs = 3000;
        SenderState().answerListenMs = 60000;
        CardLinkTest::TearDown();
    }
    void Start() { StartEngine(); }
    static std::vector<Answer> Answers(int code) {
        std::lock_guard<std::mutex> g(g_lock);
        std::vector<Answer> out;
        for (auto& a : g_answers)
            if (a.code == code) out.push_back(a);
        return out;
    }
    static bool WaitFor(const std::function<bool()>& done, int ms = 3000) {
        return lt::test::WaitFor(done, ms);
    }
    // Runs a shell command in the test's namespace; its output.
    std::string InNamespace(const std::string& command) const {
        std::string out;
        if (FILE* p = popen(("ip netns exec " + m_netns->Name() + " " + command).c_str(), "r")) {
            char chunk[256];
            while (size_t n = std::fread(chunk, 1, sizeof chunk, p)) out.append(chunk, n);
            pclose(p);
        }
        return out;
    }
    // A picture of the parameter screen sent once by a link of its own on the
    // engine's end, from the calling thread: its parameter, brightness and row
    // frames must reach the card whole and in wire order.
    struct SSent {
        uint64_t failed = 0, single = 0;
        bool batches = false, bypass = false;
    };
    SSent SendOnePicture(const std::vector<uint32_t>& pixels, int width, int height) {
        SSent sent;
        CNIC nic(SenderState());
        const std::string device = m_netns->EngineEnd();
        EXPECT_EQ(nic.Open(device.c_str()), S_OK);
        CScreen screen(1, width, height, 0, 0);
        auto buffer = screen.m_pool->Take();
        screen.FillBuffer(*buffer, pixels.data());
        EXPECT_EQ(nic.SendPicture(*buffer, 1), S_OK);
        sent.batches = nic.SendsBatches();
        sent.bypass = nic.BypassesQueue();
        sent.failed = nic.FailedFrames();
        sent.single = nic.SingleFrames();
        nic.Close();
        return sent;
    }
    void ExpectWholeInOrder(const std::vector<uint32_t>& pixels, int width, int height) {
        const size_t rowFrames = size_t(height) * size_t(width / 497 + 1);
        ASSERT_TRUE(m_card.WaitForHostFrames(2 + rowFrames, 10000)) << m_card.HostFrames().size();
        lt::SleepMs(50);
        auto frames = m_card.HostFrames();
        ASSERT_EQ(frames.size(), 2 + rowFrames);
        EXPECT_EQ(frames[0].bytes[12], 0x01);
        EXPECT_EQ(frames[1].bytes[12], 0x0A);
        for (size_t i = 0; i < rowFrames; ++i) {
            const auto& f = frames[2 + i].bytes;
            ASSERT_EQ(lt::ReadBE16(&f[13]), i / (width / 497 + 1)) << i;
            ASSERT_EQ(lt::ReadBE16(&f[15]), (i % (width / 497 + 1)) * 497) << i;
        }
        std::vector<uint32_t> shown;
        std::string why;
        ASSERT_TRUE(m_card.AssemblePicture(0x55, 0, width, height, shown, why)) << why;
        for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(shown[i], pixels[i] & 0xFFFFFF) << i;
    }
};

std::vector<uint32_t> NumberedPixels(size_t count) {
    std::vector<uint32_t> pixels(count);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
    return pixels;
}

}  // namespace

TEST_F(Nic, APictureOfTheParameterScreenGoesOutAsParameterBrightnessAndRowFrames) {
    ASSERT_EQ(Zk4CreateScreen(1, 1000, 2, 0, 0, 0), S_OK);
    Start();
    std::vector<uint32_t> pixels(2000);
    for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xEE000000u | (i & 0xFFFFFF) * 0x010101u;
    ASSERT_EQ(Zk4SendScreenPicture(1, pixels.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(8, 3000));
    auto frames = m_card.HostFrames();
    ASSERT_EQ(frames.size(), 8u);
    const size_t lengths[] = {112, 77, 1512, 1512, 39, 1512, 1512, 39};
    for (size_t i = 0; i < 8; ++i) {
        const auto& f = frames[i].bytes;
        ASSERT_EQ(f.size(), lengths[i]) << "frame " << i;
        EXPECT_EQ(
            std::vector<uint8_t>(f.begin(), f.begin() + 12),
            (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x22, 0x22, 0x33, 0x44, 0x55, 0x66}));
    }
    EXPECT_EQ(frames[0].bytes[12], 0x01);
    EXPECT_EQ(frames[0].bytes[13], 1);
    EXPECT_EQ(frames[1].bytes[12], 0x0A);
    EXPECT_EQ(std::vector<uint8_t>(frames[1].bytes.begin() + 13, frames[1].bytes.begin() + 17),
              (std::vector<uint8_t>{255, 255, 255, 0xFF}));
    for (size_t i = 2; i < 8; ++i) {
        const auto& f = frames[i].bytes;
        const int row = i < 5 ? 0 : 1, part = int(i - 2) % 3;
        EXPECT_EQ(f[12], 0x55);
        EXPECT_EQ(lt::ReadBE16(&f[13]), row);
        EXPECT_EQ(lt::ReadBE16(&f[15]), part * 497);
        EXPECT_EQ(lt::ReadBE16(&f[17]), part < 2 ? 497 : 6);
        EXPECT_EQ(f[19], 0x08);
        EXPECT_EQ(f[20], 0x88);
        for (size_t p = 0; p * 3 + 21 < f.size(); ++p) {
            const uint32_t v = pixels[size_t(row) * 1000 + size_t(part) * 497 + p];
            ASSERT_EQ(f[21 + 3 * p], uint8_t(v)) << "frame " << i << " pixel " << p;
            ASSERT_EQ(f[22 + 3 * p], uint8_t(v >> 8));
            ASSERT_EQ(f[23 + 3 * p], uint8_t(v >> 16));
        }
    }
    // The same picture again gives the same bytes.
    m_card.ClearFrames();
    ASSERT_EQ(Zk4SendScreenPicture(1, pixels.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(8, 3000));
    auto again = m_card.HostFrames();
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(again[i].bytes, frames[i].bytes);
}

TEST_F(Nic, NarrowRowsArePaddedAndRowAddressesFollowTheScreenNumber) {
    ASSERT_EQ(Zk4CreateScreen(12, 10, 6, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(111, 16, 201, 0, 0, 0), S_OK);
    Start();
    std::vector<uint32_t> small(60, 0x00030201);
    ASSERT_EQ(Zk4SendScreenPicture(12, small.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(6, 3000));
    auto frames = m_card.HostFrames();
    ASSERT_EQ(frames.size(), 6u);
    for (int r = 0; r < 6; ++r) {
        const auto& f = frames[size_t(r)].bytes;
        ASSERT_EQ(f.size(), 69u);
        EXPECT_EQ(lt::ReadBE16(&f[13]), 320 * 12 + 29888 + r);
        EXPECT_EQ(lt::ReadBE16(&f[17]), 16);
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + 21 + 27, f.begin() + 21 + 30),
                  (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + 51, f.end()), std::vector<uint8_t>(18, 0));
    }
    EXPECT_EQ(lt::ReadBE16(&frames[5].bytes[13]), 0x83C5);

    m_card.ClearFrames();
    std::vector<uint32_t> tall(16 * 201, 7);
    ASSERT_EQ(Zk4SendScreenPicture(111, tall.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(201, 3000));
    frames = m_card.HostFrames();
    EXPECT_EQ(lt::ReadBE16(&frames[0].bytes[13]), 65408);
    EXPECT_EQ(lt::ReadBE16(&frames[200].bytes[13]), 72);  // wrapped past 65535
}

// A row of a multiple of 497 pixels ends in a frame without pixels; a screen
// without width still sends each row as 16 zero pixels; one without height
// sends nothing.
TEST_F(Nic, RowEdgesGiveAnEmptyLastFrameAndPaddedOrNoRows) {
    ASSERT_EQ(Zk4CreateScreen(2, 994, 1, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(3, 0, 2, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(4, 16, 0, 0, 0, 0), S_OK);
    Start();
    std::vector<uint32_t> row(994, 0x00ABCDEF);
    const uint32_t none[1] = {};
    ASSERT_EQ(Zk4SendScreenPicture(4, none), S_OK);
    ASSERT_EQ(Zk4SendScreenPicture(3, none), S_OK);
    ASSERT_EQ(Zk4SendScreenPicture(2, row.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(5, 3000));
    lt::SleepMs(50);
    auto frames = m_card.HostFrames();
    ASSERT_EQ(frames.size(), 5u);
    for (int r = 0; r < 2; ++r) {
        const auto& f = frames[size_t(r)].bytes;
        ASSERT_EQ(f.size(), 69u);
        EXPECT_EQ(lt::ReadBE16(&f[13]), 2 * 4096 + r);
        EXPECT_EQ(lt::ReadBE16(&f[17]), 16);
        EXPECT_EQ(std::vector<uint8_t>(f.begin() + 21, f.end()), std::vector<uint8_t>(48, 0));
    }
    const size_t lengths[] = {1512, 1512, 21};
    for (size_t i = 0; i < 3; ++i) {
        const auto& f = frames[2 + i].bytes;
        ASSERT_EQ(f.size(), lengths[i]);
        EXPECT_EQ(lt::ReadBE16(&f[13]), 4096);
        EXPECT_EQ(lt::ReadBE16(&f[15]), 497 * i);
        EXPECT_EQ(lt::ReadBE16(&f[17]), i < 2 ? 497 : 0);
        EXPECT_EQ(f[19], 0x08);
        EXPECT_EQ(f[20], 0x88);
    }
}

TEST_F(Nic, AnswersToAQueuedControlPacketReachTheCallbackAndStrangersAreRefused) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    m_card.SetChain(3);
    Start();
    const uint8_t detect[5] = {0x07, 0, 0, 0xFF, 0xFF};
    ASSERT_EQ(Zk4SendControlPack(detect, sizeof detect, 255), S_OK);
    ASSERT_TRUE(WaitFor([] { return Answers(2).size() >= 3; }));
    auto answers = Answers(2);
    for (int i = 0; i < 3; ++i) {
        ASSERT_GE(answers[size_t(i)].frame.size(), 13u + 114u);
        EXPECT_EQ(answers[size_t(i)].frame[12], 8);
        EXPECT_EQ(answers[size_t(i)].frame[11], i);
    }
    // Not from a receiving card, and a frame that ends before its type byte.
    std::vector<uint8_t> stranger = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x34, 0, 0, 1, 8, 0};
    ASSERT_TRUE(m_card.SendRaw(stranger));
    std::vector<uint8_t> shortAnswer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0, 0, 9, 8, 1};
    ASSERT_TRUE(m_card.SendRaw(shortAnswer));
    ASSERT_TRUE(WaitFor([] { return Answers(2).size() >= 4; }));
    lt::SleepMs(50);
    answers = Answers(2);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].frame, shortAnswer);

    // The queued packet itself reached the card as 12 address bytes and the packet.
    auto sent = m_card.FramesOfType(0x07);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 17u);
}

// Answers are listened for from a queued control packet on until the
// listening window passes in silence, and again from the next packet.
TEST_F(Nic, TheReceiveThreadListensAfterEachControlPacketUntilSilence) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    SenderState().answerListenMs = 200;
    Start();
    const uint8_t detect[5] = {0x07, 0, 0, 0, 0};
    ASSERT_TRUE(m_card.SendAnswer(0, 8, std::vector<uint8_t>(20, 1)));  // before any packet
    lt::SleepMs(100);
    EXPECT_TRUE(Answers(2).empty());
    ASSERT_EQ(Zk4SendControlPack(detect, sizeof detect, 255), S_OK);
    ASSERT_TRUE(WaitFor([] { return Answers(2).size() >= 2; }));  // the early one, then the card's
    lt::SleepMs(500);
    ASSERT_TRUE(m_card.SendAnswer(0, 8, std::vector<uint8_t>(20, 2)));
    lt::SleepMs(150);
    EXPECT_EQ(Answers(2).size(), 2u);
    ASSERT_EQ(Zk4SendControlPack(detect, sizeof detect, 255), S_OK);
    ASSERT_TRUE(WaitFor([] { return Answers(2).size() >= 4; }));
}

TEST_F(Nic, WaitAnswerPassesOverOtherTypesAndTimesOut) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    Start();
    CExclusiveSection section(SenderState());
    ASSERT_EQ(section.Status(), S_OK);
    std::atomic<bool> run{true};
    std::thread answers([&] {
        while (run) {
            m_card.SendAnswer(0, 9, std::vector<uint8_t>(20, 0));
            lt::SleepMs(20);
        }
    });
    const uint8_t* frame = nullptr;
    int length = 0;
    lt::test::CLogCapture log("lt.sender");
    const uint64_t lostBefore = lt::diag::Counted(lt::diag::EEvent::CardAnswerLost);
    const int64_t start = lt::MonotonicMs();
    EXPECT_EQ(section.Link()->WaitAnswer(&frame, &length, 8, 300, 255), lt::E_NICREADTIMEOUT);
    EXPECT_GE(lt::MonotonicMs() - start, 300);
    // The answers passed over are lost ones: each counted, logged at most once a second.
    EXPECT_GE(lt::diag::Counted(lt::diag::EEvent::CardAnswerLost) - lostBefore, 5u);
    const QStringList warnings = log.Warnings();
    EXPECT_LE(warnings.size(), 1);
    for (const QString& w : warnings)
        EXPECT_TRUE(w.contains("kind 0x09 lost while waiting for kind 0x08")) << w.toStdString();
    EXPECT_EQ(section.Link()->WaitAnswer(&frame, &length, 9, 300, 255), S_OK);
    ASSERT_GE(length, 13);
    EXPECT_EQ(frame[12], 9);
    run = false;
    answers.join();
    // A broadcast from a host that is no card is refused as such.
    lt::SleepMs(30);
    while (section.Link()->Receive(&frame, &length, 255) == S_OK) {
    }
    ASSERT_TRUE(m_card.SendRaw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x34, 0, 0, 1, 9, 0}));
    HRESULT hr = lt::E_NONICDATA;
    for (int i = 0; i < 200 && hr == lt::E_NONICDATA; ++i, lt::SleepMs(5))
        hr = section.Link()->Receive(&frame, &length, 255);
    EXPECT_EQ(hr, lt::E_NOTFROMRCV);
    // The receive thread left the answers to the command.
    EXPECT_TRUE(Answers(2).empty());
}

// A command answered with type 9 by a handler the suite gives the card.
TEST_F(Nic, SendAndWaitResendsUntilTheCardAnswers) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    std::atomic<int> asked{0};
    m_card.SetHandler(0x09, [&](CFakeReceivingCard& card, const CFakeReceivingCard::SFrame&) {
        if (++asked == 2) card.SendAnswer(0, 9, {0x5A});  // the first request goes unanswered
    });
    Start();
    CExclusiveSection section(SenderState());
    ASSERT_EQ(section.Status(), S_OK);
    const uint8_t request[128] = {0x09};
    CSendControl entry(request, sizeof request);
    const uint8_t* frame = nullptr;
    int length = 0;
    ASSERT_EQ(section.Link()->SendAndWait(entry, &frame, &length), S_OK);
    EXPECT_EQ(asked.load(), 2);
    ASSERT_EQ(length, 14);
    EXPECT_EQ(frame[13], 0x5A);
}

// A screen made after the link was opened may need more than the send buffer
// holds: its picture goes out whole, in order, in several transmissions.
TEST_F(Nic, APictureBeyondTheSendCapacityIsSplitNotOverrun) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 16, 0, 0, 0), S_OK);
    Start();
    ASSERT_EQ(Zk4CreateScreen(2, 1000, 1500, 0, 0, 0), S_OK);
    auto* nic = static_cast<CNIC*>(SenderState().communicator.Get());
    ASSERT_LT(nic->SendCapacity(), zk4::SendCapacityFor(1000, 1500) / 2);
    std::vector<uint32_t> pixels(1000 * 1500);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i);
    ASSERT_EQ(Zk4SendScreenPicture(2, pixels.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(4500, 10000)) << m_card.HostFrames().size();
    auto frames = m_card.HostFrames();
    ASSERT_EQ(frames.size(), 4500u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // In order: row by row, part by part.
        ASSERT_EQ(lt::ReadBE16(&frames[i].bytes[13]), 4096 + i / 3) << i;
        ASSERT_EQ(lt::ReadBE16(&frames[i].bytes[15]), (i % 3) * 497) << i;
    }
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(0x55, 4096, 1000, 1500, shown, why)) << why;
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(shown[i], pixels[i] & 0xFFFFFF) << i;
}

// The link takes a picture whose row frames its producer is still writing:
// it waits for each, and what reaches the card is the whole picture in order.
TEST_F(Nic, APictureStillBeingBuiltGoesOutWholeAsItsFramesAreWritten) {
    constexpr int kWidth = 1000, kHeight = 300;
    const std::vector<uint32_t> pixels = NumberedPixels(size_t(kWidth) * kHeight);
    CNIC nic(SenderState());
    const std::string device = m_netns->EngineEnd();
    ASSERT_EQ(nic.Open(device.c_str()), S_OK);
    CScreen screen(1, kWidth, kHeight, 0, 0);
    auto buffer = screen.m_pool->Take();
    screen.FillBuffer(*buffer, pixels.data());
    ASSERT_TRUE(zk4::PrepareRowFrames(*buffer));
    zk4::BeginRowFrames(*buffer, 0x55);
    std::atomic<bool> sent{false};
    std::thread link([&] {
        EXPECT_EQ(nic.SendPicture(*buffer, 1), S_OK);
        sent = true;
    });
    lt::SleepMs(30);
    EXPECT_FALSE(sent.load());  // nothing built yet: the link waits
    zk4::BuildRowFrames(*buffer);
    link.join();
    EXPECT_EQ(nic.FailedFrames(), 0u);
    nic.Close();
    ExpectWholeInOrder(pixels, kWidth, kHeight);
}

// A real adapter's transmit queue is shorter than one picture: a frame the
// queue refuses is offered again instead of being lost.
TEST_F(Nic, APictureLongerThanTheTransmitQueueArrivesWhole) {
    ASSERT_EQ(Zk4CreateScreen(1, 1000, 200, 0, 0, 0), S_OK);
    ASSERT_EQ(std::system(("ip netns exec " + m_netns->Name() +
                           " tc qdisc add dev lteng0 root tbf rate 100mbit burst 16kb limit 30000")
                              .c_str()),
              0);
    Start();
    std::vector<uint32_t> pixels(1000 * 200, 0x00404040);
    ASSERT_EQ(Zk4SendScreenPicture(1, pixels.data()), S_OK);
    EXPECT_TRUE(m_card.WaitForHostFrames(2 + 600, 10000));
    lt::SleepMs(100);
    EXPECT_EQ(m_card.HostFrames().size(), 602u);
    auto* nic = static_cast<CNIC*>(SenderState().communicator.Get());
    EXPECT_EQ(nic->FailedFrames(), 0u);
}

// A transmit queue that never drains (a token bucket of one byte a second):
// a frame it refuses is offered again for 50 ms, then the send gives up and
// counts the frame as failed instead of blocking the caller.
TEST_F(Nic, AQueueThatNeverDrainsGivesUpAfterFiftyMilliseconds) {
    ASSERT_EQ(std::system(("ip netns exec " + m_netns->Name() +
                           " tc qdisc add dev lteng0 root tbf rate 8bit burst 1600 limit 1600")
                              .c_str()),
              0);
    CNIC nic(SenderState());
    const std::string device = m_netns->EngineEnd();
    ASSERT_EQ(nic.Open(device.c_str()), S_OK);
    uint8_t packet[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x07};
    const CSendControl entry(packet, sizeof packet, 255);
    int64_t refusedAfterNs = -1;
    int sent = 0;
    while (sent < 200) {
        const int64_t start = lt::MonotonicNs();
        const HRESULT hr = nic.SendControl(entry, 1);
        if (LT_FAILED(hr)) {
            refusedAfterNs = lt::MonotonicNs() - start;
            break;
        }
        ++sent;
    }
    ASSERT_GE(refusedAfterNs, 0) << "the queue took " << sent << " frames and never filled";
    EXPECT_GE(refusedAfterNs, 50'000'000);
    EXPECT_LT(refusedAfterNs, 2'000'000'000);
    EXPECT_EQ(nic.FailedFrames(), 1u);
    nic.Close();
}

TEST_F(Nic, DelayPacketsAreFillerFramesOfTheByteCount) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    Start();
    ASSERT_EQ(Zk4SendDelayPacket(3000, 0), S_OK);
    // A queued one goes out in its turn behind it.
    ASSERT_EQ(Zk4SendDelayPacket(100, 1), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(3, 3000));
    auto frames = m_card.HostFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes.size(), 1514u);
    EXPECT_EQ(frames[1].bytes.size(), 1510u);
    EXPECT_EQ(frames[2].bytes.size(), 112u);
    for (const auto& f : frames) {
        EXPECT_EQ(
            std::vector<uint8_t>(f.bytes.begin(), f.bytes.begin() + 12),
            (std::vector<uint8_t>{0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x33, 0x22, 0x22}));
        EXPECT_NE(f.bytes[12], 255);
        EXPECT_EQ(std::count(f.bytes.begin() + 12, f.bytes.end(), f.bytes[12]),
                  ptrdiff_t(f.bytes.size() - 12));
    }
}

TEST_F(Nic, ACommandOverADeadLinkReportsTheFailure) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    Start();
    const uint8_t rtc[8] = {0x31};
    EXPECT_EQ(Zk4SendRTCSetting(rtc, sizeof rtc, 255), S_OK);
    ASSERT_TRUE(m_netns->Ip("link set lteng0 down"));
    EXPECT_LT(Zk4SendRTCSetting(rtc, sizeof rtc, 255), 0);
    EXPECT_LT(Zk4SendDelayPacket(100, 0), 0);
}

TEST_F(Nic, AMissingAdapterRaisesEvent11AfterTheRetryWindow) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    SenderState().nicRetryWindowMs = 400;
    SenderState().nicRetryIntervalMs = 100;
    const int64_t start = lt::MonotonicMs();
    char name[] = "\\Device\\NPF_ltmissing0";
    EXPECT_EQ(Zk4SenderStart(1, name), lt::E_OPENNICFAILED);
    EXPECT_GE(lt::MonotonicMs() - start, 400);
    EXPECT_EQ(Zk4IsSenderRunning(255), E_FAIL);
    auto events = Answers(11);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].text.empty());
}

TEST_F(Nic, ADownAdapterIsSwitchedOnAndOpened) {
    ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
    ASSERT_TRUE(m_netns->Ip("link set lteng0 down"));
    SenderState().nicRetryWindowMs = 3000;
    SenderState().nicRetryIntervalMs = 100;
    Start();
    EXPECT_EQ(Zk4IsSenderRunning(1), S_OK);
    EXPECT_TRUE(Answers(11).empty());
}

TEST_F(Nic, TheAdapterListOfTheNamespaceLeavesOutTunnels) {
    ASSERT_TRUE(m_netns->Ip("link add ltbr0 type bridge"));
    ASSERT_TRUE(m_netns->Ip("tuntap add dev lttap0 mode tap"));
    int count = 0;
    ASSERT_EQ(Zk4GetNetAdapterCount(&count), S_OK);
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    for (int i = 0; i < count; ++i) {
        char name[ZK4_ADAPTER_TEXT_BYTES], description[ZK4_ADAPTER_TEXT_BYTES];
        ASSERT_EQ(Zk4GetNetAdapterInfo(i, name, 0, description, 0), S_OK);
        ASSERT_NE(std::memchr(name, 0, sizeof name), nullptr);
        ASSERT_NE(std::memchr(description, 0, sizeof description), nullptr);
        names.push_back(name);
        descriptions.push_back(description);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ltbr0", "ltcard0", "lteng0"}));
    EXPECT_TRUE(std::is_sorted(descriptions.begin(), descriptions.end()));
    char name[ZK4_ADAPTER_TEXT_BYTES], description[ZK4_ADAPTER_TEXT_BYTES];
    EXPECT_EQ(Zk4GetNetAdapterInfo(count, name, 0, description, 0), lt::E_ADAPTERNOTEXIST);
}

// Hollow screens: rows packed against their ends, and only rows with lit
// pixels on the wire.
TEST_F(Nic, AHollowScreenSendsOnlyItsLitRowsPackedToTheirEnds) {
    constexpr int kW = 10, kH = 3;
    ASSERT_EQ(Zk4CreateScreen(2, kW, kH, 0, 0, 0), S_OK);
    ASSERT_EQ(Zk4CreateScreen(3, 16, 1, 0, 0, 0), S_OK);  // marks the end of each picture
    Start();
    std::vector<uint32_t> picture(kW * kH);
    auto p = [](int row, int col) { return uint32_t(0x010000 * (row + 1) + col + 1); };
    for (int r = 0; r < kH; ++r)
        for (int c = 0; c < kW; ++c) picture[size_t(r * kW + c)] = p(r, c);
    const std::vector<uint32_t> marker(16, 0x00FFFFFF);

    struct SCase {
        const char* name;
        std::vector<SLine> lines;            // empty: hollow off
        std::vector<std::vector<int>> rows;  // per row its columns (-1 = 0), or {} when not sent
    };
    const std::vector<int> whole = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<SCase> cases = {
        {"two runs",
         {{0, 2, {{1, 2}, {6, 3}}}},
         {{-1, -1, -1, -1, -1, 1, 2, 6, 7, 8}, {-1, -1, -1, -1, -1, 1, 2, 6, 7, 8}, {}}},
        {"a run beyond the row",
         {{0, 2, {{1, 2}, {10, 3}}}},
         {{-1, -1, -1, -1, -1, -1, -1, -1, 1, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, 1, 2}, {}}},
        {"a band from row H on ends the walk", {{3, 1, {{0, 10}}}, {0, 1, {{0, 10}}}}, {{}, {}, {}}},
        {"a band without runs stays unsent", {{0, 2, {}}, {2, 1, {{0, 10}}}}, {{}, {}, whole}},
        {"hollow off", {}, {whole, whole, whole}},
    };
    for (const auto& c : cases) {
        CAllotypeSenderRegion region;
        for (const SLine& l : c.lines) region.Add(l);
        if (c.lines.empty())
            ASSERT_EQ(Zk4SetScreenHollow(2, 0, nullptr), S_OK);
        else
            ASSERT_EQ(Zk4SetScreenHollow(2, 1, &region), S_OK);
        region.Clear();  // the engine holds its own copy
        m_card.ClearFrames();
        ASSERT_EQ(Zk4SendScreenPicture(2, picture.data()), S_OK);
        ASSERT_EQ(Zk4SendScreenPicture(3, marker.data()), S_OK);
        ASSERT_TRUE(WaitFor([&] {
            for (const auto& f : m_card.FramesOfType(0x55))
                if (lt::ReadBE16(&f.bytes[13]) == 2 * 4096) return true;
            return false;
        })) << c.name;
        std::vector<uint32_t> got;
        std::vector<bool> arrived;
        std::string why;
        ASSERT_TRUE(m_card.AssemblePicture(0x55, 4096, kW, kH, got, arrived, why)) << why;
        for (int r = 0; r < kH; ++r) {
            const auto& want = c.rows[size_t(r)];
            EXPECT_EQ(arrived[size_t(r)], !want.empty()) << c.name << " row " << r;
            if (want.empty()) continue;
            std::vector<uint32_t> expected;
            for (int col : want) expected.push_back(col < 0 ? 0 : p(r, col));
            EXPECT_EQ(std::vector<uint32_t>(got.begin() + r * kW, got.begin() + (r + 1) * kW), expected)
                << c.name << " row " << r;
        }
    }
    EXPECT_EQ(Zk4SetScreenHollow(9, 1, nullptr), lt::E_INVALIDSCREEN);
}

// Frames go to the kernel many at a time: past the queueing layer where the
// adapter has only the kernel's default one, through the queue someone set
// on it otherwise. A queue that refuses part of a batch has the rest offered
// again from the refused frame on, so the picture still arrives whole and in
// order.
TEST_F(Nic, PicturesGoOutInBatchesPastTheDefaultQueueAndThroughOneSetOnTheAdapter) {
    constexpr int kW = 1000, kH = 300;  // 900 row frames: many batches
    const std::vector<uint32_t> pixels = NumberedPixels(size_t(kW) * kH);
    struct SCase {
        const char* name;
        const char* qdisc;  // set on the engine's end, or none
        bool bypass;
    };
    const SCase cases[] = {
        {"the default queue", nullptr, true},
        {"a token bucket shorter than a batch", "tbf rate 100mbit burst 16kb limit 30000", false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_card.ClearFrames();
        if (c.qdisc) {
            ASSERT_EQ(InNamespace(std::string("tc qdisc add dev lteng0 root ") + c.qdisc + " && echo ok"),
                      "ok\n");
        }
        const SSent sent = SendOnePicture(pixels, kW, kH);
        EXPECT_TRUE(sent.batches);
        EXPECT_EQ(sent.bypass, c.bypass);
        EXPECT_EQ(sent.failed, 0u);
        EXPECT_EQ(sent.single, 0u);
        ExpectWholeInOrder(pixels, kW, kH);
        if (c.qdisc) {
            // The bucket did refuse frames in the middle of batches.
            std::smatch m;
            const std::string stats = InNamespace("tc -s qdisc show dev lteng0");
            ASSERT_TRUE(std::regex_search(stats, m, std::regex("dropped ([0-9]+)"))) << stats;
            EXPECT_GT(std::stoul(m[1]), 0u) << stats;
        }
    }
}

// Where the batched call is refused (a sandbox that filters it, a kernel
// without it), the link sends one frame at a time through libpcap instead,
// counted, and nothing is lost.
TEST_F(Nic, ALinkThatCannotTakeABatchSendsItsFramesOneByOneCounted) {
    constexpr int kW = 1000, kH = 40;
    const std::vector<uint32_t> pixels = NumberedPixels(size_t(kW) * kH);
    SSent sent;
    std::string failure;
    // The filter holds for this thread alone and goes with it.
    std::thread sandboxed([&] {
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_sendmmsg, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{sizeof code / sizeof code[0], code};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
            failure = std::string("cannot filter system calls: ") + std::strerror(errno);
            return;
        }
        sent = SendOnePicture(pixels, kW, kH);
    });
    sandboxed.join();
    if (!failure.empty()) GTEST_SKIP() << failure;
    EXPECT_FALSE(sent.batches);  // for the rest of the link's life
    EXPECT_EQ(sent.failed, 0u);
    EXPECT_EQ(sent.single, 2u + 3u * kH);
    ExpectWholeInOrder(pixels, kW, kH);
}
