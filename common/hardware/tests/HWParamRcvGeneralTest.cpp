#include <gtest/gtest.h>

#include <memory>

#include "zk4common/HWParamReceiver.h"

namespace {

void SetModule(CHWParamRcvGeneral& g, int w, int h) {
    SModuleInfo m = g.GetModuleInfo();
    m.width = uint8_t(w);
    m.height = uint8_t(h);
    g.SetModuleInfo(m);
}

void MarkVoid(SVoidPointInfo& v, int j) {
    v.map[j / 4] |= uint8_t(2 << (2 * (j % 4)));
}

}  // namespace

TEST(HWParamRcvGeneral, ScanModeKeepsTheCustomTableInStep) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMode(8);
    EXPECT_EQ(g.GetCustomScanTable()->lineCount, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g.GetCustomScanTable()->lineOrder[i], i);
    g.SetScanMode(40);  // order positions stop at 32
    EXPECT_EQ(g.GetCustomScanTable()->lineCount, 40);
    EXPECT_EQ(g.GetCustomScanTable()->lineOrder[31], 31);
}

TEST(HWParamRcvGeneral, ResetRestoresDefaultsAndFollowsThe8nsOption) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(g.GetLuminanceLevelInc(), 1);
    g.SetChipType(20);
    g.SetGamma(1.0f);
    g.Set8nsOeEnable(1);
    g.GetDataSwap()[0] = 9;
    g.Reset();
    EXPECT_EQ(g.GetLuminanceLevelInc(), 8);  // the OE unit as the option stood
    EXPECT_EQ(g.Is8nsOeEnableInner(), 0);
    EXPECT_EQ(g.GetChipType(), 0);
    EXPECT_FLOAT_EQ(g.GetGamma(), 2.8f);
    EXPECT_EQ(g.GetDataSwap()[0], 0);
    EXPECT_EQ(g.GetDataSwapEx64()[31], 63);
    EXPECT_EQ(g.GetScanMode(), 16);
    EXPECT_EQ(g.GetHWParamReceiver(), &set);
}

TEST(HWParamRcvGeneral, SerialClockChangeResetsTheDutyRatio) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetDutyRatioHighStart(1);
    g.SetSerialClockFrequency(8);  // unchanged clock: nothing moves
    EXPECT_EQ(g.GetDutyRatioHighStart(), 1);
    g.SetSerialClockFrequency(13);
    EXPECT_EQ(g.GetDutyRatioHighStart(), 6);
    EXPECT_EQ(g.GetDutyRatioHighEnd(), 13);
}

TEST(HWParamRcvGeneral, GreyCompensationNibbles) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetGrayCompensation(0, 3);
    g.SetGrayCompensation(1, 5);
    g.SetGrayCompensation(15, 20);
    g.SetGrayCompensation(16, 7);
    g.SetGrayCompensation(-1, 7);
    EXPECT_EQ(g.GetGrayCompensation(0), 3);
    EXPECT_EQ(g.GetGrayCompensation(1), 5);
    EXPECT_EQ(g.GetGrayCompensation(15), 15);
    EXPECT_EQ(g.GetGrayCompensation(16), 0);
    EXPECT_EQ(g.GetGrayCompensation()[0], 0x53);
    EXPECT_EQ(g.GetGrayCompensation()[7], 0xF0);
}

TEST(HWParamRcvGeneral, SourceFrequencyAndFrameRefreshCount) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMethod_Low(1);  // high refresh on an ordinary chip
    ASSERT_TRUE(g.IsHighRefreshValid());
    EXPECT_EQ(g.HR_GetFrameRefreshCount(), 3);  // 180 / 60
    g.SetSourceFreq(0);
    EXPECT_FLOAT_EQ(g.GetSourceFreq(), 60.0f);
    EXPECT_EQ(g.HR_GetFrameRefreshCount(), 0);
    g.SetChipType(16);
    EXPECT_FALSE(g.IsHighRefreshValid());
}

TEST(HWParamRcvGeneral, MinimumOEAndScanningPWMLimits) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(g.GetMinOE(), 8 * 1 * 8);  // clock x increment x 8
    g.SetLuminanceLevelInc(3);
    g.Set8nsOeEnable(1);
    EXPECT_EQ(g.GetMinOE(), 3 * 8);
    g.Set8nsOeEnable(0);
    g.SetChipType(32);  // a lamp chip reads clock 8 as 32
    EXPECT_EQ(g.GetMinOE(), 32 * 3 * 8);
    g.SetChipType(0);
    g.SetScanMethod_Low(1);
    g.HR_SetMinOE(8.9f);
    EXPECT_EQ(g.GetMinOE(), 8);  // high refresh: its own minimum, truncated

    // MBI5050 at 1/16, clock 8: 1e9 / 60 / ((16 x 256 + 16) x 8 x 8 x 1.09) = 58.1 chips.
    g.SetScanMethod(0);
    EXPECT_EQ(g.GetScanPWMMaxChipCount(60), -1);  // not a scanning PWM chip
    g.SetChipType(17);
    EXPECT_EQ(g.GetScanPWMMaxChipCount(60), 58);
    EXPECT_EQ(g.GetScanPWMMaxChipCount(0), -1);
    // A 32 x 16 module: 32 pixels per scan line, one module wide, two high.
    SetModule(g, 32, 16);
    EXPECT_EQ(g.GetScanPWMMaxLen(60), 58 * 16 / 1);
    g.SetLineDir(2);
    EXPECT_EQ(g.GetScanPWMMaxLen(60), 58 * 16 / 2);
    g.SetChipType(16);
    EXPECT_EQ(g.GetScanPWMMaxLen(60), -1);
}

