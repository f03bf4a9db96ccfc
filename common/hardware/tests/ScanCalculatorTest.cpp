#include <gtest/gtest.h>

#include <vector>

#include "zk4common/HWParamReceiver.h"
#include "zk4common/ScanCalculator.h"

namespace {

// Fields of row r among slots 0..T-1, as a sorted list.
std::vector<int> Fields(const SFieldTable& t, int r) {
    std::vector<int> v;
    for (int f = 0; f < t.fieldCount; ++f)
        if (t.rows[r].flags[f]) v.push_back(f);
    return v;
}

std::vector<int> Bits(const SScanTable& t, int n) {
    std::vector<int> v;
    for (int k = 0; k < n; ++k) v.push_back(t.EntryBit(k));
    return v;
}

bool AllZero(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

}  // namespace

TEST(ScanCalculator, PlainTwoFieldsSplitsTheShortBitsAlternately) {
    CScanCalculator calc;
    SFieldTable t;
    // A transfer far longer than every bit: threshold 16; style 0 keeps 1 bit in reserve.
    ASSERT_TRUE(calc.CalFieldTable(0, 2, 12, 1e9f, 1.0f, t));
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(t.rows[r].n, 1) << r;
        EXPECT_EQ(Fields(t, r), std::vector<int>{r % 2}) << r;
    }
    for (int r : {10, 11}) {
        EXPECT_EQ(t.rows[r].n, 2);
        EXPECT_EQ(Fields(t, r), (std::vector<int>{0, 1}));
    }
    EXPECT_EQ(t.rows[12].n, 0);
}

TEST(ScanCalculator, PlainFourAndEightFields) {
    CScanCalculator calc;
    SFieldTable t;
    // g = 12, T = 4, style 0, threshold 16: e = 10, rows 6-9 one field each, 10-11 everywhere.
    ASSERT_TRUE(calc.CalFieldTable(0, 4, 12, 1e9f, 1.0f, t));
    const std::vector<std::vector<int>> want4 = {{0}, {1}, {2}, {3}, {0, 1},       {1, 2},
                                                 {2}, {3}, {0}, {1}, {0, 1, 2, 3}, {0, 1, 2, 3}};
    for (int r = 0; r < 12; ++r) EXPECT_EQ(Fields(t, r), want4[size_t(r)]) << r;

    // g = 12, T = 8, style 1: f = min(18, 9) = 9 = e: table row 9 and rows 9-11 everywhere.
    ASSERT_TRUE(calc.CalFieldTable(1, 8, 12, 1e9f, 1.0f, t));
    EXPECT_EQ(Fields(t, 0), std::vector<int>{1});
    EXPECT_EQ(Fields(t, 6), (std::vector<int>{0, 4}));
    EXPECT_EQ(Fields(t, 7), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(Fields(t, 8), (std::vector<int>{0, 2, 4, 6}));
    for (int r = 9; r < 12; ++r) EXPECT_EQ(t.rows[r].n, 8);
}

TEST(ScanCalculator, UnsupportedFieldCountsAndStylesFail) {
    CScanCalculator calc;
    SFieldTable t;
    EXPECT_FALSE(calc.CalFieldTable(0, 3, 12, 100, 1, t));
    EXPECT_EQ(calc.CalFrameTimeByFieldTable(3, 12, 1, 16, 8, 0, 16, 0, nullptr),
              CScanCalculator::kFailedFrameTime);
    EXPECT_FALSE(calc.CalFieldTable(3, 8, 12, 100, 1, t));
    // The balanced placement reads style 3 as style 2.
    SFieldTable a, b;
    ASSERT_TRUE(calc.CalFieldTable(0x13, 8, 12, 500, 1, a));
    ASSERT_TRUE(calc.CalFieldTable(0x12, 8, 12, 500, 1, b));
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(a.rows[r].n, b.rows[r].n);
        EXPECT_EQ(0, memcmp(a.rows[r].flags, b.rows[r].flags, 32));
    }
}

