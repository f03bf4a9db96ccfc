// Detection, parameter writing and reading, the per-frame parameters, the
// controller storage and the function cards on a real veth pair against a
// fake chain of receiving cards.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "SenderState.h"
#include "lt/endian.h"
#include "ltplatform/clock/Clock.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakeCardStorage.h"
#include "ltsupport/FakeFunctionCard.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4sender/Zk4Sender.h"

using lt::test::CFakeCardFlash;
using lt::test::CFakeFunctionCard;
using lt::test::CFakeReceivingCard;

namespace {

using Bytes = std::vector<uint8_t>;

// One call of the callback as a test sees it later. The record is filled only for code 7 with
// non-zero data, so an empty record tells the closing event of a detection run from the event of a
// card.
struct SEvent {
    int code;
    intptr_t value;
    Bytes record;
};
// Guards g_events, which the callback appends to while a test may be polling it.
std::mutex g_lock;
std::vector<SEvent> g_events;

// Code 2 is left out of the list. For code 7 the data argument is the address of a 114-byte
// record, which is copied here because the event is examined long after the callback has returned.
void OnEvent(int code, intptr_t value, intptr_t data) {
    if (code == 2) return;
    SEvent e{code, value, {}};
    if (code == 7 && data) {
        const auto* r = reinterpret_cast<const uint8_t*>(data);
        e.record.assign(r, r + 114);
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_events.push_back(std::move(e));
}

// Returns a copy in order of arrival, so a test can index and compare it without holding the lock.
// Two calls may give different lists while a command is still running.
std::vector<SEvent> Events(int code) {
    std::lock_guard<std::mutex> g(g_lock);
    std::vector<SEvent> out;
    for (const auto& e : g_events)
        if (e.code == code) out.push_back(e);
    return out;
}

// 1000 bytes of image: 3 cards of 100 x 50 in a row and a 220-pixel module.
Bytes ThreeCardImage(int cards = 3, uint32_t markedCards = 0) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 20;
    m.height = 11;
    g.SetModuleInfo(m);
    // One entry for each of the 20 x 11 = 220 pixels of the module; the first member cycles
    // through 0 to 10.
    for (int i = 0; i < 220; ++i) g.SetPixelSequence(i, SPixelSequence{uint8_t(i % 11), uint16_t(i)});
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(cards, 1);
    for (int k = 0; k < cards; ++k) {
        SRcvRegionData r;
        l.GetRcvRegion(k, r);
        r.width = 100;
        r.height = 50;
        // Bit k marks card k: 0b101 marks cards 0 and 2 and leaves card 1 alone.
        if (markedCards & (1u << k)) r.flags |= SRcvRegionData::kMarked;
        l.SetRcvRegion(k, r);
    }
    // The positions depend on the sizes set in the loop, so this comes after it. Three cards 100
    // wide start at 0, 100 and 200, which the tests find again in the basic blocks.
    l.ReCalSimpleTopLeft();
    Bytes image(size_t(set.GetFileLength()));
    // EXPECT and not ASSERT, since the fatal macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size())), S_OK);
    return image;
}

// Picks out frames by their destination address. The size check also guarantees that byte 12, the
// first after the header, may be read by the callers.
bool IsCommand(const CFakeReceivingCard::SFrame& f) {
    static const uint8_t kCardMac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    return f.bytes.size() > 12 && std::memcmp(f.bytes.data(), kCardMac, 6) == 0;
}

// Gives each test a running engine with one screen and an empty event list, facing three fakes
// that share the card end of the link. The engine's settings are global to the process, so SetUp
// sets those it relies on and TearDown puts back what a test may have changed.
class Params : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        // A skip or fatal failure in the base only returns from its own SetUp, so it has to be
        // checked here before the engine is touched.
        if (IsSkipped() || HasFatalFailure()) return;
        Zk4SetIsUseRcvParam(1);
        Zk4SetBirghtness(255, 255, 255, 255, 255, 0);
        Zk4SetCallBackFun(&OnEvent);
        {
            // Events of the previous test would otherwise be counted in this one.
            std::lock_guard<std::mutex> g(g_lock);
            g_events.clear();
        }
        // Screen 1 is 16 x 2 pixels: a picture is 32 values and leaves as two row packets.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
    }
    // GoogleTest runs this after a skipped or failed SetUp too, so the calls here may meet an
    // engine that was never started. The engine is stopped before its screens and callback are
    // taken away.
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4SetCallBackFun(nullptr);
        Zk4SetIsUseRcvParam(1);
        {
            // Drops a parameter set stored by Zk4SetPcRealTimeParam, which would otherwise go out
            // with the pictures of a later test.
            SSenderState& state = SenderState();
            std::lock_guard<std::recursive_mutex> g(state.lock);
            state.realTimeParamLength = 0;
        }
        CardLinkTest::TearDown();
    }
    std::vector<CFakeReceivingCard::SFrame> Commands() {
        std::vector<CFakeReceivingCard::SFrame> out;
        for (auto& f : m_card.HostFrames())
            if (IsCommand(f)) out.push_back(f);
        return out;
    }

    // Once no more arrive: the card's capture may lag behind the last packets.
    std::vector<CFakeReceivingCard::SFrame> CommandsSettled() {
        // Two counts taken 100 ms apart must agree, for at most 20 rounds or about 2 s. This only
        // works after the command has returned: during a write the pauses of 200 ms between pages
        // would already look like the end.
        auto frames = Commands();
        for (int i = 0; i < 20; ++i) {
            lt::SleepMs(100);
            auto now = Commands();
            if (now.size() == frames.size()) break;
            frames = std::move(now);
        }
        return frames;
    }

    // The last packet of a command may still be on its way when it returns.
    std::vector<CFakeReceivingCard::SFrame> CommandsAtLeast(size_t n) {
        // Waits up to about a second and then returns whatever has arrived, be it fewer or more
        // than n. Callers therefore still check the size before they index.
        for (int i = 0; i < 100 && Commands().size() < n; ++i) lt::SleepMs(10);
        return Commands();
    }

    // The fakes are bound to m_card, which belongs to the base class and so is built before them
    // and destroyed after them.
    CFakeCardFlash m_flash{m_card};
    lt::test::CFakeCardStorage m_storage{m_card};
    lt::test::CFakeFunctionCard m_funCard{m_card};
};

}  // namespace