TEST(HWParamRcvGeneral, DerivedFiguresSurviveZeroSizes) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMode(0);
    EXPECT_EQ(g.GetOneScanLen(), 0);
    EXPECT_EQ(g.GetPixelRoutingStepCount(), 0);
    g.ResetSeqAndGama();  // no division by the scan mode
    std::vector<SChipPointsInfo> chips;
    EXPECT_EQ(g.GetChipPointInfos(chips), E_FAIL);
    EXPECT_EQ(g.RealPointToVoidPoint(3), 3);  // map mode off: identity
    SVoidPointInfo v;
    v.mode = 2;
    g.SetVoidPointInfo(v);
    EXPECT_EQ(g.RealPointToVoidPoint(3), -1);
    EXPECT_EQ(g.VoidPointToRealPoint(3), -1);

    g.SetScanMode(8);
    SetModule(g, 0, 16);
    EXPECT_EQ(g.GetModuleInputCount(), 1);
    std::vector<SMoudleBlockInfo> blocks;
    EXPECT_EQ(g.GetLogicalMoudleBlockInfo(blocks, 64, 64), E_FAIL);
    SetModule(g, 16, 16);
    EXPECT_EQ(g.GetLogicalMoudleBlockInfo(blocks, 0, 64), E_FAIL);
}

TEST(HWParamRcvGeneral, DerivedByteFields) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(g.GetColorSwap(), 2 | 1 << 2 | 0 << 4 | 3 << 6);
    g.SetColorSource(4, 1, 2, 3);  // 4 is no channel
    EXPECT_EQ(g.GetColorSwap(), 1 | 2 << 2 | 3 << 4);
    EXPECT_EQ(g.GetOutputCount(), 16);
    g.SetOutputExtend(1);
    EXPECT_EQ(g.GetOutputCount(), 32);
    g.SetOutputExtend(0);
    g.SetBCDAsClock(2);
    EXPECT_EQ(g.GetOutputCount(), 64);
    EXPECT_EQ(g.GetSpMoudleSetting(), 0);
    g.SetIsSpecialMoudle(1);
    EXPECT_EQ(g.GetSpMoudleSetting(), 0x80);
    g.SetSPMLinePerOutput(1);
    EXPECT_EQ(g.GetSpMoudleSetting(), 0x81);
    g.SetScanMethod(0x21);
    EXPECT_EQ(g.HR_GetHighRefreshStyle() & 0x20, 0x20);
    g.SetScanMethod(0x20);
    EXPECT_EQ(g.HR_GetHighRefreshStyle() & 0x20, 0);
}

TEST(HWParamRcvGeneral, PixelSequenceAndOneScanLength) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // 16 x 16 at 1/16: 16 pixels per line, natural order.
    EXPECT_EQ(g.GetOneScanLen(), 16);
    EXPECT_EQ(g.GetPixelRoutingStepCount(), 31);
    EXPECT_EQ(*g.GetPixelSequence(37), (SPixelSequence{2, 5}));
    EXPECT_EQ(g.GetPixelSequence(4096), nullptr);
    g.SetPixelSequence(4096, {1, 1});  // ignored, no write past the table
    g.SetPixelSequence(3, {7, 9});
    EXPECT_EQ(*g.GetPixelSequence(3), (SPixelSequence{7, 9}));

    // A smaller module renumbers only its own pixels: the pixel-sequence pack
    // still carries the rest of its 256-entry group as it stood.
    SetModule(g, 8, 8);
    g.ResetSeqAndGama();
    EXPECT_EQ(*g.GetPixelSequence(3), (SPixelSequence{0, 3}));
    EXPECT_EQ(*g.GetPixelSequence(37), (SPixelSequence{9, 1}));
    EXPECT_EQ(*g.GetPixelSequence(200), (SPixelSequence{12, 8}));
}

TEST(HWParamRcvGeneral, VoidPointMapping) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // L = 4 (2 x 2 module, 1/1 scan), V = 2, points 1 and 3 void.
    SetModule(g, 2, 2);
    g.SetScanMode(1);
    SModuleInfo m = g.GetModuleInfo();
    m.voidPointCount = 2;
    g.SetModuleInfo(m);
    SVoidPointInfo v;
    v.mode = 2;
    MarkVoid(v, 1);
    MarkVoid(v, 3);
    g.SetVoidPointInfo(v);
    EXPECT_EQ(g.RealPointToVoidPoint(0), 0);
    EXPECT_EQ(g.RealPointToVoidPoint(1), 2);
    EXPECT_EQ(g.RealPointToVoidPoint(5), 6 + 2);
    EXPECT_EQ(g.VoidPointToRealPoint(2), 1);
    EXPECT_EQ(g.VoidPointToRealPoint(6 + 2), 1 + 4);
    EXPECT_EQ(g.VoidPointToRealPoint(4095), 1 + 682 * 4);  // 4095 = 682 x 6 + 3
}