TEST(ScanCalculator, BalancedOneAndTwoFieldsArePlain) {
    CScanCalculator calc;
    for (int T : {1, 2})
        for (int seg : {0, 1, 2}) {
            SFieldTable balanced, plain;
            ASSERT_TRUE(calc.CalFieldTable(0x10 | seg, T, 14, 300, 2, balanced));
            ASSERT_TRUE(calc.CalFieldTable(seg, T, 14, 300, 2, plain));
            for (int r = 0; r < 16; ++r) {
                EXPECT_EQ(balanced.rows[r].n, plain.rows[r].n);
                EXPECT_EQ(0, memcmp(balanced.rows[r].flags, plain.rows[r].flags, 32));
            }
        }
}

TEST(ScanCalculator, BalancedPlacementInvariants) {
    CScanCalculator calc;
    const float transfers[] = {64, 512, 4096, 40000};
    for (int T : {4, 8, 16})
        for (int g = 6; g <= 16; ++g)
            for (int seg : {0, 1, 2})
                for (float t : transfers) {
                    SFieldTable table;
                    ASSERT_TRUE(calc.CalFieldTable(0x10 | seg, T, g, t, 8.0f, table));
                    for (int r = 0; r < 16; ++r) {
                        const SFieldRow& row = table.rows[r];
                        if (r >= g) {
                            EXPECT_EQ(row.n, 0);
                            continue;
                        }
                        ASSERT_GT(row.n, 0) << "T " << T << " g " << g << " row " << r;
                        int pieces = 0;
                        for (int f = 0; f < T; ++f) {
                            ASSERT_LE(row.flags[f], 1)
                                << "T " << T << " g " << g << " row " << r << " field " << f;
                            pieces += row.flags[f];
                        }
                        for (int f = T; f < 2 * T; ++f) EXPECT_EQ(row.flags[f], row.n >= T ? 1 : 0);
                        EXPECT_EQ(pieces + (row.n / T) * T, row.n) << "T " << T << " g " << g << " row " << r;
                    }
                }
}

TEST(ScanCalculator, BalancedPlacementDealsFieldsByReversedBits) {
    CScanCalculator calc;
    // Transfers far longer than any bit: the top five rows take their style-0
    // bases (T, T/2, T/4, T/8, T/16, at least 1), lower rows 1. A row of T
    // pieces shows everywhere; then shares of T/2, T/4, ... go to the fields
    // f with f mod step = the counter N mod step, bits reversed; N counts the
    // shares dealt and doubles at each later step.
    struct Case {
        int T;
        int g;
        std::vector<std::vector<int>> rows;  // fields of rows 0.. (slots 0..T-1)
    } cases[] = {
        // T = 4: row 4 at N = 0 -> {0, 2}; rows 3, 2, 1, 0 at N = 2, 3, 4, 5 -> 1, 3, 0, 2.
        {4, 6, {{2}, {0}, {3}, {1}, {0, 2}, {}}},
        // T = 8: row 5 at N = 0 -> evens; row 4 at N = 2 -> {1, 5}; rows 3-0 at N = 6-9 -> 3, 7, 0, 4.
        {8, 7, {{4}, {0}, {7}, {3}, {1, 5}, {0, 2, 4, 6}, {}}},
    };
    for (const Case& c : cases) {
        SFieldTable t;
        ASSERT_TRUE(calc.CalFieldTable(0x10, c.T, c.g, 1e9f, 1.0f, t));
        for (int r = 0; r < c.g; ++r)
            EXPECT_EQ(Fields(t, r), c.rows[size_t(r)]) << "T " << c.T << " row " << r;
        const int top = c.g - 1;
        EXPECT_EQ(t.rows[top].n, c.T);
        for (int s = c.T; s < 2 * c.T; ++s) EXPECT_EQ(t.rows[top].flags[s], 1);
    }
}

TEST(ScanCalculator, BalancedSixteenFieldsTakesFromTheTopRows) {
    CScanCalculator calc;
    SFieldTable t;
    // Top rows 35, 18, 16, 16, 8: 93 pieces (remainder 13), 21 above 16: 8 are taken.
    ASSERT_TRUE(calc.CalFieldTable(0x12, 16, 16, 32768, 35, t));
    EXPECT_EQ(t.rows[15].n, 27);
    EXPECT_EQ(t.rows[14].n, 18);
    for (int r = 0; r <= 10; ++r) EXPECT_EQ(t.rows[r].n, 1) << r;

    // Top rows 21, 16, 16, 16, 8: remainder 13 but only 5 above 16: rows 7-10 get 2, 2, 4, 4.
    ASSERT_TRUE(calc.CalFieldTable(0x12, 16, 16, 32768, 21, t));
    EXPECT_EQ(t.rows[15].n, 21);
    int low = 0;
    for (int r = 0; r <= 11; ++r) low += t.rows[r].n;
    EXPECT_EQ(low, 8 + 7 + 2 + 2 + 4 + 4);
}

