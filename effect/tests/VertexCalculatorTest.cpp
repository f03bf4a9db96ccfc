/*
 * Checks the geometry of all fifty calculators without a device. Calc runs one frame into a
 * full-size vertex array, and Covering turns the result into the triangles that have area, which
 * the tests then probe by corner, by area or by sample point. Worked examples pin exact numbers,
 * and the later tests check rules that hold across many indexes, such as entering and leaving
 * sharing out a cell between them. Positions are half a pixel up and left of the rectangle, so a
 * left edge at 0 appears as -0.5.
 */
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "VertexCalculator.h"

namespace {

struct Out {
    // Type 4 is a triangle list, with three vertices for each triangle; type 5 is a strip, where
    // each triangle after the first adds one vertex. The count is in triangles, not vertices.
    int type = 0, count = 0, vertices = 0;
    std::vector<SEffVertex> v =
        std::vector<SEffVertex>(kEffVertexCapacity);  // exactly the capacity: ASan sees overruns
};

struct Rect {
    int x, y, w, h;
};

// Takes an existing calculator, so that several frames can run on one object. The mosaics need
// this, as they keep their shown tiles from frame to frame.
Out Calc(CVertexCalculator& c, int direction, int rx, int ry, float p, Rect r, uint8_t alpha = 0xFF,
         int mirror = 0, float cu = 0.5f, float cv = 0.5f) {
    Out o;
    EXPECT_EQ(c.Calculate(cu, cv, mirror, alpha, direction, rx, ry, p, r.x, r.y, r.w, r.h, &o.type, &o.count,
                          &o.vertices, o.v.data()),
              1);
    return o;
}

// Makes a new calculator for each call, so no state passes from one call to the next.
Out Calc(int index, int direction, int rx, int ry, float p, Rect r, uint8_t alpha = 0xFF, int mirror = 0) {
    auto c = CreateVertexCalculator(index);
    return Calc(*c, direction, rx, ry, p, r, alpha, mirror);
}

struct Tri {
    SEffVertex a, b, c;
};

// Half the cross product of two edges. The absolute value drops the winding, which alternates from
// one strip triangle to the next.
double Area(const Tri& t) {
    return std::abs((t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y)) / 2.0;
}

// The triangles that cover something (type 4 or 5).
std::vector<Tri> Covering(const Out& o) {
    std::vector<Tri> tris;
    for (int k = 0; k < o.count; ++k) {
        // A list steps by three vertices, while a strip steps by one and shares two with its
        // neighbour: triangle 1 uses vertices 3, 4, 5 in a list but 1, 2, 3 in a strip.
        Tri t = o.type == 4 ? Tri{o.v[3 * k], o.v[3 * k + 1], o.v[3 * k + 2]}
                            : Tri{o.v[k], o.v[k + 1], o.v[k + 2]};
        // Calculators may pad a fixed count with collapsed triangles, which cover nothing and
        // would otherwise spoil the count of visible ones.
        if (Area(t) > 1e-3) tris.push_back(t);
    }
    return tris;
}

bool Inside(const Tri& t, double x, double y) {
    auto side = [](const SEffVertex& p, const SEffVertex& q, double x, double y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const double d1 = side(t.a, t.b, x, y), d2 = side(t.b, t.c, x, y), d3 = side(t.c, t.a, x, y);
    // The point is outside when it lies left of one edge and right of another. Either winding
    // works, and a point exactly on an edge counts as inside, so sample points should avoid shared
    // borders.
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

bool Covered(const std::vector<Tri>& tris, double x, double y) {
    for (const Tri& t : tris)
        if (Inside(t, x, y)) return true;
    return false;
}

// Looks at the corners of covering triangles alone, so a corner that exists just in a collapsed
// triangle does not count.
bool HasPoint(const std::vector<Tri>& tris, float x, float y) {
    for (const Tri& t : tris)
        for (const SEffVertex* v : {&t.a, &t.b, &t.c})
            if (std::abs(v->x - x) < 1e-4 && std::abs(v->y - y) < 1e-4) return true;
    return false;
}

// One worked example: what a calculator must produce.
struct Example {
    const char* name;
    int index, direction, rx, ry;
    float p;
    Rect rect;
    int type, count;
    int covering;                                 // triangles that are not collapsed
    double area;                                  // their summed area
    std::vector<std::pair<float, float>> points;  // corners among them
    int firstVertex;                              // checked vertices from here, in order (-1: none)
    std::vector<SEffVertex> exact;                // x, y, (z, rhw ignored), u, v
};

// The zero after rhw is the diffuse colour, which the worked examples do not compare.
SEffVertex V(float x, float y, float u, float v) {
    return SEffVertex{x, y, 0, 1, 0, u, v};
}

Example Ex(const char* name, int index, int direction, int rx, int ry, float p, Rect rect, int type,
           int count, int covering, double area, std::vector<std::pair<float, float>> points, int firstVertex,
           std::vector<SEffVertex> exact) {
    return {name,        index,
            direction,   rx,
            ry,          p,
            rect,        type,
            count,       covering,
            area,        std::move(points),
            firstVertex, std::move(exact)};
}

class WorkedExample : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExample, Reproduced) {
    const Example& e = GetParam();
    const Out o = Calc(e.index, e.direction, e.rx, e.ry, e.p, e.rect);
    EXPECT_EQ(o.type, e.type);
    // The reported count includes collapsed triangles and the covering count below does not: the
    // 360 degree curve reports 5, of which 2 have area at 0.3.
    EXPECT_EQ(o.count, e.count);
    const auto tris = Covering(o);
    EXPECT_EQ(int(tris.size()), e.covering);
    double area = 0;
    // Areas are summed per triangle, so overlaps count twice. The leaving cross at 0.3 expects 2 *
    // 70 * 100 = 14000, more than its 100 by 100 rectangle, because its two bars cross in the
    // middle.
    for (const Tri& t : tris) area += Area(t);
    EXPECT_NEAR(area, e.area, 1e-2);
    for (auto [x, y] : e.points) EXPECT_TRUE(HasPoint(tris, x, y)) << x << "," << y;
    // Examples with firstVertex -1 have an empty exact list, so the loop does not run and the cast
    // of -1 below is never used as an index.
    for (size_t k = 0; k < e.exact.size(); ++k) {
        const SEffVertex& got = o.v[size_t(e.firstVertex) + k];
        const SEffVertex& want = e.exact[k];
        EXPECT_NEAR(got.x, want.x, 1e-4) << k;
        EXPECT_NEAR(got.y, want.y, 1e-4) << k;
        EXPECT_NEAR(got.u, want.u, 1e-4) << k;
        EXPECT_NEAR(got.v, want.v, 1e-4) << k;
        EXPECT_EQ(got.z, 0.0f);
        EXPECT_EQ(got.rhw, 1.0f);
    }
}

// The 200 by 100 rectangle has unequal sides, so a mix-up of width and height changes the numbers.
const Rect R200{0, 0, 200, 100}, R100{0, 0, 100, 100};

// Reading the first entry: at 0.25 the wipe has covered 0.25 * 200 = 50 pixels, so its front is at
// 50 - 0.5 = 49.5 with u 0.25. Leaving draws the rest, 49.5 to 199.5. In a 2 by 2 grid a cell is
// 100 by 50 and its two triangles take six vertices, so checks from vertex 6 look at the second
// cell. A shift moves the picture instead of uncovering it: UpShift entering has v 0 at its moving
// front, y 74.5.
INSTANTIATE_TEST_SUITE_P(
    Calculators, WorkedExample,
    ::testing::Values(
        Ex("LeftCoverQuarter", 1, 1, 1, 1, 0.25f, R200, 4, 2, 2, 50.0 * 100, {}, 0,
           {V(-0.5f, -0.5f, 0, 0), V(49.5f, -0.5f, 0.25f, 0), V(-0.5f, 99.5f, 0, 1),
            V(49.5f, 99.5f, 0.25f, 1), V(-0.5f, 99.5f, 0, 1), V(49.5f, -0.5f, 0.25f, 0)}),
        Ex("LeftCoverQuarterLeaving", 1, 0, 1, 1, 0.25f, R200, 4, 2, 2, 150.0 * 100, {}, 0,
           {V(49.5f, -0.5f, 0.25f, 0), V(199.5f, -0.5f, 1, 0), V(49.5f, 99.5f, 0.25f, 1),
            V(199.5f, 99.5f, 1, 1)}),
        Ex("LeftCoverTwoByTwoHalf", 1, 1, 2, 2, 0.5f, R200, 4, 8, 8, 4 * 50.0 * 50, {}, 6,
           {V(99.5f, -0.5f, 0.5f, 0), V(149.5f, -0.5f, 0.75f, 0), V(99.5f, 49.5f, 0.5f, 0.5f),
            V(149.5f, 49.5f, 0.75f, 0.5f)}),
        Ex("LeftTopObliqueHalf", 5, 1, 1, 1, 0.5f, R100, 4, 3, 1, 5000,
           {{-0.5f, -0.5f}, {99.5f, -0.5f}, {-0.5f, 99.5f}}, -1, {}),
        Ex("RightCurve360Entering", 31, 1, 1, 1, 0.3f, R100, 4, 5, 2, 3000,
           {{49.5f, 49.5f}, {49.5f, -0.5f}, {99.5f, -0.5f}, {99.5f, 69.5f}}, -1, {}),
        Ex("RightCurve360Leaving", 31, 0, 1, 1, 0.7f, R100, 4, 5, 2, 3000,
           {{49.5f, 49.5f}, {-0.5f, 69.5f}, {-0.5f, -0.5f}, {49.5f, -0.5f}}, -1, {}),
        Ex("LeftCurve360Entering", 32, 1, 1, 1, 0.3f, R100, 4, 5, 2, 3000,
           {{49.5f, 49.5f}, {49.5f, -0.5f}, {-0.5f, -0.5f}, {-0.5f, 69.5f}}, -1, {}),
        Ex("RightCurve90Entering", 35, 1, 1, 1, 0.25f, R100, 4, 8, 4, 4 * 625.0,
           {{74.5f, -0.5f}, {99.5f, 74.5f}, {24.5f, 99.5f}, {-0.5f, 24.5f}}, -1, {}),
        Ex("LeftCurve180Entering", 34, 1, 1, 1, 0.25f, R100, 4, 6, 2, 2 * 1250.0,
           {{-0.5f, -0.5f}, {99.5f, 99.5f}}, -1, {}),
        Ex("RightBottomObliqueQuarter", 8, 1, 1, 1, 0.25f, R100, 4, 3, 1, 1250,
           {{99.5f, 99.5f}, {49.5f, 99.5f}, {99.5f, 49.5f}}, -1, {}),
        Ex("BottomCoverQuarter", 4, 1, 1, 1, 0.25f, R200, 4, 2, 2, 200.0 * 25,
           {{-0.5f, 74.5f}, {199.5f, 99.5f}}, -1, {}),
        Ex("BorderToCenterLozengeLeaving", 45, 0, 1, 1, 0.6f, R100, 4, 12, 4, 3200,
           {{9.5f, 49.5f}, {49.5f, 9.5f}, {89.5f, 49.5f}, {49.5f, 89.5f}, {49.5f, 49.5f}}, -1, {}),
        Ex("BorderToCenterCrossLeaving", 47, 0, 1, 1, 0.3f, R100, 4, 4, 4, 2 * 70.0 * 100,
           {{14.5f, -0.5f}, {84.5f, 99.5f}, {-0.5f, 14.5f}, {99.5f, 84.5f}}, -1, {}),
        Ex("UpShiftEntering", 19, 1, 1, 1, 0.25f, R200, 4, 2, 2, 200.0 * 25, {}, 0,
           {V(-0.5f, 74.5f, 0, 0), V(199.5f, 74.5f, 1, 0), V(-0.5f, 99.5f, 0, 0.25f),
            V(199.5f, 99.5f, 1, 0.25f)}),
        Ex("UpShiftLeaving", 19, 0, 1, 1, 0.25f, R200, 4, 2, 2, 200.0 * 75, {}, 0,
           {V(-0.5f, -0.5f, 0, 0.25f), V(199.5f, -0.5f, 1, 0.25f), V(-0.5f, 74.5f, 0, 1),
            V(199.5f, 74.5f, 1, 1)}),
        Ex("UpShiftTwoByTwo", 19, 1, 2, 2, 0.5f, R200, 4, 8, 8, 4 * 100.0 * 25, {}, 6,
           {V(99.5f, 24.5f, 0.5f, 0), V(199.5f, 24.5f, 1, 0), V(99.5f, 49.5f, 0.5f, 0.25f),
            V(199.5f, 49.5f, 1, 0.25f)}),
        Example{
            "PlainCut",
            0,
            0,
            3,
            7,
            0.1f,
            R200,
            5,
            2,
            2,
            200.0 * 100,
            {},
            0,
            {V(-0.5f, -0.5f, 0, 0), V(199.5f, -0.5f, 1, 0), V(-0.5f, 99.5f, 0, 1), V(199.5f, 99.5f, 1, 1)}},
        Ex("SmallToLargeMiddle", 37, 1, 1, 1, 0.25f, R200, 4, 2, 2, 50.0 * 25, {}, 0,
           {V(74.5f, 37, 0, 0), V(124.5f, 37, 1, 0), V(74.5f, 62, 0, 1), V(124.5f, 62, 1, 1)}),
        Ex("LeftRightSwing", 48, 1, 1, 1, 0.25f, R200, 4, 2, 2, 50.0 * (100 + 62.5) / 2, {}, 0,
           {V(149.5f, 18.25f, 0, 0), V(199.5f, -0.5f, 1, 0), V(149.5f, 80.75f, 0, 1), V(199.5f, 99.5f, 1, 1),
            V(149.5f, 80.75f, 0, 1), V(199.5f, -0.5f, 1, 0)}),
        // Worked by hand from the written shapes of calculators without an example.
        Ex("TopCoverQuarter", 3, 1, 1, 1, 0.25f, R200, 4, 2, 2, 200.0 * 25, {}, 0,
           {V(-0.5f, -0.5f, 0, 0), V(199.5f, -0.5f, 1, 0), V(-0.5f, 24.5f, 0, 0.25f),
            V(199.5f, 24.5f, 1, 0.25f), V(-0.5f, 24.5f, 0, 0.25f), V(199.5f, -0.5f, 1, 0)}),
        Ex("RightCoverQuarterLeaving", 2, 0, 1, 1, 0.25f, R200, 4, 2, 2, 150.0 * 100, {}, 0,
           {V(-0.5f, -0.5f, 0, 0), V(149.5f, -0.5f, 0.75f, 0), V(-0.5f, 99.5f, 0, 1),
            V(149.5f, 99.5f, 0.75f, 1), V(-0.5f, 99.5f, 0, 1), V(149.5f, -0.5f, 0.75f, 0)}),
        Ex("RightTopLineCoverHalfLeaving", 10, 0, 1, 1, 0.5f, R100, 4, 4, 4, 7500,
           {{-0.5f, 99.5f}, {49.5f, 49.5f}, {-0.5f, -0.5f}, {99.5f, 99.5f}}, -1, {}),
        Ex("VerticalBlindsHalf", 14, 1, 4, 4, 0.5f, R200, 4, 16, 16, 100.0 * 100,
           {{12.0f, -0.5f}, {24.5f, 99.5f}, {187.0f, 99.5f}}, -1, {}),
        Ex("UpDownCloseHalf", 18, 1, 1, 1, 0.5f, R200, 4, 4, 4, 2 * 200.0 * 25,
           {{-0.5f, 24.5f}, {199.5f, 74.5f}}, 6,
           {V(-0.5f, 74.5f, 0, 0.75f), V(199.5f, 74.5f, 1, 0.75f), V(-0.5f, 99.5f, 0, 1),
            V(199.5f, 99.5f, 1, 1)}),
        Ex("LeftUpShiftQuarter", 23, 1, 1, 1, 0.25f, R200, 4, 2, 2, 50.0 * 25, {}, 0,
           {V(149.5f, 74.5f, 0, 0), V(199.5f, 74.5f, 0.25f, 0), V(149.5f, 99.5f, 0, 0.25f),
            V(199.5f, 99.5f, 0.25f, 0.25f)}),
        Ex("RightBottomShiftQuarterLeaving", 26, 0, 1, 1, 0.25f, R200, 4, 2, 2, 150.0 * 75, {}, 0,
           {V(49.5f, 24.5f, 0, 0), V(199.5f, 24.5f, 0.75f, 0), V(49.5f, 99.5f, 0, 0.75f),
            V(199.5f, 99.5f, 0.75f, 0.75f)}),
        Ex("CenterToBorderLozengeClipped", 44, 1, 1, 1, 0.75f, R100, 4, 12, 12, 8750,
           {{24.5f, -0.5f}, {74.5f, -0.5f}, {99.5f, 24.5f}, {49.5f, 49.5f}}, -1, {}),
        Example{
            "SmallToLargeRightBottomQuarter",
            41,
            1,
            1,
            1,
            0.25f,
            R200,
            4,
            2,
            2,
            50.0 * 25,
            {},
            0,
            {V(149.5f, -0.5f, 0, 0), V(199.5f, -0.5f, 1, 0), V(149.5f, 24.5f, 0, 1), V(199.5f, 24.5f, 1, 1)}},
        Ex("UpDownSwingHalfLeaving", 49, 0, 1, 1, 0.5f, R200, 4, 2, 2, (200.0 + 150) / 2 * 50, {}, 0,
           {V(-0.5f, -0.5f, 0, 0), V(199.5f, -0.5f, 1, 0), V(24.5f, 49.5f, 0, 1), V(174.5f, 49.5f, 1, 1),
            V(24.5f, 49.5f, 0, 1), V(199.5f, -0.5f, 1, 0)})),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VertexCalculator, MirrorModesAndDiffuse) {
    struct Case {
        int mode;
        int vertex;
        float u, v;
    } cases[] = {{2, 0, 1, 1}, {3, 0, 1, 0}, {4, 0, 0, 1}, {1, 0, 0, 0}, {1, 2, 0, -1}, {0, 3, 1, 1}};
    // Plain cut vertices 0, 2 and 3 are the top left, bottom left and bottom right corners. Mode 1
    // negates v, so corner (0, 1) becomes (0, -1), outside 0..1; mode 4 instead gives the top left
    // corner v 1 and stays in range.
    for (const Case& c : cases) {
        const Out o = Calc(0, 1, 1, 1, 1, R200, 0x80, c.mode);
        EXPECT_NEAR(o.v[size_t(c.vertex)].u, c.u, 1e-6) << c.mode;
        EXPECT_NEAR(o.v[size_t(c.vertex)].v, c.v, 1e-6) << c.mode;
        // The item's alpha goes into the top byte over white, so the texture's colours are not
        // tinted.
        for (int k = 0; k < o.vertices; ++k) EXPECT_EQ(o.v[size_t(k)].diffuse, 0x80FFFFFFu);
    }
}

TEST(VertexCalculator, FadeScalesAlphaWithProgress) {
    struct Case {
        int direction;
        float p;
        uint32_t colour;
    } cases[] = {{1, 0.5f, 0x7FFFFFFF},
                 {0, 0.5f, 0x7FFFFFFF},
                 {1, 1, 0xFFFFFFFF},
                 {0, 1, 0x00FFFFFF},
                 {1, 0, 0x00FFFFFF},
                 // A progress outside 0..1 (a negative start frame) never wraps the alpha byte.
                 {1, -0.5f, 0x00FFFFFF},
                 {0, 1.5f, 0x00FFFFFF}};
    // Entering scales alpha by the progress and leaving by one less the progress. At 0.5 both give
    // 127.5, cut to 127 or 0x7F. The fade draws the whole rectangle, so four vertices are enough
    // at any progress.
    for (const Case& c : cases) {
        const Out o = Calc(30, c.direction, 1, 1, c.p, R200);
        ASSERT_EQ(o.vertices, 4);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(o.v[size_t(k)].diffuse, c.colour) << c.direction << " " << c.p;
    }
}

// Tile k owns the six vertices from 6 * k whether it is shown or not, so the position in the array
// identifies the tile. A hidden tile is collapsed, and testing its first triangle is enough.
std::set<int> VisibleTiles(const Out& o) {
    std::set<int> tiles;
    for (int k = 0; k < o.count / 2; ++k)
        if (Area({o.v[size_t(6 * k)], o.v[size_t(6 * k + 1)], o.v[size_t(6 * k + 2)]}) > 1e-3)
            tiles.insert(k);
    return tiles;
}

TEST(VertexCalculator, MosaicTilesStayShownAndGrowByRoundedFraction) {
    auto small = CreateVertexCalculator(27);
    // 16 by 16 tiles with two triangles each make 512, and half of the 256 tiles is 128.
    const Out half = Calc(*small, 1, 1, 1, 0.5f, R200);
    EXPECT_EQ(half.count, 512);
    const auto first = VisibleTiles(half);
    EXPECT_EQ(first.size(), 128u);
    // 0.51 * 256 is 130.56, rounded to 131, so three more tiles appear. It must be the same object
    // as before: the check below requires the earlier 128 to be still among them.
    const auto second = VisibleTiles(Calc(*small, 1, 1, 1, 0.51f, R200));
    EXPECT_EQ(second.size(), 131u);
    for (int t : first) EXPECT_TRUE(second.count(t)) << t;
    // A tile shows its own part of the texture in place.
    const int t = *first.begin();
    // Repeating the progress adds no tiles, so tile t is still shown. Tiles run row by row, 16 to
    // a row: tile 35 would start at u 3/16 and v 2/16.
    const Out again = Calc(*small, 1, 1, 1, 0.51f, R200);
    EXPECT_NEAR(again.v[size_t(6 * t)].u, float(t % 16) / 16, 1e-6);
    EXPECT_NEAR(again.v[size_t(6 * t)].v, float(t / 16) / 16, 1e-6);

    auto leaving = CreateVertexCalculator(27);
    // A leaving mosaic counts down from all tiles, so half way it also shows 128.
    EXPECT_EQ(VisibleTiles(Calc(*leaving, 0, 1, 1, 0.5f, R200)).size(), 128u);
    // A calculator's first frame may already be at either end; the triangle count stays 512
    // because hidden tiles keep their places.
    for (float p : {0.0f, 1.0f}) {
        auto fresh = CreateVertexCalculator(27);
        EXPECT_EQ(Calc(*fresh, 1, 1, 1, p, R200).count, 512);
    }
    for (auto [index, n] : {std::pair{28, 12}, std::pair{29, 8}}) {
        auto m = CreateVertexCalculator(index);
        const Out o = Calc(*m, 1, 1, 1, 1, R200);
        // Twelve tiles a side give 288 triangles and eight give 128, and at progress 1 all tiles
        // show.
        EXPECT_EQ(o.count, 2 * n * n);
        EXPECT_EQ(VisibleTiles(o).size(), size_t(n * n));
    }
}

// What entering covers, leaving leaves uncovered, at every progress, and the
// picture of a reveal never moves: every vertex shows the texel under it.
TEST(VertexCalculator, RevealsPartitionTheCellAndKeepTheTextureInPlace) {
    // In these indexes the entering and leaving shapes at the same progress split the cell between
    // them. The blinds, 13 and 14, are left out because leaving runs them backwards, so both
    // shapes start from the same edge of a slat.
    const std::set<int> complementary = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 16, 17, 18, 19,
                                         20, 21, 22, 31, 32, 33, 34, 35, 36, 37, 42, 43, 44, 45, 46, 47};
    // These uncover a still picture. The shifts 19 to 22 and the zoom 37 also split the cell, but
    // they move or scale the texture, so they are absent here.
    const std::set<int> inPlace = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                   16, 17, 18, 31, 32, 33, 34, 35, 36, 42, 43, 44, 45, 46, 47};
    // A rectangle away from the origin with unequal sides shows up an offset left out or applied
    // twice; u and v are 0 at x 9.5 and y 19.5.
    const Rect r{10, 20, 120, 90};
    for (int index = 1; index < kEffCalculatorCount; ++index) {
        // The fade changes alpha and not shape, and the mosaics depend on kept state; both have
        // tests of their own.
        if (index == 30 || (index >= 27 && index <= 29)) continue;
        for (auto [rx, ry] : {std::pair{1, 1}, std::pair{3, 2}}) {
            for (float p : {0.0f, 0.3137f, 0.6173f, 1.0f}) {
                // Two separate calculators run at the same progress, one entering and one leaving.
                const Out in = Calc(index, 1, rx, ry, p, r), out = Calc(index, 0, rx, ry, p, r);
                const auto tin = Covering(in), tout = Covering(out);
                if (p == 0.0f && index != 48 && index != 49) {
                    EXPECT_TRUE(tin.empty()) << index;
                }
                if (p == 1.0f && index != 48 && index != 49 && (index < 13 || index > 14)) {
                    EXPECT_TRUE(tout.empty()) << index;
                }
                if (inPlace.count(index)) {
                    for (const Out* o : {&in, &out})
                        for (const Tri& t : Covering(*o))
                            for (const SEffVertex* v : {&t.a, &t.b, &t.c}) {
                                // The texel follows from the position alone: at x 69.5 u must be
                                // 60 / 120 = 0.5, whichever cell the vertex belongs to.
                                EXPECT_NEAR(v->u, (v->x - 9.5f) / 120, 1e-5) << index;
                                EXPECT_NEAR(v->v, (v->y - 19.5f) / 90, 1e-5) << index;
                            }
                }
                if (!complementary.count(index)) continue;
                int mismatches = 0;
                // Samples kept off cell borders, centre lines and fronts.
                for (int a = 0; a < 22; ++a)
                    for (int b = 0; b < 20; ++b) {
                        const double x = 9.5123 + (a + 0.5) * 120.0 / 22, y = 19.5089 + (b + 0.5) * 90.0 / 20;
                        // A sample must be covered by exactly one of the two; both or neither is a
                        // mismatch. A sample on the dividing line would count as inside both,
                        // hence the small odd offsets above.
                        if (Covered(tin, x, y) == Covered(tout, x, y)) ++mismatches;
                    }
                EXPECT_EQ(mismatches, 0) << "index " << index << " p " << p << " grid " << rx << "x" << ry;
            }
        }
    }
}