TEST_F(Params, ARunOfCardsEndsAtTheLastCardOfTheChain) {
    // One entry for each card of the chain, giving its kind; the position in the list is the card
    // number.
    m_flash.SetKinds({4, 4, 8});
    // Starts at -1 so that a count never written cannot pass for a result.
    int count = -1;
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx(&count, 255), S_OK);
    EXPECT_EQ(count, 3);
    const auto events = Events(7);
    // One event for each of the three cards and one that closes the run.
    ASSERT_EQ(events.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(events[size_t(i)].value, i);
        ASSERT_EQ(events[size_t(i)].record.size(), 114u);
        EXPECT_EQ(events[size_t(i)].record[0], 0);
        EXPECT_EQ(events[size_t(i)].record[1], i == 2 ? 8 : 4);
        EXPECT_EQ(events[size_t(i)].record[3], i);
    }
    // The closing event is 0x10000 plus the number of cards found, here 3.
    EXPECT_EQ(events[3].value, 0x10003);
    EXPECT_TRUE(events[3].record.empty());
    // The end is taken from the answers received, not from a request to card 3 that runs into
    // silence.
    EXPECT_EQ(m_flash.DetectRequests(), (std::vector<int>{0, 1, 2}));  // never card 3

    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);

    uint8_t record[114] = {};
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx2(1, record, 255), S_OK);
    EXPECT_EQ(record[1], 4);
    // Card 5 is not on a chain of three, so nobody answers and the single detection fails.
    EXPECT_EQ(Zk4Ctrl_DetectRcvCardEx2(5, record, 255), E_FAIL);
}

TEST_F(Params, ARunWithoutAnswersEndsAtOnce) {
    m_flash.SetKinds({});
    int count = -1;
    // The range runs from card 0 to card 10, but silence from the first card is enough to end it.
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx3(&count, 255, 0, 10), S_OK);
    EXPECT_EQ(count, 0);
    const auto events = Events(7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 0x10000);
    // Card 0 is asked twice before it counts as absent, and cards 1 to 10 are not asked at all.
    EXPECT_EQ(m_flash.DetectRequests(), (std::vector<int>{0, 0}));  // one reading, then once more

    // A run whose end lies before its first card asks none.
    m_flash.SetKinds({4, 4, 8});
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx3(&count, 255, 2, -1), S_OK);
    EXPECT_EQ(count, 0);
    // The fake's list keeps growing through the test, so a size still at 2 means that this run
    // sent nothing. The closing event is raised all the same.
    EXPECT_EQ(m_flash.DetectRequests().size(), 2u);
    EXPECT_EQ(Events(7).back().value, 0x10000);
}

TEST_F(Params, QueuedCommandsGoOutAsTheirFrames) {
    ASSERT_EQ(Zk4Ctrl_DetectRcvCard(300, 1), S_OK);
    ASSERT_EQ(Zk4EnableCorrect(1, 0xFFFF, 255), S_OK);
    ASSERT_EQ(Zk4EnableChromaCorrect(0, 2, 255), S_OK);
    // These calls only queue their packets, so the frames must be waited for.
    ASSERT_TRUE(m_card.WaitForHostFrames(3, 3000));
    const auto frames = Commands();
    ASSERT_EQ(frames.size(), 3u);
    const Bytes& detect = frames[0].bytes;
    ASSERT_EQ(detect.size(), 284u);
    // Byte 12 is the command and bytes 15 and 16 the card number in big-endian order: 300 is
    // 0x012C.
    EXPECT_EQ(Bytes(detect.begin() + 12, detect.begin() + 17), (Bytes{0x07, 0x00, 0x00, 0x01, 0x2C}));
    EXPECT_TRUE(std::all_of(detect.begin() + 17, detect.end(), [](uint8_t b) { return b == 0; }));
    // The expected payload after the 12-byte header. Bytes 3 and 4 hold the card number 0xFFFF and
    // byte 5 the switch, 0xFF for on; the rest stays zero.
    Bytes correct(128, 0);
    correct[0] = 0x50;
    correct[3] = correct[4] = correct[5] = 0xFF;
    EXPECT_EQ(Bytes(frames[1].bytes.begin() + 12, frames[1].bytes.end()), correct);
    // The same layout with the switch off: card 2 in byte 16 and 0x00 in byte 17.
    EXPECT_EQ(frames[2].bytes[12], 0x51);
    EXPECT_EQ(frames[2].bytes[16], 2);
    EXPECT_EQ(frames[2].bytes[17], 0x00);
}

