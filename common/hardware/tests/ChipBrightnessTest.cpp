/*
 * Checks, against hand-worked numbers, how per-chip brightness is derived from a chroma map and
 * how it is packed into a card's tuning table. The first test takes CScrnChipBrightness from
 * parameters, a screen layout and a map through Init and then CalAverage. The second fills the
 * chains of CRcvChipBrightness directly, so the table's bit layout is tested without any map. Word
 * reads single 16-bit cells of that table back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zk4common/ChipBrightness.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvCardsInfo.h"

namespace {

// Each chain position takes 64 bytes: 8 planes of four little-endian words. Position 2, plane 1,
// word 1 starts at 128 + 8 + 2 = 138.
uint16_t Word(const std::vector<uint8_t>& b, int position, int plane, int word) {
    const size_t at = size_t(position) * 64 + size_t(plane) * 8 + size_t(word) * 2;
    return uint16_t(b[at] | b[at + 1] << 8);
}

TEST(ChipBrightnessTest, ChipsTakeTheMeanOfTheirPixelsInverseCoefficients) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetScanMode(8);
    g.ResetSeqAndGama();  // 16 x 16 modules, two chips of 128 pixels each
    CChromaCorrectCoef map;
    map.ChangeWidthHeight(48, 16);
    map.SetParamComponent(0, 0, 0, 48, 16, 0.0f);
    // Must follow the full-width fill above, which would otherwise overwrite it. The card set up
    // below covers columns 16 to 47, so its left module has red 0 and its right one 0.5.
    map.SetParamComponent(0, 32, 0, 16, 16, 0.5f);  // the card's right-hand module
    map.SetParamComponent(4, 0, 0, 48, 16, 0.25f);

    CScrnChipBrightness chips;
    CScrnInfo empty;
    EXPECT_EQ(chips.Init(nullptr, &empty, &map), E_FAIL);
    EXPECT_EQ(chips.Init(&g, nullptr, &map), E_FAIL);
    EXPECT_EQ(chips.Init(&g, &empty, nullptr), E_FAIL);
    EXPECT_EQ(chips.Init(&g, &empty, &map), S_FALSE);
    EXPECT_EQ(chips.GetRcvCount(), 0);
    EXPECT_EQ(chips.CalAverage(), S_OK);
    EXPECT_EQ(chips.GetRedAverage(), 0.0f);
    int length = 64;
    uint8_t none[64] = {};
    EXPECT_EQ(chips.GetCurrentTuneBuffer(0, none, length), S_FALSE);

    CScrnInfo screen;
    auto* card = new CRcvCardInfo;
    card->SetX(16);
    card->SetWidth(32);
    card->SetHeight(16);
    screen.AddRcvCardInfo(card);
    ASSERT_EQ(chips.Init(&g, &screen, &map), S_OK);
    ASSERT_EQ(chips.GetRcvCount(), 1);
    const auto& chain = chips.GetRcv(0)->Output(0);
    ASSERT_EQ(chain.size(), 4u);  // right-hand module first
    EXPECT_FLOAT_EQ(chain[0].r, 2.0f);
    EXPECT_FLOAT_EQ(chain[1].r, 2.0f);
    EXPECT_FLOAT_EQ(chain[2].r, 1000.0f);  // coefficient 0 counts as 0.001
    EXPECT_FLOAT_EQ(chain[3].g, 4.0f);
    EXPECT_FLOAT_EQ(chain[0].b, 1.0f);  // the identity's entry
    ASSERT_EQ(chips.CalAverage(), S_OK);
    // Two chips at 2 and two at 1000 give 2004 / 4 = 501.
    EXPECT_FLOAT_EQ(chips.GetRedAverage(), 501.0f);
    EXPECT_FLOAT_EQ(chips.GetGreenAverage(), 4.0f);
}

TEST(ChipBrightnessTest, TuningTableBitsByPlaneOutputAndColour) {
    CRcvChipBrightness card;
    card.Output(0) = {{0.6f, 1, 1}, {0.2f, 1, 1}, {1.2f, 1, 1}};
    card.Output(9) = {{1.2f, 1, 1}};
    std::vector<uint8_t> buffer(192, 0);
    int length = 191;
    // One byte too few: the call reports the 192 bytes needed, three positions of 64 for the
    // longest chain, and leaves the buffer untouched, so the retry can pass the same length
    // variable.
    EXPECT_EQ(card.GetCurrentTuneTable(64, 0, 0, 1.2f, 1, 1, buffer.data(), length), lt::E_PARAM);
    EXPECT_EQ(length, 192);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 192);
    ASSERT_EQ(card.GetCurrentTuneTable(64, 0, 0, 1.2f, 1, 1, buffer.data(), length), S_OK);
    EXPECT_EQ(length, 192);
    // Position 2 first: output 0's third chip, value 64.
    for (int plane = 0; plane < 8; ++plane)
        EXPECT_EQ(Word(buffer, 0, plane, 1), plane == 1 ? 0x80 : 0) << plane;
    // Position 1: brightness 0.2 gives 384, held at 255: every plane.
    for (int plane = 0; plane < 8; ++plane) EXPECT_EQ(Word(buffer, 1, plane, 1), 0x80) << plane;
    // Position 0: 64 x 1.2 / 0.6 = 128 on output 0, 64 on output 9 (bit 14).
    EXPECT_EQ(Word(buffer, 2, 0, 1), 0x80);
    EXPECT_EQ(Word(buffer, 2, 1, 1), 0x4000);
    EXPECT_EQ(Word(buffer, 2, 0, 0), 0);  // word 0 untouched
    EXPECT_EQ(Word(buffer, 2, 0, 2), 0);  // green gain 0

    CRcvChipBrightness nine;
    nine.Output(9) = {{1, 1, 1}};
    std::vector<uint8_t> one(64, 0);
    length = 64;
    // 0x81 has only its top and bottom bits set, so planes 0 and 7 alone carry output 9's bit, in
    // the red and green words; blue's gain is 0.
    ASSERT_EQ(nine.GetCurrentTuneTable(0x81, 0x81, 0, 1, 1, 1, one.data(), length), S_OK);
    for (int plane = 0; plane < 8; ++plane) {
        const uint16_t want = plane == 0 || plane == 7 ? 0x4000 : 0;
        EXPECT_EQ(Word(one, 0, plane, 1), want) << plane;
        EXPECT_EQ(Word(one, 0, plane, 2), want) << plane;
        EXPECT_EQ(Word(one, 0, plane, 3), 0) << plane;
    }
}

}  // namespace