// Which side each calculator brings the item in from: entering at p = 0.3,
// one cell, a point that must be covered and one that must not (cell
// coordinates).
TEST(VertexCalculator, EachEntersFromItsOwnSide) {
    // cs, ct is the point that must be covered and us, ut the one that must not, as fractions of
    // the cell. For index 1 at 0.3 the front is at 29.5, between the points at x 9.5 and 89.5. The
    // blinds need closer points: a slat is 100 / 8 = 12.5 wide and 3.75 of it is covered, so 2 is
    // inside and 10 outside.
    struct Case {
        int index;
        float cs, ct, us, ut;
    } cases[] = {
        {1, .1f, .5f, .9f, .5f},    {2, .9f, .5f, .1f, .5f},    {3, .5f, .1f, .5f, .9f},
        {4, .5f, .9f, .5f, .1f},    {5, .1f, .1f, .9f, .9f},    {6, .9f, .1f, .1f, .1f},
        {7, .1f, .9f, .9f, .1f},    {8, .9f, .9f, .1f, .1f},    {9, .1f, .1f, .5f, .1f},
        {10, .9f, .1f, .9f, .5f},   {11, .1f, .9f, .1f, .5f},   {12, .9f, .9f, .5f, .9f},
        {13, .5f, .02f, .5f, .1f},  {14, .02f, .5f, .1f, .5f},  {15, .5f, .1f, .1f, .5f},
        {16, .1f, .5f, .5f, .1f},   {17, .1f, .5f, .5f, .5f},   {18, .5f, .1f, .5f, .5f},
        {19, .5f, .9f, .5f, .1f},   {20, .5f, .1f, .5f, .9f},   {21, .9f, .5f, .1f, .5f},
        {22, .1f, .5f, .9f, .5f},   {23, .9f, .9f, .1f, .1f},   {24, .1f, .9f, .9f, .1f},
        {25, .9f, .1f, .1f, .9f},   {26, .1f, .1f, .9f, .9f},   {31, .9f, .1f, .1f, .1f},
        {32, .1f, .1f, .9f, .1f},   {33, .1f, .9f, .1f, .1f},   {34, .1f, .1f, .9f, .1f},
        {35, .6f, .1f, .4f, .1f},   {36, .4f, .1f, .6f, .1f},   {37, .5f, .5f, .1f, .1f},
        {38, .9f, .9f, .1f, .1f},   {39, .1f, .9f, .9f, .9f},   {40, .1f, .1f, .9f, .9f},
        {41, .9f, .1f, .1f, .9f},   {42, .5f, .5f, .1f, .1f},   {43, .1f, .1f, .5f, .5f},
        {44, .5f, .5f, .1f, .1f},   {45, .05f, .05f, .5f, .5f}, {46, .5f, .1f, .1f, .1f},
        {47, .05f, .05f, .5f, .1f}, {48, .9f, .5f, .1f, .5f},   {49, .5f, .9f, .5f, .1f},
    };
    for (const Case& c : cases) {
        const auto tris = Covering(Calc(c.index, 1, 1, 1, 0.3f, R100));
        // Fractions become pixels with the same half-pixel shift as the vertices.
        EXPECT_TRUE(Covered(tris, c.cs * 100 - 0.5, c.ct * 100 - 0.5)) << "index " << c.index;
        EXPECT_FALSE(Covered(tris, c.us * 100 - 0.5, c.ut * 100 - 0.5)) << "index " << c.index;
    }
}

