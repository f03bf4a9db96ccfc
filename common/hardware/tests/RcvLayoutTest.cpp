/*
 * Exercises the card layout that a CHWParamReceiver owns, in its two styles: a grid, where cards
 * share column widths and row heights and positions are computed, and a free layout, where each
 * card has its own position. Edits return 1 when done and 0 when refused. Much of the checking
 * concerns card indexes, which are separate from a card's place in the list and have to stay
 * consecutive when cards are inserted, removed, marked not used or answer in a different order.
 */
#include <gtest/gtest.h>

#include "zk4common/HWParamReceiver.h"

namespace {

// Lists the card indexes in list order, so that one comparison shows the whole numbering.
std::vector<int> Indexes(const CRcvLayout& l) {
    std::vector<int> v;
    for (int n = 0; n < l.GetTotalCount(); ++n) v.push_back(l.GetRcvRegion(n)->cardIndex);
    return v;
}

// A free layout of n cards, 64 x 64 each, side by side.
void MakeFree(CRcvLayout& l, int n) {
    // The style has to change first: in grid style both ChangeTotalCount and SetRcvRegionStartX
    // are refused with 0.
    l.SetSimpleStyle(false);
    ASSERT_EQ(l.ChangeTotalCount(n), 1);
    for (int k = 0; k < n; ++k) l.SetRcvRegionStartX(k, 64 * k);
}

}  // namespace

TEST(RcvLayout, NewLayoutIsOneCard) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    EXPECT_TRUE(l.IsSimpleStyle());
    EXPECT_EQ(l.GetColCount(), 1);
    EXPECT_EQ(l.GetRowCount(), 1);
    EXPECT_EQ(l.GetRcvRegion(0)->cardIndex, 0);
    EXPECT_EQ(l.GetBound(), (RECT{0, 0, 64, 64}));
    // 0xFFFF stands for "no card", here and in GetFirstSelect.
    EXPECT_EQ(l.GetLastSelIndex(), 0xFFFF);
}

TEST(RcvLayout, GridLimits) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    // 257 cards would fit within the total of 2048, so the column count has a limit of its own. 64
    // x 33 = 2112 breaks the total instead. Both refusals leave the single card in place.
    EXPECT_EQ(l.ChangeColRowCount(257, 1), 0);
    EXPECT_EQ(l.ChangeColRowCount(64, 33), 0);
    EXPECT_EQ(l.GetTotalCount(), 1);
    EXPECT_EQ(l.ChangeColRowCount(64, 32), 1);
    EXPECT_EQ(l.GetTotalCount(), 2048);
    // The grid is full at 64 x 32 = 2048, so one more row is refused.
    EXPECT_EQ(l.AddRow(), 0);

    EXPECT_EQ(l.ChangeColRowCount(0, 5), 1);  // empties, keeps the counts
    EXPECT_EQ(l.GetTotalCount(), 0);
    EXPECT_EQ(l.GetColCount(), 0);
    EXPECT_EQ(l.GetRowCount(), 5);
    // With a column count of 0 there are no cards, so lookups give null and callers must check
    // before using the result.
    EXPECT_EQ(l.GetRcvRegion(0), nullptr);
    EXPECT_EQ(l.GetBound(), (RECT{0, 0, 0, 0}));
}

TEST(RcvLayout, GrowingTheGridTakesNeighbourSizes) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    ASSERT_EQ(l.ChangeColRowCount(2, 1), 1);
    l.SetRcvRegionWidth(0, 128, 1);
    l.SetRcvRegionWidth(1, 128, 1);
    // The cells of the new row take the widths of the columns above them, 128 and 128. The new
    // column has no cell to copy a width from and gets the default 64.
    ASSERT_EQ(l.ChangeColRowCount(3, 2), 1);
    EXPECT_EQ(l.GetRcvRegion(2, 0)->height, 64);
    EXPECT_EQ(l.GetRcvRegion(0, 1)->width, 128);
    EXPECT_EQ(l.GetRcvRegion(1, 1)->width, 128);
    EXPECT_EQ(l.GetRcvRegion(2, 1)->width, 64);
    EXPECT_EQ(Indexes(l), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    SRcvShowRect r;
    ASSERT_EQ(l.GetRcvShowRect(2, 1, r), 1);
    // x is the sum of the columns to the left, 128 + 128 = 256, and y is the height of row 0.
    EXPECT_EQ(r, (SRcvShowRect{256, 64, 64, 64}));
    l.SetXOffset(10);
    l.SetYOffset(5);
    // The bound is shifted by the offsets; its size stays 128 + 128 + 64 = 320 by 64 + 64 = 128.
    EXPECT_EQ(l.GetBound(), (RECT{10, 5, 10 + 320, 5 + 128}));
    EXPECT_EQ(l.GetRcvShowRect(3, 0, r), 0);
}