TEST_F(Params, AnImageWrittenToAllCardsComesBackFromEach) {
    m_flash.SetKinds({4, 4, 4});
    const Bytes image = ThreeCardImage();
    ASSERT_EQ(image.size(), 1000u);
    ASSERT_EQ(Zk4WriteHWParamToRcvCard(image.data(), int(image.size()), 0, 0, 3, 255, 0), S_OK);

    // Progress runs from 0 to 100, then success.
    const auto progress = Events(3);
    // Also makes the index size() - 2 below valid.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().value, 0);
    // The loop stops before the last event, which is a result code and no percentage.
    for (size_t i = 1; i + 1 < progress.size(); ++i) EXPECT_GE(progress[i].value, progress[i - 1].value);
    EXPECT_EQ(progress[progress.size() - 2].value, 100);
    // Success is 0x10000 plus the final 100 (0x64).
    EXPECT_EQ(progress.back().value, 0x10064);

    // The packets in their order: erase, image record, gamma, scan, void,
    // pixel sequence, each card's basic block, the finishing packet.
    const auto frames = CommandsSettled();
    std::vector<std::pair<uint16_t, uint16_t>> pages;  // (target, page) of the writes
    ASSERT_FALSE(frames.empty());
    const Bytes& erase = frames[0].bytes;
    EXPECT_EQ(erase.size(), 140u);
    EXPECT_EQ(erase[12], 0x06);
    EXPECT_EQ(erase[17], 0x23);
    EXPECT_EQ(lt::ReadBE16(&erase[15]), 0xFFFF);
    EXPECT_EQ(lt::ReadBE16(&erase[19]), 0x0700);
    // Leaves out the first and the last packet, the erase and the finish; every one between them
    // writes a 256-byte page.
    for (size_t i = 1; i + 1 < frames.size(); ++i) {
        const Bytes& f = frames[i].bytes;
        ASSERT_EQ(f.size(), 278u) << i;
        EXPECT_EQ(f[17], 0x85);
        pages.push_back({lt::ReadBE16(&f[15]), lt::ReadBE16(&f[19])});
    }
    std::vector<std::pair<uint16_t, uint16_t>> expected;
    // Eighteen pages sent once to all cards through target 0xFFFF. The image record comes first
    // and takes four pages, since 1000 bytes and a 4-byte length make 1004.
    for (uint16_t p : {0x780, 0x781, 0x782, 0x783, 0x710, 0x711, 0x712, 0x760, 0x761, 0x762, 0x763, 0x701,
                       0x702, 0x703, 0x704, 0x730, 0x731, 0x732})
        expected.push_back({0xFFFF, p});
    // Page 0x700 is sent to each card by its own number, because it holds the card's own area and
    // differs from card to card.
    for (uint16_t card : {0, 1, 2}) expected.push_back({card, 0x700});
    EXPECT_EQ(pages, expected);
    const Bytes& finish = frames.back().bytes;
    EXPECT_EQ(finish.size(), 140u);
    EXPECT_EQ(lt::ReadBE16(&finish[15]), 0xFFFF);
    EXPECT_EQ(finish[17], 0x77);

    // The pauses the flash needs: 8 erase rounds of 200 ms, 100 + 100 ms per
    // page, 10 ms after each basic block. Times are taken where the frames
    // arrive, so a single gap may look shorter by the receiver's delay in
    // taking the earlier frame; the span of many gaps may not.
    constexpr int64_t ms = 1000000, jitter = 15 * ms;
    EXPECT_GE(frames[1].timeNs - frames[0].timeNs, 8 * 200 * ms - jitter);
    // Frame 0 is the erase, frames 1 to 18 are the shared pages, 19 to 21 the basic blocks and 22
    // the finish. Frames 2 to 18 thus each follow a page with its 200 ms pause.
    for (size_t i = 2; i <= 18; ++i)
        EXPECT_GE(frames[i].timeNs - frames[i - 1].timeNs, 200 * ms - jitter) << i;
    // Only one jitter is allowed over all 17 gaps, so pauses that are each a little too short
    // would add up and fail here: at least 3385 ms of 3400.
    EXPECT_GE(frames[18].timeNs - frames[1].timeNs, 17 * 200 * ms - jitter);
    for (size_t i = 19; i < frames.size(); ++i)
        EXPECT_GE(frames[i].timeNs - frames[i - 1].timeNs, 10 * ms - jitter / 2) << i;
    EXPECT_GE(frames.back().timeNs - frames[18].timeNs, 3 * 10 * ms - jitter);
    // Eight filler bursts of 64 bytes, one after each erase round.
    int fillers = 0;
    // 76 bytes are the 12-byte header and the 64 bytes of filler.
    for (auto& f : m_card.HostFrames())
        if (!IsCommand(f) && f.bytes.size() == 76) ++fillers;
    EXPECT_EQ(fillers, 8);

    // Each card holds the image record and its own area in its basic block.
    for (int card = 0; card < 3; ++card) {
        // The record starts with the image length as four little-endian bytes and the image
        // follows directly, hence 1004 bytes for 1000.
        const Bytes record = m_flash.Read(card, 0x780, 1004);
        EXPECT_EQ(lt::ReadLE32(record.data()), 1000u);
        EXPECT_EQ(Bytes(record.begin() + 4, record.end()), image) << card;
        const Bytes basic = m_flash.Read(card, 0x700, 256);
        // The card's area in big-endian order: card 2 runs from 200 to 300 and is 50 high.
        EXPECT_EQ(lt::ReadBE16(&basic[240]), 100 * card);
        EXPECT_EQ(lt::ReadBE16(&basic[244]), 100 * card + 100);
        EXPECT_EQ(lt::ReadBE16(&basic[246]), 50);
        EXPECT_EQ(basic[26], 0x80);
        // The eight rounds are waiting time after a single erase packet, so the flash counts one
        // erase.
        EXPECT_EQ(m_flash.Erases(card), 1);
    }

    // Read back through the exports.
    Bytes buffer(2048, 0xEE);
    // Length goes in as the room in the buffer and comes out as the size of the stored image.
    int length = int(buffer.size());
    ASSERT_EQ(Zk4ReadHWParamToBuffer(1, 255, buffer.data(), &length), S_OK);
    ASSERT_EQ(length, 1000);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 1000), image);
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("RcvParam1.rcv").toLocal8Bit();
    ASSERT_EQ(Zk4ReadHWParamToFile(path.constData(), 2, 255), S_OK);
    QFile file(QString::fromLocal8Bit(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_EQ(Bytes(stored.begin(), stored.end()), image);
    const auto reads = Events(4);
    ASSERT_FALSE(reads.empty());
    // A finished read is 0x1000000 plus the kind shifted left by 16 plus the card number.
    EXPECT_EQ(reads.back().value, 0x1000000 + 0x040002);  // kind 4, card 2
    CHWParamReceiver back;
    EXPECT_EQ(back.LoadFromBuffer(buffer.data(), uint32_t(length)), S_OK);
}

TEST_F(Params, ALongImageNeedsASecondRead) {
    m_flash.SetKinds({4});
    Bytes image = ThreeCardImage(24);  // 1000 + 21 x 13 bytes
    // One request brings four pages, 1024 bytes, of which the length takes 4. An image over 1020
    // bytes, like this one of 1273, needs another.
    ASSERT_GT(image.size(), 1020u);
    ASSERT_EQ(Zk4WriteHWParamToRcvCard(image.data(), int(image.size()), 0, 0, 1, 255, 0), S_OK);
    ASSERT_EQ(Events(3).back().value, 0x10064);
    // Removes the packets of the write, so that only the reading is examined below.
    m_card.ClearFrames();
    Bytes buffer(4096);
    int length = int(buffer.size());
    ASSERT_EQ(Zk4ReadHWParamToBuffer(0, 255, buffer.data(), &length), S_OK);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), image);
    std::vector<uint16_t> reads;
    // Command 0x06 with 0x44 in byte 17 is a read request, and byte 19 starts its first page. The
    // second request continues four pages further on.
    for (auto& f : Commands())
        if (f.bytes[12] == 0x06 && f.bytes[17] == 0x44) reads.push_back(lt::ReadBE16(&f.bytes[19]));
    EXPECT_EQ(reads, (std::vector<uint16_t>{0x780, 0x784}));
    // Too small a buffer for the stored image.
    length = 1024;
    EXPECT_EQ(Zk4ReadHWParamToBuffer(0, 255, buffer.data(), &length), E_FAIL);
    // A failed read is reported by this fixed value, without kind or card.
    EXPECT_EQ(Events(4).back().value, 0x2000000);
}

