// The pixel route on its own: clicks, scan lines, repeats, the set's pixel
// sequence and the void-point map the page keeps.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "PixelRoute.h"
#include "zk4common/HWParamReceiver.h"

namespace lt::screensetup {
namespace {

// Adds the given rows from left to right and expects each call to place exactly one point. That
// holds only within the first scan line, since later clicks place a whole line at once. A failed
// ASSERT returns from this helper, not from the calling test.
void TraceRows(PixelRoute& route, std::vector<int> rows, int columns) {
    for (int y : rows)
        for (int x = 0; x < columns; ++x) ASSERT_EQ(route.AddPoint(x, y), 1) << x << "," << y;
}

TEST(PixelRoute, FurtherScanLinesFollowTheFirstOnesDirection) {
    PixelRoute route;
    ASSERT_EQ(route.Init(16, 8, 4), S_OK);
    // 16 x 8 pixels over 4 scan lines give 32 points a line, which is two full rows; rows 0 and 4
    // below make up the first one.
    EXPECT_EQ(route.PointsPerScan(), 32);
    TraceRows(route, {0, 4}, 16);
    EXPECT_EQ(route.Direction(), 0);
    // A result of 0 means nothing was placed, 1 that the click was taken, however many points it
    // added.
    EXPECT_EQ(route.AddPoint(0, 0), 0) << "traced pixel";
    EXPECT_EQ(route.AddPoint(3, 4), 0);

    // The first line is full, so this one click adds all 32 points of the next and takes the count
    // from 32 to 64. Only the clicked row matters here: row 1 is one below row 0, so rows 0 and 4
    // are repeated as rows 1 and 5, starting at column 0 and not at 7.
    ASSERT_EQ(route.AddPoint(7, 1), 1);
    ASSERT_EQ(route.Count(), 64);
    for (int i = 0; i < 32; ++i) {
        const RoutePoint first = route.Points()[size_t(i)], moved = route.Points()[size_t(32 + i)];
        EXPECT_EQ(moved, (RoutePoint{first.x, first.y + 1})) << i;
    }
    ASSERT_EQ(route.AddPoint(0, 2), 1);
    EXPECT_EQ(route.Points()[64], (RoutePoint{0, 2}));
    // The third line starts at index 64 with row 2; its second half begins 16 points later with
    // row 6, four rows down as in the first line.
    EXPECT_EQ(route.Points()[64 + 16], (RoutePoint{0, 6}));
    EXPECT_EQ(route.AddPoint(5, 6), 0) << "placed with row 2";
}

TEST(PixelRoute, DirectionByRowsAndColumnsOfTheFirstScanLine) {
    struct {
        int columns, rows, scan;
        std::vector<RoutePoint> line;
        // Expected direction: 0 stands for a line made of whole rows in the other tests, 1 here
        // for one made of whole columns, and -1 for a line that leaves no further line to place.
        int direction;
    } cases[] = {
        // every row, columns 0-3 only
        {16, 8, 4, {}, 1},
        // scan 1: the first line is the whole module
        {4, 2, 1, {}, -1},
    };
    // Four columns of eight rows are 32 points, exactly 16 x 8 / 4, so the direction is read when
    // the first line has just become full.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) cases[0].line.push_back({x, y});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) cases[1].line.push_back({x, y});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scan);
        PixelRoute route;
        ASSERT_EQ(route.Init(c.columns, c.rows, c.scan), S_OK);
        // Each point has to be placed singly, including the last one that completes the line.
        for (const RoutePoint& p : c.line) ASSERT_EQ(route.AddPoint(p.x, p.y), 1);
        EXPECT_EQ(route.Direction(), c.direction);
    }
    // Columns: a click in column 1 places the line one column right.
    PixelRoute route;
    ASSERT_EQ(route.Init(16, 8, 4), S_OK);
    for (const RoutePoint& p : cases[0].line) route.AddPoint(p.x, p.y);
    EXPECT_EQ(route.AddPoint(0, 0), 0);
    ASSERT_EQ(route.AddPoint(1, 3), 0) << "(1,3) is in the first line";
    ASSERT_EQ(route.AddPoint(5, 3), 1);
    EXPECT_EQ(route.Points()[32], (RoutePoint{1, 0}));
    // Scan 1 is complete after its one line; nothing more is placed.
    PixelRoute whole;
    ASSERT_EQ(whole.Init(4, 2, 1), S_OK);
    for (const RoutePoint& p : cases[1].line) whole.AddPoint(p.x, p.y);
    EXPECT_TRUE(whole.IsComplete());
}

TEST(PixelRoute, AScanLineReachingOutsideTheModuleIsRefusedWhole) {
    PixelRoute route;
    ASSERT_EQ(route.Init(16, 8, 4), S_OK);
    // The two rows lie five apart, so the line can move down by two at most: 5 + 2 is row 7, the
    // last of the module.
    TraceRows(route, {0, 5}, 16);
    ASSERT_EQ(route.Direction(), 0);
    EXPECT_EQ(route.AddPoint(0, 3), 0) << "row 5 + 3 is outside";
    // Row 3 itself was free, yet none of its 16 points may stay behind when the other half of the
    // line does not fit.
    EXPECT_EQ(route.Count(), 32);
    // The refusal must not block the route: rows 2 and 7 are both inside, and the count goes from
    // 32 to 64.
    EXPECT_EQ(route.AddPoint(0, 2), 1);
    EXPECT_EQ(route.Count(), 64);
}

TEST(PixelRoute, RemoveLastTakesAWholeFurtherLineOrOnePoint) {
    PixelRoute route;
    ASSERT_EQ(route.Init(16, 8, 4), S_OK);
    EXPECT_EQ(route.RemoveLast(), 0);
    // Append adds one point per call and does not fill up a line, which is how a route can end in
    // the middle of its second line, at 37 points.
    for (int i = 0; i < 32 + 5; ++i) route.Append(i % 16, i / 16);
    EXPECT_EQ(route.RemoveLast(), 1);
    // 37 is above the 32 points of one scan line, so a whole line's worth goes and 5 remain. From
    // there on the route is inside its first line and the next call takes a single point.
    EXPECT_EQ(route.Count(), 5);
    EXPECT_EQ(route.RemoveLast(), 1);
    EXPECT_EQ(route.Count(), 4);
    EXPECT_EQ(route.Points().back(), (RoutePoint{3, 0}));
}

TEST(PixelRoute, InitRefusesModulesWithoutWholeScanLines) {
    // A zero or negative measure is refused, and so is 2 x 2 with 8 scan lines, where 4 pixels
    // cannot give each line even one point.
    struct {
        int columns, rows, scan;
    } cases[] = {{16, 8, 0}, {16, 8, -2}, {0, 8, 4}, {16, -1, 4}, {2, 2, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << "/" << c.scan);
        PixelRoute route;
        // The route gets a valid shape and one point first, so that an Init which stored some
        // values before refusing would show in the checks below. Those expect 4 columns, scan 2, 4
        // points a line and the one point still in place.
        ASSERT_EQ(route.Init(4, 2, 2), S_OK);
        route.AddPoint(1, 1);
        EXPECT_EQ(route.Init(c.columns, c.rows, c.scan), lt::E_PARAM);
        EXPECT_EQ(route.Columns(), 4);
        EXPECT_EQ(route.Scan(), 2);
        EXPECT_EQ(route.PointsPerScan(), 4);
        EXPECT_EQ(route.Count(), 1);
    }
}

TEST(PixelRoute, RepeatCountsBlocksThatFit) {
    PixelRoute route;
    ASSERT_EQ(route.Init(8, 2, 2), S_OK);
    EXPECT_EQ(RepeatCount(route, kRepeatRight, nullptr), 0) << "empty";
    route.AddPoint(0, 0);
    EXPECT_EQ(RepeatCount(route, kRepeatRight, nullptr), 0) << "one point";
    route.AddPoint(1, 0);
    RouteBlock block;
    // The two points make a block two columns wide. Columns 2 to 7 are left on its right, room for
    // three copies. The right bound is one past the last column, 2 and not 1.
    EXPECT_EQ(RepeatCount(route, kRepeatRight, &block), 3);
    EXPECT_EQ(block.left, 0);
    EXPECT_EQ(block.top, 0);
    EXPECT_EQ(block.right, 2);
    EXPECT_EQ(block.bottom, 2);
    // The block starts at the left edge, and its bounds from 0 to 2 span both rows of the module,
    // so there is no room in the other three directions.
    for (int d : {kRepeatUp, kRepeatDown, kRepeatLeft}) EXPECT_EQ(RepeatCount(route, d, nullptr), 0) << d;
    // Six more points fill the first line of 8. After that even the direction that had offered
    // three copies must offer none.
    for (int x = 2; x < 8; ++x) route.AddPoint(x, 0);
    ASSERT_EQ(route.Count(), route.PointsPerScan());
    EXPECT_EQ(RepeatCount(route, kRepeatRight, nullptr), 0) << "first line traced";
}

TEST(PixelRoute, RepeatPlacesPlainOrMirroredCopies) {
    // The block is columns 0 and 1. Plain copies go on as 2,3 then 4,5 then 6,7; with mirror set
    // each copy is traced from its far side, giving 3,2 then 5,4 then 7,6.
    struct {
        bool mirror;
        std::vector<int> columns;
    } cases[] = {{false, {0, 1, 2, 3, 4, 5, 6, 7}}, {true, {0, 1, 3, 2, 5, 4, 7, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mirror);
        PixelRoute route;
        ASSERT_EQ(route.Init(8, 2, 2), S_OK);
        route.AddPoint(0, 0);
        route.AddPoint(1, 0);
        // The callback adds the copied points to the same route while the call runs. The result
        // counts copies, so it is 3 although six points are placed.
        EXPECT_EQ(RepeatTrace(route, kRepeatRight, c.mirror, [&](int x, int y) { route.AddPoint(x, y); }), 3);
        std::vector<int> columns;
        for (const RoutePoint& p : route.Points()) {
            columns.push_back(p.x);
            EXPECT_EQ(p.y, 0);
        }
        EXPECT_EQ(columns, c.columns);
        // Two points and three copies fill the first line of 8 in row 0, so the direction is
        // settled as if the points had been clicked one by one.
        EXPECT_EQ(route.Direction(), 0);
    }
}

TEST(PixelRoute, LogicalIndexByLineDirection) {
    // On a 4 x 2 module, direction 0 counts along rows, so (1,1) is 4 + 1 = 5. Direction 1 counts
    // each row from the right: (1,1) is 4 + 2 = 6. Direction 2 counts up each column from the
    // left: (3,0) is 3 * 2 + 1 = 7. Direction 3 counts down each column from the right: (0,0) is 3
    // * 2 + 0 = 6.
    struct {
        int dir, x, y, index;
    } cases[] = {{0, 1, 1, 5}, {1, 0, 0, 3}, {1, 1, 1, 6}, {2, 0, 0, 1},
                 {2, 0, 1, 0}, {2, 3, 0, 7}, {3, 0, 0, 6}, {3, 3, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(LogicalIndex(c.dir, 4, 2, c.x, c.y), c.index) << c.dir << " " << c.x << "," << c.y;
}

struct RouteSet : testing::Test {
    CHWParamReceiver set;
    // Refers into the set above, so the set has to be declared, and thereby constructed, first.
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    // Changes three fields of the current module info and writes the whole back, which keeps the
    // other fields. Columns, rows and scan are narrowed to 8 bits, so callers must stay below 256.
    void Module(int columns, int rows, int scan, int voids = 0, int lineDir = 0) {
        SModuleInfo m = g.GetModuleInfo();
        m.width = uint8_t(columns);
        m.height = uint8_t(rows);
        m.voidPointCount = uint16_t(voids);
        g.SetModuleInfo(m);
        g.SetScanMode(uint8_t(scan));
        g.SetLineDir(lineDir);
    }
    // Lists the positions below upTo whose map value is 2. The map holds four positions a byte,
    // two bits each from the lowest bits up: position 5 is bits 2 and 3 of byte 1.
    std::vector<int> VoidPositions(int upTo) const {
        std::vector<int> out;
        for (int j = 0; j < upTo; ++j)
            if ((g.GetVoidPointInfo()->map[j / 4] >> (2 * (j % 4)) & 3) == 2) out.push_back(j);
        return out;
    }
};

TEST_F(RouteSet, SequenceFromTheRouteAndBack) {
    for (int dir : {0, 2}) {
        SCOPED_TRACE(dir);
        Module(4, 2, 2, 0, dir);
        PixelRoute route;
        ASSERT_EQ(route.Init(4, 2, 2), S_OK);
        // a route out of reading order
        const std::vector<RoutePoint> order = {{3, 0}, {2, 0}, {1, 0}, {0, 0},
                                               {3, 1}, {2, 1}, {1, 1}, {0, 1}};
        // Append keeps this exact order; AddPoint would place the whole second row on its first
        // click.
        for (const RoutePoint& p : order) route.Append(p.x, p.y);
        // Entry 8 is the first one past the module's eight pixels, so a build that writes too far
        // would replace this marker.
        const SPixelSequence untouched{7, 77};
        g.SetPixelSequence(8, untouched);
        BuildPixelSequence(route, g);
        // point 7 at scan length 4: line 1, position 3
        const SPixelSequence* last = g.GetPixelSequence(LogicalIndex(dir, 4, 2, 0, 1));
        EXPECT_EQ(last->line, 1);
        EXPECT_EQ(last->position, 3);
        EXPECT_EQ(*g.GetPixelSequence(8), untouched);

        std::vector<SPixelSequence> seq(4096);
        // The entries are copied to an array of their own, because the sequence to show is passed
        // separately from the set, which here gives only the geometry and direction.
        for (int i = 0; i < 4096; ++i) seq[size_t(i)] = *g.GetPixelSequence(i);
        PixelRoute back;
        ASSERT_EQ(back.Init(4, 2, 2), S_OK);
        std::map<std::pair<int, int>, int> numbers;
        ASSERT_EQ(ShowPixelSequence(g, seq.data(), &back,
                                    [&](int x, int y, int k) {
                                        numbers[{x, y}] = k;
                                    }),
                  S_OK);
        EXPECT_EQ(back.Points(), order);
        // Eight keys mean that eight different pixels were numbered. The numbers handed over start
        // at 0, so the first point (3,0) gets 0 and the last, (0,1), gets 7.
        EXPECT_EQ(numbers.size(), 8u);
        EXPECT_EQ((numbers[{3, 0}]), 0);
        EXPECT_EQ((numbers[{0, 1}]), 7);
    }
}

TEST_F(RouteSet, AnEntryOutsideTheModuleIsRefused) {
    Module(4, 2, 2);
    std::vector<SPixelSequence> seq(4096);
    for (int i = 0; i < 8; ++i) seq[size_t(i)] = {uint8_t(i / 4), uint16_t(i % 4)};
    seq[5] = {2, 0};  // line 2 of a 2-line scan
    PixelRoute route;
    ASSERT_EQ(route.Init(4, 2, 2), S_OK);
    route.AddPoint(0, 0);
    int numbered = 0;
    EXPECT_EQ(ShowPixelSequence(g, seq.data(), &route, [&](int, int, int) { ++numbered; }), lt::E_PARAM);
    // Five numbers have gone out before the bad entry is met, so a caller that shows them must be
    // ready to wipe them after a refusal.
    EXPECT_EQ(numbered, 5);
    // The point placed before the call is gone as well: a refused sequence leaves the route empty,
    // not half filled.
    EXPECT_EQ(route.Count(), 0);
}

TEST_F(RouteSet, VoidPointMapFollowsTheRoute) {
    // Eight pixels on two scan lines give 4 points a line; with two voids a line takes 6 data
    // positions.
    Module(4, 2, 2, 2);
    VoidMapPageStart(g);
    EXPECT_EQ(g.GetVoidPointInfo()->mode, 2);
    // At the start the points hold positions 0 to 3 and both voids follow them.
    EXPECT_EQ(VoidPositions(4096), (std::vector<int>{4, 5}));
    // The void moves to the front: data position 0 is skipped.
    ASSERT_TRUE(VoidMapMoveVoid(g, 0));
    EXPECT_EQ(VoidPositions(4096), (std::vector<int>{0, 5}));
    // The void taken from position 4 now stands at 0, so the first point is sent at position 1.
    EXPECT_EQ(g.RealPointToVoidPoint(0), 1);
    // Two points traced and a void after the second; Back to those two
    // points gives that void back to the scan's end.
    ASSERT_TRUE(VoidMapMoveVoid(g, 2));
    EXPECT_EQ(VoidPositions(4096), (std::vector<int>{0, 3}));
    // The argument is the number of points left. The void at 0 stands before the remaining points
    // and is kept; with no points left, the second call gives that one back too.
    VoidMapAfterRemove(g, 2);
    EXPECT_EQ(VoidPositions(4096), (std::vector<int>{0, 5}));
    VoidMapAfterRemove(g, 0);
    EXPECT_EQ(VoidPositions(4096), (std::vector<int>{4, 5}));
    // Without a void at the scan's end there is nothing to move.
    Module(4, 2, 2, 0);
    VoidMapReset(g);
    EXPECT_EQ(g.GetVoidPointInfo()->mode, 0);
    // The false result tells the caller that no void was left to move.
    EXPECT_FALSE(VoidMapMoveVoid(g, 0));
}

TEST_F(RouteSet, PageStartLimitsTheVoidCountToTheMap) {
    // 64 x 64 pixels on one scan line are 4096 points, which fill the map's 4096 positions and
    // leave no room for any of the 100 voids.
    Module(64, 64, 1, 100);
    VoidMapPageStart(g);
    EXPECT_EQ(g.GetVoidPointCount(), 0);
    EXPECT_TRUE(VoidPositions(4096).empty());
    Module(32, 64, 1, 3000);
    VoidMapPageStart(g);
    // 32 x 64 pixels take 2048 positions, so 2048 of the 3000 voids asked for are kept.
    EXPECT_EQ(g.GetVoidPointCount(), 4096 - 2048);
    EXPECT_EQ(VoidPositions(4096).size(), 2048u);
}

}  // namespace
}  // namespace lt::screensetup
