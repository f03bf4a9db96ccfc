// How the card-state detector grades a receiving card's answer and keeps
// the records, the error list and the sending-card list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "LedSysInfoDetector.h"
#include "LibraryState.h"
#include "MonitorRecords.h"
#include "MonitorTables.h"

using namespace lt::screensetup;

namespace {

using Answer = std::array<uint8_t, 114>;

// A monitored card's answer with every default-on reading normal.
Answer Card(int portByte, int card) {
    Answer a{};
    a[1] = 8;
    // 25 degrees, well inside the normal range; tests overwrite this byte to get other levels.
    a[4] = 25;
    a[84] = uint8_t(card >> 8);
    a[85] = uint8_t(card);
    // Port byte: sending card in the high nibble, port in the low one, so 0x12 is port 2 of card
    // 1.
    a[86] = uint8_t(portByte);
    a[87] = 0x08;  // 3.305 V
    a[89] = 0x08;
    a[96] = 0x04;  // 1.758 V
    a[97] = 0x40;
    return a;
}

// Stores two bytes, high first: 3906 becomes 0x0F and 0x42.
void SetRaw(Answer& a, int at, int raw) {
    a[size_t(at)] = uint8_t(raw >> 8);
    a[size_t(at) + 1] = uint8_t(raw);
}

class DetectorGradingTest : public ::testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    // Ranges and switches are reset along with the tables, because some tests change them and the
    // grading depends on both.
    static void Clean() {
        RcvStateList.clear();
        SendingCardList.clear();
        ErrorInfoList.clear();
        ErrorTipTable.Clear();
        RangeTable = DefaultRangeTable();
        ShowFlags = MonitorItemSwitches{};
    }
    static std::vector<std::pair<int, int>> Keys() {
        std::vector<std::pair<int, int>> k;
        for (const auto& r : RcvStateList) k.emplace_back(r->PortCode(), r->CardIndex());
        return k;
    }
    static uint32_t LevelOf(int portByte, int card) {
        for (const auto& r : RcvStateList)
            if (r->PortCode() == portByte && r->CardIndex() == card) return r->level;
        // No real level is 99, so a missing record fails a comparison instead of passing as
        // normal.
        return 99;
    }
    CLedSysInfoDetector m_detector;
};

}  // namespace

TEST(DetectorDecoders, TemperatureAndVoltages) {
    Answer a{};
    a[4] = 0xFB;
    a[5] = 0xC0;
    // 0xFB is -5 as a signed byte and the fraction leads away from zero, to -5.25. Below, 8 in
    // byte 5 adds half a degree to 25.
    EXPECT_FLOAT_EQ(AnswerTemperature(a.data()), -5.25f);
    a[4] = 25;
    a[5] = 8;
    EXPECT_FLOAT_EQ(AnswerTemperature(a.data()), 25.5f);

    struct Decoder {
        float (*decode)(const uint8_t*);
        int at;
    } decoders[] = {{DecodeRcvVoltage, 87},
                    {DecodeFirstExtVoltage, 89},
                    {DecodeSecondExtVoltage, 91},
                    {DecodeBatteryVoltage, 96}};
    // Both points fit raw * 6.6 / 4096 + 0.005, the same scale for the four channels. The answer
    // is zero apart from the two bytes under test, so a decoder reading elsewhere fails at 4096.
    for (const Decoder& d : decoders) {
        for (const auto& [raw, volts] : std::vector<std::pair<int, float>>{{0, 0.005f}, {4096, 6.605f}}) {
            Answer v{};
            SetRaw(v, d.at, raw);
            EXPECT_NEAR(d.decode(v.data()), volts, 1e-5) << "byte " << d.at << " raw " << raw;
        }
    }
}

