#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "MonitorRecords.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;

namespace {

using Answer = std::array<uint8_t, 114>;

Answer Card(int portCode, int card, int temperature = 25) {
    Answer a{};
    a[4] = uint8_t(int8_t(temperature));
    a[84] = uint8_t(card >> 8);
    a[85] = uint8_t(card);
    a[86] = uint8_t(portCode);
    // Card and battery voltages inside their normal intervals.
    a[87] = 0x08;  // 0x0800: 3.305 V
    a[96] = 0x04;  // 0x0440: 1.758 V
    a[97] = 0x40;
    return a;
}

SSCDetectBack SendingCard(uint8_t family, uint8_t version) {
    SSCDetectBack r = SSCDetectBack::Default();
    r.bytes[SSCDetectBack::kFamily] = family;
    r.bytes[SSCDetectBack::kModel] = version;
    return r;
}

class MonitorRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        RcvStateList.clear();
        RangeTable = DefaultRangeTable();
        ShowFlags = MonitorItemSwitches{};
        SetCurrentSendingCard(SSCDetectBack::Default(), 0);
    }
    uint32_t Add(const Answer* a, int port, int ports, int cards, const CZk4Config* config = nullptr) {
        uint32_t level = 99;
        EXPECT_EQ(AddMonitorRecord(config, a ? a->data() : nullptr, 114, port, ports, cards, &level), S_OK);
        return level;
    }
    static std::vector<std::pair<int, int>> Keys() {
        std::vector<std::pair<int, int>> k;
        for (const auto& r : RcvStateList) k.emplace_back(r->PortCode(), r->CardIndex());
        return k;
    }
};

}  // namespace

TEST_F(MonitorRecordsTest, AnswersAreJudgedByTheirReadings) {
    struct Case {
        int temperature;
        uint32_t level;
    } cases[] = {{75, 1}, {120, 2}, {-45, 0}, {25, 0}};
    for (const Case& c : cases) {
        const Answer a = Card(0, 0, c.temperature);
        EXPECT_EQ(Add(&a, 0, -1, -1), c.level) << c.temperature;
    }
    int32_t below = -1, above = -1;
    EXPECT_EQ(ClassifyValue(RangeTable[kChTemperature], 1,
                            MonitorReading(Card(0, 0, 75).data(), kChTemperature), &below, &above),
              1u);
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 1);
    for (const auto& [v, want] : std::vector<std::pair<float, uint32_t>>{{3.6f, 0}, {3.61f, 2}})
        EXPECT_EQ(ClassifyValue(RangeTable[kChBatteryVoltage], 1, v), want) << v;

    // A switched-off channel is not judged: smoke 2 is an alarm only when on.
    Answer smoke = Card(0, 0);
    smoke[93] = 2;
    EXPECT_EQ(Add(&smoke, 0, -1, -1), 0u);
    ShowFlags.Smoke = 1;
    EXPECT_EQ(Add(&smoke, 0, -1, -1), 2u);
}

TEST_F(MonitorRecordsTest, AnswerBytesBecomeReadings) {
    Answer a = Card(0, 0);
    a[4] = 0xFB;  // -5, the fraction counted down from 16ths
    a[5] = 0x80;
    a[6] = 45;
    a[7] = 50;
    a[89] = 0x08;
    EXPECT_FLOAT_EQ(AnswerTemperature(a.data()), -5.5f);
    a[4] = 30;
    a[5] = 8;
    EXPECT_FLOAT_EQ(MonitorReading(a.data(), kChTemperature), 30.5f);
    EXPECT_FLOAT_EQ(MonitorReading(a.data(), kChHumidity), 45.5f);
    EXPECT_FLOAT_EQ(MonitorReading(a.data(), kChFirstExtVoltage), 3.305f);
    EXPECT_EQ(MonitorReading(a.data(), kChRunTime), kOpenEnd);
    const std::array<uint8_t, 8> relay{9, 9, 0x12, 0x34, 0x56, 0x78, 9, 9};
    EXPECT_EQ(GetRelayActionRawValue(relay.data()), 0x12345678u);
}