TEST(HWParamRcvGeneral, ChipPointsPutTheLastChipOfTheChainFirst) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMode(8);
    g.ResetSeqAndGama();  // 32 pixels per line: two 16-output chips
    std::vector<SChipPointsInfo> chips;
    ASSERT_EQ(g.GetChipPointInfos(chips), S_OK);
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[0].count, 128);
    EXPECT_EQ(chips[1].count, 128);
    // Pixel 16 (position 16 of line 0, module point (0, 1)) is the first on
    // chip 1, which is stored first.
    EXPECT_EQ(chips[0].points[0][0], 0);
    EXPECT_EQ(chips[0].points[0][1], 1);
    EXPECT_EQ(chips[0].points[1][0], 1);
    EXPECT_EQ(chips[1].points[0][0], 0);
    EXPECT_EQ(chips[1].points[0][1], 0);

    // A routing that names a position beyond the chain is refused, not written past the array.
    g.SetPixelSequence(0, {0, 40});
    EXPECT_EQ(g.GetChipPointInfos(chips), E_INVALIDARG);
    EXPECT_TRUE(chips.empty());
}

TEST(HWParamRcvGeneral, ModuleBlocksByLineDirectionAndSplit) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    std::vector<SMoudleBlockInfo> b;
    // 4 x 2 modules of 16 on a 64 x 32 card.
    ASSERT_EQ(g.GetLogicalMoudleBlockInfo(b, 64, 32), S_OK);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[5], (SMoudleBlockInfo{1, 2, 16, 16, 16, 16}));  // row 1, col 1: chain from the right

    g.SetSplitMethod(3);
    g.GetLogicalMoudleBlockInfo(b, 64, 32);
    EXPECT_EQ(b[0].output, 8);
    EXPECT_EQ(b[0].position, 1);
    EXPECT_EQ(b[3].output, 0);
    EXPECT_EQ(b[3].position, 1);

    g.SetSplitMethod(5);
    g.GetLogicalMoudleBlockInfo(b, 64, 32);
    EXPECT_EQ(b[4].output, 13);  // row 1, first quarter
    EXPECT_EQ(b[7].output, 1);

    g.SetSplitMethod(0);
    g.SetLineDir(3);
    g.GetLogicalMoudleBlockInfo(b, 64, 32);
    EXPECT_EQ(b[5].output, 1);
    EXPECT_EQ(b[5].position, 0);

    // Physical modules two columns wide keep only their first block.
    g.SetLineDir(2);
    g.SetRealMoudleWidth(32);
    EXPECT_EQ(g.GetModuleInputCount(), 2);
    g.GetPysicalMoudleBlockInfo(b, 64, 32);
    EXPECT_EQ(b[0].width, 16);
    EXPECT_EQ(b[1].width, 0);
    EXPECT_EQ(b[1].height, 0);

    // A swapped output comes out as its address.
    g.SetLineDir(1);
    g.GetDataSwap()[0] = 5;
    g.GetDataSwap()[5] = 0;
    g.GetLogicalMoudleBlockInfo(b, 64, 32);
    EXPECT_EQ(b[0].output, 5);
}

TEST(HWParamRcvGeneral, CardChipPointsFollowTheChains) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMode(8);
    g.ResetSeqAndGama();
    auto info = std::make_unique<SRcvChipPointsInfo>();
    ASSERT_EQ(g.GetCardChipPointInfos(32, 16, *info), S_OK);
    // One row of two modules on output 0, right-hand module first.
    ASSERT_EQ(info->outputs[0].size(), 4u);
    EXPECT_TRUE(info->outputs[1].empty());
    EXPECT_EQ(info->outputs[0][0].points[0][0], 16);  // module point (0, 1) of the block at x 16
    EXPECT_EQ(info->outputs[0][0].points[0][1], 1);
    EXPECT_EQ(info->outputs[0][2].points[0][0], 0);
    EXPECT_EQ(info->outputs[0][3].points[0][1], 0);
}

TEST(HWParamRcvGeneral, OutputAddressWithoutOwnerCountsOnlyUsedTables) {
    CHWParamReceiver set;
    CHWParamRcvGeneral loose(*set.GetParamGeneral());
    EXPECT_EQ(loose.FindOutputAddress(20), 255);  // the 32-output table is not in use
    loose.SetOutputExtend(1);
    EXPECT_EQ(loose.FindOutputAddress(20), 20);
    loose.GetDataSwapEx32()[3] = 2;
    EXPECT_FALSE(loose.IsSwapOneOneCorresponding());
    EXPECT_EQ(loose.FindOutputAddress(0), 255);
}