TEST_F(Params, RefusedImagesNeverEraseTheCards) {
    m_flash.SetKinds({4});
    // 128 pages of 256 bytes hold 32768 bytes, so 40000 cannot fit.
    const Bytes huge(40000, 0);
    // Beyond the 128 pages of the image record: refused like a missing image.
    EXPECT_EQ(Zk4WriteHWParamToRcvCard(huge.data(), int(huge.size()), 0, 0, 1, 255, 0), lt::E_PARAM);
    Bytes broken = ThreeCardImage();
    broken[500] ^= 1;
    // An image with one changed bit is refused although the call returns S_OK. The refusal shows
    // only in the event, so a caller must not go by the result alone.
    EXPECT_EQ(Zk4WriteHWParamToRcvCard(broken.data(), int(broken.size()), 0, 0, 1, 255, 0), S_OK);
    EXPECT_EQ(Zk4WriteHWParamToRcvCard(nullptr, 0, 0, 0, 1, 255, 0), lt::E_PARAM);
    const auto events = Events(3);
    ASSERT_EQ(events.size(), 3u);
    // Each of the three calls raises exactly one event, and it is the failure code.
    for (const auto& e : events) EXPECT_EQ(e.value, 0x20000);
    // Gives a packet sent by mistake time to arrive before the list is checked for being empty.
    lt::SleepMs(50);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(m_flash.Erases(0), 0);
}

TEST_F(Params, PicturesCarryTheRealTimeParameterSet) {
    const Bytes image = ThreeCardImage();
    ASSERT_EQ(Zk4SetPcRealTimeParam(image.data(), int(image.size())), S_OK);
    // With 0 the parameters travel with the picture; with 1 the cards use the ones they have
    // stored.
    ASSERT_EQ(Zk4SetIsUseRcvParam(0), S_OK);
    ASSERT_EQ(Zk4SetBirghtness(64, 255, 128, 0, 255, 0), S_OK);
    // 32 pixels fill the 16 x 2 screen, which gives the two 0x55 rows at the end of the list.
    std::vector<uint32_t> pixels(32, 0x00102030);
    ASSERT_EQ(Zk4SendScreenPicture(1, pixels.data()), S_OK);
    // Parameter frame, void, gamma, scan, 1 pixel pack, 3 offsets, basic, 1 area pack, 2 rows.
    const std::vector<std::pair<uint8_t, size_t>> expected = {
        {0x01, 112}, {0x10, 1040}, {0x04, 784}, {0x18, 1040}, {0x03, 784}, {0x11, 77},
        {0x11, 77},  {0x11, 77},   {0x05, 272}, {0x02, 1296}, {0x55, 69},  {0x55, 69}};
    ASSERT_TRUE(m_card.WaitForHostFrames(expected.size(), 3000));
    auto frames = m_card.HostFrames();
    // The wait above only ensures that enough frames came. This one also rules out extra frames
    // and keeps the index into the expected list in range.
    ASSERT_EQ(frames.size(), expected.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].bytes[12], expected[i].first) << i;
        EXPECT_EQ(frames[i].bytes.size(), expected[i].second) << i;
    }
    // Byte 13 of the leading frame tells the two modes apart: 0 here, 1 once the cards use their
    // own parameters.
    EXPECT_EQ(frames[0].bytes[13], 0);
    // The basic pack's corrections (255 each) scaled by the triple 147, 74, 0.
    EXPECT_EQ(Bytes(frames[8].bytes.begin() + 17, frames[8].bytes.begin() + 20), (Bytes{147, 74, 0}));

    // With the cards' own parameters only the brightness frame goes along.
    m_card.ClearFrames();
    ASSERT_EQ(Zk4SetIsUseRcvParam(1), S_OK);
    ASSERT_EQ(Zk4SendScreenPicture(1, pixels.data()), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(4, 3000));
    frames = m_card.HostFrames();
    // The parameter frame, the brightness frame and two rows.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].bytes[13], 1);
    // The brightness frame carries the same triple that scaled the corrections above, followed by
    // the fourth value.
    EXPECT_EQ(Bytes(frames[1].bytes.begin() + 12, frames[1].bytes.begin() + 17),
              (Bytes{0x0A, 147, 74, 0, 0xFF}));

    // Zk4SendParam queues the reduced set: no card has offsets.
    m_card.ClearFrames();
    ASSERT_EQ(Zk4SendParam(), S_OK);
    ASSERT_TRUE(m_card.WaitForHostFrames(6, 3000));
    // Leaves time for a seventh frame to show up, which the comparison of the whole list would
    // then catch.
    lt::SleepMs(50);
    std::vector<uint8_t> types;
    for (auto& f : m_card.HostFrames()) types.push_back(f.bytes[12]);
    // The order is the one used with a picture, less the leading 0x01 frame, the three 0x11
    // offsets and the rows.
    EXPECT_EQ(types, (std::vector<uint8_t>{0x10, 0x04, 0x18, 0x03, 0x05, 0x02}));
}