TEST(ScanCalculator, FrameTimeOfATwoFieldTable) {
    CScanCalculator calc;
    SFieldTable t;
    // g = 2, T = 2: e = 3 > g, so both rows sit in one field each; m = 100.
    const float ft = calc.CalFrameTimeByFieldTable(2, 2, 100, 4, 2, 0, 4, 0, &t);
    // Pieces 100 -> 104 (carry -4), 200; t = 64; p = 2, S = 304; w = 8*2*7 + 304 + 96.
    EXPECT_FLOAT_EQ(t.rows[0].lengths[0], 104);
    EXPECT_FLOAT_EQ(t.rows[1].lengths[1], 200);
    EXPECT_FLOAT_EQ(ft, 2080 + 2 * 4 * 32 + 4 * (144 + (112 + 304 + 96)));
}

TEST(ScanCalculator, TooManyPiecesLeaveTheTableAlone) {
    CScanCalculator calc;
    SFieldTable t;
    t.rowCount = 16;
    t.fieldCount = 16;
    for (int r = 0; r < 15; ++r) {
        t.rows[r].n = 16;
        for (int f = 0; f < 16; ++f) t.rows[r].flags[f] = 1;
    }
    t.rows[15].n = 1;
    t.rows[15].flags[0] = 1;  // 241 pieces
    SScanTable scan;
    scan.lineCount = 9;
    const SScanTable before = scan;
    EXPECT_FALSE(calc.FieldTableToScanTable(&scan, t));
    EXPECT_EQ(scan, before);

    for (int f = 0; f < 10; ++f) t.rows[14].flags[f] = 0;  // 231 pieces
    EXPECT_FALSE(calc.FieldTableToScanTable(&scan, t));
    t.rows[14].flags[10] = 0;  // 230
    EXPECT_TRUE(calc.FieldTableToScanTable(&scan, t));
    EXPECT_EQ(scan.fieldCount, 16);
    EXPECT_EQ(scan.FieldFirst(0), 0);
    EXPECT_EQ(scan.FieldLast(15), 229);
    EXPECT_EQ(scan.EntryBit(0), 15);  // rows are written from the top bit down
}

TEST(ScanCalculator, NormalTableWithThreeFieldsKeepsOnlyTheScanLines) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod(0x20);  // T = 3
    SScanTable scan;
    memset(static_cast<void*>(&scan), 0xAB, sizeof scan);
    set.CalScanTalbeDefault(scan);
    EXPECT_TRUE(AllZero(scan.entries, sizeof scan.entries));
    EXPECT_EQ(scan.fieldCount, 0);
    EXPECT_TRUE(AllZero(scan.fieldRanges, sizeof scan.fieldRanges));
    EXPECT_EQ(scan.lineCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scan.lineOrder[i], i);
}

