#include <gtest/gtest.h>

#include "zk4common/HueTuneData.h"

namespace {

TEST(HueTuneData, DefaultsAndCopies) {
    CHueTuneData d;
    EXPECT_EQ(d.GetRectSel(), (RECT{2, 2, 1, 1}));
    EXPECT_EQ(d.GetBackColor(), 0xFFFF0000u);
    EXPECT_EQ(d.GetLineColor(), 0xFF080808u);
    EXPECT_EQ(d.GetColorDatas(), nullptr);

    d.SetScrnWidth(3);
    d.SetScrnHeight(2);
    d.Init();
    ASSERT_NE(d.GetColorDatas(), nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.GetColorDatas()[i], 0.0f);
    *d.GetCellDataEx(2, 1) = 1.5f;
    EXPECT_EQ(d.GetColorDatas()[2 + 1 * 3], 1.5f);
    EXPECT_EQ(d.GetCellDataEx(3, 0), nullptr);
    EXPECT_EQ(d.GetCellDataEx(0, 2), nullptr);

    CHueTuneData copy(d);
    ASSERT_NE(copy.GetColorDatas(), d.GetColorDatas());
    EXPECT_EQ(*copy.GetCellDataEx(2, 1), 1.5f);
    *copy.GetCellDataEx(2, 1) = 2.0f;
    EXPECT_EQ(*d.GetCellDataEx(2, 1), 1.5f);
    CHueTuneData assigned;
    assigned = copy;
    EXPECT_EQ(*assigned.GetCellDataEx(2, 1), 2.0f);

    // A negative or oversize screen allocates nothing.
    for (auto [w, h] : {std::pair{-1, 5}, std::pair{5, 0}, std::pair{100000, 100000}}) {
        CHueTuneData bad;
        bad.SetScrnWidth(w);
        bad.SetScrnHeight(h);
        bad.Init();
        EXPECT_EQ(bad.GetColorDatas(), nullptr);
        EXPECT_EQ(bad.GetCellDataEx(0, 0), nullptr);
    }
}

TEST(HueTuneData, WindowPixelsToCells) {
    CHueTuneData d;
    d.SetCellWidth(10);
    d.SetCellHeight(20);
    d.SetStartX(5);
    EXPECT_EQ(d.GetRectVirtual(10, 20), (RECT{5, 0, 6, 1}));
    EXPECT_EQ(d.GetRectVirtual(11, 21), (RECT{6, 1, 7, 2}));
    EXPECT_EQ(d.GetRectVirtual(1, 1), (RECT{5, 0, 6, 1}));
    EXPECT_EQ(d.GetRectDraw(RECT{1, 2, 3, 4}), (RECT{10, 40, 30, 80}));

    // The value under a window pixel: the first row and column are a header.
    d.SetScrnWidth(100);
    d.SetScrnHeight(100);
    d.Init();
    *d.GetCellDataEx(1, 2) = 7.0f;
    EXPECT_EQ(d.GetCellData(25, 65), d.GetCellDataEx(1, 2));  // column ceil(2.5)-2 = 1, row ceil(3.25)-2 = 2
    EXPECT_EQ(*d.GetCellData(25, 65), 7.0f);
    EXPECT_EQ(d.GetCellData(11, 21), d.GetCellDataEx(0, 0));
    EXPECT_EQ(d.GetCellData(10, 30), nullptr);   // on the header column
    EXPECT_EQ(d.GetCellData(100, 30), nullptr);  // past the screen width

    // A cell size of 0 divides nothing.
    d.SetCellWidth(0);
    EXPECT_EQ(d.GetCellData(25, 65), nullptr);
    EXPECT_EQ(d.GetRectVirtual(25, 65), RECT{});
}

TEST(HueTuneData, SelectionRelativeToStart) {
    struct Case {
        RECT sel;
        int32_t startX, startY, n, m;
        RECT expected;
    };
    const Case cases[] = {
        {{3, 3, 8, 8}, 2, 2, 4, 4, {1, 1, 6, 6}},     {{3, 3, 8, 8}, 20, 20, 4, 4, {0, 0, 0, 0}},
        {{1, 1, 30, 30}, 5, 5, 4, 4, {1, 1, 6, 6}},    // clipped on all sides
        {{10, 3, 12, 5}, 0, 0, 9, 8, {10, 3, 11, 5}},  // left at n + 1 stays, right clipped to n + 2
        {{10, 3, 12, 5}, 0, 0, 8, 8, {0, 0, 0, 0}},    // left past n + 1
        {{2, 2, 1, 1}, 0, 0, 4, 4, {2, 2, 1, 1}},      // no selection stays none
    };
    for (const Case& c : cases) {
        CHueTuneData d;
        d.SetRectSel(c.sel);
        d.SetStartX(c.startX);
        d.SetStartY(c.startY);
        EXPECT_EQ(d.GetRectSelRelative(c.n, c.m), c.expected) << c.sel.left << "," << c.startX << "," << c.n;
    }
}

}  // namespace