TEST_F(Params, PerCardWritesGoOnlyToTheMarkedCards) {
    m_flash.SetKinds({4, 4, 4});
    const Bytes image = ThreeCardImage(3, 0b101);
    // The last argument 1 selects writing by card: each marked card gets its own erase and its own
    // pages instead of the shared ones to 0xFFFF.
    ASSERT_EQ(Zk4WriteHWParamToRcvCard(image.data(), int(image.size()), 0, 0, 3, 255, 1), S_OK);
    EXPECT_EQ(Events(3).back().value, 0x10064);
    EXPECT_EQ(m_flash.Erases(0), 1);
    EXPECT_EQ(m_flash.Erases(1), 0);
    EXPECT_EQ(m_flash.Erases(2), 1);
    std::vector<uint16_t> targets;
    // Page 0x780 opens the image record and so occurs once for each card written, which makes its
    // targets the list of cards served.
    for (auto& f : Commands())
        if (f.bytes[17] == 0x85 && lt::ReadBE16(&f.bytes[19]) == 0x780)
            targets.push_back(lt::ReadBE16(&f.bytes[15]));
    EXPECT_EQ(targets, (std::vector<uint16_t>{0, 2}));
    // Card 2 still starts at 200: skipping card 1 does not move the areas.
    EXPECT_EQ(lt::ReadBE16(&m_flash.Read(2, 0x700, 256)[240]), 200);
    const Bytes untouched = m_flash.Read(1, 0x700, 256);
    // Card 1 reads as 0xFF throughout, so not even the shared pages reached it.
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(Params, ModuleWritesGoToTheSixBanks) {
    m_flash.SetKinds({4});
    const Bytes image = ThreeCardImage();
    ASSERT_EQ(Zk4WriteHWParamToModule(image.data(), int(image.size()), 255), S_OK);
    const auto progress = Events(3);
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back().value, 0x10064);
    // The last event is left out again, being the result code 0x10064.
    for (size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LE(progress[i].value, 100);

    // Six erases, 14 pages for each of six banks and the finishing packet, 91 in all.
    const auto frames = CommandsAtLeast(6 + 14 * 6 + 1);
    ASSERT_GE(frames.size(), 6u);
    for (int bank = 0; bank < 6; ++bank) {
        const Bytes& f = frames[size_t(bank)].bytes;
        // Bank 0 is addressed with command 0x06, the other five with 0x26. The bank number is also
        // the top digit of the page, so bank 5 starts at 0x5000.
        EXPECT_EQ(f[12], bank == 0 ? 0x06 : 0x26);
        EXPECT_EQ(f[17], 0x23);
        EXPECT_EQ(lt::ReadBE16(&f[19]), 0x1000 * bank);
    }
    std::vector<uint16_t> pages;
    for (size_t i = 6; i + 1 < frames.size(); ++i) pages.push_back(lt::ReadBE16(&frames[i].bytes[19]));
    std::vector<uint16_t> expected;
    // Each page goes to all six banks before the next one follows: 0x0080, 0x1080 up to 0x5080,
    // then 0x0081. The basic block, page 0x00, comes last as it does for cards.
    for (int page : {0x80, 0x81, 0x82, 0x83, 0x10, 0x11, 0x01, 0x02, 0x03, 0x04, 0x30, 0x31, 0x32, 0x00})
        for (int bank = 0; bank < 6; ++bank) expected.push_back(uint16_t(0x1000 * bank + page));
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(frames.back().bytes[17], 0x77);
    // Bank 5, the last one written, stands for the others: its record holds the whole image behind
    // the length.
    const Bytes record = m_flash.Read(0, 0x5080, 1004);
    EXPECT_EQ(Bytes(record.begin() + 4, record.end()), image);
    const Bytes basic = m_flash.Read(0, 0x3000, 256);
    // A module has no place in a layout, so the bytes that hold the area in a card's basic block
    // are zero here.
    EXPECT_TRUE(std::all_of(basic.begin() + 240, basic.begin() + 250, [](uint8_t b) { return b == 0; }));
}

TEST_F(Params, FunctionCardWritesItsEightPages) {
    Bytes data(2048);
    // Fills page k with the value k + 1, so a page that is missing, repeated or out of order is
    // recognised by its content.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i / 256 + 1);
    // One byte short of the eight full pages is already refused.
    EXPECT_EQ(Zk4WriteHWParamToFunCard(data.data(), 2047, 0), lt::E_PARAM);
    EXPECT_EQ(Zk4WriteHWParamToFunCard(data.data(), 2048, 255), lt::E_PARAM);
    ASSERT_EQ(Zk4WriteHWParamToFunCard(data.data(), 2048, 0), S_OK);
    const auto events = Events(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].value, 0x20000);
    EXPECT_EQ(events[2].value, 0x10064);
    // An erase, eight pages and a closing 0x44 packet.
    const auto frames = CommandsAtLeast(10);
    ASSERT_EQ(frames.size(), 10u);
    for (const auto& f : frames) {
        ASSERT_EQ(f.bytes.size(), 524u);
        EXPECT_EQ(f.bytes[12], 0xF4);
    }
    EXPECT_EQ(Bytes(frames[0].bytes.begin() + 12, frames[0].bytes.begin() + 18),
              (Bytes{0xF4, 0, 0xFF, 0x23, 7, 0}));
    for (int b = 0; b < 8; ++b) {
        const Bytes& f = frames[size_t(b + 1)].bytes;
        EXPECT_EQ(f[15], 0x85);
        EXPECT_EQ(f[17], b);
        EXPECT_EQ(f[19], b + 1);
        // The data begins at byte 19, so this is the last byte of the 256 and shows that the page
        // is complete.
        EXPECT_EQ(f[19 + 255], b + 1);
    }
    EXPECT_EQ(Bytes(frames[9].bytes.begin() + 12, frames[9].bytes.begin() + 18),
              (Bytes{0xF4, 0, 0xFF, 0x44, 7, 0}));
    // The erase is given 10 rounds of 200 ms, 2 s in all, before the first page; 15 ms are allowed
    // for the receiver's delay.
    EXPECT_GE(frames[1].timeNs - frames[0].timeNs, 10 * 200 * int64_t(1000000) - 15 * int64_t(1000000));
}

TEST_F(Params, PinDetectionAddressesTheLowByteOfTheCard) {
    // Atomic because the test changes it while the handler may read it elsewhere.
    std::atomic<int> answerFirstByte{5};
    m_card.SetHandler(0x16, [&](CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
        Bytes record(523, 0x42);
        record[0] = uint8_t(answerFirstByte.load());
        // Answers under the low byte of the card number taken from the request.
        card.SendAnswer(f.bytes[16], 20, record);
    });
    Bytes buffer(523, 0);
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardPin(255, 0x1234, buffer.data()), S_OK);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[522], 0x42);
    auto frames = Commands();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].bytes.size(), 284u);
    // Card 0x1234 goes out as 0x0034: the high byte is dropped.
    EXPECT_EQ(lt::ReadBE16(&frames[0].bytes[15]), 0x34);

    // A record beginning with 0 counts as no answer: tried twice, then cleared.
    answerFirstByte = 0;
    m_card.ClearFrames();
    EXPECT_EQ(Zk4Ctrl_DetectRcvCardPin(255, 1, buffer.data()), E_FAIL);
    // The buffer still held the record of the good call, so the failing call must have cleared it.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(CommandsAtLeast(2).size(), 2u);
    EXPECT_EQ(Zk4Ctrl_DetectRcvCardPin(255, 1, nullptr), lt::E_PARAM);
}

