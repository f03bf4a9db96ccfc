// Parameter sets come from cards and files: any byte may hold anything. Every
// calculation must answer without dividing by zero, overflowing or writing
// past a table, and the scan tables it fills must stay well formed.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "zk4common/HWParamReceiver.h"

namespace {

// The label and seed identify the failing case. The non-fatal check lets the remaining
// calculations still run for that seed.
void ExpectWellFormed(const SScanTable& t, const char* what, int seed) {
    EXPECT_LE(t.fieldCount, SScanTable::kMaxFields) << what << " seed " << seed;
}

// Values come from one generator, so adding, removing or reordering a draw changes what the later
// fields receive for a given seed. Small and boundary values are mixed with raw ones so that
// special cases turn up often.
void Randomise(CHWParamReceiver& set, std::mt19937& rng) {
    auto byte = [&] { return uint8_t(rng() & 0xFF); };
    // The list must not be empty, since its size is the divisor. A byte() or rng() inside the list
    // advances the generator even when another element is picked.
    auto pick = [&](std::initializer_list<int> v) { return *(v.begin() + rng() % v.size()); };
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m;
    m.width = pick({0, 1, 16, 32, byte()});
    m.height = pick({0, 1, 8, 16, byte()});
    m.voidPointCount = uint16_t(pick({0, 2, int(rng() & 0xFFFF)}));
    g.SetModuleInfo(m);
    g.SetChipType(
        uint8_t(pick({0, 2, 8, 16, 17, 18, 19, 20, 21, 23, 24, 25, 27, 28, 30, 32, 33, 34, 39, byte()})));
    g.SetScanMode(uint8_t(pick({0, 1, 8, 16, 32, byte()})));
    g.SetGrayLevel(uint8_t(pick({0, 1, 8, 12, 16, 17, byte()})));
    g.SetSerialClockFrequency(uint16_t(pick({0, 1, 8, int(rng() & 0xFFFF)})));
    g.SetScanMethod(byte());
    g.SetSplitMethod(uint8_t(pick({0, 1, 3, 5, byte()})));
    g.SetLineDir(pick({0, 1, 2, 3, -1, 7}));
    g.SetLuminanceLevelInc(uint16_t(pick({0, 1, 8, int(rng() & 0xFFFF)})));
    g.SetLuminanceLevelDec(uint16_t(pick({0, 3, int(rng() & 0xFFFF)})));
    g.Set8nsOeEnable(uint8_t(rng() & 1));
    g.SetIsSyncToSource(BOOL(rng() & 1));
    g.SetSourceFreq(float(pick({0, 50, 60, 1000})));
    g.HR_SetBaseRefresh(float(pick({0, 60, 240, 3840, 100000})));
    g.HR_SetMinOE(float(pick({0, 1, 8, 1000000})));
    g.HR_SetHighRefreshStyle(int32_t(rng() & 0x3F));
    g.HR_SetScanStyle(pick({0, 1, 2, 9}));
    g.SetRealMoudleWidth(byte());
    g.SetRealMoudleHeight(byte());
    g.SetBCDAsClock(uint8_t(rng() % 3));
    SChipCustom c;
    for (uint8_t& b : c.bytes) b = byte();
    g.SetChipCustom(c);
    SVoidPointInfo v;
    v.mode = pick({0, 1, 2});
    for (uint8_t& b : v.map) b = byte();
    g.SetVoidPointInfo(v);
    for (int i = 0; i < 64; ++i) g.SetPixelSequence(int(rng() % 4096), {byte(), uint16_t(rng() & 0xFFFF)});
    // The mask keeps each swap entry within 0 to 63.
    for (int i = 0; i < 16; ++i) g.GetDataSwap()[i] = byte() & 0x3F;

    CRcvLayout& l = *set.GetRcvLayOut();
    // The grid is sized before the loop, which takes its bound from GetTotalCount and addresses
    // regions by index.
    l.ChangeColRowCount(pick({0, 1, 3}), pick({1, 2}));
    for (int n = 0; n < l.GetTotalCount(); ++n) {
        l.SetRcvRegionWidth(n, pick({0, 1, 64, 512, 32767}), 1);
        l.SetRcvRegionHeight(n, pick({0, 1, 64, 512}), 1);
    }
}

}  // namespace

