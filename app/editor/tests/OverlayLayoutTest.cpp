// The notice band, the new board's layout, the mirrored pictures, the
// scores and the match clock on driven clock readings.
#include <gtest/gtest.h>

#include "pages/OverlayLayout.h"

namespace lt::editor {
namespace {

struct BandCase {
    const char* name;
    int32_t width, height;
    SRegionRect stored, expected;
};

class NoticeBandTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(NoticeBandTest, LiesOnTheScreen) {
    const BandCase& c = GetParam();
    EXPECT_EQ(NoticeBand(c.width, c.height, c.stored), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeBandTest,
    ::testing::Values(BandCase{"NewOnFullHd", 1920, 1080, {}, {20, 1038, 1880, 32}},
                      BandCase{"NewOnNarrow", 40, 1080, {}, {0, 1038, 40, 32}},
                      BandCase{"NewOnLow", 1920, 30, {}, {20, 0, 1880, 32}},
                      BandCase{"NoWidthIsNew", 1920, 1080, {7, 8, 0, 50}, {20, 1038, 1880, 32}},
                      BandCase{"RightOfScreen", 1920, 1080, {3000, 100, 500, 32}, {1420, 100, 500, 32}},
                      BandCase{"NearBottom", 1920, 1080, {10, 1078, 300, 32}, {10, 1048, 300, 32}},
                      BandCase{"InsideKept", 1920, 1080, {1915, 1075, 600, 90}, {1915, 1075, 600, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayScreen, AllScreensUseTheFirst) {
    EXPECT_EQ(OverlayScreenIndex(0), 0);
    EXPECT_EQ(OverlayScreenIndex(1), 0);
    EXPECT_EQ(OverlayScreenIndex(2), 1);
}

TEST(ScoreBoardLayout, NewBoardAroundTheSymbol) {
    const SBoardLayout layout = NewBoardLayout(1920, 1080, 10, 20);
    EXPECT_EQ(layout.scoreX, 955);
    EXPECT_EQ(layout.scoreY, 540);
    EXPECT_EQ(layout.timeX, 1880);
    EXPECT_EQ(layout.home, (SRegionRect{0, 560, 955, 520}));
    EXPECT_EQ(layout.guest, (SRegionRect{965, 560, 955, 520}));
    // The new layout is already its own mirror image.
    EXPECT_FALSE(PicturesOverlapScore(layout.scoreX, layout.home, layout.guest.X));
    EXPECT_EQ(MirrorPictures(layout.scoreX, 10, layout.home, layout.home).guest, layout.guest);

    // Halves round towards zero on odd sizes.
    const SBoardLayout odd = NewBoardLayout(1921, 1081, 10, 20);
    EXPECT_EQ(odd.scoreX, 955);
    EXPECT_EQ(odd.guest.X, 965);
    EXPECT_EQ(odd.home.Height, 520);
}

TEST(ScoreBoardLayout, ItalicWideningFollowsTheAbsoluteHeight) {
    EXPECT_EQ(SymbolWidth(10, -20, true), 16);
    EXPECT_EQ(SymbolWidth(10, 20, true), 16);
    EXPECT_EQ(SymbolWidth(10, -20, false), 10);
}

TEST(ScoreBoardLayout, MirroringRefusesAHomePictureRightOfTheCentre) {
    const SRegionRect stored{0, 560, 955, 520};
    // Centre line 955 + 5 = 960.
    const SMirrored right = MirrorPictures(955, 10, {961, 500, 100, 400}, stored);
    EXPECT_EQ(right.home, (SRegionRect{0, 500, 955, 400}));
    EXPECT_EQ(right.guest, (SRegionRect{965, 500, 955, 400}));
    // Reaching over the centre with its width is refused as well.
    EXPECT_EQ(MirrorPictures(955, 10, {100, 560, 900, 520}, stored).home, stored);
    // Up to the centre line it is taken and reflected.
    const SMirrored kept = MirrorPictures(955, 10, {60, 600, 900, 300}, stored);
    EXPECT_EQ(kept.home, (SRegionRect{60, 600, 900, 300}));
    EXPECT_EQ(kept.guest, (SRegionRect{960, 600, 900, 300}));
}

TEST(ScoreBoardLayout, OverlappingHomeMovesBelowTheScoreBeforeMirroring) {
    const SRegionRect over{900, 100, 200, 200};
    ASSERT_TRUE(PicturesOverlapScore(955, over, 1000));
    EXPECT_TRUE(PicturesOverlapScore(955, {0, 560, 100, 10}, 950));
    const SRegionRect below = HomeBelowScore(955, 540, 1080);
    EXPECT_EQ(below, (SRegionRect{0, 560, 945, 520}));
    const SMirrored mirrored = MirrorPictures(955, 10, below, over);
    EXPECT_EQ(mirrored.home, below);
    EXPECT_EQ(mirrored.guest, (SRegionRect{975, 560, 945, 520}));
}

TEST(MatchScores, NeverBelowZero) {
    struct {
        int32_t score, delta, expected;
    } cases[] = {{1, -3, 0}, {0, 4, 4}, {7, -2, 5}, {0, -1, 0}, {INT32_MAX, 1, INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(SteppedScore(c.score, c.delta), c.expected) << c.score << " " << c.delta;
}

TEST(MatchClock, Text) {
    struct {
        int32_t elapsed, total;
        bool countDown;
        const char* expected;
    } cases[] = {{0, 90, true, "1:30"},     {1, 90, true, "1:29"},   {5400, 5400, false, "90:00"},
                 {65, 3600, false, "1:05"}, {120, 90, true, "0:00"}, {90, 90, true, "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(ClockText(c.elapsed, c.total, c.countDown), c.expected);
}

TEST(MatchClock, ArrowsMoveTheShownTimeWithinTheMatch) {
    EXPECT_EQ(ClockArrowStep(10, 90, false, true), 11);
    EXPECT_EQ(ClockArrowStep(10, 90, true, true), 9);
    EXPECT_EQ(ClockArrowStep(10, 90, true, false), 11);
    // Counting down at the full time: nothing to go up to.
    EXPECT_EQ(ClockArrowStep(0, 90, true, true), std::nullopt);
    EXPECT_EQ(ClockArrowStep(90, 90, false, true), std::nullopt);
    EXPECT_EQ(ClockArrowStep(0, 90, false, false), std::nullopt);
}

TEST(MatchClock, AdvancesOnRealSecondsUntilTheTotal) {
    CMatchClock clock;
    int32_t elapsed = 0;
    uint32_t tick = 5000;
    // The second the clock started in counts nothing.
    EXPECT_FALSE(clock.Poll(30, tick, elapsed, 90).advanced);
    // Polls within the second change nothing.
    EXPECT_FALSE(clock.Poll(30, tick + 990, elapsed, 90).advanced);
    int32_t second = 30;
    for (int i = 1; i <= 90; ++i) {
        second = (second + 1) % 60;
        tick += 1000;
        const CMatchClock::SStep step = clock.Poll(second, tick, elapsed, 90);
        ASSERT_TRUE(step.advanced) << i;
        ASSERT_FALSE(step.ended) << i;
        elapsed = step.elapsedSeconds;
    }
    EXPECT_EQ(elapsed, 90);
    EXPECT_EQ(ClockText(elapsed, 90, true), "0:00");
    const CMatchClock::SStep last = clock.Poll((second + 1) % 60, tick + 1000, elapsed, 90);
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.elapsedSeconds, 90);
}

TEST(MatchClock, CatchesUpOnTheTickNotTheWallClock) {
    CMatchClock clock;
    clock.Poll(10, 1000, 0, 3600);
    // Held up for three seconds.
    EXPECT_EQ(clock.Poll(13, 4005, 0, 3600).elapsedSeconds, 3);
    // A poll late by a few milliseconds is still one second.
    EXPECT_EQ(clock.Poll(14, 4995, 3, 3600).elapsedSeconds, 4);
    // The wall clock stepped ahead by twenty seconds: one second passed.
    EXPECT_EQ(clock.Poll(34, 5995, 4, 3600).elapsedSeconds, 5);
    // Catching up stops at the total.
    const CMatchClock::SStep end = clock.Poll(40, 11995, 3597, 3600);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.elapsedSeconds, 3600);
    // After a reset the first reading only starts the count again.
    clock.Reset();
    EXPECT_FALSE(clock.Poll(41, 20000, 0, 3600).advanced);
    EXPECT_EQ(clock.Poll(42, 21000, 0, 3600).elapsedSeconds, 1);
}

}  // namespace
}  // namespace lt::editor