TEST(RcvLayout, GridEditsKeepRowsAndColumnsEven) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(3, 2);
    // Cell 4 of a grid three wide is column 1, row 1. Its width must therefore reach cell 1 and
    // its height cell 3, while cell 0 shares neither.
    SRcvRegionData rec = *l.GetRcvRegion(4);
    rec.width = 100;
    rec.height = 30;
    ASSERT_EQ(l.SetRcvRegion(4, rec), 1);
    EXPECT_EQ(l.GetRcvRegion(1)->width, 100);  // same column
    EXPECT_EQ(l.GetRcvRegion(3)->height, 30);  // same row
    EXPECT_EQ(l.GetRcvRegion(0)->width, 64);
    EXPECT_EQ(l.SetRcvRegion(6, rec), 0);
    EXPECT_EQ(l.SetRcvRegionStartX(0, 5), 0);  // grid positions are computed
    // Recomputes positions from the sizes: cell 5 starts at 64 + 100 = 164, below a row still 64
    // high.
    l.ReCalSimpleTopLeft();
    EXPECT_EQ(l.GetRcvRegion(5)->x, 164);
    EXPECT_EQ(l.GetRcvRegion(5)->y, 64);
}

TEST(RcvLayout, InsertAndRemoveColumnsAndRows) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(3, 2);
    l.SetRcvRegionWidth(1, 100, 1);
    // The widths go from 64, 100, 64 to 64, 100, 100, 64, and the cards are renumbered so the
    // indexes stay consecutive.
    ASSERT_EQ(l.InsertCol(1), 1);
    EXPECT_EQ(l.GetColCount(), 4);
    EXPECT_EQ(l.GetRcvRegion(1, 1)->width, 100);  // a copy of the column that was there
    EXPECT_EQ(l.GetRcvRegion(2, 1)->width, 100);
    EXPECT_EQ(l.GetRcvRegion(3, 1)->width, 64);
    EXPECT_TRUE(l.IsCardIndexSuccessive());
    // Only four columns exist, so 5 lies beyond even the position after the last one.
    EXPECT_EQ(l.InsertCol(5), 0);

    ASSERT_EQ(l.RemoveCol(1), 1);
    EXPECT_EQ(l.GetColCount(), 3);
    EXPECT_EQ(l.GetRcvRegion(0, 0)->width, 64);
    EXPECT_EQ(l.GetRcvRegion(1, 0)->width, 100);
    ASSERT_EQ(l.RemoveRow(), 1);
    EXPECT_EQ(l.GetTotalCount(), 3);
    // One row is left, so row 1 does not exist.
    EXPECT_EQ(l.RemoveRow(1), 0);
    ASSERT_EQ(l.InsertRow(0), 1);
    EXPECT_EQ(l.GetRowCount(), 2);
}

TEST(RcvLayout, SelectionAndCounts) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(2, 2);
    l.SelectRcvRegion(1, 1);
    EXPECT_TRUE(l.IsRcvRegionSelected(1));
    l.SelectRcvRegion(1, 0);
    EXPECT_FALSE(l.IsRcvRegionSelected(1));
    EXPECT_EQ(l.GetFirstSelect(), 0xFFFF);
    // Column 1 holds cells 1 and 3, and row 1 adds cells 2 and 3. Cell 3 counts once, which makes
    // three.
    l.SelectCol(1);
    EXPECT_EQ(l.GetSelectedCount(), 2);
    EXPECT_EQ(l.GetFirstSelect(), 1);
    l.SelectRow(1);
    EXPECT_EQ(l.GetSelectedCount(), 3);
    EXPECT_FALSE(l.IsAllSelected());
    l.SelectAll();
    EXPECT_TRUE(l.IsAllSelected());

    SRcvRegionEx ex;
    l.SelectNone();
    l.SelectRcvRegion(2, 1);
    ex.region.flags = SRcvRegionData::kNoUse;
    // Only the fields named in the mask are written, so the default sizes in ex do not reach the
    // card.
    ex.mask = SRcvRegionEx::kMaskNoUse;
    ASSERT_EQ(l.SetSelectedRcvRegionInfo(ex, 0), 1);
    EXPECT_EQ(l.GetNoUseCount(), 1);
    EXPECT_EQ(l.GetSelectedCount(), 1);
    l.SelectRcvRegion(0, 1);
    EXPECT_EQ(l.GetSelectedCount(), 2);
    EXPECT_EQ(l.GetNoUseCount(), 1);
    EXPECT_EQ(l.GetValidCount(), 3);
    EXPECT_EQ(l.FindByCardIndex(2), 3);  // card 3 moved down to index 2
    EXPECT_EQ(l.FindByCardIndex(3), -1);

    l.SetLastSelIndex(3);
    uint16_t col, row;
    // Cell 3 in two columns is column 3 % 2 = 1, row 3 / 2 = 1.
    l.GetLastSelColRow(col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    // There are only four cards, so an index of 9 is stored as "none".
    l.SetLastSelIndex(9);
    EXPECT_EQ(l.GetLastSelIndex(), 0xFFFF);
    l.GetBound();
    EXPECT_EQ(l.GetSelectedCount(), 0);
}

