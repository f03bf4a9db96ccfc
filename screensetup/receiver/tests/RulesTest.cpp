/*
 * Checks the rules that turn the choices on a receiving-card page into stored parameters and back,
 * with fixed expected numbers and no dialog. Most tests build a CHWParamReceiver, change it
 * through its general part and then call a rule that reads a selection from it or writes one into
 * it. The set's modified flag is shared state: several tests clear it first to see whether a rule
 * really changed something. The last test runs a rule on a second thread to show that it waits for
 * the set's lock.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ClockDividers.h"
#include "RcvParamRules.h"
#include "zk4common/HWParamReceiver.h"

using namespace lt::screensetup;

namespace {

constexpr uint8_t kChip9268 = 20;
constexpr uint8_t kChip9221 = 39;
constexpr uint8_t kLampChip = 32;

TEST(ClockDividers, TableTextsAndNearestEntry) {
    const std::array<int, 30> expected = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14,  15,  16,  18,
                                          20, 22, 25, 28, 32, 37, 44, 54, 69, 96, 125, 157, 210, 317, 644};
    EXPECT_EQ(ClockDividers(), expected);
    // The entries with dividers below 32, indexes 0 to 18; index 19 is 32 itself. The texts that
    // follow are 125 MHz over the divider: 125 / 3 gives 41.7 and 125 / 32 gives 3.9.
    EXPECT_EQ(HighFrequencyCount(), 19);
    EXPECT_EQ(ClockText(0), "41.7 MHz");
    EXPECT_EQ(ClockText(25), "1.0 MHz");
    EXPECT_EQ(ClockText(29), "0.2 MHz");
    EXPECT_EQ(ClockText(19), "3.9 MHz");
    EXPECT_EQ(ClockText(30), "");

    // A tie goes to the smaller divider: 17 lies midway between 16 and 18 and gives index 13. 35
    // is nearer to 37 than to 32 and gives 20. Values outside the table take the first or last
    // entry.
    struct Case {
        int value, index;
    } cases[] = {{2, 0}, {3, 0}, {16, 13}, {17, 13}, {19, 14}, {35, 20}, {36, 20}, {643, 29}, {1000, 29}};
    for (const Case& c : cases) EXPECT_EQ(NearestDividerIndex(c.value), c.index) << c.value;
}

TEST(ParamRules, GreyDepthByChip) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // The item text is 2 to the power of the depth, but the list depends on the chip. For chip 0
    // it starts at 1024, so depth 12 is selection 2; for chip 20 it starts at 256, so depth 13 is
    // selection 5. Chip 39 offers only 8, 12, 14 and 16 bits.
    struct Case {
        uint8_t chip, depth;
        int selection;
        const char* item;
    } cases[] = {
        {0, 0, 0, "1024"},          {0, 12, 2, "4096"},          {0, 16, 6, "65536"},
        {kChip9268, 13, 5, "8192"}, {kChip9268, 8, 0, "256"},    {kChip9221, 14, 2, "16384"},
        {kChip9221, 8, 0, "256"},   {kChip9221, 16, 3, "65536"},
    };
    for (const Case& c : cases) {
        g.SetChipType(c.chip);
        g.SetGrayLevel(c.depth);
        const int selection = GreySelection(g);
        EXPECT_EQ(selection, c.selection) << int(c.chip) << "/" << int(c.depth);
        EXPECT_EQ(GreyItems(g).value(selection), c.item) << int(c.chip) << "/" << int(c.depth);
        // Depth 0 is shown as the first item, 1024, so it cannot be got back from the selection.
        if (c.depth) {
            EXPECT_EQ(GreyDepthForSelection(g, selection), c.depth);
        }
    }
    g.SetChipType(kChip9221);
    EXPECT_EQ(GreyDepthForSelection(g, 1), 12);
    g.SetChipType(0);
    EXPECT_EQ(GreyDepthForSelection(g, 2), 12);
}

TEST(ParamRules, ScanChoiceMovesBlankingOnlyAcrossNormalScan) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(0);
    g.SetScanMethod(0x30);
    g.SetLuminanceLevelDec(100);

    // Choosing what is already set reports false and leaves the modified flag alone.
    EXPECT_FALSE(ApplyScanChoice(g, 0));
    EXPECT_EQ(set.IsModified(), 0);
    // Leaving choice 0 adds 25 to the blanking level, 100 to 125, and returning to 0 takes it off
    // again. Moving between 1 and 2 leaves it as it is.
    EXPECT_TRUE(ApplyScanChoice(g, 1));
    EXPECT_EQ(g.GetLuminanceLevelDec(), 125);
    EXPECT_EQ(g.GetScanMethod(), 0x31) << "the multiple in the high bits stays";
    EXPECT_EQ(set.IsModified(), 1);
    EXPECT_TRUE(ApplyScanChoice(g, 2));
    EXPECT_EQ(g.GetLuminanceLevelDec(), 125);
    EXPECT_TRUE(ApplyScanChoice(g, 0));
    EXPECT_EQ(g.GetLuminanceLevelDec(), 100);

    g.SetScanMethod(1);
    // 24 - 25 would fall below zero, so the level stops at 0.
    g.SetLuminanceLevelDec(24);
    EXPECT_TRUE(ApplyScanChoice(g, 0));
    EXPECT_EQ(g.GetLuminanceLevelDec(), 0);
}

TEST(ParamRules, StoredFormsOfTheChoices) {
    // split items against bytes
    const int splits[][2] = {{0, 0}, {1, 1}, {2, 3}, {3, 5}};
    for (const auto& s : splits) {
        EXPECT_EQ(SplitForSelection(s[0]), s[1]);
        EXPECT_EQ(SelectionForSplit(uint8_t(s[1])), s[0]);
    }
    // Selection 4 stores the same byte as selection 3, so reading 5 back gives 3.
    EXPECT_EQ(SplitForSelection(4), 5);

    // blanking: 100 ns on the page, 8 ns in the set
    EXPECT_EQ(BlankingWord(1310), 16375);
    // One page step is 12.5 stored units, rounded to the nearest: 1 gives 12.5 and so 13.
    // Backwards, 6 units are 48 ns and round to 0, while 7 are 56 ns and round to 1.
    EXPECT_EQ(BlankingWord(1), 13);
    EXPECT_EQ(BlankingValue(16375), 1310);
    EXPECT_EQ(BlankingValue(6), 0);
    EXPECT_EQ(BlankingValue(7), 1);

    // refresh multiple from the stored multiple minus one
    const int multiples[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {15, 4}};
    // Choice k covers multiples up to 2 to the power k. Stored 2 means a multiple of 3, which goes
    // up to choice 2; stored 8 means 9, which goes up to choice 4.
    for (const auto& m : multiples) EXPECT_EQ(RefreshMultipleChoice(uint8_t(m[0])), m[1]) << m[0];

    EXPECT_EQ(FrameRateIndex(0), 0);
    EXPECT_EQ(FrameRateIndex(60), 0);
    EXPECT_EQ(FrameRateIndex(50), 1);
    // Rates are matched to an entry, not rounded; only 0 falls back to the 60 Hz entry.
    EXPECT_EQ(FrameRateIndex(59.9f), -1);

    EXPECT_EQ(ChipButtonKey(21), "IDS_SCL8060_ChipSetting");
    EXPECT_EQ(ChipButtonKey(68), "IDS_1812_1804_ChipSetting");
    EXPECT_TRUE(ChipButtonKey(19).isEmpty());
}

TEST(ParamRules, ClockSelectionsAndTheOwnGreyClockWord) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(0);
    g.SetSerialClockFrequency(2);
    EXPECT_EQ(SerialClockSelection(g), 0);
    g.SetSerialClockFrequency(5000);
    EXPECT_EQ(SerialClockSelection(g), 29);
    EXPECT_EQ(DividerForSerialSelection(g, 3), 6);

    g.SetChipType(kLampChip);
    g.SetSerialClockFrequency(10);
    EXPECT_EQ(SerialClockSelection(g), 0) << "below 32 shows as the 32 entry";
    // For this chip the list begins at table index 19, divider 32, so selection 1 is index 20,
    // divider 37.
    EXPECT_EQ(DividerForSerialSelection(g, 1), 37);

    SChipCustom c;
    for (int i = 0; i < 16; ++i) c.bytes[i] = uint8_t(0xA0 + i);
    g.SetChipCustom(c);
    set.SetModified(0);
    SetIndependentDivider(g, 37);
    const SChipCustom after = g.GetChipCustom();
    // The divider is stored high byte first with the top bit set: 37 is 0x0025 and becomes 0x80
    // 0x25. Nothing of the old 0xA0 and 0xA1 survives, and the other 14 bytes must.
    EXPECT_EQ(after.bytes[0], 0x80);
    EXPECT_EQ(after.bytes[1], 0x25);
    for (int i = 2; i < 16; ++i) EXPECT_EQ(after.bytes[i], c.bytes[i]);
    EXPECT_EQ(IndependentDivider(g), 37);
    EXPECT_EQ(set.IsModified(), 1);
    // 644 is 0x0284, so this value needs both bytes.
    SetIndependentDivider(g, 644);
    EXPECT_EQ(IndependentDivider(g), 644);
}

TEST(ParamRules, CorrectionChoices) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetEnableChromaCorrect(1);
    g.SetEnableHueTune(1);
    // The read also writes: with both flags on, chroma wins and the hue flag is cleared.
    EXPECT_EQ(ReadCorrectionChoice(g), 2);
    EXPECT_EQ(g.IsEnableHueTune(), 0);

    const int expected[][3] = {{0, 0, 0}, {1, 1, 0}};
    for (const auto& e : expected) {
        ApplyCorrectionChoice(g, e[0]);
        EXPECT_EQ(g.IsEnableHueTune(), e[1]);
        EXPECT_EQ(g.IsEnableChromaCorrect(), e[2]);
        EXPECT_EQ(ReadCorrectionChoice(g), e[0]);
    }
    ApplyCorrectionChoice(g, 2);
    EXPECT_EQ(g.IsEnableHueTune(), 1) << "chroma leaves the colour flag as it was";
    EXPECT_EQ(g.IsEnableChromaCorrect(), 1);
}

// The default module on the fastest clock: only the dimmest levels keep
// 100 Hz.
void SlowClock(CHWParamReceiver& set) {
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(0);
    // Divider 3 is the first table entry, 41.7 MHz.
    g.SetSerialClockFrequency(3);
    g.SetLuminanceLevelInc(1);
    set.SetModified(0);
}

TEST(ParamRules, BrightnessKeepsTheRefreshRate) {
    CHWParamReceiver set;
    SlowClock(set);
    ASSERT_GE(set.CalRefreshFreq(nullptr), 100) << "level 1 must still be usable for this fixture";
    const int suitable = set.CalSuitableLightInc(1536);
    // The limit has to lie strictly between 1 and 1536, or the lowering checked below would prove
    // nothing.
    ASSERT_GT(suitable, 1);
    ASSERT_LT(suitable, 1536);

    EXPECT_EQ(ApplyBrightnessBar(set, 1536), suitable);
    EXPECT_EQ(set.GetParamGeneral()->GetLuminanceLevelInc(), suitable);
    EXPECT_GE(set.CalRefreshFreq(nullptr), 100);

    // Typed above what the clock allows: lowered back to the stored level.
    set.SetModified(0);
    // Starts as true so that the false expected next must have been written by the call.
    bool modified = true;
    EXPECT_EQ(ApplyTypedBrightness(set, 7, 1536, &modified), suitable);
    EXPECT_FALSE(modified);
    EXPECT_EQ(set.IsModified(), 0);

    EXPECT_EQ(ApplyTypedBrightness(set, suitable, 1, &modified), 1);
    EXPECT_TRUE(modified);
    EXPECT_EQ(set.IsModified(), 1);
    // The typed 0 is raised to 1, which equals the level shown, so nothing is stored.
    EXPECT_EQ(ApplyTypedBrightness(set, 1, 0, &modified), 1) << "the same as shown: nothing";
    EXPECT_FALSE(modified);

    EXPECT_EQ(PresetBrightness(set, 0), 1);
    EXPECT_EQ(PresetBrightness(set, 2), set.CalMaxLightInc());
}

// The engine reads the set while the page writes it: a write holds the lock,
// so a reader holding it sees no change until it lets go.
TEST(ParamRules, WritesWaitForTheSetsLock) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(0);
    g.SetScanMethod(0);
    g.SetLuminanceLevelDec(0);
    // Taken before the thread starts, so the writer cannot get in first.
    set.Lock();
    std::thread writer([&] { ApplyScanChoice(g, 1); });
    // Gives the writer time to reach the lock. On a slow machine a late writer only weakens the
    // check; it cannot make it fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g.GetLuminanceLevelDec(), 0);
    EXPECT_EQ(g.GetScanMethod(), 0);
    set.Unlock();
    // The new values are certain only after the join. Going from choice 0 to 1 also shows the
    // blanking step of 25.
    writer.join();
    EXPECT_EQ(g.GetLuminanceLevelDec(), 25);
    EXPECT_EQ(g.GetScanMethod(), 1);
}

}  // namespace