TEST_F(DetectorGradingTest, ReadingsSetLevelsAndTheirErrorBits) {
    ShowFlags.FirstExternVoltage = 1;
    struct Case {
        const char* what;
        void (*change)(Answer&);
        uint32_t level;
        uint32_t bits;
    } cases[] = {
        {"normal", [](Answer&) {}, 0, 0},
        {"warm", [](Answer& a) { a[4] = 75; }, 1, kErrTemperatureHigh},
        {"cold", [](Answer& a) { a[4] = uint8_t(int8_t(-40)); }, 0, 0},  // the normal range's end
        // 6.3 V: over the normal 3-6 V, inside the warning 6-6.6 V.
        {"external high", [](Answer& a) { SetRaw(a, 89, 3906); }, 1, kErrFirstExtVoltageHigh},
        {"battery low", [](Answer& a) { SetRaw(a, 96, 1000); }, 1, kErrBatteryVoltageLow},
        {"hot", [](Answer& a) { a[4] = 120; }, 2, 0},
    };
    for (const Case& c : cases) {
        Clean();
        // Clean has just reset the switches, and without this one the high external voltage would
        // not be judged.
        ShowFlags.FirstExternVoltage = 1;
        Answer a = Card(0, 4);
        c.change(a);
        m_detector.OnRcvCardAnswer(a.data());
        EXPECT_EQ(LevelOf(0, 4), c.level) << c.what;
        // Only the warning level makes an entry. Normal and alarm both leave the list empty, so
        // "hot" expects level 2 but no bits.
        if (c.level == 1) {
            ASSERT_EQ(ErrorInfoList.size(), 1u) << c.what;
            EXPECT_EQ(ErrorInfoList[0].errorBits, c.bits) << c.what;
            EXPECT_EQ(ErrorInfoList[0].card, 4);
        } else {
            EXPECT_TRUE(ErrorInfoList.empty()) << c.what;
        }
    }
}

TEST_F(DetectorGradingTest, RunTimeNeverRaisesTheLevel) {
    // Every reading of the channel would be an alarm if it were judged.
    LEDRANGE& runTime = RangeTable[kChRunTime];
    // With the first two levels empty and the alarm range covering practically any value, a judged
    // run time would give level 2. Level 0 therefore shows that the channel is left out.
    runTime.levels[0].clear();
    runTime.levels[1].clear();
    runTime.levels[2] = {{-1e30f, 1e30f}};
    // Switched on, so the result cannot be put down to a hidden channel.
    ShowFlags.CardRunTime = 1;
    const Answer a = Card(0, 0);
    m_detector.OnRcvCardAnswer(a.data());
    EXPECT_EQ(LevelOf(0, 0), 0u);
    EXPECT_TRUE(ErrorInfoList.empty());
}

TEST_F(DetectorGradingTest, ErrorListFollowsEachCardsLevel) {
    Answer warm = Card(0x12, 3);
    warm[4] = 75;
    m_detector.OnRcvCardAnswer(warm.data());
    ASSERT_EQ(ErrorInfoList.size(), 1u);
    EXPECT_EQ(ErrorInfoList[0].sendingCard, 1);
    EXPECT_EQ(ErrorInfoList[0].port, 2);

    // The same bits keep the report tick; new bits make it due again.
    ErrorInfoList[0].lastReportTick = 777;
    m_detector.OnRcvCardAnswer(warm.data());
    EXPECT_EQ(ErrorInfoList[0].lastReportTick, 777u);
    Answer warmAndLow = warm;
    // Raw 1000 is about 1.62 V, low enough for the battery warning, so a second bit joins the
    // temperature bit.
    SetRaw(warmAndLow, 96, 1000);
    m_detector.OnRcvCardAnswer(warmAndLow.data());
    EXPECT_EQ(ErrorInfoList[0].errorBits, kErrTemperatureHigh | kErrBatteryVoltageLow);
    EXPECT_EQ(ErrorInfoList[0].lastReportTick, 0u);

    // A second card in the warning level, then an alarm on a card without an
    // entry: nothing is added.
    Answer other = Card(0, 9);
    other[4] = 75;
    m_detector.OnRcvCardAnswer(other.data());
    Answer hot = Card(0, 5);
    hot[4] = 120;
    m_detector.OnRcvCardAnswer(hot.data());
    // Cards 3 and 9 have entries; the alarm on card 5 neither adds one nor touches theirs.
    EXPECT_EQ(ErrorInfoList.size(), 2u);

    // Back to normal removes the card's entry; an alarm on a card with an
    // entry empties the whole list.
    const Answer normal = Card(0, 9);
    // Matches on port and card, so the entry of card 3 behind sending card 1 stays.
    m_detector.OnRcvCardAnswer(normal.data());
    ASSERT_EQ(ErrorInfoList.size(), 1u);
    EXPECT_EQ(ErrorInfoList[0].card, 3);
    Answer hotToo = Card(0x12, 3);
    hotToo[4] = 120;
    m_detector.OnRcvCardAnswer(hotToo.data());
    EXPECT_TRUE(ErrorInfoList.empty());
    EXPECT_EQ(LevelOf(0x12, 3), 2u);
}

