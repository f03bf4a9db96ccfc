#include <gtest/gtest.h>

#include <cmath>

#include "zk4common/HWParamReceiver.h"

TEST(RcvTiming, TransferTimeOfOneScanLine) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(set.GetTranTime(), 8 * 64);  // 4 modules x 16 pixels per line, clock 8
    g.SetChipType(2);                      // serial RGB: three times the data
    EXPECT_EQ(set.GetTranTime(), 8 * 192);
    g.SetSplitMethod(5);
    EXPECT_EQ(set.GetTranTime(), 8 * 48);
}

TEST(RcvTiming, NormalChipRefreshByHand) {
    CHWParamReceiver set;
    // Unit 8 (minimum OE 64), line time f = 64 x 8 = 512: bits 0-5 are raised to 512.
    double R = 0, B = 0;
    ASSERT_EQ(set.GetOneRefreshTimeNormalScanNoBlank(R, B), S_OK);
    EXPECT_DOUBLE_EQ(R, 16.0 * (6 * 512 + 512 + 1024 + 2048 + 4096 + 8192 + 16384));
    EXPECT_DOUBLE_EQ(B, 16.0 * (504 + 496 + 480 + 448 + 384 + 256));
    float duty = 0;
    EXPECT_EQ(set.CalRefreshFreq(&duty), 221);  // 1.25e8 / 565248
    EXPECT_NEAR(duty, (565248.0 - 41088.0) / 565248.0, 1e-6);
    EXPECT_EQ(set.GetOneFrameTime(1, 0), (7 * 64 + 128 + 256 + 512 + 1024 + 2048) * 16 * 8 * 8);
}

TEST(RcvTiming, RefreshPathsByChip) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();

    // A PWM chip with no accurate form: base clock over the grey clock.
    g.SetChipType(19);
    g.SetSerialClockFrequency(4);
    float duty = 0;
    EXPECT_EQ(set.CalRefreshFreq(&duty), 1907);
    EXPECT_FLOAT_EQ(duty, 1.0f);
    // The own grey clock in the register image wins over the serial clock.
    SChipCustom c;
    c.bytes[0] = 0x80;
    c.bytes[1] = 8;
    g.SetChipCustom(c);
    EXPECT_EQ(set.GetOwnClock(), 8);
    EXPECT_EQ(set.CalRefreshFreq(nullptr), 953);

    // MBI5042 family: scan lines x own clock x 1025, rounded down to a multiple of 60.
    g.SetChipType(16);
    EXPECT_EQ(set.CalRefreshFreq(nullptr), 900);  // 1.25e8 / 131200 = 953
    g.SetChipType(18);
    c.bytes[3] = 0x40;  // half-length cycles
    g.SetChipCustom(c);
    EXPECT_EQ(set.CalRefreshFreq(nullptr), 1860);  // 1.25e8 / 65664 = 1904

    // The other accurate forms, rates lowered to multiples of 60; the SCL8060
    // runs on the serial clock (5), the others on their own clock (8).
    g.SetSerialClockFrequency(5);
    struct Accurate {
        uint8_t chip;
        uint8_t byte2;
        uint8_t byte3;
        int rate;
    } accurate[] = {
        {21, 0, 0, 1500},     // SCL8060: 16 x 5 x 1025 = 82000 -> 1524
        {30, 0, 0x10, 3780},  // SUM2030: 16 x 8 x 1025 / 2^2 = 32800 -> 3811
        {20, 1, 0, 7620},     // MY9268, short cycle: 8 x 16 x 128 = 16384 -> 7629
        {20, 0, 0, 1860},     // long cycle: x 512 = 65536 -> 1907
    };
    for (const Accurate& a : accurate) {
        g.SetChipType(a.chip);
        c = SChipCustom{};
        c.bytes[0] = 0x80;
        c.bytes[1] = 8;
        c.bytes[2] = a.byte2;
        c.bytes[3] = a.byte3;
        g.SetChipCustom(c);
        EXPECT_EQ(set.CalRefreshFreq(&duty), a.rate) << int(a.chip);
        EXPECT_FLOAT_EQ(duty, 1.0f);
    }

    // A lamp chip takes the frame-time path: grey 8, clock at least 32.
    g.SetChipType(32);
    g.SetChipCustom(SChipCustom{});
    g.SetSerialClockFrequency(8);
    EXPECT_EQ(set.GetOneFrameTime(1, 0), (7 * 64 + 128) * 16 * 32 * 8);
    EXPECT_EQ(set.CalRefreshFreq(nullptr), 423);

    // High refresh on an ordinary chip: fields x base refresh.
    g.SetChipType(0);
    g.SetScanMethod(0x31);
    g.HR_SetBaseRefresh(120);
    EXPECT_EQ(set.CalRefreshFreq(&duty), 480);
    EXPECT_GT(duty, 0.0f);
    EXPECT_LE(duty, 1.0f);
}

