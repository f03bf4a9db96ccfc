// Program-set records and the selector page through the real engine on a
// veth pair, a chain of fake iJx6 cards at the other end.
#include <gtest/gtest.h>

#include "LibraryState.h"
#include "ProgramSets.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/WaitFor.h"
#include "zk4sender/Zk4Sender.h"

using namespace lt::screensetup;
using Bytes = std::vector<uint8_t>;

namespace {

class ProgramSetFlash : public lt::test::CardLinkTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        SetWaitPercent(0);
    }
    void TearDown() override {
        SetWaitPercent(100);
        CardLinkTest::TearDown();
    }
    lt::test::CFakeCardFlash m_flash{m_card};
};

}  // namespace

TEST_F(ProgramSetFlash, CardByCardDetectionEndsAtTheFirstSilentIndex) {
    m_flash.SetKinds({8, 8, 0x88});
    std::vector<int> counts;
    for (int i = 0; i < kMaxCardNumber; ++i) {
        int count = -1;
        Zk4Ctrl_DetectRcvCardEx3(&count, 255, i, 1);
        counts.push_back(count);
        if (count == 0) break;
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1, 0}));
    // The engine may ask the silent index twice; nothing past it.
    std::vector<int> asked = m_flash.DetectRequests();
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(std::vector<int>(asked.begin(), asked.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
    for (size_t i = 4; i < asked.size(); ++i) EXPECT_EQ(asked[i], 3);
}

TEST_F(ProgramSetFlash, RecordReadAndSelectorWrite) {
    m_flash.SetKinds({8, 8, 8});
    Bytes record(kProgramSetRecordSize, 0);
    record[0] = 0x11, record[1] = 0x33, record[2] = 0x77, record[3] = 0x99, record[32] = 4;
    m_flash.WriteFlash(1, ProgramSetRecordAddress(3), record);

    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadProgramSetRecord(1, 0, 3, read));
    EXPECT_EQ(read, record);
    EXPECT_EQ(BlockFlags(), 0);
    SProgramSetFields fields;
    EXPECT_TRUE(ParseProgramSetRecord(read.data(), read.size(), fields));
    EXPECT_EQ(fields.major, "4");
    // Set 1 was never written there: erased flash has no signature.
    ASSERT_TRUE(ReadProgramSetRecord(1, 0, 1, read));
    EXPECT_FALSE(ParseProgramSetRecord(read.data(), read.size(), fields));

    const Bytes card1Before = m_flash.Read(1, 0x0900, 256);
    m_flash.WriteFlash(0, kSelectorAddress, Bytes(256, 0x5A));
    m_flash.WriteFlash(2, kSelectorAddress, Bytes(256, 0x5A));
    for (int card : {0, 2}) EXPECT_EQ(WriteSelector(0, card, 2), SwitchResult::kSwitched) << card;
    EXPECT_EQ(BlockFlags(), 0);
    Bytes expected(256, 0);
    expected[0] = 2;
    for (int card : {0, 2}) {
        // The card takes writes without answering: they land after the call.
        EXPECT_TRUE(lt::test::WaitFor([&] { return m_flash.Read(card, 0x0900, 256) == expected; })) << card;
        EXPECT_EQ(m_flash.Erases(card), 1) << card;
    }
    EXPECT_EQ(m_flash.Erases(1), 0);
    EXPECT_EQ(m_flash.Read(1, 0x0900, 256), card1Before);
}
