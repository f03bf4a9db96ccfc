/*
 * Builds raw detection answers byte by byte, has CRcvCardInfo parse them, and checks the records
 * that come out. Parsed cards are then placed in a CScrnInfo, and screens in a CRcvCardsInfo, to
 * check the picture budget, the index rules and what a copy carries over. Expected values are
 * written out as literals, so a change in byte offsets or rounding shows up directly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zk4common/ProductName.h"
#include "zk4common/RcvCardsInfo.h"

namespace {

using Answer = std::vector<uint8_t>;

// Position and size go in as left, top, right and bottom edges, high byte first, so the parser has
// to subtract to get a width: x = 10 and w = 128 store 10 and 138. The flash bytes start at 10 and
// the edges at 17, so more than seven flash bytes would be overwritten by x.
Answer MakeAnswer(uint8_t type, std::vector<uint8_t> flash, int x, int y, int w, int h) {
    Answer a(114, 0);
    a[1] = type;
    a[2] = 3;
    a[3] = 5;
    for (size_t i = 0; i < flash.size(); ++i) a[10 + i] = flash[i];
    auto be = [&](int at, int v) {
        a[size_t(at)] = uint8_t(v >> 8);
        a[size_t(at + 1)] = uint8_t(v);
    };
    be(17, x);
    be(19, y);
    be(21, x + w);
    be(23, y + h);
    return a;
}

TEST(RcvCardsInfoTest, DetectionAnswersBecomeRecords) {
    struct SCase {
        uint8_t type;
        std::vector<uint8_t> flash;
        int model;
        bool flashed, kv2, jx6;
    } cases[] = {
        {4, {0, 0, 0, 0, 0}, 4, false, false, true},
        {4, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 4, false, false, true},
        {4, {0x12, 0x34, 0, 0, 0}, 0x84, true, false, true},
        {4, {1, 0, 0, 0, 0}, 0x84, true, false, true},
        {5, {1, 0, 0, 0, 0}, 5, true, false, true},  // only type 4 is renamed
        {0x90, {}, 0x90, true, true, true},          // bit 7: the variant with flash
        {8, {}, 8, false, false, true},
        {16, {}, 16, false, true, true},
        {2, {}, 2, false, false, false},
    };
    // Type 4 gains bit 7 (4 | 0x80 = 0x84) once its flash bytes are neither all 0 nor all 0xFF. A
    // single nonzero byte is enough. GetCardType keeps the byte as received, while the static
    // CardTypeOf must agree with the renamed model code.
    for (const auto& c : cases) {
        CRcvCardInfo card;
        const Answer answer = MakeAnswer(c.type, c.flash, 0, 0, 8, 8);
        ASSERT_EQ(card.InitRcvBuf08(answer.data(), 114, nullptr), S_OK);
        EXPECT_EQ(card.GetModelCode(), c.model) << int(c.type);
        EXPECT_EQ(CRcvCardInfo::CardTypeOf(answer.data()), c.model) << int(c.type);
        EXPECT_EQ(card.IsHasNandFlash(), c.flashed) << int(c.type);
        EXPECT_EQ(card.GetTotalSize(), c.flashed ? 0x10000000u : 0u) << int(c.type);
        EXPECT_EQ(card.IsKv2Rcv(), c.kv2) << int(c.type);
        EXPECT_EQ(card.IsJx6Rcv(), c.jx6) << int(c.type);
        EXPECT_EQ(card.GetCardType(), c.type);
    }

    CProductNameManager names;
    CRcvCardInfo card;
    card.SetIndex(7);
    Answer a = MakeAnswer(4, {0x12, 0x34}, 10, 20, 128, 64);
    // 0x19 is 25 whole degrees and 0x08 in the next byte adds the half, giving 25.5. A first byte
    // of 0xFF, set further down, means the card reports no temperature.
    a[4] = 0x19;
    a[5] = 0x08;
    EXPECT_EQ(card.InitRcvBuf08(a.data(), 113, &names), E_FAIL);  // short: unchanged
    EXPECT_EQ(card.GetWidth(), 0);
    ASSERT_EQ(card.InitRcvBuf08(a.data(), 114, &names), S_OK);
    // Parsing an answer must not reset the index given beforehand, because the answer does not
    // supply it.
    EXPECT_EQ(card.GetIndex(), 7);
    EXPECT_EQ(card.GetX(), 10);
    EXPECT_EQ(card.GetY(), 20);
    EXPECT_EQ(card.GetWidth(), 128);
    EXPECT_EQ(card.GetHeight(), 64);
    EXPECT_TRUE(card.IsBTemperture());
    EXPECT_FLOAT_EQ(card.GetTemperature(), 25.5f);
    EXPECT_EQ(card.GetWORDFpgaVersion(), 0x0305);
    EXPECT_EQ(card.GetFpgaVersion(), u" 3.5 ");
    EXPECT_EQ(card.GetPageSize(), 2048u);
    EXPECT_EQ(card.GetSectionSize(), 0x20000u);
    a[4] = 0xFF;
    card.InitRcvBuf08(a.data(), 114, &names);
    EXPECT_FALSE(card.IsBTemperture());
}

TEST(RcvCardsInfoTest, ReceivedRowsSplitIntoScreens) {
    // Below 32768 a screen spans 4096 rows: 5000 = 1 * 4096 + 904. From 32768 on, the expected
    // values fit screens of 320 rows counted from screen 8: 33100 - 32768 = 332 = 320 + 12, hence
    // screen 9, row 12.
    struct SCase {
        int y, screen, inScreen;
    } cases[] = {{5000, 1, 904}, {33100, 9, 12}, {32800, 8, 32}, {100, 0, 100}, {28672, 7, 0}};
    for (const auto& c : cases) {
        CRcvCardInfo card;
        ASSERT_EQ(card.InitRcvBuf08Ex(MakeAnswer(4, {}, 0, c.y, 16, 16).data(), 114, nullptr), S_OK);
        EXPECT_EQ(card.GetScreenIndex(), c.screen) << c.y;
        EXPECT_EQ(card.GetY(), c.inScreen) << c.y;
    }
    CRcvCardInfo backwards;
    Answer a = MakeAnswer(4, {}, 100, 0, 0, 0);
    a[21] = 0;
    a[22] = 50;  // right edge left of x
    backwards.InitRcvBuf08Ex(a.data(), 114, nullptr);
    // The edges give 50 - 100 = -50, which has to end as 0 and not as a negative width.
    EXPECT_EQ(backwards.GetWidth(), 0);
}

// The tests hand the new card to a CScrnInfo and never delete it themselves. One nonzero flash
// byte is what turns type 4 into the variant with flash.
CRcvCardInfo* Card(int w, int h, bool flash) {
    auto* c = new CRcvCardInfo;
    c->InitRcvBuf08(
        MakeAnswer(4, flash ? std::vector<uint8_t>{1} : std::vector<uint8_t>{}, 0, 0, w, h).data(), 114,
        nullptr);
    return c;
}

TEST(RcvCardsInfoTest, PictureBudgetIsTheTrueMinimum) {
    CScrnInfo screen;
    EXPECT_EQ(screen.CalMaxPicCount(), 0u);
    // On an empty screen the "all" questions hold and the "has" question does not.
    EXPECT_TRUE(screen.IsAllKv2Rcv());
    EXPECT_TRUE(screen.IsAllJx6Rcv());
    EXPECT_FALSE(screen.IsHasKv2Rcv());
    screen.AddRcvCardInfo(Card(128, 64, true));
    // 128 x 64 pixels at 3 bytes fill 12 pages of 2048, and the expected count allows 13 a
    // picture. 0x10000000 bytes are 131072 pages; 95% of them is 124518, and 124518 / 13 = 9578.
    EXPECT_EQ(screen.CalMaxPicCount(), 9578u);
    screen.AddRcvCardInfo(Card(256, 64, true));
    EXPECT_EQ(screen.CalMaxPicCount(), 4980u);  // 25 pages a picture
    // A card without flash has room for none, before or after the others.
    screen.AddRcvCardInfo(Card(16, 16, false));
    EXPECT_EQ(screen.CalMaxPicCount(), 0u);
    CScrnInfo first;
    first.AddRcvCardInfo(Card(16, 16, false));
    first.AddRcvCardInfo(Card(128, 64, true));
    EXPECT_EQ(first.CalMaxPicCount(), 0u);
    CScrnInfo pageless;
    pageless.AddRcvCardInfo(Card(128, 64, true));
    // A page size of 0 must give a budget of 0 and not a division by zero.
    pageless.GetRcvCardInfo(0)->SetPageSize(0);
    EXPECT_EQ(pageless.CalMaxPicCount(), 0u);
    CScrnInfo huge;
    huge.AddRcvCardInfo(Card(128, 64, true));
    huge.GetRcvCardInfo(0)->SetTotalSize(4096);  // 13 pages will not fit in 2
    EXPECT_EQ(huge.CalMaxPicCount(), 0u);
}

TEST(RcvCardsInfoTest, ScreensOwnAndCopyTheirCards) {
    CScrnInfo screen;
    screen.SetIndex(2);
    screen.SetPortIndex(1);
    screen.AddRcvCardInfo(Card(8, 8, false));
    screen.GetSenderRegion()->Add(SLine{});
    CRcvCardInfo placed;
    placed.SetIndex(1);
    placed.SetX(77);
    // The index decides: equal to the count appends, below it replaces, anything else is ignored.
    // The screen stores a copy, so reusing placed afterwards does not disturb card 1, which keeps
    // x = 77.
    screen.SetRcvCardInfo(placed);  // appends
    placed.SetIndex(3);
    screen.SetRcvCardInfo(placed);  // two above the count: nothing
    placed.SetIndex(-1);
    screen.SetRcvCardInfo(placed);
    placed.SetIndex(0);
    placed.SetX(5);
    screen.SetRcvCardInfo(placed);  // replaces
    ASSERT_EQ(screen.GetRcvCardCount(), 2);
    EXPECT_EQ(screen.GetRcvCardInfo(0)->GetX(), 5);
    EXPECT_EQ(screen.GetRcvCardInfo(1)->GetX(), 77);
    EXPECT_EQ(screen.GetRcvCardInfo(2), nullptr);
    EXPECT_EQ(screen.GetRcvCardInfo(-1), nullptr);
    EXPECT_EQ(screen.GetPortIndex(), 1);
    EXPECT_EQ(CScrnInfo().GetPortIndex(), 255);

    // The copy has cards of its own, so moving a card in the source leaves it at 5. The sender
    // region's lines come along too.
    CScrnInfo copy(screen);
    screen.GetRcvCardInfo(0)->SetX(999);
    EXPECT_EQ(copy.GetRcvCardInfo(0)->GetX(), 5);
    EXPECT_EQ(copy.GetIndex(), 2);
    EXPECT_EQ(copy.GetSenderRegion()->GetLineCount(), 1);

    CRcvCardsInfo set;
    set.AddScrnInfo(new CScrnInfo);
    set.AddScrnInfo(new CScrnInfo(copy));
    CRcvCardInfo card;
    card.InitRcvBuf08Ex(MakeAnswer(4, {}, 0, 4096 + 3, 8, 8).data(), 114, nullptr);  // screen 1
    card.SetIndex(0);
    // The card's screen index, taken from its row, picks the screen, and its card index picks the
    // slot there.
    set.SetRcvCardInfo(card);
    EXPECT_EQ(set.GetScrnInfo(1)->GetRcvCardInfo(0)->GetY(), 3);
    EXPECT_EQ(set.GetScrnInfo(0)->GetRcvCardCount(), 0);
    EXPECT_EQ(set.GetScrnInfo(5), nullptr);
    // Unlike a screen, a copied set starts without any screens.
    CRcvCardsInfo other(set);
    EXPECT_EQ(other.GetScrnInfoCount(), 0);
    // This empties the screens but keeps them in the set.
    set.RemoveAllCardInfo();
    EXPECT_EQ(set.GetScrnInfo(1)->GetRcvCardCount(), 0);
    EXPECT_EQ(set.GetScrnInfoCount(), 2);
}

TEST(RcvCardsInfoTest, ConnectionStylesMoveTheCard) {
    struct SCase {
        int style, x, y, w, h;
    } cases[] = {{0, 10, 20, 30, 40},
                 {1, 60, 40, 30, 40},
                 {2, 20, 60, 40, 30},
                 {3, 50, 10, 40, 30},
                 {4, 10, 20, 30, 40}};
    // Style 1 measures from the opposite corner: x = 100 - 10 - 30 = 60 and y = 100 - 20 - 40 =
    // 40. Style 2 swaps the sides and takes x from the old y, with y = 100 - 10 - 30 = 60. Style 4
    // changes nothing, like 0.
    for (const auto& c : cases) {
        CRcvCardInfo card;
        card.SetX(10);
        card.SetY(20);
        card.SetWidth(30);
        card.SetHeight(40);
        card.RotateWHByConnectionStyle(c.style, 100, 100);
        EXPECT_EQ(card.GetX(), c.x) << c.style;
        EXPECT_EQ(card.GetY(), c.y) << c.style;
        EXPECT_EQ(card.GetWidth(), c.w) << c.style;
        EXPECT_EQ(card.GetHeight(), c.h) << c.style;
    }
}

}  // namespace