TEST_F(Params, FlashReadsGoFourPagesARequest) {
    m_flash.SetKinds({4, 4});
    Bytes buffer(3000, 0xEE);
    // Block 7 and page 0x80 combine to the page number 0x780 seen in the requests.
    ASSERT_EQ(Zk4ReadFlashToBuffer(1, 7, 0x80, 3000, buffer.data(), 255, 1), S_OK);
    EXPECT_TRUE(
        std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xFF; }));  // erased flash
    std::vector<uint16_t> pages;
    for (auto& f : Commands())
        if (f.bytes[12] == 0x06 && f.bytes[17] == 0x44) {
            EXPECT_EQ(lt::ReadBE16(&f.bytes[15]), 1);
            pages.push_back(lt::ReadBE16(&f.bytes[19]));
        }
    // 3000 bytes take requests for 1024, 1024 and 952 bytes, each starting four pages after the
    // one before.
    EXPECT_EQ(pages, (std::vector<uint16_t>{0x780, 0x784, 0x788}));
    const auto progress = Events(4);
    ASSERT_EQ(progress.size(), 1u);  // blocks 0, 4, 8 ...: only the first of three
    // The kind and card as in a finished read, but without the 0x1000000 that marks the end.
    EXPECT_EQ(progress[0].value, 0x040001);

    // An answer shorter than the bytes asked for is a failed read.
    m_card.SetHandler(0x06, [](CFakeReceivingCard& card, const CFakeReceivingCard::SFrame& f) {
        // Takes over the read requests from the flash fake and always sends 600 data bytes behind
        // two leading ones: too few for 1024, just enough for 600.
        card.SendAnswer(f.bytes[16], 9, Bytes(2 + 600, 0x11));
    });
    EXPECT_EQ(Zk4ReadFlashToBuffer(1, 7, 0x80, 1024, buffer.data(), 255, 0), E_FAIL);
    EXPECT_EQ(Zk4ReadFlashToBuffer(1, 7, 0x80, 600, buffer.data(), 255, 0), S_OK);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 600, [](uint8_t b) { return b == 0x11; }));

    // A file that cannot be created fails before anything is read.
    m_card.ClearFrames();
    EXPECT_EQ(Zk4ReadHWParamToFile("/nonexistent-folder/RcvParam1.rcv", 0, 255), lt::E_CREATEFILE);
    EXPECT_EQ(Events(4).back().value, 0x2000000);
    EXPECT_TRUE(Commands().empty());
}

// ---- controller storage -------------------------------------------------------

namespace {

// Test data whose 256-byte blocks differ. Since 7 x 256 is a multiple of 256, the term i * 7 alone
// would repeat in each block; i >> 8 adds the block number. With seed 1, byte 0 is 1 and byte 256
// is 2, so swapped blocks do not pass.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
    return b;
}

}  // namespace

TEST_F(Params, StoragePagesGoOutAsPartsAtTheirByteAddresses) {
    // A call and the packets expected from it: parts lists byte 17 of each packet and addresses
    // its big-endian byte address. Both are empty where nothing may be sent.
    struct SCase {
        int page, length;
        HRESULT result;
        std::vector<uint8_t> parts;
        std::vector<uint32_t> addresses;
    };
    // The first address is page times length, and each part adds 1024: page 3 of 2048 bytes starts
    // at 0x1800. The part code steps from 0x02 by 256 divided by the number of parts, 0x40 for
    // four and 0x80 for two. Page 1048575 of 4096 bytes is the last that fits, ending exactly at 4
    // GiB.
    const SCase cases[] = {
        {3, 4096, S_OK, {0x02, 0x42, 0x82, 0xC2}, {0x3000, 0x3400, 0x3800, 0x3C00}},
        {3, 2048, S_OK, {0x02, 0x82}, {0x1800, 0x1C00}},
        {1, 3000, S_OK, {0x02, 0x82}, {0xBB8, 0xFB8}},
        {1, 1024, S_FALSE, {}, {}},
        {1048575, 4096, S_OK, {0x02, 0x42, 0x82, 0xC2}, {0xFFFFF000, 0xFFFFF400, 0xFFFFF800, 0xFFFFFC00}},
        {1048576, 4096, lt::E_PARAM, {}, {}},  // beyond 32-bit addresses
        {-1, 2048, lt::E_PARAM, {}, {}},
    };
    const Bytes data = Pattern(4096, 1);
    for (const auto& c : cases) {
        m_card.ClearFrames();
        ASSERT_EQ(Zk4StroageWritePage(255, 5, c.page, data.data(), c.length), c.result) << c.page;
        const auto frames = CommandsAtLeast(c.parts.size());
        ASSERT_EQ(frames.size(), c.parts.size()) << c.page;
        for (size_t j = 0; j < frames.size(); ++j) {
            const Bytes& b = frames[j].bytes;
            // The 12-byte header, ten bytes of command and address, and 1024 bytes of data.
            ASSERT_EQ(b.size(), 12u + 1034);
            EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 17), (Bytes{0x30, 0, 0, 0x00, 0x05}));
            EXPECT_EQ(b[17], c.parts[j]);
            EXPECT_EQ(lt::ReadBE32(&b[18]), c.addresses[j]);
            EXPECT_EQ(Bytes(b.begin() + 22, b.end()),
                      Bytes(data.begin() + 1024 * j, data.begin() + 1024 * (j + 1)));
        }
    }
    // 2047 is the highest number accepted, as the erase test below shows.
    EXPECT_EQ(Zk4StroageWritePage(255, 2048, 0, data.data(), 2048), lt::E_PARAM);
    EXPECT_EQ(Zk4StroageWritePage(255, 5, 0, nullptr, 2048), lt::E_PARAM);
}

