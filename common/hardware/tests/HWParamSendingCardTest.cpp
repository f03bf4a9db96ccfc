/*
 * Checks the sending card's parameter block in three directions: saved to an 83-byte buffer,
 * loaded back from one, and filled from a detection answer. Filled supplies a card with known
 * values, and ExpectSame compares two cards through their getters; the layout, round-trip and
 * refusal tests build on them. A freshly constructed card serves as the reference wherever a
 * refused or null input must leave the target unchanged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zk4common/HWParamSendingCard.h"

namespace {

// The multi-byte values mostly have differing bytes, so a swapped byte order or an exchanged field
// shows up in the layout test. Rectangle 0 becomes {0x1101, 0x2202, 0, 0xFFFE}, and the largest
// product, 0x1101 * 4 = 0x4404, still fits 16 bits.
CHWParamSendingCard Filled() {
    CHWParamSendingCard c;
    for (int r = 0; r < 4; ++r)
        c.SetOutputRect(
            r, {{uint16_t(0x1101 * (r + 1)), uint16_t(0x2202 + r), uint16_t(r), uint16_t(0xFFFE - r)}});
    c.SetRotate(3);
    c.SetIsAutoBrighte(0xC8);
    c.SetFrameRate(75);
    c.SetRealParamFlags(0x5A);
    c.SetTakeOutParam({0xA1B2C3D4, 0x7E});
    c.SetSavedBright(0x81);
    c.SetColorTempture({0x01020304, 0x0506});
    c.SetResolution(1920, 0x0438);
    return c;
}

// EXPECT rather than ASSERT lets one run report every differing member. A member added to the card
// has to be added here too, or the round-trip and refusal tests won't notice it.
void ExpectSame(const CHWParamSendingCard& a, const CHWParamSendingCard& b) {
    for (int r = 0; r < 4; ++r) EXPECT_EQ(a.GetOutputRect(r), b.GetOutputRect(r)) << r;
    EXPECT_EQ(a.GetRotate(), b.GetRotate());
    EXPECT_EQ(a.IsAutoBright(), b.IsAutoBright());
    EXPECT_EQ(a.GetFrameRate(), b.GetFrameRate());
    EXPECT_EQ(a.GetRealParamFlags(), b.GetRealParamFlags());
    EXPECT_EQ(a.GetTakeOutParam(), b.GetTakeOutParam());
    EXPECT_EQ(a.GetSavedBright(), b.GetSavedBright());
    EXPECT_EQ(a.GetColorTempture(), b.GetColorTempture());
    uint16_t a1, a2, b1, b2;
    a.GetResolution(&a1, &a2);
    b.GetResolution(&b1, &b2);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
}

}  // namespace

TEST(HWParamSendingCard, DefaultsAsTheCardShipsThem) {
    CHWParamSendingCard c;
    EXPECT_EQ(c.GetOutputRect(0), (SSCAreaInfo{{0, 512, 0, 1280}}));
    EXPECT_EQ(c.GetOutputRect(1), (SSCAreaInfo{{512, 512, 0, 1280}}));
    EXPECT_EQ(c.GetOutputRect(2), SSCAreaInfo{});
    EXPECT_EQ(c.GetOutputRect(3), SSCAreaInfo{});
    EXPECT_EQ(c.GetFrameRate(), 60);
    EXPECT_EQ(c.GetColorTempture(), (SColorTempInfo{0xFFFFFFFF, 0}));
    EXPECT_EQ(c.GetTakeOutParam(), (TakeOutParam{0, 0}));
    EXPECT_EQ(c.GetNeedSaveBufLen(), 83);
    // Starting from 1 proves that the zeros were written by the call. Either pointer may be null
    // when only one dimension is wanted.
    uint16_t w = 1, h = 1;
    c.GetResolution(&w, nullptr);
    c.GetResolution(nullptr, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // An index outside 0 to 3 gives an all-zero rectangle.
    EXPECT_EQ(c.GetOutputRect(4), SSCAreaInfo{});
    EXPECT_EQ(c.GetOutputRect(-1), SSCAreaInfo{});
}

TEST(HWParamSendingCard, BlockLayoutIsLittleEndianFieldByField) {
    // The fields follow each other without padding: signature 16, version 4, four rectangles of 8,
    // rotation 1, auto brightness 4, frame rate 1, flags 1, take-out parameter 5, saved brightness
    // 1, colour temperature 6, resolution 4 and 8 zero bytes, 83 in total.
    uint8_t b[83];
    ASSERT_EQ(Filled().SaveToBuffer(b, 83), S_OK);
    const uint8_t sig[16] = {0xED, 0xF9, 0xEB, 0x38, 0x0E, 0x21, 0x2D, 0x45,
                             0xA0, 0x81, 0x6C, 0x09, 0x2D, 0xD1, 0x46, 0x44};
    EXPECT_EQ(std::memcmp(b, sig, 16), 0);
    EXPECT_EQ(std::vector<uint8_t>(b + 16, b + 20), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(b + 20, b + 28),
              (std::vector<uint8_t>{0x01, 0x11, 0x02, 0x22, 0, 0, 0xFE, 0xFF}));
    EXPECT_EQ(b[52], 3);
    EXPECT_EQ(std::vector<uint8_t>(b + 53, b + 57), (std::vector<uint8_t>{0xC8, 0, 0, 0}));
    EXPECT_EQ(b[57], 75);
    EXPECT_EQ(b[58], 0x5A);
    EXPECT_EQ(std::vector<uint8_t>(b + 59, b + 64), (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1, 0x7E}));
    EXPECT_EQ(b[64], 0x81);
    EXPECT_EQ(std::vector<uint8_t>(b + 65, b + 71), (std::vector<uint8_t>{4, 3, 2, 1, 6, 5}));
    // 1920 is 0x0780, stored as 80 07.
    EXPECT_EQ(std::vector<uint8_t>(b + 71, b + 75), (std::vector<uint8_t>{0x80, 0x07, 0x38, 0x04}));
    EXPECT_EQ(std::vector<uint8_t>(b + 75, b + 83), std::vector<uint8_t>(8, 0));
}

TEST(HWParamSendingCard, SaveAndLoadRoundTripEveryMember) {
    CHWParamSendingCard src = Filled();
    uint8_t b[83];
    ASSERT_EQ(src.SaveToBuffer(b, 83), S_OK);
    CHWParamSendingCard dst;
    ASSERT_EQ(dst.LoadFromBuffer(b, 83), S_OK);
    ExpectSame(src, dst);
    CHWParamSendingCard copy(src), assigned;
    assigned = src;
    ExpectSame(src, copy);
    ExpectSame(src, assigned);
}

TEST(HWParamSendingCard, BadBlocksAreRefusedInOrderAndChangeNothing) {
    uint8_t good[83];
    ASSERT_EQ(Filled().SaveToBuffer(good, 83), S_OK);
    // The short cases fix the order of the checks: 40 bytes with a wrong signature report the
    // signature, and 30 bytes with version 2 report the version. The version ends at byte 20, so
    // 19 bytes can only be a length error. A patchAt of -1 leaves the block intact.
    struct Case {
        const char* what;
        int length;
        int patchAt;
        uint8_t patch;
        HRESULT want;
    } cases[] = {
        {"82 bytes with signature and version", 82, -1, 0, lt::E_PARAM},
        {"below the version", 19, -1, 0, lt::E_PARAM},
        {"signature", 83, 5, 0x00, lt::E_BADSIGNATURE},
        {"signature before length", 40, 0, 0x00, lt::E_BADSIGNATURE},
        {"version 2", 83, 16, 2, lt::E_BADVERSION},
        {"version before length", 30, 16, 2, lt::E_BADVERSION},
    };
    for (const Case& c : cases) {
        uint8_t b[83];
        std::memcpy(b, good, 83);
        if (c.patchAt >= 0) b[c.patchAt] = c.patch;
        CHWParamSendingCard target;
        EXPECT_EQ(target.LoadFromBuffer(b, c.length), c.want) << c.what;
        // The target must still equal a new card, so nothing may be stored before all checks have
        // passed.
        ExpectSame(target, CHWParamSendingCard());
    }
    CHWParamSendingCard target;
    EXPECT_EQ(target.LoadFromBuffer(nullptr, 83), lt::E_PARAM);
    uint8_t out[83];
    // The filler value shows that a refused save leaves the first byte of the buffer alone.
    std::memset(out, 0xCD, sizeof out);
    EXPECT_EQ(target.SaveToBuffer(out, 82), lt::E_PARAM);
    EXPECT_EQ(out[0], 0xCD);
    EXPECT_EQ(target.SaveToBuffer(nullptr, 83), lt::E_PARAM);
}

TEST(HWParamSendingCard, FilledFromTheDetectionAnswer) {
    SSCDetectBack a;
    // Each byte holds its own index, so an expected value names the offsets it came from: 0x0504
    // is bytes 4 and 5, low byte first, and 0x2E2D2C2B is bytes 43 to 46.
    for (int i = 0; i < SSCDetectBack::kSize; ++i) a.bytes[i] = uint8_t(i);
    // The resolution is the exception to the low-byte-first order, so it gets values of its own.
    a.bytes[68] = 0x07;  // resolution 0x0780 high byte first
    a.bytes[69] = 0x80;
    a.bytes[70] = 0xFF;  // FF FF becomes 0
    a.bytes[71] = 0xFF;
    CHWParamSendingCard c;
    c.InitBySCDetectBack(&a);
    EXPECT_EQ(c.GetOutputRect(0), (SSCAreaInfo{{0x0504, 0x0706, 0x0908, 0x0B0A}}));
    EXPECT_EQ(c.GetOutputRect(3), (SSCAreaInfo{{0x1D1C, 0x1F1E, 0x2120, 0x2322}}));
    EXPECT_EQ(c.GetSavedBright(), 38);
    EXPECT_EQ(c.GetColorTempture(), (SColorTempInfo{0x2E2D2C2B, 0x302F}));
    EXPECT_EQ(c.IsAutoBright(), 58);
    EXPECT_EQ(c.GetFrameRate(), 59);
    uint16_t w, h;
    c.GetResolution(&w, &h);
    EXPECT_EQ(w, 0x0780);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(c.GetRealParamFlags(), 100);
    EXPECT_EQ(c.GetTakeOutParam(), (TakeOutParam{0x6B6A6968, 108}));
    EXPECT_EQ(c.GetRotate(), 109);

    CHWParamSendingCard untouched;
    untouched.InitBySCDetectBack(nullptr);
    ExpectSame(untouched, CHWParamSendingCard());
}

TEST(HWParamSendingCard, DefaultDetectionRecordCarriesTheBlocksAreas) {
    const SSCDetectBack d = SSCDetectBack::Default();
    // Areas low byte first: (0, 512, 0, 1280) and (512, 512, 0, 1280).
    const std::vector<uint8_t> areas = {0, 0, 0, 2, 0, 0, 0, 5, 0, 2, 0, 2, 0, 0, 0, 5};
    EXPECT_EQ(std::vector<uint8_t>(d.bytes + 4, d.bytes + 20), areas);
    // Every byte is checked, so a stray non-zero default fails with its index. Bytes 43 to 46 at
    // 0xFF match the card's default colour temperature of 0xFFFFFFFF.
    for (int i = 0; i < SSCDetectBack::kSize; ++i) {
        uint8_t want = 0;
        if (i == 36 || i == 88 || i == 96) want = 1;
        if (i == 37 || i == 38 || (i >= 43 && i <= 46)) want = 0xFF;
        if (i == 101 || i == 102) want = 40;
        if (i >= 4 && i < 20) want = areas[size_t(i - 4)];
        EXPECT_EQ(d.bytes[i], want) << i;
    }
    CHWParamSendingCard c;
    c.InitBySCDetectBack(&d);
    // Rectangles 2 and 3 come from bytes 20 to 35, which are zero, and so agree with the empty
    // ones of a new card.
    for (int r = 0; r < 4; ++r) EXPECT_EQ(c.GetOutputRect(r), CHWParamSendingCard().GetOutputRect(r)) << r;
    EXPECT_EQ(SSCDetectBack().bytes[36], 0);  // a plain record stays zero-filled
}