TEST(RcvLayout, SelectedInfoMasksTheFieldsThatDiffer) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    SRcvRegionEx ex;
    ex.region.flags = 0xFF;
    // With nothing selected the call returns 0 and clears the record passed in, so no stale flags
    // are left for the caller.
    EXPECT_EQ(l.GetSelectedRcvRegionInfo(ex), 0);
    EXPECT_EQ(ex.region.flags, 0);

    l.ChangeColRowCount(3, 1);
    l.SetRcvRegionHeight(0, 32, 1);
    l.SelectAll();
    ASSERT_EQ(l.GetSelectedRcvRegionInfo(ex), 1);
    // A mask bit is set when the selected cards agree on that field. All three share the row
    // height 32, but their indexes are 0, 1 and 2, so the index bit stays clear.
    EXPECT_EQ(ex.region.height, 32);
    EXPECT_TRUE(ex.mask & SRcvRegionEx::kMaskHeight);
    EXPECT_TRUE(ex.mask & SRcvRegionEx::kMaskWidth);
    EXPECT_FALSE(ex.mask & SRcvRegionEx::kMaskCardIndex);

    ex.region.width = 48;
    ex.mask = SRcvRegionEx::kMaskWidth;
    ASSERT_EQ(l.SetSelectedRcvRegionInfo(ex, 1), 1);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(l.GetRcvRegion(n)->width, 48);
}

TEST(RcvLayout, NotUsedCardsAreRenumbered) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    MakeFree(l, 3);
    ASSERT_EQ(Indexes(l), (std::vector<int>{0, 1, 2}));
    SRcvRegionEx ex;
    ex.region.flags = SRcvRegionData::kNoUse;
    ex.mask = SRcvRegionEx::kMaskNoUse;
    l.SelectRcvRegion(1, 1);
    // Taking card 1 out of use closes the gap, so card 2 gets index 1. The unused card keeps its
    // old index, which is how it can return to its place later.
    ASSERT_EQ(l.SetSelectedRcvRegionInfo(ex, 0), 1);
    EXPECT_EQ(l.GetRcvRegion(2)->cardIndex, 1);
    EXPECT_TRUE(l.IsNoUse(1));

    // Back in use with its old index 1: the card now at 1 moves up.
    ex.region.flags = 0;
    ASSERT_EQ(l.SetSelectedRcvRegionInfo(ex, 0), 1);
    EXPECT_EQ(Indexes(l), (std::vector<int>{0, 1, 2}));
    l.SelectNone();
    EXPECT_EQ(l.SetSelectedRcvRegionInfo(ex, 0), 0);
}

TEST(RcvLayout, SwitchingStyles) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(3, 1);
    l.SelectRcvRegion(1, 1);
    SRcvRegionEx ex;
    ex.region.flags = SRcvRegionData::kNoUse;
    ex.mask = SRcvRegionEx::kMaskNoUse;
    l.SetSelectedRcvRegionInfo(ex, 0);
    // Leaving the grid drops the card marked not used, so two of the three remain.
    l.SetSimpleStyle(false);
    ASSERT_EQ(l.GetTotalCount(), 2);
    EXPECT_EQ(l.GetRcvRegion(0)->x, 0);
    EXPECT_EQ(l.GetRcvRegion(1)->x, 128);  // the third card, placed where the grid had it
    EXPECT_EQ(Indexes(l), (std::vector<int>{0, 1}));
    EXPECT_EQ(l.GetXOffset(), 0);

    // Back to a grid whose counts no longer fit: one default card.
    l.SetSimpleStyle(true);
    EXPECT_EQ(l.GetTotalCount(), 1);
    EXPECT_EQ(l.GetColCount(), 1);
}