TEST(RcvTiming, LockingToTheSourceRate) {
    CHWParamReceiver set;
    int total = 0, count = 0, delta = 0, rest = 0;
    float duty = 0;
    // R = 565248 cycles, B = 41088; at 60 Hz the frame holds 2083333 cycles: 3 refreshes.
    ASSERT_EQ(set.CalDeltaEx(60, total, count, delta, rest, duty), S_OK);
    EXPECT_EQ(total, 2083333);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(delta, 7814);
    EXPECT_EQ(rest, 364147);
    EXPECT_NEAR(duty, (565248.0 - 41088.0) * 3 / (1.25e8 / 60), 1e-6);

    // A source faster than one refresh cannot be locked to.
    EXPECT_EQ(set.CalDeltaEx(1000, total, count, delta, rest, duty), E_FAIL);
    EXPECT_EQ(set.CalDeltaEx(0, total, count, delta, rest, duty), E_FAIL);

    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetIsSyncToSource(1);
    float d = 0;
    // Synchronised: source rate x refreshes per frame (the refresh now carries one line time more).
    EXPECT_EQ(set.CalRefreshFreqForAccurate(&d), 180);

    // High refresh with the 2 top grey bits in 2 and 4 copies (m = 4):
    // R = 16 x (10 x 512 + 2 x 512 + 4 x 512) + 512 = 131584, and 18 refreshes
    // fit a 50.02 Hz frame. The rate is 50.02 x 18 = 900.36 -> 900, then x 4.
    g.SetScanMethod(0x21);
    g.SetSourceFreq(50.02f);
    EXPECT_EQ(set.CalRefreshFreqForAccurate(&d), 3600);
    // Not locked: R = 131072 and the raised bits 0-9 idle 16 x (5120 - 1023);
    // the rate is 1.25e8 / R x 4 = 3814.7.
    g.SetIsSyncToSource(0);
    EXPECT_EQ(set.CalRefreshFreqForAccurate(&d), 3815);
    EXPECT_NEAR(d, (131072.0 - 16 * 4097) / 131072.0, 1e-6);
    g.SetScanMethod(0);
    g.SetSourceFreq(60);
    g.SetScanMethod_Low(2);
    EXPECT_EQ(set.CalDeltaEx(60, total, count, delta, rest, duty), E_FAIL);
    g.SetChipType(40);  // no refresh-time form for this chip
    g.SetScanMethod_Low(0);
    EXPECT_EQ(set.CalDeltaEx(60, total, count, delta, rest, duty), E_FAIL);
}

TEST(RcvTiming, SpareTimePerSegment) {
    CHWParamReceiver set;
    // h = 64 x 8 = 512: bits 0-9 (1 .. 512) read 512, bits 10 and 11 their own length.
    const double l = 10 * 512 + 1024 + 2048;
    const double r = (1.25e8 / 60 - l * 16) / 16 / 12;
    EXPECT_EQ(set.CalDelta(60), int(std::floor(r)) - 36);
    EXPECT_EQ(set.CalDelta(0), 0);
    EXPECT_EQ(set.CalDelta(100000), 0);  // no spare time at all
}

