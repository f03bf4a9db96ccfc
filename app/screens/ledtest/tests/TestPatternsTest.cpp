/*
 * Draws each LED test pattern into small in-memory pictures and compares the pixels with a formula
 * or a table of expected values. A test sets the process-wide parameters, makes one picture per
 * imagined screen, then redraws through a drawer and reads the pixels back. Drawers carry counters
 * and colours from one draw to the next, so the number of draws before a check is part of the
 * expectation, and a fresh drawer starts the sequence again. The tick is a plain variable, which
 * makes the timed pattern exact without waiting.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QPainter>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ltapp/ledtest/TestPatterns.h"
#include "ltplatform/clock/SettableClock.h"

using namespace lt::ledtest;

namespace {

uint32_t g_tick = 0;
uint32_t TestTick() {
    return g_tick;
}

class TestPatternsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QGuiApplication keeps references to argc and argv, so they are static: the application
        // object is never deleted and outlives this function.
        static int argc = 1;
        static char name[] = "lt_ledtest_tests";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        // The parameters are one object for the whole process; without this reset a test would
        // start from the values the previous one left.
        TestPatternParams() = STestPatternParams{};
        g_tick = 0;
        lt::SetClockSource({&TestTick, nullptr});
    }
    // Takes TestTick out again, so that code run after the test no longer reads g_tick.
    void TearDown() override { lt::SetClockSource({}); }

    // One picture per screen, drawn as the test thread's redraw does.
    void MakeScreens(std::vector<std::pair<int32_t, int32_t>> sizes) {
        m_sources.clear();
        for (auto [w, h] : sizes) {
            m_sources.push_back(std::make_unique<CTestShowSource>(w, h));
            // A failed ASSERT leaves only this helper, not the calling test, which then goes on
            // with the pictures made so far.
            ASSERT_TRUE(m_sources.back()->Create());
        }
    }
    void Redraw(CShowDrawer& drawer, bool redraw = true) {
        for (size_t i = 0; i < m_sources.size(); ++i) {
            CTestShowSource& s = *m_sources[i];
            ASSERT_EQ(s.LockFrame(nullptr), 0);
            // One Draw per screen, in index order, with the same drawer: state that moves per Draw
            // differs between the screens of a single redraw.
            drawer.Draw(redraw, s.GetDC(), s.GetPixels(), s.GetWidth(), s.GetHeight(), int32_t(i));
            s.UnlockFrame();
        }
    }
    uint32_t At(int32_t x, int32_t y, size_t screen = 0) {
        CTestShowSource& s = *m_sources[screen];
        // Pixels lie row after row without padding; x and y are not checked against the size.
        return s.GetPixels()[size_t(y) * size_t(s.GetWidth()) + size_t(x)];
    }
    // Every pixel of the screen is `on` where lit says so, else 0.
    void ExpectLit(size_t screen, uint32_t on, const std::function<bool(int32_t, int32_t)>& lit) {
        CTestShowSource& s = *m_sources[screen];
        for (int32_t y = 0; y < s.GetHeight(); ++y) {
            for (int32_t x = 0; x < s.GetWidth(); ++x) {
                // Unlit means the value 0, alpha included, so opaque black (0xFF000000) would fail
                // here.
                ASSERT_EQ(At(x, y, screen), lit(x, y) ? on : 0u)
                    << "screen " << screen << " at " << x << "," << y;
            }
        }
    }

    std::vector<std::unique_ptr<CTestShowSource>> m_sources;
};

int32_t Red(uint32_t p) {
    return int32_t(p >> 16 & 0xFF);
}

TEST_F(TestPatternsTest, SourceMakesAClearedPictureAndSerialisesAccess) {
    CTestShowSource empty(0, 0);
    EXPECT_FALSE(empty.Create());
    EXPECT_EQ(empty.GetShowState(), 0);
    EXPECT_EQ(empty.GetPixels(), nullptr);

    CTestShowSource s(5, 3);
    ASSERT_TRUE(s.Create());
    EXPECT_EQ(s.GetShowState(), 1);
    const uint8_t* bits = nullptr;
    ASSERT_EQ(s.LockFrame(&bits), 0);
    ASSERT_NE(bits, nullptr);
    EXPECT_TRUE(std::all_of(bits, bits + 5 * 3 * 4, [](uint8_t b) { return b == 0; }));
    // Top-down: what the painter draws at row 0 is memory row 0.
    s.GetDC()->fillRect(0, 0, 5, 1, QColor(1, 2, 3));
    // Five pixels per row: index 4 is the last of row 0 and index 5 the first of row 1, so a
    // bottom-up picture would fail both checks.
    EXPECT_EQ(s.GetPixels()[4], 0xFF010203u);
    EXPECT_EQ(s.GetPixels()[5], 0u);

    std::atomic<bool> got{false};
    // The second locker has to be another thread: the mutex is recursive, and a second LockFrame
    // on this thread would simply succeed.
    std::thread other([&] {
        s.LockFrame(nullptr);
        got = true;
        s.UnlockFrame();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    // Must come before the join, or the other thread would wait for the lock and this one for the
    // thread, without end.
    s.UnlockFrame();
    other.join();
    EXPECT_TRUE(got);

    EXPECT_EQ(s.CreateFrame(5, 3), lt::E_NOIMPLEMENT);
    EXPECT_EQ(s.FillRect(0, 0, 0, 1, 1), lt::E_NOIMPLEMENT);
    EXPECT_EQ(s.DrawPicture(0, 0, 1, 1), lt::E_NOIMPLEMENT);
    s.Release();
    EXPECT_EQ(s.GetShowState(), 0);
    EXPECT_EQ(s.GetPixels(), nullptr);
}

TEST_F(TestPatternsTest, DrawerPerType) {
    for (int32_t type : {2, 3, 4, 5, 9}) EXPECT_NE(CreateShowDrawer(type), nullptr) << type;
    for (int32_t type : {0, 1, 6, 7, 8, 10}) EXPECT_EQ(CreateShowDrawer(type), nullptr) << type;
}

TEST_F(TestPatternsTest, GrayFillsTheLevelWithALabelInContrast) {
    struct Case {
        int32_t kind, level;
        uint32_t fill;
        bool darkerText, lighterText;
    };
    // The text turns from lighter to darker than the fill between levels 127 and 128. Kind 4 is
    // outside 0..3: the fill is black whatever the level, and no pixel may stand out from it.
    const Case cases[] = {
        {0, 128, 0xFF800000, true, false}, {0, 127, 0xFF7F0000, false, true},
        {1, 200, 0xFF00C800, true, false}, {2, 10, 0xFF00000A, false, true},
        {3, 255, 0xFFFFFFFF, true, false}, {4, 200, 0xFF000000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
        TestPatternParams().grayColorKind = c.kind;
        TestPatternParams().grayLevel = c.level;
        MakeScreens({{96, 32}});
        CDrawerGray gray;
        Redraw(gray);
        EXPECT_EQ(At(0, 0), c.fill);
        bool darker = false, lighter = false;
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 96; ++x) {
                const uint32_t p = At(x, y);
                // Comparing the sum of the three channels also accepts the blended pixels at the
                // edges of the letters, whose exact colours depend on the font rendering.
                const int32_t sum = Red(p) + (p >> 8 & 0xFF) + (p & 0xFF);
                const int32_t fill = Red(c.fill) + (c.fill >> 8 & 0xFF) + (c.fill & 0xFF);
                darker |= sum < fill;
                lighter |= sum > fill;
            }
        }
        EXPECT_EQ(darker, c.darkerText);
        EXPECT_EQ(lighter, c.lighterText);
    }
}

TEST_F(TestPatternsTest, GrayRepaintsOnlyOnAChangeOrARedraw) {
    TestPatternParams().grayLevel = 50;
    MakeScreens({{96, 32}});
    CDrawerGray gray;
    Redraw(gray);
    // A marker value the pattern would not produce: if it survives the next draw, the picture was
    // not repainted.
    m_sources[0]->GetPixels()[0] = 0x12345678;
    Redraw(gray, false);
    EXPECT_EQ(At(0, 0), 0x12345678u);
    TestPatternParams().grayLevel = 51;
    Redraw(gray, false);
    // Level 51 is 0x33, in the red channel because kind 0 is the default.
    EXPECT_EQ(At(0, 0), 0xFF330000u);
    m_sources[0]->GetPixels()[0] = 0x12345678;
    Redraw(gray, true);
    EXPECT_EQ(At(0, 0), 0xFF330000u);
}

TEST_F(TestPatternsTest, GridLinesMoveOnePixelPerDraw) {
    STestPatternParams& p = TestPatternParams();
    p.gridColors[0] = 0xFFFFFF;
    p.gridShowColor[0] = true;
    const uint32_t white = 0xFFFFFFFF;

    p.gridSpacing = 1;
    p.gridVertical = true;
    MakeScreens({{7, 5}});
    {
        CDrawerGrid grid;
        Redraw(grid);
        ExpectLit(0, white, [](int32_t, int32_t) { return true; });
    }

    p.gridSpacing = 4;
    // The line position advances per Draw, not per redraw: screen 0 gets the lines at 0, 4 and 8,
    // screen 1 those at 1 and 5, as 9 is already outside its width.
    MakeScreens({{9, 3}, {9, 3}});
    {
        CDrawerGrid grid;
        Redraw(grid);
        ExpectLit(0, white, [](int32_t x, int32_t) { return x == 0 || x == 4 || x == 8; });
        ExpectLit(1, white, [](int32_t x, int32_t) { return x == 1 || x == 5; });
    }

    p.gridVertical = false;
    p.gridLeftDiagonal = true;
    MakeScreens({{10, 10}});
    {
        CDrawerGrid grid;
        // Six draws at spacing 4 go past the wrap: the fifth has to look like the first again.
        for (int32_t k = 0; k < 6; ++k) {
            Redraw(grid);
            const int32_t kk = k % 4;
            // The added 4 keeps the remainder from being negative: x 0, y 0, kk 3 gives -3, then
            // 1, so the pixel is unlit. The lit pixels are those where x + y leaves the remainder
            // kk.
            ExpectLit(0, white, [&](int32_t x, int32_t y) { return ((x - kk + y) % 4 + 4) % 4 == 0; });
        }
    }

    p.gridLeftDiagonal = false;
    p.gridRightDiagonal = true;
    {
        CDrawerGrid grid;
        for (int32_t k = 0; k < 6; ++k) {
            Redraw(grid);
            const int32_t kk = k % 4;
            // Here x - y is constant along a line: for kk 0 it leaves the remainder 3, as at (3,0)
            // and (4,1), and each draw lowers it by one.
            ExpectLit(0, white,
                      [&](int32_t x, int32_t y) { return ((x - (4 - kk - 1 + y)) % 4 + 4) % 4 == 0; });
        }
    }

    p.gridRightDiagonal = false;
    p.gridHorizontal = true;
    {
        CDrawerGrid grid;
        Redraw(grid);
        // The lines of the first draw, at rows 0, 4 and 8, must be gone after the second one.
        Redraw(grid);
        ExpectLit(0, white, [](int32_t, int32_t y) { return y == 1 || y == 5 || y == 9; });
    }

    // No spacing yet: the picture is left alone.
    p.gridSpacing = 0;
    m_sources[0]->GetPixels()[0] = 0x12345678;
    {
        CDrawerGrid grid;
        Redraw(grid);
        EXPECT_EQ(At(0, 0), 0x12345678u);
    }
}

TEST_F(TestPatternsTest, GridColoursTakeTurnsOnEveryRedraw) {
    STestPatternParams& p = TestPatternParams();
    p.gridSpacing = 1;
    // With a spacing of 1 every row is a line, so pixel (0,0) alone tells the colour of the turn.
    p.gridHorizontal = true;
    p.gridColors[0] = 0xFFFFFF;
    // A COLORREF has red in its low byte, so 0x0000FF is expected as the pixel 0xFFFF0000.
    p.gridColors[1] = 0x0000FF;
    p.gridColors[2] = 0x00FF00;
    p.gridColors[3] = 0xFF0000;
    const uint32_t white = 0xFFFFFFFF, red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    struct Case {
        std::vector<int32_t> shown;
        std::vector<uint32_t> turns;
    };
    const Case cases[] = {
        {{0, 2}, {green, white, green, white}},
        {{2}, {green, green}},
        // The first turn starts after the red a fresh drawer holds.
        {{0, 1, 2}, {green, white, red, green}},
        {{1, 2, 3}, {green, blue, red, green}},
        {{0, 3}, {blue, white, blue}},
    };
    // The turn goes to the next shown index after the current one, and round. With 0, 1 and 2
    // shown and red (1) held at first, the order is 2, 0, 1, 2: green, white, red, green.
    for (const Case& c : cases) {
        std::fill(std::begin(p.gridShowColor), std::end(p.gridShowColor), false);
        for (int32_t i : c.shown) p.gridShowColor[i] = true;
        // Both screens of one redraw show the same colour.
        MakeScreens({{2, 2}, {2, 2}});
        CDrawerGrid grid;
        for (uint32_t want : c.turns) {
            Redraw(grid);
            EXPECT_EQ(At(0, 0, 0), want);
            EXPECT_EQ(At(0, 0, 1), want);
        }
    }
}

TEST_F(TestPatternsTest, BandRowsAreGradientsFromTheLevelStart) {
    STestPatternParams& p = TestPatternParams();
    p.bandShow[2] = true;
    p.bandHeight = 3;
    p.bandLevelStart = 250;
    MakeScreens({{8, 7}});
    for (int32_t phase = 0; phase <= 3; ++phase) {
        p.bandPhase = phase;
        CDrawerBand band;
        Redraw(band);
        for (int32_t y = 0; y < 7; ++y) {
            // The level rises by one per column and wraps at 256: from 250, column 5 has 255 and
            // column 6 has 0. Only blue is shown, so the phase must make no difference. Band
            // pixels have an alpha of 0.
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(At(x, y), uint32_t((250 + x) & 0xFF)) << phase << " " << x << "," << y;
        }
    }

    // Every colour shown: rows change colour after row P of each band.
    std::fill(std::begin(p.bandShow), std::end(p.bandShow), true);
    p.bandLevelStart = 1;
    p.bandPhase = 1;
    CDrawerBand band;
    Redraw(band);
    const uint32_t red = 0x010000, green = 0x000100, blue = 0x000001;
    // With height 3 and phase 1 the colour changes after rows 1 and 4. Column 0 has level 1, which
    // is why each entry has a 1 in its own channel.
    const uint32_t rows[7] = {red, red, green, green, green, blue, blue};
    for (int32_t y = 0; y < 7; ++y) EXPECT_EQ(At(0, y), rows[y]) << y;

    // No band height: the cleared picture only.
    p.bandHeight = 0;
    Redraw(band);
    ExpectLit(0, 0, [](int32_t, int32_t) { return false; });
}

TEST_F(TestPatternsTest, KeysStepTheValues) {
    STestPatternParams& p = TestPatternParams();
    std::fill(std::begin(p.bandShow), std::end(p.bandShow), true);
    p.bandHeight = 4;
    MakeScreens({{4, 4}});
    {
        CDrawerBand band;
        // Four presses at a band height of 4 bring the phase back to 0, while the start colour has
        // gone from 0 to 3. Each press is followed by a redraw, since the drawer's state is
        // carried through both.
        for (int32_t i = 0; i < 4; ++i) {
            band.OnKeyDown(kVkDown, 0, 0);
            Redraw(band);
        }
        EXPECT_EQ(p.bandPhase, 0);
        EXPECT_EQ(band.StartColor(), 3);
        EXPECT_EQ(At(0, 0), 0x000000u);  // white at level 0
        // Column 1 tells white from the other colours: at level 1 all three channels are set,
        // whereas column 0 is black in any colour.
        EXPECT_EQ(At(1, 0), 0x010101u);
        band.OnKeyDown(kVkUp, 0, 0);
        // The key handler itself changes the phase, without a redraw: up from 0 wraps to the band
        // height.
        EXPECT_EQ(p.bandPhase, 4);
    }
    {
        // Leaving vertical mode: a level step, then the start colour moves on
        // only when P is a band boundary.
        CDrawerBand band;
        band.OnKeyDown(kVkDown, 0, 0);
        p.bandLevelStart = 255;
        // Left raises the start level and right lowers it, both wrapping within 0..255.
        band.OnKeyDown(kVkLeft, 0, 0);
        EXPECT_EQ(p.bandLevelStart, 0);
        band.OnKeyDown(kVkRight, 0, 0);
        EXPECT_EQ(p.bandLevelStart, 255);
        p.bandPhase = 4;
        Redraw(band);
        EXPECT_EQ(band.StartColor(), 1);
    }

    struct Case {
        bool autoIncrease;
        int32_t key, from, to;
    };
    // Up and down step the level by one and wrap at both ends. With the automatic increase on they
    // leave it alone, and left has no effect in either case.
    const Case gray[] = {
        {false, kVkUp, 255, 0},  {false, kVkDown, 0, 255}, {false, kVkUp, 7, 8},
        {true, kVkUp, 255, 255}, {true, kVkDown, 9, 9},    {false, kVkLeft, 9, 9},
    };
    for (const Case& c : gray) {
        p.grayAutoIncrease = c.autoIncrease;
        p.grayLevel = c.from;
        CDrawerGray drawer;
        drawer.OnKeyDown(c.key, 0, 0);
        EXPECT_EQ(p.grayLevel, c.to) << c.key << " from " << c.from;
    }
}

TEST_F(TestPatternsTest, DotsToggleAfterHalfASecond) {
    MakeScreens({{4, 3}});
    CDrawerDotGrid dots;
    // At 1500, exactly 500 ms after the draw at 1000, the picture is still that of 1499; at 1501
    // it is the other one, so the limit must be exceeded, not just reached.
    const std::pair<uint32_t, bool> draws[] = {{1000, true}, {1499, false}, {1500, false}, {1501, true}};
    for (auto [tick, differ] : draws) {
        g_tick = tick;
        Redraw(dots);
        ExpectLit(0, 0xFFFFFFFF,
                  [differ = differ](int32_t x, int32_t y) { return ((x ^ y) & 1) == (differ ? 1 : 0); });
    }
}

TEST_F(TestPatternsTest, AgingLinesRepeatTheirColoursAlongTheDiagonal) {
    STestPatternParams& p = TestPatternParams();
    MakeScreens({{16, 16}});
    CDrawerAgingLine aging;
    m_sources[0]->GetPixels()[5] = 0x12345678;
    Redraw(aging);
    EXPECT_EQ(At(5, 0), 0x12345678u) << "no spacing: nothing drawn";
    // A draw without spacing must not advance the offset either, or the lines below would start
    // one further on.
    EXPECT_EQ(p.agingOffset, 0);

    p.agingSpacing = 4;
    Redraw(aging);
    EXPECT_EQ(p.agingOffset, 1);
    // x + y = 4 red, 8 green, 12 blue, 16 white, 20 red again ...
    const uint32_t byQuarter[4] = {0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (int32_t y = 1; y < 15; ++y) {
        for (int32_t x = 1; x < 15; ++x) {
            const int32_t sum = x + y;
            // A sum of 20 gives 20 / 4 % 4 = 1, red again; a sum of 16 gives 0, white.
            const uint32_t want = sum % 4 == 0 ? byQuarter[sum / 4 % 4] : 0;
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
    }
    // At offset 1 the lines run one further and the one before the first
    // start point is white.
    Redraw(aging);
    // Drawn at offset 1: the red line has moved from sum 4 to sum 5, and the line at sum 1 is the
    // white one.
    EXPECT_EQ(At(2, 3), 0xFFFF0000u);
    EXPECT_EQ(At(0, 1), 0xFFFFFFFFu);
    // Fifteen more draws make seventeen with a spacing, one more than the 16 diagonals four
    // colours take at spacing 4; the offset is then back at 0.
    for (int32_t i = 2; i < 17; ++i) Redraw(aging);
    EXPECT_EQ(p.agingOffset, 0);
}

}  // namespace