TEST_F(MonitorRecordsTest, RecordsAreKeptPerPortAndCardAndPruned) {
    EXPECT_EQ(Add(nullptr, 0, -1, -1), 2u);  // nothing yet

    const Answer hot = Card(0, 1, 75), cool = Card(0, 1, 20);
    EXPECT_EQ(Add(&hot, 0, -1, -1), 1u);
    EXPECT_EQ(Add(&cool, 0, -1, -1), 0u);  // the same card: one record, the second level
    ASSERT_EQ(RcvStateList.size(), 1u);
    EXPECT_EQ(RcvStateList[0]->answer[4], 20);
    EXPECT_EQ(RcvStateList[0]->level, 0u);
    EXPECT_EQ(RcvStateList[0]->marker, 255);

    // Kept in key order whatever order they come in.
    const Answer c3 = Card(0, 3), c0 = Card(0, 0), p11 = Card(0x11, 0, 120), p10 = Card(0x10, 5);
    for (const Answer* a : {&p11, &c3, &p10, &c0}) Add(a, 0, -1, -1);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 3}, {0x10, 5}, {0x11, 0}}));
    EXPECT_EQ(Add(nullptr, 0, -1, -1), 2u);

    // Card count 2 on port 0 removes card 3 there only.
    EXPECT_EQ(Add(nullptr, 0, -1, 2), 2u);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0x10, 5}, {0x11, 0}}));
    // Port index 3 of a two-port card is code 0x11: card count 0 empties it.
    EXPECT_EQ(Add(nullptr, 3, -1, 0), 0u);
    // Two ports in use: the second sending card's ports go.
    EXPECT_EQ(Add(nullptr, 0, 2, -1), 0u);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}}));
    // No port at all: the host's call when its sending card stops answering.
    EXPECT_EQ(Add(nullptr, 0, 0, -1), 2u);
    EXPECT_TRUE(RcvStateList.empty());
}

TEST_F(MonitorRecordsTest, PortCodesFollowTheDetectedSendingCard) {
    EXPECT_EQ(MonitorPortCode(5, 4), 0x11);
    EXPECT_EQ(MonitorPortCode(5, 2), 0x21);
    const Answer a = Card(0x11, 0), b = Card(0x21, 0);
    Add(&a, 0, -1, -1);
    Add(&b, 0, -1, -1);
    // Four-port card: port index 5 is 0x11, so its card count reaches a.
    SetCurrentSendingCard(SendingCard('3', 2), 3);
    Add(nullptr, 5, -1, 0);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0x21, 0}}));
    // Two-port card (family '3' class 3 too): 0x21.
    SetCurrentSendingCard(SendingCard('3', 3), 3);
    Add(nullptr, 5, -1, 0);
    EXPECT_TRUE(RcvStateList.empty());
}

TEST_F(MonitorRecordsTest, SettingsMoveTheNormalInterval) {
    CZk4Config config;
    config.SetRcvTempLeftBar(0.4f);    // rounds to 0
    config.SetRcvTempRightBar(59.5f);  // rounds away from zero to 60
    for (const auto& [t, want] : std::vector<std::pair<int, uint32_t>>{{-10, 1}, {0, 0}, {60, 0}, {70, 1}}) {
        const Answer a = Card(0, 0, t);
        EXPECT_EQ(Add(&a, 0, -1, -1, &config), want) << t;
    }
}

TEST_F(MonitorRecordsTest, BadCallsLeaveTheListAlone) {
    const Answer hot = Card(0, 0, 75);
    Add(&hot, 0, -1, -1);
    const Answer other = Card(0, 1, 120);
    uint32_t level = 9;
    EXPECT_EQ(AddMonitorRecord(nullptr, other.data(), 10, 0, -1, -1, &level), lt::E_PARAM);
    EXPECT_EQ(level, 1u);  // the current highest
    level = 9;
    EXPECT_EQ(AddMonitorRecord(nullptr, other.data(), 114, -1, -1, 0, &level), lt::E_PARAM);
    EXPECT_EQ(level, 1u);
    EXPECT_EQ(AddMonitorRecord(nullptr, other.data(), 114, 0, -1, -1, nullptr), lt::E_PARAM);
    EXPECT_EQ(Keys(), (std::vector<std::pair<int, int>>{{0, 0}}));
}