TEST(ScanCalculator, NormalTableAndScanStyles) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod(0x10);  // two fields
    SScanTable scan;
    set.CalScanTalbeDefault(scan);
    EXPECT_EQ(scan.fieldCount, 2);
    // Every grey bit appears, and the ranges tile the entries.
    EXPECT_EQ(scan.FieldFirst(0), 0);
    EXPECT_EQ(scan.FieldFirst(1), scan.FieldLast(0) + 1);
    std::vector<int> seen(12);
    for (int k = 0; k <= scan.FieldLast(1); ++k) seen[scan.EntryBit(k)]++;
    for (int b = 0; b < 12; ++b) EXPECT_GE(seen[size_t(b)], 1) << b;
    // By hand: m = 8, t = 64 x 8 x 8 = 4096, threshold 10 (8 x 1024 > 1.1 t),
    // e = min(11, 10) = 10: bits 0-9 alternate fields 0 and 1, bits 10 and 11
    // are halved over both; rows are written from bit 11 down, durations / 8.
    const int want[14][2] = {{11, 1024}, {10, 512}, {8, 256}, {6, 64},  {4, 16}, {2, 4}, {0, 1},
                             {11, 1024}, {10, 512}, {9, 512}, {7, 128}, {5, 32}, {3, 8}, {1, 2}};
    EXPECT_EQ(scan.FieldLast(0), 6);
    EXPECT_EQ(scan.FieldLast(1), 13);
    for (int k = 0; k < 14; ++k) {
        EXPECT_EQ(scan.EntryBit(k), want[k][0]) << k;
        EXPECT_EQ(scan.EntryDuration(k), uint32_t(want[k][1])) << k;
    }
    EXPECT_EQ(scan.entries[4 * 7 + 2], 0x04);  // 1024 high byte first
    EXPECT_TRUE(AllZero(scan.entries + 4 * 14, sizeof scan.entries - 4 * 14));

    g.HR_SetScanStyle(2);
    set.CalScanTalbeDefault(scan);
    EXPECT_EQ(scan.lineCount, 32);
    const uint8_t mirrored[32] = {0,  1,  2,  3,  4,  5,  6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                  15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,  4,  3,  2,  1,  0};
    EXPECT_EQ(0, memcmp(scan.lineOrder, mirrored, 32));

    g.HR_SetScanStyle(1);
    g.SetScanMode(6);
    set.CalScanTalbeDefault(scan);
    EXPECT_EQ(scan.lineCount, 6);
    const uint8_t interlaced[6] = {0, 2, 4, 1, 3, 5};
    EXPECT_EQ(0, memcmp(scan.lineOrder, interlaced, 6));

    // 1/40: the even lines take places 0-19, the odd ones 20-39; no line or
    // place above 31 is written, so places 16-19 (lines 32-38) keep their bytes.
    g.SetScanMode(40);
    memset(scan.lineOrder, 0xEE, sizeof scan.lineOrder);
    set.CalScanTalbeDefault(scan);
    EXPECT_EQ(scan.lineCount, 40);
    for (int p = 0; p < 16; ++p) EXPECT_EQ(scan.lineOrder[p], 2 * p) << p;
    for (int p = 16; p < 20; ++p) EXPECT_EQ(scan.lineOrder[p], 0xEE) << p;
    for (int p = 20; p < 32; ++p) EXPECT_EQ(scan.lineOrder[p], 2 * (p - 20) + 1) << p;
}

TEST(ScanCalculator, MultiRefreshTable) {
    CHWParamReceiver set;
    // Defaults: transfer 512 cycles at clock 8: q = 64, n = 6; g = 12, b = 2: c = 10.
    SScanTable scan;
    set.CalScanTalbeStyle3(scan);
    EXPECT_EQ(scan.fieldCount, 8);
    EXPECT_EQ(scan.FieldFirst(0), 0);
    EXPECT_EQ(scan.FieldLast(0), 8);
    EXPECT_EQ(scan.FieldFirst(1), 9);
    EXPECT_EQ(scan.FieldLast(1), 9);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(scan.EntryBit(k), k);
        EXPECT_EQ(scan.EntryDuration(k), 8u << k);  // unit = 64 / 8
    }
    const int bits[] = {10, 10, 11, 11, 11, 11};
    for (int f = 2; f < 8; ++f) {
        EXPECT_EQ(scan.FieldFirst(f), 8 + f);
        EXPECT_EQ(scan.FieldLast(f), 8 + f);
        EXPECT_EQ(scan.EntryBit(8 + f), bits[f - 2]);
        EXPECT_EQ(scan.EntryDuration(8 + f), scan.EntryDuration(9));
    }

    // One extra bit (n = 6): the field count is 2^(g - c + 1) to the nearest
    // integer, where c = 6 whenever g is 7 or less.
    struct Case {
        int grey;
        int fields;
    } cases[] = {{12, 4}, {7, 4}, {6, 2}, {5, 1}, {4, 1}, {3, 0}, {2, 0}};
    for (const Case& c : cases) {
        set.GetParamGeneral()->SetGrayLevel(uint8_t(c.grey));
        set.CalScanTalbeStyle5(scan);
        EXPECT_EQ(scan.fieldCount, c.fields) << "grey " << c.grey;
    }
}

