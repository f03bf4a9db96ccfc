/*
 * Checks the window geometry as plain arithmetic on rectangles and points, with no window created.
 * Regions are handled as x, y, width and height: a hit test finds the grip, the grip number
 * decides which edges a resize moves, and drags and resizes are held inside the program unless the
 * caller permits otherwise. Menu command ids are turned into new region rectangles, and further
 * tests place new screens and move windows between two monitors. The tests share no state, so
 * their order does not matter.
 */
#include "ltapp/output/ScreenGeometry.h"

#include <gtest/gtest.h>

namespace lt::output {
namespace {

TEST(ScreenGeometry, HitTestFindsInsideAndGrips) {
    // The right and bottom edges lie at x 160 and y 90. A grip is an 8 pixel square that starts 4
    // pixels before its anchor and ends 3 after it, so x 96 and 163 still hit while 95 misses.
    const SRegionRect r{100, 50, 60, 40};
    struct Case {
        QPoint p;
        bool inside;
        // -1 is no grip. 0 to 3 are the corners (top left, top right, bottom left, bottom right)
        // and 4 to 7 the middles of the top, left, right and bottom edges.
        int32_t grip;
    } cases[] = {
        {{120, 70}, true, -1},  // inside, away from the grips
        {{97, 47}, false, 0},   // 3 px outside the top-left corner
        {{100, 50}, true, 0},  {{163, 50}, false, 1}, {{100, 93}, false, 2},
        {{159, 89}, true, 3},  {{130, 46}, false, 4},  // top middle: x + w/2
        {{96, 70}, false, 5},  {{163, 70}, false, 6}, {{130, 93}, false, 7},
        {{95, 45}, false, -1},  // 5 px out: beyond the grip
        {{160, 70}, false, 6},  // right edge is outside the region
    };
    for (const Case& c : cases) {
        const SRegionHit hit = HitTestRegion(r, c.p);
        EXPECT_EQ(hit.inside, c.inside) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(hit.grip, c.grip) << c.p.x() << "," << c.p.y();
        // A grip reaches outside the region, so a point such as (163, 50) counts as a hit without
        // being inside.
        EXPECT_EQ(hit.Hit(), c.inside || c.grip >= 0);
    }
    // Odd sizes truncate the middle grips.
    EXPECT_EQ(GripRect(SRegionRect{0, 0, 7, 5}, 7), QRect(-1, 1, 8, 8));
}

TEST(ScreenGeometry, DragKeepsRegionInsideUnlessPermitted) {
    const SRegionRect r{10, 10, 50, 40};
    EXPECT_EQ(DragRegionRect(r, 30, 20, 200, 100, false), (SRegionRect{40, 30, 50, 40}));
    EXPECT_EQ(DragRegionRect(r, -30, -20, 200, 100, false), (SRegionRect{0, 0, 50, 40}));
    // The furthest position inside is 200 - 50 = 150 across and 100 - 40 = 60 down.
    EXPECT_EQ(DragRegionRect(r, 500, 500, 200, 100, false), (SRegionRect{150, 60, 50, 40}));
    EXPECT_EQ(DragRegionRect(r, -30, -20, 200, 100, true), (SRegionRect{-20, -10, 50, 40}));
    // Wider than the program: the right edge wins, x = W - w.
    EXPECT_EQ(DragRegionRect(SRegionRect{0, 0, 300, 40}, 5, 0, 200, 100, false),
              (SRegionRect{-100, 0, 300, 40}));
}

TEST(ScreenGeometry, ResizeMovesTheGripsEdgesAndNormalises) {
    const SRegionRect r{20, 20, 40, 30};  // edges 20, 20, 60, 50
    struct Case {
        // The program is 100 by 100. Grip 6 by -50 takes the right edge from 60 to 10, past the
        // left edge at 20, so the result runs from 10 to 20. Grip 3 by 100 would reach 160 and
        // 150; both stop at 100, which leaves 80 by 80.
        int32_t grip, dx, dy;
        bool permitOut;
        SRegionRect want;
    } cases[] = {
        {0, 5, 6, false, {25, 26, 35, 24}},      {1, 5, 6, false, {20, 26, 45, 24}},
        {2, 5, 6, false, {25, 20, 35, 36}},      {3, 5, 6, false, {20, 20, 45, 36}},
        {4, 5, 6, false, {20, 26, 40, 24}},      {5, 5, 6, false, {25, 20, 35, 30}},
        {6, 5, 6, false, {20, 20, 45, 30}},      {7, 5, 6, false, {20, 20, 40, 36}},
        {6, -50, 0, false, {10, 20, 10, 30}},  // right crosses left: swapped
        {0, -30, -30, false, {0, 0, 60, 50}},  // clamped at the program's edges
        {0, -30, -30, true, {-10, -10, 70, 60}}, {3, 100, 100, false, {20, 20, 80, 80}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResizeRegionRect(r, c.grip, c.dx, c.dy, 100, 100, c.permitOut), c.want)
            << "grip " << c.grip << " " << c.dx << "," << c.dy;
}

TEST(ScreenGeometry, SizingAndPlacementCommands) {
    const SRegionRect r{150, 70, 40, 20};
    const int32_t W = 200, H = 100;
    struct Case {
        int32_t id;
        // Thirds are cut to whole pixels and set against the far edge: 50014 is 200 / 3 = 66 wide
        // at 200 - 66 = 134. Centring 40 by 20 gives (200 - 40) / 2 = 80 and (100 - 20) / 2 = 40.
        SRegionRect want;
    } cases[] = {
        {50011, {0, 0, 200, 100}},  {50012, {0, 70, 200, 20}},  {50013, {100, 70, 100, 20}},
        {50014, {134, 70, 66, 20}}, {50015, {150, 70, 50, 20}}, {50016, {150, 0, 40, 100}},
        {50017, {150, 50, 40, 50}}, {50018, {150, 67, 40, 33}}, {50019, {150, 70, 40, 25}},
        {50026, {80, 40, 40, 20}},  {50027, {80, 70, 40, 20}},  {50028, {150, 40, 40, 20}},
        {50029, {0, 70, 40, 20}},   {50030, {160, 70, 40, 20}}, {50031, {150, 0, 40, 20}},
        {50032, {150, 80, 40, 20}},
    };
    for (const Case& c : cases) {
        const auto got = RegionCommandRect(c.id, r, W, H);
        ASSERT_TRUE(got.has_value()) << c.id;
        EXPECT_EQ(*got, c.want) << c.id;
    }
    // Centred wider than the program: a negative x truncated toward zero.
    EXPECT_EQ(RegionCommandRect(50026, SRegionRect{0, 0, 300, 20}, 200, 100)->X, -50);
    // -101 / 2 is -50 in C++ integer division; rounding down would give -51.
    EXPECT_EQ(RegionCommandRect(50026, SRegionRect{0, 0, 301, 20}, 200, 100)->X, -50);
    EXPECT_FALSE(RegionCommandRect(50020, r, W, H).has_value());
}

TEST(ScreenGeometry, ScreenSizesAndNewScreens) {
    // Width and height are maximised separately, so the result need not be the size of an actual
    // screen.
    EXPECT_EQ(MaxScreenWndSize({QSize(100, 50), QSize(60, 80)}), QSize(100, 80));
    EXPECT_EQ(MaxScreenWndSize({}), QSize(0, 0));
    // QRect built from two points includes the second one, so 15 to 270 is 256 pixels.
    EXPECT_EQ(NewScreenRect(1), QRect(QPoint(15, 15), QPoint(270, 270)));  // (15,15)-(271,271)
    EXPECT_EQ(NewScreenRect(2).topLeft(), QPoint(30, 30));
    EXPECT_EQ(NewScreenRect(2).size(), QSize(256, 256));
}

TEST(ScreenGeometry, ArrangeOnMonitors) {
    const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    // On the second monitor: a window on the first is shifted by its width.
    EXPECT_EQ(ArrangeOnMonitor(QPoint(100, 50), two, true), QPoint(2020, 50));
    EXPECT_EQ(ArrangeOnMonitor(QPoint(2000, 50), two, true), QPoint(2000, 50));
    // 1500 + 1920 = 3420 lies beyond the second monitor's right edge at 3200, so the position
    // falls back to the origin.
    EXPECT_EQ(ArrangeOnMonitor(QPoint(1500, 50), two, true), QPoint(0, 0));  // 3420 is off it
    // Back on the first.
    EXPECT_EQ(ArrangeOnMonitor(QPoint(2020, 50), two, false), QPoint(100, 50));
    EXPECT_EQ(ArrangeOnMonitor(QPoint(100, 50), two, false), QPoint(100, 50));
    EXPECT_EQ(ArrangeOnMonitor(QPoint(5000, 50), two, false), QPoint(0, 0));
    EXPECT_EQ(ArrangeOnMonitor(QPoint(100, 2000), two, false), QPoint(0, 0));
}

}  // namespace
}  // namespace lt::output