TEST_F(Params, StorageEraseNamesItsBlocksAndLeavesTheFlagsClear) {
    ASSERT_EQ(Zk4StroageErase(255, 2047, 0x0100, 16), S_OK);
    const auto frames = CommandsAtLeast(1);
    ASSERT_EQ(frames.size(), 1u);
    Bytes expected(128, 0);
    // After the command come 2047 as 0x07FF, the operation 0x01, the first block 0x0100 and the
    // count 16 as 0x0010.
    const uint8_t head[] = {0x30, 0x00, 0x00, 0x07, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x10};
    std::copy(std::begin(head), std::end(head), expected.begin());
    EXPECT_EQ(Bytes(frames[0].bytes.begin() + 12, frames[0].bytes.end()), expected);
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(Zk4StroageErase(255, 2048, 0, 1), lt::E_PARAM);
    EXPECT_EQ(Zk4StroageErase(255, -1, 0, 1), lt::E_PARAM);

    // The calls below have valid arguments, so the error can only come from the stopped engine.
    // TearDown stops it a second time.
    Zk4SenderStop();
    const Bytes data(4096);
    EXPECT_EQ(Zk4StroageErase(255, 1, 0, 1), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4StroageWritePage(255, 1, 0, data.data(), 4096), lt::E_NICNOTINIT);
    EXPECT_EQ(Zk4StroageWriteSeciton(255, 1, 0, 4096, data.data(), 0), lt::E_NICNOTINIT);
}

TEST_F(Params, AStorageSectionWaitsForEachPartAndReportsAMissingAnswer) {
    const Bytes data = Pattern(4096, 9);
    ASSERT_EQ(Zk4StroageWriteSeciton(255, 1, 2, 4096, data.data(), 0), S_OK);
    // The storage fake keeps the parts by byte address: section 2 of 4096 bytes starts at 0x2000.
    auto written = m_storage.Written(1);
    ASSERT_EQ(written.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(written[0x2000 + 1024 * i], Bytes(data.begin() + 1024 * i, data.begin() + 1024 * (i + 1)));
    // Unlike the page write, each part here carries the plain code 0x02 and is told apart by its
    // address alone.
    for (const auto& f : Commands()) EXPECT_EQ(f.bytes[17], 0x02);

    m_card.ClearFrames();
    // The third part is stored but not acknowledged. The write gives up there, so three parts are
    // on the card and the fourth is never sent.
    m_storage.WithholdAnswer(3);
    EXPECT_EQ(Zk4StroageWriteSeciton(255, 3, 0, 4096, data.data(), 0), lt::E_NICREADTIMEOUT);
    EXPECT_EQ(Commands().size(), 3u);
    written = m_storage.Written(3);
    ASSERT_EQ(written.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(written[1024 * i], Bytes(data.begin() + 1024 * i, data.begin() + 1024 * (i + 1)));
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    // The flags must be clear after a time-out too, not just after a success.
    EXPECT_EQ(flags, 0);

    m_card.ClearFrames();
    EXPECT_EQ(Zk4StroageWriteSeciton(255, 3, 1048576, 4096, data.data(), 0), lt::E_PARAM);
    EXPECT_EQ(Zk4StroageWriteSeciton(255, 3, 0, 4096, nullptr, 0), lt::E_PARAM);
    EXPECT_TRUE(Commands().empty());
}

// ---- function cards -----------------------------------------------------------

namespace {

// Sub-command and byte 5 of each 0xF4 packet the engine sent.
std::vector<std::pair<int, int>> Steps(const std::vector<CFakeReceivingCard::SFrame>& frames) {
    std::vector<std::pair<int, int>> out;
    // Takes only the 0xF4 packets and keeps their order, which is what the callers compare.
    for (const auto& f : frames)
        if (f.bytes[12] == 0xF4) out.emplace_back(f.bytes[15], f.bytes[17]);
    return out;
}

}  // namespace

TEST_F(Params, ABackgroundWriteAdvancesOnTheCardsAnswers) {
    using Steps_t = std::vector<std::pair<int, int>>;
    // A write of the given length with the steps it must produce: 0x23 erases, 0x85 writes the
    // block in the second number and 0x44 closes.
    struct SCase {
        const char* name;
        int length;
        int restartAt;  // the answer to that step asks for a restart
        Steps_t steps;
        size_t restarted;  // the frame after the restart (100 ms pause, 500 ms otherwise)
    };
    // Lengths round up to blocks of 256: 1024 bytes give four, 300 give two. In the last case the
    // answer to the third step, block 1, asks for a restart, so frame 3 is the erase again and
    // both blocks are repeated. The index 99 lies beyond every list and means no restart.
    const SCase cases[] = {
        {"1024 bytes", 1024, 0, {{0x23, 0}, {0x85, 0}, {0x85, 1}, {0x85, 2}, {0x85, 3}, {0x44, 0}}, 99},
        {"300 bytes", 300, 0, {{0x23, 0}, {0x85, 0}, {0x85, 1}, {0x44, 0}}, 99},
        {"a restart",
         512,
         3,
         {{0x23, 0}, {0x85, 0}, {0x85, 1}, {0x23, 0}, {0x85, 0}, {0x85, 1}, {0x44, 0}},
         3},
    };
    // Declared outside the loop because the start of the last case is needed after it.
    int64_t begun = 0;
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> g(g_lock);
            // Each case must see one event of its own, so those of the case before are dropped.
            g_events.clear();
        }
        m_card.ClearFrames();
        m_funCard.RestartAt(c.restartAt);
        const Bytes data = Pattern(size_t(c.length), uint8_t(c.length));
        begun = lt::MonotonicNs();
        ASSERT_EQ(Zk4AsynWriteFunCard(0, data.data(), c.length, 6, 0, 8000), S_OK) << c.name;
        // The call returns at once and the write goes on in the background, so its end is polled
        // for, up to about 8 s.
        for (int i = 0; i < 800 && Events(8).empty(); ++i) lt::SleepMs(10);
        ASSERT_EQ(Events(8).size(), 1u) << c.name;
        // 1 reports success; a time-out would be 2.
        EXPECT_EQ(Events(8)[0].value, 1) << c.name;
        const auto frames = CommandsAtLeast(c.steps.size());
        EXPECT_EQ(Steps(frames), c.steps) << c.name;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Bytes& b = frames[i].bytes;
            EXPECT_EQ(b.size(), 12u + 512);
            EXPECT_EQ(b[14], 0);  // selector
            EXPECT_EQ(b[16], 6);  // parameter
            // Each step waits for the answer to the one before and the pause after it.
            if (i > 0) {
                const int64_t pause = i == c.restarted ? 100'000'000 : 500'000'000;
                EXPECT_GE(frames[i].timeNs - frames[i - 1].timeNs, pause - 5'000'000) << c.name << " " << i;
            }
        }
        // The pause also applies before the first step. 10 ms of tolerance are left of the 500.
        EXPECT_GE(frames.front().timeNs, begun + 490'000'000) << c.name;
        // The blocks as the card keeps them: the tail of the last one zero-filled.
        const auto blocks = m_funCard.Blocks();
        for (int k = 0; k < (c.length + 255) / 256; ++k) {
            Bytes want(256, 0);
            // For 300 bytes the second block has 44 bytes of data, and the remaining 212 must be
            // zero.
            const int n = std::min(256, c.length - 256 * k);
            std::copy(data.begin() + 256 * k, data.begin() + 256 * k + n, want.begin());
            EXPECT_EQ(blocks.at(k), want) << c.name << " block " << k;
        }
    }
    // The last write's time-out (8 s from its start, after the 500 ms
    // pause) passes after its end: nothing more is raised.
    const int64_t waitMs = (begun + 9'200'000'000 - lt::MonotonicNs()) / 1'000'000;
    if (waitMs > 0) lt::SleepMs(uint32_t(waitMs));
    EXPECT_EQ(Events(8).size(), 1u);
}