TEST(VertexCalculator, BlindsCloseBackTheWayTheyOpened) {
    for (int index : {13, 14}) {
        // Leaving at 0.75 must give the same vertices, in the same order, as entering at 0.25.
        const Out in = Calc(index, 1, 9, 9, 0.25f, R200), out = Calc(index, 0, 9, 9, 0.75f, R200);
        // The blinds ignore the repeat counts: 9 by 9 still gives eight slats of two triangles, 48
        // vertices.
        EXPECT_EQ(in.count, 16);
        EXPECT_EQ(in.vertices, 48);
        for (int k = 0; k < 48; ++k) {
            EXPECT_NEAR(in.v[size_t(k)].x, out.v[size_t(k)].x, 1e-4);
            EXPECT_NEAR(in.v[size_t(k)].y, out.v[size_t(k)].y, 1e-4);
        }
        double area = 0;
        for (const Tri& t : Covering(in)) area += Area(t);
        // Every slat is a quarter open, so a quarter of the whole rectangle is covered: 5000 of
        // 20000.
        EXPECT_NEAR(area, 200.0 * 100 * 0.25, 1e-2);
    }
}

// Repeat counts straight from a project file: nothing is written past the
// array and the count never exceeds it; 0 or 256 cells draw nothing.
TEST(VertexCalculator, GridsFromProjectFilesStayInsideTheVertexArray) {
    for (int index = 0; index < kEffCalculatorCount; ++index) {
        for (int direction : {0, 1}) {
            for (float p : {0.0f, 0.37f, 1.0f}) {
                const Out o = Calc(index, direction, 255, 255, p, {0, 0, 1920, 1080});
                EXPECT_LE(o.vertices, kEffVertexCapacity) << index;
                // Even at progress 0 the triangles are reported, just collapsed, so the count
                // stays above zero.
                EXPECT_GT(o.count, 0) << index;
                if (o.type == 4) {
                    EXPECT_EQ(o.vertices, 3 * o.count) << index;
                }
            }
            auto c = CreateVertexCalculator(index);
            // Calculators with a fixed layout do not use the grid, so an empty grid does not stop
            // them from drawing.
            if (c->TrianglesPerCell(direction == 1) == 0) continue;
            // 0, 256 and 512 share a low byte of zero, and one such side is enough to leave no
            // cells.
            for (auto [rx, ry] : {std::pair{0, 5}, std::pair{256, 1}, std::pair{3, 512}}) {
                EXPECT_EQ(Calc(index, direction, rx, ry, 0.5f, R200).count, 0) << index;
            }
        }
    }
    // A wipe fits 341 cells: the grid shrinks to that, not to nothing.
    const Out wipe = Calc(1, 1, 255, 255, 1, R200);
    // A wipe cell takes six vertices and 2048 / 6 is 341. The lower bound leaves room for whole
    // rows and columns: cutting 255 by 255 from the larger side passes 19 by 18 = 342, one too
    // many, and stops at 18 by 18 = 324 cells, or 648 triangles.
    EXPECT_LE(wipe.count, 2 * 341);
    EXPECT_GE(wipe.count, 2 * 300);
}

TEST(VertexCalculator, FactoryCoversEveryIndexOnly) {
    for (int index = 0; index < kEffCalculatorCount; ++index)
        EXPECT_NE(CreateVertexCalculator(index), nullptr);
    // The first index on either side of the valid range gives null, so a caller must check the
    // result before using it.
    EXPECT_EQ(CreateVertexCalculator(-1), nullptr);
    EXPECT_EQ(CreateVertexCalculator(50), nullptr);
}

}  // namespace