TEST_F(DetectorGradingTest, RecordsRunByCardThenPortAndAreOverwritten) {
    for (auto [port, card] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        const Answer a = Card(port, card);
        m_detector.OnRcvCardAnswer(a.data());
    }
    // Card index is the first key and port the second, unlike the order in which the answers
    // arrive.
    const std::vector<std::pair<int, int>> order{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}};
    EXPECT_EQ(Keys(), order);
    Answer again = Card(1, 0);
    again[4] = 75;
    m_detector.OnRcvCardAnswer(again.data());
    // A second answer from the same port and card replaces the record in place: the list keeps its
    // five entries and their order.
    EXPECT_EQ(Keys(), order);
    EXPECT_EQ(LevelOf(1, 0), 1u);
    EXPECT_EQ(RcvStateList[1]->answer[4], 75);
    EXPECT_EQ(RcvStateList[1]->marker, 255);
}

TEST_F(DetectorGradingTest, RemovalsTakeCardsFromAnIndexOn) {
    for (int target : {0x00, 0x10, 0x20, 0x30}) {
        SSCDetectBack card;
        // High nibbles 0 to 3 make sending cards 0 to 3.
        card.bytes[SSCDetectBack::kTarget] = uint8_t(target);
        SendingCardList.push_back(std::make_unique<SSCDetectBack>(card));
    }
    for (auto [port, card] : std::vector<std::pair<int, int>>{{0x00, 0}, {0x01, 2}, {0x10, 0}, {0x21, 1}}) {
        const Answer a = Card(port, card);
        m_detector.OnRcvCardAnswer(a.data());
    }
    // Takes cards from index 2 on, for port byte 0x01 alone: {0x01, 2} goes and the other ports
    // are untouched.
    RemoveRcvRecords(2, 0x01);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0x00, 0}, {0x10, 0}, {0x21, 1}}));
    RemoveSendingCards(2);
    EXPECT_EQ(SendingCardList.size(), 2u);
    // Sending cards 2 and 3 are gone, and the record of port 0x21 went with card 2.
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0x00, 0}, {0x10, 0}}));
    // From index 0 on means everything, receiving-card records included.
    RemoveSendingCards(0);
    EXPECT_TRUE(SendingCardList.empty());
    EXPECT_TRUE(RcvStateList.empty());
}

TEST(ErrorTips, SlotsAreMadeOnFirstWriteAndReadAsCopies) {
    CErrorTipTable tips;
    EXPECT_EQ(tips.Count(), 0);
    // Reading before the first write gives an empty tip and does not create the slots.
    EXPECT_EQ(tips.Read(2).kind, 0);
    tips.Write(3, 3, QStringLiteral("tip"), 1700000000);
    // One write creates the full set of slots, not just the one written; slot 0 below is still
    // blank.
    EXPECT_EQ(tips.Count(), CErrorTipTable::kSlots);
    const SYSTEMERRORTIPINFO slot = tips.Read(3);
    EXPECT_EQ(slot.kind, 3);
    EXPECT_EQ(slot.text, QStringLiteral("tip"));
    EXPECT_EQ(slot.time, 1700000000);
    EXPECT_TRUE(tips.Read(0).text.isEmpty());
    // Index 7 lies outside the table, and the write must not make it grow.
    tips.Write(7, 7, QStringLiteral("nowhere"), 1);
    EXPECT_EQ(tips.Count(), CErrorTipTable::kSlots);
}