// Each seed gets a fresh set, so nothing carries over between seeds. Many results are dropped on
// purpose: those calls pass simply by returning.
TEST(RcvParamRobustness, EveryCalculationSurvivesArbitraryParameters) {
    for (int seed = 0; seed < 400; ++seed) {
        std::mt19937 rng{static_cast<uint32_t>(seed)};
        CHWParamReceiver set;
        Randomise(set, rng);
        CHWParamRcvGeneral& g = *set.GetParamGeneral();

        SScanTable t;
        set.CalScanTalbeDefault(t);
        ExpectWellFormed(t, "default", seed);
        // The requested count runs from 2 to 16, so it includes counts such as 3 that have no
        // field placement.
        set.CalScanTalbeMulti(t, 2 + int(rng() % 15));
        ExpectWellFormed(t, "multi", seed);
        set.CalScanTalbeStyle1(t);
        ExpectWellFormed(t, "style1", seed);
        set.CalScanTalbeStyle2(t);
        ExpectWellFormed(t, "style2", seed);
        set.CalScanTalbeStyle6(t);
        // Rearranging also modifies its source, so the style 6 table is copied and t is left to
        // receive the output.
        SScanTable source = t;
        set.RearraneScanTalbe(source, t);
        ExpectWellFormed(t, "rearranged", seed);

        // -1 marks a duty that was never written. NaN differs from -1, so it passes the guard
        // below and then fails the self-comparison.
        float duty = -1;
        const int rate = set.CalRefreshFreq(&duty);
        if (rate >= 0 && duty != -1) {
            EXPECT_TRUE(duty == duty) << "duty is NaN, seed " << seed;
        }
        set.CalRefreshFreqForAccurate(&duty);
        int total, count, delta, rest;
        set.CalDeltaEx(g.GetSourceFreq(), total, count, delta, rest, duty);
        set.CalDelta(int(g.GetSourceFreq()));
        set.GetAddCloseTime();
        set.HR_GetMaxBaseRefresh();
        set.HR_GetMaxBaseRefreshForMulti(int(rng() % 100));
        set.HR_GetMaxMinOEFromSegmentAndRefresh();
        set.Check5052_5050_CLK_Valid();
        set.GetOneFrameTime(int(rng() % 2000), int(rng() & 1));
        set.GetTranTime();
        set.IsValidSwapOneOneCorresponding();
        set.RoundAreaByModuleSize();

        g.GetScanPWMMaxLen(float(rng() % 5000));
        g.GetMinOE();
        g.HR_GetFrameRefreshCount();
        g.RealPointToVoidPoint(int(rng() % 100000));
        g.VoidPointToRealPoint(int(rng() % 100000));
        std::vector<SChipPointsInfo> chips;
        const HRESULT chipsHr = g.GetChipPointInfos(chips);
        // The limit is checked whether or not the call succeeded; the result code is only printed
        // on failure.
        EXPECT_LE(chips.size(), size_t(CHWParamRcvGeneral::kMaxChipsPerModule)) << chipsHr;
        std::vector<SMoudleBlockInfo> blocks;
        g.GetPysicalMoudleBlockInfo(blocks, int(rng() % 600), int(rng() % 600));
        auto card = std::make_unique<SRcvChipPointsInfo>();
        if (LT_SUCCEEDED(g.GetCardChipPointInfos(int(rng() % 300), int(rng() % 300), *card))) {
            // The limit applies to the records of all outputs together, so the sizes are summed
            // first. After a failed call the contents are not examined.
            size_t records = 0;
            for (const auto& o : card->outputs) records += o.size();
            EXPECT_LE(records, size_t(CHWParamRcvGeneral::kMaxCardChipRecords));
        }
        g.ResetSeqAndGama();
        // Entries are 16-bit, high byte first: entry i sits at bytes 2i and 2i + 1, so i = 255
        // reads bytes 510 and 511. Starting at 1 gives each entry a predecessor, and equal
        // neighbours pass.
        for (int i = 1; i < 256; ++i) {
            const uint8_t* gt = g.GetGamaTable();
            ASSERT_GE(gt[2 * i] << 8 | gt[2 * i + 1], gt[2 * i - 2] << 8 | gt[2 * i - 1])
                << "gamma falls at " << i << ", seed " << seed;
        }
    }
}

// A search that never ends would show up as a hang. Seeds start at 1000, apart from the 0 to 399
// used above.
TEST(RcvParamRobustness, BrightnessSearchesTerminateOnArbitraryParameters) {
    for (int seed = 0; seed < 12; ++seed) {
        std::mt19937 rng{static_cast<uint32_t>(1000 + seed)};
        CHWParamReceiver set;
        Randomise(set, rng);
        // Requests run from 0 to 2999, so they fall on both sides of the accepted range 1 to 1536.
        const int k = set.CalSuitableLightInc(int(rng() % 3000));
        EXPECT_GE(k, 1);
        EXPECT_LE(k, 1536);
        set.ChangeBrightToHalf();
        EXPECT_GE(set.GetParamGeneral()->GetGrayLevel(), 0);
    }
}