TEST(RcvTiming, AddedCloseTime) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod(0x31);
    g.HR_SetBaseRefresh(60);
    EXPECT_EQ(set.GetAddCloseTime(), 0);
    // 4 fields, fixed placement: 36 pieces of at least the line time 4096:
    // w = 2080 + 4 x 16 x 32 + 16 x (4 x 72 + 8 x 36 x 13 + 36 x 4096 + 48 x 36)
    // = 2455584; at 240 Hz P = 1e9 / 240 - 88, and (P - w) / 64 / 8 = 3341.8.
    g.HR_SetBaseRefresh(240);
    EXPECT_EQ(set.GetAddCloseTime(), 3342);
    g.SetScanMethod(0x30);  // not high refresh
    g.HR_SetBaseRefresh(240);
    EXPECT_EQ(set.GetAddCloseTime(), 0);
}

TEST(RcvTiming, ClockCheckOf5052And5050) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(set.Check5052_5050_CLK_Valid(), 0);  // not a 5042-series chip
    g.SetChipType(17);
    struct Case {
        int serialClock;
        int ownClock;
        int grey;
        int want;
    } cases[] = {
        {8, 4, 12, 0},         // 8 x (17 x 64 + 99) = 9496 <= 4 x 65536; 4096 x 4 small
        {64, 1, 12, 0 - 1},    // 75968 > 65536
        {8, 300, 16, -2},      // 65536 x 300 > 1e9 / 60
        {20000, 255, 16, -3},  // both
    };
    for (const Case& c : cases) {
        g.SetSerialClockFrequency(uint16_t(c.serialClock));
        SChipCustom cc;
        cc.bytes[0] = uint8_t(0x80 | c.ownClock >> 8);
        cc.bytes[1] = uint8_t(c.ownClock);
        g.SetChipCustom(cc);
        g.SetGrayLevel(uint8_t(c.grey));
        EXPECT_EQ(set.Check5052_5050_CLK_Valid(), c.want) << c.serialClock << " " << c.ownClock;
    }
}

TEST(RcvTiming, SuitableLightIncrement) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetChipType(32);  // frame-time path: 100 Hz needs at most 2441 cycles per line of bits
    g.SetLuminanceLevelInc(3);
    EXPECT_EQ(set.CalSuitableLightInc(5000), 9);
    EXPECT_EQ(set.CalMaxLightInc(), 9);
    EXPECT_EQ(set.CalSuitableLightInc(5), 5);
    EXPECT_EQ(g.GetLuminanceLevelInc(), 3);  // restored
    g.SetScanMode(255);
    g.SetSerialClockFrequency(4000);
    EXPECT_EQ(set.CalSuitableLightInc(50), 1);  // never below 1
    EXPECT_EQ(set.CalSuitableLightInc(-3), 1);
}

TEST(RcvTiming, ChangeBrightLowersTheGreyDepthUntilTheStepFits) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // Frame-time path: 100 Hz allows 9765 cycles of bits per line; a step of
    // 64 (the card width) needs 64 x (2^grey - 1), so grey 7 at most.
    g.SetChipType(40);
    set.ChangeBrightToMax();
    EXPECT_EQ(g.GetGrayLevel(), 7);
    EXPECT_EQ(g.GetLuminanceLevelInc(), 64);
    set.ChangeBrightToHalf();  // already above half: only the step is set
    EXPECT_EQ(g.GetGrayLevel(), 7);
    EXPECT_EQ(g.GetLuminanceLevelInc(), 32);

    g.SetLineDir(9);
    g.SetLuminanceLevelInc(5);
    set.ChangeBrightToMax();  // no line direction: goal 0, nothing changes
    EXPECT_EQ(g.GetGrayLevel(), 7);
    EXPECT_EQ(g.GetLuminanceLevelInc(), 5);
}

TEST(RcvTiming, HighRefreshFigures) {
    CHWParamReceiver set;
    // 12 pieces of the line time 64 x 8 x 8 = 4096.
    EXPECT_EQ(set.HR_GetMaxBaseRefresh(), int(1e9 / (12 * 4096.0)));
    const int multi = set.HR_GetMaxBaseRefreshForMulti(8);
    EXPECT_GT(multi, 0);
    EXPECT_GT(set.HR_GetMaxBaseRefreshForMulti(4), multi);  // shorter bits refresh faster
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod(0x21);  // three fields: no placement
    EXPECT_EQ(set.HR_GetMaxBaseRefreshForMulti(8), 0);
    g.SetSerialClockFrequency(0);
    EXPECT_EQ(set.HR_GetMaxBaseRefresh(), 0);
}
