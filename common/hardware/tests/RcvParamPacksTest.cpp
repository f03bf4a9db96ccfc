/*
 * Checks the byte blocks that CHWParamReceiver builds from its settings: basic parameters, void
 * points, pixel sequence, card areas, output offsets and gamma, and finally the image that
 * combines several of them. Each test sets parameters through the general settings or the layout,
 * asks for the packs and compares bytes with values worked out by hand. Multi-byte values are
 * stored high byte first. Some calls leave certain bytes to the caller, so several buffers are
 * filled with 0xEE first to show what was written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "lt/endian.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvParamPacks.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ParamPacks, GammaByteIsWorkedFromTheStoredSingle) {
    struct Case {
        float gamma;
        uint8_t expected;
    };
    // The high digit holds the whole part and the low digit the tenths, cut off and not rounded.
    // The single nearest to 2.8 is 2.79999995, which gives 0x27. Multiplying by 10 in single
    // precision would round back to 28 and give 0x28.
    for (const Case c : {Case{2.8f, 0x27}, Case{2.2f, 0x22}, Case{1.0f, 0x10}, Case{3.5f, 0x35}}) {
        CHWParamReceiver set;
        set.GetParamGeneral()->SetGamma(c.gamma);
        SBasicParamPack pack{};
        ASSERT_EQ(set.GetBasicParam(&pack), S_OK);
        EXPECT_EQ(pack.data[0], c.expected) << c.gamma;
    }
}

TEST(ParamPacks, BasicBlockFieldsAndUntouchedBytes) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 32;
    m.height = 16;
    m.cutCount = 2;
    m.byte6 = 1;  // the cut is taken from the width
    g.SetModuleInfo(m);
    g.SetScanMethod(0x72);
    g.SetEnableHueTune(1);
    g.SetLineBlanking(0x0102);
    SBasicParamPack pack;
    // Any byte still 0xEE after the call was not written. Bytes 26 and 37 and the head must
    // survive, so callers have to fill them in.
    std::memset(&pack, 0xEE, sizeof pack);
    ASSERT_EQ(set.GetBasicParam(&pack), S_OK);
    EXPECT_EQ(pack.data[4], 16);  // line direction 0: height, then width
    // The cut of 2 comes off the width: 32 - 2 = 30.
    EXPECT_EQ(pack.data[5], 30);
    // Scan method 0x72 arrives without bit 6, as 0x32.
    EXPECT_EQ(pack.data[34], 0x32);
    EXPECT_EQ(pack.data[17], 0x77);
    EXPECT_EQ(lt::ReadBE16(pack.data + 42), 0x0102);
    EXPECT_EQ(pack.data[26], 0xEE);  // the caller's byte
    EXPECT_EQ(pack.data[37], 0xEE);
    EXPECT_EQ(pack.head[0], 0xEE);
    // Hue tuning is still on here, so 0x99 shows that chroma correction takes precedence over it.
    g.SetEnableChromaCorrect(1);
    set.GetBasicParam(&pack);
    EXPECT_EQ(pack.data[17], 0x99);

    // Byte 39: an extended output lifts a clear BCD flag to 1 and leaves a set one.
    struct Bcd {
        uint8_t flag, extend, expected;
    };
    // With the flag clear, extend 0x01 lifts it but 0x10 does not, so the high digit has no say.
    // Byte 53 carries the extend value unchanged in each case.
    for (const Bcd c : {Bcd{0, 0x00, 0}, Bcd{0, 0x01, 1}, Bcd{0, 0x10, 0}, Bcd{1, 0x00, 1}, Bcd{2, 0x00, 2},
                        Bcd{2, 0x03, 2}}) {
        g.SetBCDAsClock(c.flag);
        g.SetOutputExtendEx(c.extend);
        set.GetBasicParam(&pack);
        EXPECT_EQ(pack.data[39], c.expected) << int(c.flag) << "/" << int(c.extend);
        EXPECT_EQ(pack.data[53], c.extend);
    }
}

// Bytes 112-127: the scan mode folded into each chip's registers, worked by
// hand from register images of all ones (fields cleared and set) or all zeros.
TEST(ParamPacks, RegisterImageTakesTheScanModeByChip) {
    struct Case {
        uint8_t chip, scan, fill;
        uint8_t r2, r3, r4, r5, r6, r7;
    };
    const Case cases[] = {
        {17, 4, 0xFF, 0xFB, 0xFF, 0xFB, 0xFF, 0xFB, 0xFF},   // bits 0-2 = 3
        {18, 20, 0xFF, 0xE7, 0xFF, 0xE7, 0xFF, 0xE7, 0xFF},  // bits 0-4 = 8 - 1
        {20, 4, 0xFF, 0x0B, 0xFF, 0x0B, 0xFF, 0x0B, 0xFF},   // bits 2-3 = 2, high nibble cleared, copied
        {20, 1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        {21, 0, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},   // r2 only
        {23, 12, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00},  // min(s, 8) - 1
        {24, 6, 0xFF, 0xD7, 0xFF, 0xD7, 0xFF, 0xD7, 0xFF},   // bits 2-5 = 5
        {25, 16, 0x00, 0x3C, 0x80, 0x3C, 0x80, 0x3C, 0x80},  // bits 2-5 = 15, bit 7 of the odd bytes
        {27, 40, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x0F, 0x00},  // clamp to 16
        {28, 40, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x1F, 0x00},  // clamp to 32
        {30, 3, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00},   // 0x0100, high byte first
        {30, 3, 0xFF, 0xF9, 0x7F, 0xF9, 0x7F, 0xF9, 0x7F},   // 0xFFFF -> 0xF97F
        {1, 16, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A},   // other chips unchanged
    };
    // The mode is stored as scan - 1, repeated in the byte pairs 2-3, 4-5 and 6-7 for most chips
    // here. For chip 30 with scan 3, the value 2 sits in bits 7 to 10 of a 16-bit word: 2 << 7 =
    // 0x0100, and over a word of ones the result is 0xF97F.
    for (const Case& c : cases) {
        CHWParamReceiver set;
        CHWParamRcvGeneral& g = *set.GetParamGeneral();
        g.SetChipType(c.chip);
        g.SetScanMode(c.scan);
        SChipCustom regs;
        // One fill value across all the registers makes any stray write visible, which the checks
        // on bytes 0 and 15 rely on.
        std::memset(regs.bytes, c.fill, sizeof regs.bytes);
        g.SetChipCustom(regs);
        SBasicParamPack pack{};
        ASSERT_EQ(set.GetBasicParam(&pack), S_OK);
        const uint8_t* r = pack.data + 112;
        EXPECT_EQ(Bytes(r + 2, r + 8), (Bytes{c.r2, c.r3, c.r4, c.r5, c.r6, c.r7}))
            << "chip " << int(c.chip) << " scan " << int(c.scan);
        EXPECT_EQ(r[0], c.fill);
        EXPECT_EQ(r[15], c.fill);
        // The scan mode is folded into the pack's copy. Were it written back, a later change of
        // chip or scan mode would start from altered registers.
        EXPECT_EQ(0, std::memcmp(g.GetChipCustom().bytes, regs.bytes, 16));  // the set keeps its own
    }
}

TEST(ParamPacks, VoidPointModes) {
    struct Case {
        int mode, a, b;
        HRESULT result;
        uint8_t byte;
    };
    // Read from the high bit, the pattern is runLength1 - 1 zeros, then runLength2 ones, then
    // runLength1 zeros, repeating. For 4 and 4 that is 0001 1110 = 0x1E, for 7 and 1 it is 0000
    // 0010 = 0x02. These periods of 8 and 2 divide a byte evenly, so all 1024 bytes are equal. A
    // first run of 0 gives an empty table, not an error.
    for (const Case c : {Case{1, 7, 1, S_OK, 0x02}, Case{1, 4, 4, S_OK, 0x1E}, Case{1, 1, 1, S_OK, 0xAA},
                         Case{1, 0, 3, S_OK, 0x00}, Case{0, 7, 1, E_FAIL, 0}, Case{3, 7, 1, E_FAIL, 0}}) {
        CHWParamReceiver set;
        SVoidPointInfo v;
        v.mode = c.mode;
        v.runLength1 = c.a;
        v.runLength2 = c.b;
        set.GetParamGeneral()->SetVoidPointInfo(v);
        SVoidPointPack pack{};
        ASSERT_EQ(set.GetVoidTablePack(&pack), c.result) << c.a << "," << c.b;
        if (c.result != S_OK) continue;
        for (int k = 0; k < 1024; ++k) ASSERT_EQ(pack.data[k], c.byte) << k;
    }
    CHWParamReceiver set;
    SVoidPointInfo v;
    // Mode 2 sends the stored map as it is, without using the run lengths.
    v.mode = 2;
    v.map[3] = 0x5A;
    set.GetParamGeneral()->SetVoidPointInfo(v);
    SVoidPointPack pack{};
    ASSERT_EQ(set.GetVoidTablePack(&pack), S_OK);
    EXPECT_EQ(0, std::memcmp(pack.data, v.map, 1024));
}

TEST(ParamPacks, PixelSequencePacksCountAndEntryOrder) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 40;
    m.height = 40;
    g.SetModuleInfo(m);
    // Entries take 3 bytes and a pack holds 256 of them, so entry 257 is the second one in pack 1,
    // at byte 3.
    g.SetPixelSequence(257, SPixelSequence{9, 0x1234});
    std::vector<SPixelSequencePack> packs(16);
    // The count goes in as the room available and comes back as the packs written: 40 * 40 = 1600
    // entries need 7. With room for 3 the call stops at 3.
    int count = 16;
    ASSERT_EQ(set.GetPixelSequencePacks(packs.data(), &count), S_OK);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(packs[6].head[3], 6);
    EXPECT_EQ(packs[1].data[3], 9);
    EXPECT_EQ(packs[1].data[4], 0x12);
    EXPECT_EQ(packs[1].data[5], 0x34);
    count = 3;
    set.GetPixelSequencePacks(packs.data(), &count);
    EXPECT_EQ(count, 3);
}

TEST(ParamPacks, CardAreasOf300CardsAndTheFillByLineDirection) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.SetSimpleStyle(false);
    ASSERT_EQ(l.ChangeTotalCount(300), 1);
    for (int k = 0; k < 300; ++k) {
        SRcvRegionData r;
        l.GetRcvRegion(k, r);
        r.cardIndex = int16_t(k);
        r.x = int16_t(10 * k);
        r.y = 5;
        // One wider card gives the others a fill to report: the widest width minus their own.
        r.width = k == 0 ? 80 : 64;
        r.height = 32;
        l.SetRcvRegion(k, r);
    }
    std::vector<SCardAreaPack> packs(8);
    std::memset(packs.data(), 0xEE, packs.size() * sizeof(SCardAreaPack));
    int count = 8;
    ASSERT_EQ(set.GetCardAreaPacks(packs.data(), &count, 0), S_OK);
    // A pack holds 128 areas of 10 bytes: 300 = 128 + 128 + 44. Card 299 is therefore area 43 of
    // the third pack.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(packs[2].head[3], 2);
    const uint8_t* last = packs[2].data + 10 * 43;  // card 299
    EXPECT_EQ(lt::ReadBE16(last), 2990);
    EXPECT_EQ(lt::ReadBE16(last + 2), 5);
    EXPECT_EQ(lt::ReadBE16(last + 4), 3054);
    EXPECT_EQ(lt::ReadBE16(last + 6), 37);
    EXPECT_EQ(lt::ReadBE16(last + 8), 16);    // 80 - 64
    EXPECT_EQ(packs[2].data[10 * 44], 0xEE);  // beyond the 44 areas of the last pack

    // The heights are all 32, so the fill is now 0. The last argument, 100, moves the areas down:
    // top 5 + 100 = 105, bottom 137.
    set.GetParamGeneral()->SetLineDir(2);  // vertical: the fill goes to the bottom
    count = 1;
    set.GetCardAreaPacks(packs.data(), &count, 100);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(lt::ReadBE16(packs[0].data + 10 + 2), 105);
    EXPECT_EQ(lt::ReadBE16(packs[0].data + 10 + 6), 137);
    EXPECT_EQ(lt::ReadBE16(packs[0].data + 10 + 8), 0);
}

TEST(ParamPacks, OutputOffsetsOfMarkedOrAllValidCards) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.SetSimpleStyle(false);
    l.ChangeTotalCount(4);
    for (int k = 0; k < 4; ++k) {
        SRcvRegionData r;
        l.GetRcvRegion(k, r);
        r.cardIndex = int16_t(0x100 + k);
        // Card 1 is marked for an offset and card 2 is not used, so the two calls below must pick
        // different sets of cards.
        r.flags = k == 1 ? SRcvRegionData::kOutOffset : k == 2 ? SRcvRegionData::kNoUse : 0;
        r.outputOffsets[0] = uint8_t(k + 1);
        l.SetRcvRegion(k, r);
    }
    std::vector<SOutputOffset> records(8, SOutputOffset{});
    uint16_t count = 8;
    // With a last argument of 0 only marked cards are reported. The record holds the card index
    // 0x0101 in bytes 3 and 4, and its offsets from byte 5.
    ASSERT_EQ(set.GetOutputOffsetPack(records.data(), &count, 0), S_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].bytes[3], 0x01);
    EXPECT_EQ(records[0].bytes[4], 0x01);
    EXPECT_EQ(records[0].bytes[5], 2);
    // The count must be set again, since the previous call replaced the room of 8 with 1. The
    // argument 1 now takes every card in use: 0, 1 and 3.
    count = 8;
    set.GetOutputOffsetPack(records.data(), &count, 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(records[2].bytes[4], 0x03);
}

TEST(ParamPacks, GammaPackLiftsLowestStepsForSomeChips) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetUseModifiedGama(1);
    // The pointer leads into the set's own table, so these writes take effect without a setter,
    // once the modified table is switched on.
    uint8_t* t = g.GetGamaTableModified();
    for (int i = 0; i < 768; ++i) t[i] = 1;
    SGamaTablePack pack{};
    set.GetGamaTable(&pack);
    EXPECT_EQ(pack.data[1], 1);
    g.SetChipType(17);
    set.GetGamaTable(&pack);
    // For chip 17 step 0 stays as it is, while steps 1 to 63 that hold 1 are raised to 2. The
    // stored table is not what the earlier call changed: without that chip type the pack showed 1.
    EXPECT_EQ(pack.data[0], 1);
    EXPECT_EQ(pack.data[1], 2);
    EXPECT_EQ(pack.data[63], 2);
    EXPECT_EQ(pack.data[65], 1);
}

TEST(ParamPacks, SendingCardImageHoldsThePartsAtTheirOffsets) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SVoidPointInfo v;
    v.mode = 1;
    g.SetVoidPointInfo(v);
    g.SetPixelSequence(0, SPixelSequence{3, 0x0405});
    // Starting from 0xEE proves that the call clears the gaps itself.
    std::vector<uint8_t> image(kSendingCardImageBytes, 0xEE);
    ASSERT_EQ(set.GetSaveToSCBuffer(image.data(), 0), S_OK);

    SBasicParamPack basic{};
    basic.head[0] = 5;
    // GetBasicParam leaves byte 26 to its caller, and the image has 128 there, so the comparison
    // pack needs it before the call.
    basic.data[26] = 128;
    set.GetBasicParam(&basic);
    EXPECT_EQ(0, std::memcmp(image.data(), basic.data, 256));
    EXPECT_EQ(image[26], 128);
    SVoidPointPack voids{};
    set.GetVoidTablePack(&voids);
    EXPECT_EQ(0, std::memcmp(image.data() + 0x100, voids.data, 1024));
    SGamaTablePack gamma{};
    set.GetGamaTable(&gamma);
    EXPECT_EQ(0, std::memcmp(image.data() + 0x1000, gamma.data, 768));
    EXPECT_EQ(image[0x3000], 3);
    EXPECT_EQ(image[0x3001], 0x04);
    EXPECT_EQ(image[0x3002], 0x05);
    EXPECT_EQ(lt::ReadBE16(&image[0x7004]), 64);  // the one card's right edge

    // Everything else is zero.
    std::vector<bool> used(image.size(), false);
    auto mark = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i) used[i] = true;
    };
    mark(0, 256);
    mark(0x100, 1024);
    mark(0x1000, 768);
    mark(0x3000, 768);  // one pack for a 16 x 16 module
    mark(0x7000, 10);   // one card area
    // Offsets marked above belong to a part and were compared or sampled already; a part that
    // wrote past its end would show here as a nonzero byte.
    for (size_t i = 0; i < image.size(); ++i) {
        if (!used[i]) {
            ASSERT_EQ(image[i], 0) << i;
        }
    }
}

}  // namespace