TEST(RcvLayout, FreeLayoutStructure) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    EXPECT_EQ(l.ChangeTotalCount(3), 0);  // grid style
    MakeFree(l, 3);
    EXPECT_EQ(l.ChangeColRowCount(2, 2), 0);
    EXPECT_EQ(l.ChangeTotalCount(2049), 0);
    // Insert copies the card already at that place, position included; Remove(0) then takes the
    // four cards back to three.
    ASSERT_EQ(l.Insert(1), 1);
    EXPECT_EQ(l.GetRcvRegion(1)->x, 64);  // copy of the card that was at 1
    EXPECT_EQ(l.Insert(5), 0);
    ASSERT_EQ(l.Remove(0), 1);
    EXPECT_EQ(l.GetTotalCount(), 3);
    ASSERT_EQ(l.ChangeTotalCount(0), 1);
    EXPECT_EQ(l.Add(), 1);
    EXPECT_EQ(l.GetRcvRegion(0)->cardIndex, 0);
}

TEST(RcvLayout, ReArrangeByIndexSurvivesBadIndexes) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    MakeFree(l, 4);
    const int16_t idx[] = {2, 0, 2, 900};  // a repeat and one far out of range
    for (int k = 0; k < 4; ++k) {
        SRcvRegionData r = *l.GetRcvRegion(k);
        r.cardIndex = idx[k];
        l.SetRcvRegion(k, r);
    }
    // Card 1 claims place 0 and card 0 claims place 2. The second claim on 2 and the index 900 are
    // passed over, and those cards take the free places 1 and 3.
    ASSERT_EQ(l.ReArraneByIndex(), 1);
    ASSERT_EQ(l.GetTotalCount(), 4);
    EXPECT_EQ(l.GetRcvRegion(0)->x, 64);
    EXPECT_EQ(l.GetRcvRegion(2)->x, 0);
    EXPECT_EQ(l.GetRcvRegion(1)->x, 128);  // the others fill the gaps in order
    EXPECT_EQ(l.GetRcvRegion(3)->x, 192);
    // Rearranging moves the records but leaves their indexes as they were, so numbering is a
    // separate step.
    EXPECT_FALSE(l.IsCardIndexSuccessive());
    l.MakeCardIndexSuccessive();
    EXPECT_TRUE(l.IsCardIndexSuccessive());
}

TEST(RcvLayout, InitRcvNumbersTheChainAsCardsAnswer) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(4, 1);
    EXPECT_TRUE(l.IsAllUninit());
    // The card at place 2 gets index 0, and the ones not yet heard from take 1, 2 and 3 in list
    // order. A size of -1 leaves that side as it is.
    ASSERT_EQ(l.InitRcv(2, -1, -1), 1);  // the first card to answer is the third
    EXPECT_EQ(Indexes(l), (std::vector<int>{1, 2, 0, 3}));
    // A card that already has its number is refused a second one.
    EXPECT_EQ(l.InitRcv(2, -1, -1), 0);
    // The second answer fixes index 1 for cell 1 and also sets its width to 80, so the cells to
    // its right move along.
    ASSERT_EQ(l.InitRcv(1, 0, 80, -1), 1);  // grid cell (1, 0)
    EXPECT_EQ(Indexes(l), (std::vector<int>{2, 1, 0, 3}));
    EXPECT_EQ(l.GetMaxInitedIndex(), 1);
    EXPECT_EQ(l.GetRcvRegion(2)->x, 64 + 80);
    EXPECT_EQ(l.GetRcvRegion(1)->width, 80);
    EXPECT_EQ(l.GetRcvRegion(3)->x, 64 + 80 + 64);
    EXPECT_FALSE(l.IsAllUninit());
    l.ResetIndex();
    EXPECT_TRUE(l.IsAllUninit());
}

TEST(RcvLayout, RoundToModules) {
    CHWParamReceiver set;
    CRcvLayout& l = *set.GetRcvLayOut();
    l.ChangeColRowCount(2, 1);
    l.SetRcvRegionWidth(0, 5, 1);
    l.SetRcvRegionWidth(1, 90, 1);
    // Sizes go up to a whole number of modules: 5 becomes 32 and 90 becomes 96. Positions follow
    // without a separate call.
    l.RoundAreaByModuleSize(32, 0);  // a zero module size leaves that side alone
    EXPECT_EQ(l.GetRcvRegion(0)->width, 32);
    EXPECT_EQ(l.GetRcvRegion(1)->width, 96);
    EXPECT_EQ(l.GetRcvRegion(1)->height, 64);
    EXPECT_EQ(l.GetRcvRegion(1)->x, 32);
}