TEST(ScanCalculator, RearrangedMultiRefreshTablePairsDimAndBrightPieces) {
    CHWParamReceiver set;
    SScanTable scan;
    set.CalScanTalbeStyle4(scan);
    EXPECT_EQ(scan.fieldCount, 8);
    EXPECT_EQ(Bits(scan, 16), (std::vector<int>{8, 1, 11, 6, 9, 3, 11, 4, 10, 5, 11, 2, 10, 7, 11, 0}));
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(scan.FieldFirst(f), 2 * f);
        EXPECT_EQ(scan.FieldLast(f), 2 * f + 1);
    }
    EXPECT_EQ(scan.EntryDuration(2), 4096u);  // a copy of bit 9's duration

    // The source is left holding the forward arrangement.
    SScanTable a, b;
    set.CalMultiRefreshScanTalbe(a, 2);
    set.RearraneScanTalbe(a, b);
    EXPECT_EQ(Bits(a, 16), (std::vector<int>{0, 11, 7, 10, 2, 11, 5, 10, 4, 11, 3, 9, 6, 11, 1, 8}));

    // Three extra bits: c = 9, 23 entries (odd): the 12 longest take the even
    // places from 0, the even entries 0-10 places 1, 5, ..., the odd ones 9-1
    // places 3, 7, ...; every bit of 7 or more closes a field; then reversed.
    set.CalScanTalbeStyle2(scan);
    EXPECT_EQ(scan.fieldCount, 16);
    EXPECT_EQ(Bits(scan, 23), (std::vector<int>{10, 9, 11, 1, 10, 8, 11, 3, 10, 6, 11, 5,
                                                10, 4, 11, 7, 11, 2, 11, 9, 11, 0, 11}));
    const int ranges[16][2] = {{0, 0},   {1, 1},   {2, 3},   {4, 4},   {5, 5},   {6, 7},
                               {8, 9},   {10, 11}, {12, 13}, {14, 14}, {15, 15}, {16, 17},
                               {18, 18}, {19, 19}, {20, 21}, {22, 22}};
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(scan.FieldFirst(f), ranges[f][0]) << f;
        EXPECT_EQ(scan.FieldLast(f), ranges[f][1]) << f;
    }
}

TEST(ScanCalculator, MultiTableAt240HzNeedsRoomForTheMinimumOE) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SScanTable scan;
    scan.lineCount = 5;
    set.CalScanTalbeMulti(scan, 1);  // below 2: untouched
    EXPECT_EQ(scan.lineCount, 5);
    // 1/8 scan: 240 Hz with 4 fields allows a bit-0 time of about 107.
    g.SetScanMode(8);
    set.CalScanTalbeMulti(scan, 4);  // minimum OE 8 x 64 = 512: too long
    EXPECT_EQ(scan.fieldCount, 0);
    g.Set8nsOeEnable(1);  // minimum OE 8: 8 x 8 = 64 fits
    set.CalScanTalbeMulti(scan, 4);
    EXPECT_EQ(scan.fieldCount, 4);
    EXPECT_EQ(scan.lineCount, 5);    // scan lines are not this table's business
    set.CalScanTalbeMulti(scan, 3);  // no placement for 3 fields
    EXPECT_EQ(scan.fieldCount, 0);
}

TEST(ScanCalculator, MinimumOEForARefreshRate) {
    CScanCalculator calc;
    const float m = calc.CalMinOEForRefresh(240, 4, 0, 12, 64, 8, 0, 16);
    ASSERT_GT(m, 0.0f);
    const float target = calc.CalTargetFrameTime(240, 64);
    EXPECT_LE(calc.CalFrameTimeByFieldTable(4, 12, m, 64, 8, 0, 16, 0, nullptr), target + 1);
    EXPECT_GT(calc.CalFrameTimeByFieldTable(4, 12, m + 1.0f, 64, 8, 0, 16, 0, nullptr), target - 1);
    EXPECT_FLOAT_EQ(calc.CalTargetFrameTime(0, 64), 16666579.0f);
    EXPECT_FLOAT_EQ(calc.CalTargetFrameTime(50, 100), 1e9f / 50 * (1 - 0.08f) - 88);
}
