/*
 * Pins down the chip table of CHWParamRcvGeneral and the behaviour that hangs on the chip type.
 * The first tests use the static lookups between row, code and name; the later ones set a type on
 * the general part of a CHWParamReceiver and read back predicates, limits and current gains. Row
 * and code are different numbers, and both are passed as plain integers. The names live in static
 * storage shared by the tests, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <set>

#include "zk4common/HWParamReceiver.h"

namespace {

// An empty string stands for a row that does not exist, so a comparison fails cleanly instead of
// dereferencing null.
QString Name(int row) {
    const SChipTypeName* r = CHWParamRcvGeneral::GetChipType(row);
    return r ? QString::fromUtf16(r->name) : QString();
}

}  // namespace

TEST(ChipTable, EveryRowInOrder) {
    struct Row {
        int code;
        const char16_t* name;
    };
    // Table order is not code order: code 50 is followed by 19. The position in this array is the
    // row number the lookups must return.
    const Row rows[] = {
        {0, u"常规芯片"},   {1, u"常规串行(RGB)"}, {2, u"常规串行(R8G8B8)"}, {3, u"常规串行(R16G16B16)"},
        {8, u"MBI5034"},    {16, u"MBI5041/5042"}, {17, u"MBI5050"},         {18, u"MBI5051"},
        {27, u"MBI5052"},   {28, u"MBI5053"},      {36, u"MBI6020"},         {37, u"MBI6021"},
        {38, u"MBI6022"},   {39, u"MBI6023"},      {40, u"MBI6024"},         {41, u"MBI6030"},
        {48, u"MY9221"},    {50, u"MY9231"},       {19, u"MY9262"},          {25, u"MY9266"},
        {20, u"MY9268"},    {24, u"MY9269"},       {49, u"MY9291"},          {21, u"SCL8060A2"},
        {23, u"SCL8060A7"}, {22, u"SCL8032"},      {29, u"SM16136"},         {30, u"SUM2030"},
        {32, u"DM413"},     {68, u"TM1804"},       {33, u"TM1812"},          {69, u"TM1826"},
        {34, u"LPD6803"},   {35, u"TS3001"},       {60, u"P9813"},           {64, u"TLS3001"},
        {72, u"UCS1903"},   {73, u"UCS1912"},      {76, u"WS2801"},
    };
    // Has to be an ASSERT: the loop dereferences each row's pointer, which is null past the end.
    ASSERT_EQ(CHWParamRcvGeneral::GetChipTypeCount(), 39);
    for (int i = 0; i < 39; ++i) {
        EXPECT_EQ(CHWParamRcvGeneral::GetChipType(i)->code, rows[i].code) << "row " << i;
        EXPECT_EQ(Name(i), QString::fromUtf16(rows[i].name)) << "row " << i;
        EXPECT_EQ(CHWParamRcvGeneral::FindClipType(uint8_t(rows[i].code)), i);
    }
    // The same number means different things here: 39 as a row is one past the end, while 39 as a
    // code is found in row 13.
    EXPECT_EQ(CHWParamRcvGeneral::GetChipType(39), nullptr);
    EXPECT_EQ(CHWParamRcvGeneral::FindClipType(39), 13);
    EXPECT_EQ(CHWParamRcvGeneral::FindClipType(48), 16);
    EXPECT_EQ(CHWParamRcvGeneral::FindClipType(26), -1);
    // The name search ignores case but wants the whole name, so the bare prefix MBI finds nothing.
    EXPECT_EQ(CHWParamRcvGeneral::FindChipName(QStringLiteral("mbi5052")), 8);
    EXPECT_EQ(CHWParamRcvGeneral::FindChipName(QStringLiteral("MBI")), -1);
}

TEST(ChipTable, NamesCanBeTranslatedAndAreCut) {
    CHWParamRcvGeneral::InitChipName(39, QStringLiteral("x"));  // no such row
    EXPECT_EQ(Name(38), QStringLiteral("WS2801"));
    const QString before = Name(0);
    // Forty characters go in and 31 come out.
    CHWParamRcvGeneral::InitChipName(0, QString(40, QLatin1Char('a')));
    EXPECT_EQ(Name(0), QString(31, QLatin1Char('a')));
    // The table outlives this test, and EveryRowInOrder compares row 0 with its first name. The
    // copy in before is a QString of its own, so overwriting the row did not alter it.
    CHWParamRcvGeneral::InitChipName(0, before);
    EXPECT_EQ(Name(0), before);
}

TEST(ChipTable, SupportedChipNames) {
    // Codes 1 and 2 share one entry, named without the bracketed part of their table names.
    const uint8_t serials[] = {1, 2, 16};
    EXPECT_EQ(CHWParamRcvGeneral::GetSupportChipNames(serials, 3), QStringLiteral(u"常规串行,MBI5041/5042"));
    // The result follows the order of the input, 16 ahead of 8. Code 3 adds nothing here, and
    // neither does 26, which has no row.
    const uint8_t mixed[] = {16, 8, 3, 26, 20};
    EXPECT_EQ(CHWParamRcvGeneral::GetSupportChipNames(mixed, 5),
              QStringLiteral("MBI5041/5042,MBI5034,MY9268"));
    EXPECT_EQ(CHWParamRcvGeneral::GetSupportChipNames(nullptr, 3), QString());
}

TEST(ChipTable, KindTests) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    struct Test {
        const char* name;
        bool (CHWParamRcvGeneral::*fn)() const;
        // The complete set of codes for which the predicate is true; any other code from 0 to 255
        // must give false.
        std::set<int> codes;
    };
    // Two entries below are subsets of this one: IsUseSelfGCK lacks 19, and IsSacnPWMChip lacks
    // both 16 and 19. A new PWM code has to be weighed for all three.
    const std::set<int> pwm = {16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 28, 30};
    const Test tests[] = {
        {"IsNormalChipInclueSerail",
         &CHWParamRcvGeneral::IsNormalChipInclueSerail,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"IsNormalChipSerail", &CHWParamRcvGeneral::IsNormalChipSerail, {1, 2, 3}},
        {"Is5034", &CHWParamRcvGeneral::Is5034, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"Is5042Series", &CHWParamRcvGeneral::Is5042Series, {16, 17, 18, 27, 28}},
        {"Is50415042Chip", &CHWParamRcvGeneral::Is50415042Chip, {16}},
        {"IsSCLType", &CHWParamRcvGeneral::IsSCLType, {21, 23}},
        {"Is9268SeriesChip", &CHWParamRcvGeneral::Is9268SeriesChip, {20, 24, 25}},
        {"Is9268Chip", &CHWParamRcvGeneral::Is9268Chip, {20}},
        {"Is9266Chip", &CHWParamRcvGeneral::Is9266Chip, {25}},
        {"Is9269Chip", &CHWParamRcvGeneral::Is9269Chip, {24}},
        {"IsMYChip", &CHWParamRcvGeneral::IsMYChip, {19, 20, 39}},
        {"Is9221Chip", &CHWParamRcvGeneral::Is9221Chip, {39}},
        {"IsPWMChip", &CHWParamRcvGeneral::IsPWMChip, pwm},
        {"IsUseSelfGCK", &CHWParamRcvGeneral::IsUseSelfGCK, {16, 17, 18, 20, 21, 23, 24, 25, 27, 28, 30}},
        {"IsSacnPWMChip", &CHWParamRcvGeneral::IsSacnPWMChip, {17, 18, 20, 21, 23, 24, 25, 27, 28, 30}},
        {"IsLampChip", &CHWParamRcvGeneral::IsLampChip, {32, 33, 34, 35, 36, 37, 38}},
        {"Is1812_1804Type", &CHWParamRcvGeneral::Is1812_1804Type, {33}},
    };
    // The sweep covers the full range of the type byte, including codes without a table row, so a
    // predicate written as too wide a range is caught. Is5034, for instance, holds for 8 to 15
    // although only 8 has a row.
    for (const Test& t : tests)
        for (int code = 0; code < 256; ++code) {
            g.SetChipType(uint8_t(code));
            EXPECT_EQ((g.*t.fn)(), t.codes.count(code) == 1) << t.name << " code " << code;
        }
    for (int code = 0; code < 256; ++code) {
        g.SetChipType(uint8_t(code));
        EXPECT_EQ(g.IsHasChipCustomSetting(), code > 7) << code;
        EXPECT_TRUE(g.IsNormalChip());
    }
    // Type 0 is not one of the codes 1 to 3 that IsNormalChipSerail accepts, yet with the serial
    // flag set IsSerialChipEx must report true.
    g.SetChipType(0);
    g.SetIsSerialChip(1);
    EXPECT_TRUE(g.IsSerialChipEx());
}

TEST(ChipTable, ChipDependentValues) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(32);  // lamp chip
    g.SetSerialClockFrequency(8);
    EXPECT_EQ(g.GetSerialClockFrequency(), 32);
    EXPECT_EQ(g.GetGrayLevel(), 8);
    g.SetChipType(34);
    // The getter adapts the level to the chip and the stored value stays: 14 reads as 5 on chip 34
    // and as 14 again on chip 39.
    g.SetGrayLevel(14);
    EXPECT_EQ(g.GetGrayLevel(), 5);
    g.SetChipType(39);
    EXPECT_EQ(g.GetGrayLevel(), 14);
    g.SetGrayLevel(13);
    EXPECT_EQ(g.GetGrayLevel(), 8);
    g.SetChipType(16);
    EXPECT_EQ(g.GetElseLuminanceLevelDec(), 10);
    // The low digit of 0x31 is the style. Chip 16 reads it as 0, but the stored digit survives and
    // shows once the type is back to 0.
    g.SetScanMethod(0x31);
    EXPECT_EQ(g.GetScanMethod_Low(), 0);  // PWM chips have no high-refresh style
    g.SetChipType(0);
    EXPECT_EQ(g.GetScanMethod_Low(), 1);

    g.SetChipType(24);
    EXPECT_EQ(g.GetDefaultCurrent(), 31);
    g.SetDefaultCurrent();
    EXPECT_EQ(g.GetVirtualRedCurrent(), 31);
    // The result is 31, the chip's default, and not a clamp to 63.
    g.SetVirtualRedCurrent(200);  // above the chip's maximum of 63
    EXPECT_EQ(g.GetVirtualRedCurrent(), 31);
}

TEST(ChipTable, CurrentGainRegisters) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();

    // The type comes first in each block below, because it decides where a gain is stored and how
    // a percentage is converted.
    g.SetChipType(16);
    g.SetRedCurrentByPercent(1.0f);
    EXPECT_EQ(g.GetRedCurrent(), 43);  // 11 with the high-range bit
    // Only whole gain steps can be stored, so 1.0 comes back as the value of step 11, slightly
    // above it.
    EXPECT_NEAR(g.GetRedCurrentByPercent(), 1.0154f, 1e-4);
    // The gain sits four bits up in a little-endian word: 43 x 16 = 688 = 0x2B0, so byte 2 is 0xB0
    // and byte 3 is 2.
    EXPECT_EQ(g.GetChipCustom().bytes[2], uint8_t(43 * 16));
    EXPECT_EQ(g.GetChipCustom().bytes[3], (43 * 16) >> 8);
    g.SetBlueCurrent(70);  // capped at 63, written as the whole word
    EXPECT_EQ(g.GetBlueCurrent(), 63);
    g.SetGreenCurrentByPercent(0.01f);  // raised to 0.125: gain 0
    EXPECT_EQ(g.GetGreenCurrent(), 0);
    EXPECT_NEAR(g.GetGreenCurrentByPercent(), 0.125f, 1e-6);

    g.SetChipType(20);
    g.SetGreenCurrentByPercent(0.5f);
    EXPECT_EQ(g.GetGreenCurrent(), 127);
    EXPECT_EQ(g.GetChipCustom().bytes[5], 127);
    EXPECT_FLOAT_EQ(g.GetGreenCurrentByPercent(), 0.5f);

    g.SetChipType(17);  // bits 6-7 of the register byte are other settings
    SChipCustom c{};
    c.bytes[3] = 0xC0;
    // Replaces the whole register image, so it has to precede the gain setters whose effect on
    // single bits is checked.
    g.SetChipCustom(c);
    g.SetRedCurrentByPercent(1.0f);
    EXPECT_EQ(g.GetChipCustom().bytes[3], 0xC0 | 43);
    g.SetRedCurrentByPercent(0.3f);
    EXPECT_EQ(g.GetChipCustom().bytes[3], 0xC0 | 15);  // (76.8 - 32) / 3 = 14.9

    g.SetChipType(24);
    // Bit 0x20 selects the upper range: gain 31 stands for 1.0 with it, while 0.25 is stored as 31
    // without it.
    g.SetRedCurrentByPercent(1.0f);
    EXPECT_EQ(g.GetRedCurrent(), 0x20 | 31);
    EXPECT_FLOAT_EQ(g.GetRedCurrentByPercent(), 1.0f);
    g.SetRedCurrentByPercent(0.25f);
    EXPECT_EQ(g.GetRedCurrent(), 31);

    g.SetChipType(21);
    // A request above the range ends at the top gain, 255, which reads back as 2.0.
    g.SetBlueCurrentByPercent(2.5f);
    EXPECT_EQ(g.GetBlueCurrent(), 255);
    EXPECT_FLOAT_EQ(g.GetBlueCurrentByPercent(), 2.0f);

    g.SetChipType(30);
    c = SChipCustom{};
    c.bytes[5] = 0xFF;  // high byte of the green word: kept
    g.SetChipCustom(c);
    g.SetGreenCurrentByPercent(1.22f);
    EXPECT_EQ(g.GetGreenCurrent(), 0x20 | 31);
    EXPECT_EQ(g.GetChipCustom().bytes[5], 0xFF);
    // Step 31 of the upper range gives 0.0294 x 31 + 0.31 = 1.2214, the nearest to the requested
    // 1.22.
    EXPECT_NEAR(g.GetGreenCurrentByPercent(), 0.0294f * 31 + 0.31f, 1e-5);

    g.SetChipType(23);  // no gain registers
    const SChipCustom before = g.GetChipCustom();
    // Both setters must leave the register image alone on this chip. The getters still answer,
    // with 255.0 in place of a ratio.
    g.SetRedCurrent(5);
    g.SetRedCurrentByPercent(0.5f);
    EXPECT_EQ(g.GetChipCustom(), before);
    EXPECT_EQ(g.GetRedCurrent(), 43);
    EXPECT_FLOAT_EQ(g.GetRedCurrentByPercent(), 255.0f);
    EXPECT_EQ(g.GetMaxCurrent(), 255);
    EXPECT_EQ(g.GetDefaultCurrent(), 127);
}
