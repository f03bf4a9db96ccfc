/*
 * Checks a CHWParamReceiver and the two parts it owns, the general parameters and the layout,
 * which the tests reach through GetParamGeneral and GetRcvLayOut. Tests set values on the parts,
 * then read results either back from the part or from the receiver, which combines both, as in the
 * module counts. Lock, owner and modified flag belong to the receiver, so a part works on them
 * through its owner. Gamma tables are compared byte for byte with files from a golden directory
 * fixed at build time.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <thread>

#include "zk4common/HWParamReceiver.h"

namespace {

// Returns an empty array when the file can't be opened, so callers assert the size of 768 first
// and a missing file shows up as a size failure rather than a table mismatch.
QByteArray ReadGolden(const char* name) {
    QFile f(QStringLiteral(ZK4HW_GOLDEN_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray Gamma(const CHWParamRcvGeneral& g) {
    return QByteArray(reinterpret_cast<const char*>(g.GetGamaTable()), CHWParamRcvGeneral::kGammaTableSize);
}

}  // namespace

TEST(HWParamReceiver, DefaultSetMatchesTheCardDefaults) {
    CHWParamReceiver set;
    const CHWParamRcvGeneral& g = *set.GetParamGeneral();
    EXPECT_EQ(g.GetScanMode(), 16);
    const SScanTable& custom = *g.GetCustomScanTable();
    EXPECT_EQ(custom.lineCount, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(custom.lineOrder[i], i);
    EXPECT_FLOAT_EQ(g.GetGamma(), 2.8f);
    EXPECT_EQ(g.GetRedSource(), 2);
    EXPECT_EQ(g.GetGreenSource(), 1);
    EXPECT_EQ(g.GetBlueSource(), 0);
    EXPECT_EQ(g.GetVirtualRedSource(), 3);
    EXPECT_EQ(set.IsModified(), 0);

    const QByteArray golden = ReadGolden("gamma_12bit_2.8.bin");
    ASSERT_EQ(golden.size(), 768);
    EXPECT_EQ(Gamma(g), golden);

    const CRcvLayout& layout = *set.GetRcvLayOut();
    EXPECT_TRUE(layout.IsSimpleStyle());
    ASSERT_EQ(layout.GetTotalCount(), 1);
    EXPECT_EQ(layout.GetRcvRegion(0)->width, 64);
    EXPECT_EQ(layout.GetRcvRegion(0)->height, 64);
}

TEST(HWParamReceiver, BrightFrom1GammaStartsAtTheSmallestLitValue) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // Grey level and gamma go in before the flag, because the call that sets the flag is the one
    // that rebuilds the table from them.
    g.SetGrayLevel(8);
    g.SetGamma(2.2f);
    g.SetIsBrightFrom1(1);  // recomputes the table
    const QByteArray golden = ReadGolden("gamma_8bit_2.2_from1.bin");
    ASSERT_EQ(golden.size(), 768);
    EXPECT_EQ(Gamma(g), golden);
    // An entry takes two bytes, high byte first, so entry 1 sits in bytes 2 and 3 and its low byte
    // is byte 3.
    EXPECT_EQ(uint8_t(golden[3]), 1);  // entry 1 is lit
}

TEST(HWParamReceiver, GammaBitsFollowTheChip) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // The top value depends on chip and grey level together: at grey level 12, chip 34 ends at 31
    // (5 bits) and chip 32 at 255 (8 bits), while chip 39 gives 16383 at level 14 but 255 at level
    // 10.
    struct Case {
        uint8_t chip;
        uint8_t grey;
        int top;  // last entry = 2^bits - 1
    } cases[] = {{34, 12, 31}, {32, 12, 255}, {39, 14, 16383}, {39, 10, 255}, {0, 10, 1023}};
    for (const Case& c : cases) {
        g.SetChipType(c.chip);
        g.SetGrayLevel(c.grey);
        g.CalGamaTable();
        const uint8_t* t = g.GetGamaTable();
        // Bytes 510 and 511 are entry 255, the last of the 256 two-byte entries. For a top of
        // 16383 (0x3FFF) they hold 0x3F and 0xFF.
        EXPECT_EQ(t[510] << 8 | t[511], c.top) << "chip " << int(c.chip);
        // The 256 bytes after the entries hold the table's first 128 bytes twice, at 512 and at
        // 640, which fills it up to 768.
        EXPECT_EQ(0, memcmp(t, t + 512, 128));
        EXPECT_EQ(0, memcmp(t, t + 640, 128));
    }
}

TEST(HWParamReceiver, PartsShareOneRecursiveLock) {
    CHWParamReceiver set;
    // Both locks are taken on this thread through different parts. A lock that wasn't recursive,
    // or one per part, would fail this test.
    ASSERT_NE(set.GetRcvLayOut()->Lock(), 0);
    ASSERT_NE(set.GetParamGeneral()->Lock(), 0);

    std::atomic<bool> taken{false};
    std::thread other([&] {
        set.Lock();
        taken = true;
        set.Unlock();
    });
    // The wait gives the other thread time to reach Lock. If it starts late, the flag is still
    // false, so slowness can't make this check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(taken);
    set.GetParamGeneral()->Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(taken) << "one Unlock released two levels";
    set.GetRcvLayOut()->Unlock();
    // Joining first makes the last check independent of timing.
    other.join();
    EXPECT_TRUE(taken);
}

TEST(HWParamReceiver, CopiesCarryParametersButNotTheModifiedFlag) {
    CHWParamReceiver a;
    a.SetModified(1);
    a.GetParamGeneral()->SetChipType(20);
    a.GetRcvLayOut()->ChangeColRowCount(3, 2);

    CHWParamReceiver b(a);
    EXPECT_EQ(b.IsModified(), 0);
    EXPECT_EQ(b.GetParamGeneral()->GetChipType(), 20);
    EXPECT_EQ(b.GetRcvLayOut()->GetTotalCount(), 6);
    // The parts of the copy answer to the copy, not to the source.
    EXPECT_EQ(b.GetParamGeneral()->GetHWParamReceiver(), &b);
    EXPECT_EQ(b.GetRcvLayOut()->GetHWParamReceiver(), &b);
    // Setting the flag on a part must reach the receiver that owns it, which the next line reads.
    b.GetParamGeneral()->SetModified(1);
    EXPECT_EQ(b.IsModified(), 1);

    CHWParamReceiver c;
    c.SetModified(1);
    c = b;
    EXPECT_EQ(c.IsModified(), 1);  // assignment keeps the target's flag
    EXPECT_EQ(c.GetParamGeneral()->GetHWParamReceiver(), &c);

    // A free-standing copy of a part has no owner until it gets one.
    CHWParamRcvGeneral loose(*a.GetParamGeneral());
    EXPECT_EQ(loose.GetHWParamReceiver(), nullptr);
    EXPECT_EQ(loose.Lock(), 0);
}

TEST(HWParamReceiver, ModuleCountsRoundUpAlongTheLineDirection) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    CRcvLayout& l = *set.GetRcvLayOut();
    // This is a copy, so each change to it takes effect only once SetModuleInfo writes it back.
    SModuleInfo m = g.GetModuleInfo();
    m.width = 32;
    m.height = 16;
    g.SetModuleInfo(m);

    l.SetRcvRegionWidth(0, 100, 1);
    l.SetRcvRegionHeight(0, 40, 1);
    EXPECT_EQ(set.GetMaxInLineDir(), 100);
    // 100 / 32 is 3.125 and counts as 4; the width of 96 set below divides evenly and stays at 3.
    EXPECT_EQ(set.GetModuleCountInLineDir(), 4);
    EXPECT_EQ(set.GetModuleCountNotInLineDir(), 3);  // 40 / 16
    l.SetRcvRegionWidth(0, 96, 1);
    EXPECT_EQ(set.GetModuleCountInLineDir(), 3);

    g.SetLineDir(2);  // data lines run along the height
    EXPECT_EQ(set.GetMaxInLineDir(), 40);
    EXPECT_EQ(set.GetModuleCountInLineDir(), 3);
    EXPECT_EQ(set.GetModuleCountNotInLineDir(), 3);  // 96 / 32

    // A direction outside the known ones yields 0 for all four values instead of falling back to
    // width or height.
    g.SetLineDir(7);
    EXPECT_EQ(set.GetMaxInLineDir(), 0);
    EXPECT_EQ(set.GetMaxNotInLineDir(), 0);
    EXPECT_EQ(set.GetModuleCountInLineDir(), 0);
    EXPECT_EQ(set.GetModuleCountNotInLineDir(), 0);

    // A module of width 0 (from a bad file) counts nothing rather than dividing by it.
    g.SetLineDir(0);
    m.width = 0;
    g.SetModuleInfo(m);
    EXPECT_EQ(set.GetModuleCountInLineDir(), 0);
    EXPECT_EQ(set.GetCardScanLen(), 0);
}

TEST(HWParamReceiver, CardScanLengthsBySplitMethod) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.voidPointCount = 3;
    g.SetModuleInfo(m);
    set.GetRcvLayOut()->SetRcvRegionWidth(0, 80, 1);  // 5 modules of 16
    EXPECT_EQ(set.GetCardScanLen(), 16 * 5);
    // The extra length adds the void points to each module: (16 + 3) * 5 = 95. The split method
    // then divides it as integers, giving 23 for method 5, 47 for method 3 and the full 95 for
    // method 2.
    EXPECT_EQ(set.GetCardScanLenExtra(), 19 * 5);
    g.SetSplitMethod(5);
    EXPECT_EQ(set.GetCardScanLenExtraEx(), 95 / 4);
    g.SetSplitMethod(3);
    EXPECT_EQ(set.GetCardScanLenExtraEx(), 95 / 2);
    g.SetSplitMethod(2);
    EXPECT_EQ(set.GetCardScanLenExtraEx(), 95);
}

TEST(HWParamReceiver, RoundAreaDoublesTheModuleAlongTheLineWhenSplit) {
    CHWParamReceiver set;
    set.GetRcvLayOut()->SetRcvRegionWidth(0, 70, 1);
    set.GetRcvLayOut()->SetRcvRegionHeight(0, 23, 1);
    set.GetParamGeneral()->SetSplitMethod(1);
    set.RoundAreaByModuleSize();
    // 70 is 6 away from 64 and 26 from 96; 23 is 7 away from 16 and 9 from 32.
    EXPECT_EQ(set.GetRcvLayOut()->GetRcvRegion(0)->width, 64);   // nearest multiple of 32
    EXPECT_EQ(set.GetRcvLayOut()->GetRcvRegion(0)->height, 16);  // nearest multiple of 16
}

TEST(HWParamReceiver, SwapTablesMustNameEveryUsedOutputOnce) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetBCDAsClock(2);  // 64 outputs
    g.SetSplitMethod(5);
    EXPECT_EQ(set.IsValidSwapOneOneCorresponding(), 1);
    EXPECT_TRUE(g.IsSwapOneOneCorresponding());
    g.GetDataSwapEx64()[5] = 7;  // 7 twice, 37 missing
    EXPECT_EQ(set.IsValidSwapOneOneCorresponding(), 0);
    EXPECT_EQ(g.FindOutputAddress(3), 255);

    // Without split only the outputs the card's module rows use are checked.
    CHWParamReceiver rows;
    CHWParamRcvGeneral& r = *rows.GetParamGeneral();
    r.GetDataSwap()[10] = 12;  // 12 twice, 10 missing: unused by a 64-high card of 16-high modules
    EXPECT_EQ(rows.IsValidSwapOneOneCorresponding(), 1);
    // Index 1 lies within the outputs of the 64 / 16 = 4 module rows, so this duplicate counts,
    // unlike the one at index 10.
    r.GetDataSwap()[1] = 2;
    EXPECT_EQ(rows.IsValidSwapOneOneCorresponding(), 0);
}