TEST_F(Params, ASilentFunctionCardEndsTheWriteWithItsTimeOut) {
    m_funCard.SetSilent(true);
    const Bytes data(1024, 0x5A);
    ASSERT_EQ(Zk4AsynWriteFunCard(1, data.data(), 1024, 6, 0, 1000), S_OK);
    lt::SleepMs(1200);
    auto events = Events(8);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 2);
    // The erase goes unanswered, so no block may follow it.
    EXPECT_EQ(Steps(Commands()), (std::vector<std::pair<int, int>>{{0x23, 0}}));
    // A further wait shows that the time-out is reported once and not repeated.
    lt::SleepMs(500);
    EXPECT_EQ(Events(8).size(), 1u);

    // Each of these calls spoils one thing: the card number, the pair of parameters, the data and
    // the length.
    EXPECT_EQ(Zk4AsynWriteFunCard(256, data.data(), 1024, 6, 0, 1000), lt::E_PARAM);
    EXPECT_EQ(Zk4AsynWriteFunCard(0, data.data(), 1024, -1, -1, 1000), lt::E_PARAM);
    EXPECT_EQ(Zk4AsynWriteFunCard(0, nullptr, 1024, 6, 0, 1000), lt::E_PARAM);
    EXPECT_EQ(Zk4AsynWriteFunCard(0, data.data(), 0, 6, 0, 1000), lt::E_PARAM);
}

TEST_F(Params, FunctionCardDetectionAndQueuedCommands) {
    Bytes answer(2048, 0xEE);
    ASSERT_EQ(Zk4Ctrl_DetectFunCardEx(7, 255, answer.data()), S_OK);
    // The caller gets the whole frame as received, with its addresses and the type 0xF2 in front
    // of the payload, so the comparison is built up the same way.
    Bytes frame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x00, 0x00, 0x00, 0xF2};
    const Bytes payload = CFakeFunctionCard::DetectPayload(7);
    frame.insert(frame.end(), payload.begin(), payload.end());
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + long(frame.size())), frame);
    // The 0xEE fill makes a write beyond the end of the frame visible.
    EXPECT_EQ(answer[frame.size()], 0xEE);  // only the frame's own length
    int flags = -1;
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    auto sent = Commands();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes.size(), 12u + 512);
    EXPECT_EQ(sent[0].bytes[12], 0xF1);
    EXPECT_EQ(sent[0].bytes[14], 7);

    m_funCard.SetSilent(true);
    EXPECT_EQ(Zk4Ctrl_DetectFunCardEx(7, 255, answer.data()), lt::E_NICREADTIMEOUT);
    // The list still holds the request of the successful call, so two attempts bring it to three.
    EXPECT_EQ(Commands().size(), 3u);  // two attempts
    Zk4GetBlockFlags(&flags);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(Zk4Ctrl_DetectFunCardEx(7, 255, nullptr), lt::E_PARAM);

    m_card.ClearFrames();
    const Bytes block = Pattern(256, 3);
    EXPECT_EQ(Zk4Ctrl_FunCard_FlashOperation(0x85, 1, 2, nullptr), lt::E_PARAM);
    // A data block does not help an operation the call does not accept: 0x86 is refused.
    EXPECT_EQ(Zk4Ctrl_FunCard_FlashOperation(0x86, 1, 2, block.data()), lt::E_PARAM);
    EXPECT_EQ(Zk4Ctrl_ExecFunPower(nullptr, 4), lt::E_PARAM);
    // These commands are queued, so a wrongly accepted one would need a moment to appear.
    lt::SleepMs(100);
    EXPECT_TRUE(Commands().empty());
    ASSERT_EQ(Zk4Ctrl_FunCard_FlashOperation(0x85, 1, 2, block.data()), S_OK);
    ASSERT_EQ(Zk4Ctrl_ExecFunPower(block.data(), 4), S_OK);
    ASSERT_EQ(Zk4Ctrl_DetectFunCard(9, 255), S_OK);
    sent = CommandsAtLeast(3);
    ASSERT_EQ(sent.size(), 3u);
    // Seven leading bytes and the 256 of the block; the operation and its two numbers are in bytes
    // 3 to 5.
    Bytes flash(263, 0);
    flash[0] = 0xF4;
    flash[3] = 0x85;
    flash[4] = 1;
    flash[5] = 2;
    std::copy(block.begin(), block.end(), flash.begin() + 7);
    EXPECT_EQ(Bytes(sent[0].bytes.begin() + 12, sent[0].bytes.end()), flash);
    // The four power bytes start at byte 3, and the payload is zero-filled to 128 bytes.
    Bytes power(128, 0);
    power[0] = 0xF0;
    std::copy(block.begin(), block.begin() + 4, power.begin() + 3);
    EXPECT_EQ(Bytes(sent[1].bytes.begin() + 12, sent[1].bytes.end()), power);
    EXPECT_EQ(sent[2].bytes[12], 0xF1);
    EXPECT_EQ(sent[2].bytes[14], 9);
}
