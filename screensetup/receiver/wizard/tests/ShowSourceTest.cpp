// The wizard's picture source: route rendering against hand-drawn frames,
// the route's steps and their limits, and the host's thread pulling frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ISShowSource.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/WaitFor.h"
#include "screensetup/IZk4ScreenSetup.h"

namespace lt::screensetup {
namespace {

constexpr uint32_t kLit = 0xFFFFFFFF;

// Rows of 'X' (lit) and '.' (dark) as a frame.
std::vector<uint32_t> Drawn(const std::vector<std::string>& rows) {
    std::vector<uint32_t> frame;
    for (const std::string& row : rows)
        for (char c : row) frame.push_back(c == 'X' ? kLit : 0u);
    return frame;
}

// Draws a frame as text, so that a failed comparison prints both pictures row by row. A pixel
// neither lit nor dark becomes '?', which Drawn cannot produce, so it always counts as a
// difference.
std::string Shown(const std::vector<uint32_t>& frame, int width) {
    std::string out;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (i % size_t(width) == 0) out += '\n';
        out += frame[i] == kLit ? 'X' : frame[i] == 0 ? '.' : '?';
    }
    return out;
}

// The wizard's source is one object shared by the process, so these checks hold only until
// something gives it a size. A test further down sets it to 64 x 48.
TEST(ShowSource, BeforeAnyWizardTheHostGetsNoFrame) {
    IZk4ScreenSetup* entry = nullptr;
    ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
    IShowSource* source = nullptr;
    ASSERT_EQ(entry->GetShowSource(&source), S_OK);
    ASSERT_EQ(source, static_cast<IShowSource*>(&WizardShowSource()));
    // Starts as a non-null value that is never read through, so the null below must have been
    // written by LockFrame.
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(1);
    EXPECT_EQ(source->LockFrame(&pixels), S_OK);
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(source->GetWidth(), 0);
    EXPECT_EQ(source->GetHeight(), 0);
    EXPECT_EQ(source->UnlockFrame(), S_OK);
    EXPECT_EQ(source->GetShowState(), 0);
    // The host may read frames but not draw: these calls are refused, and the width stays 0 after
    // them.
    EXPECT_EQ(source->CreateFrame(4, 4), lt::E_NOIMPLEMENT);
    EXPECT_EQ(source->FillRect(kLit, 0, 0, 1, 1), lt::E_NOIMPLEMENT);
    EXPECT_EQ(source->DrawPicture(0, 0, 1, 1), lt::E_NOIMPLEMENT);
    EXPECT_EQ(source->GetWidth(), 0) << "nothing was sized";
}

// A 4 x 2 module of two scan lines (4 points per scan, 5 steps) with its
// first three points lit, tiled over 10 x 5: partial modules at the right
// and the bottom.
struct SRouteCase {
    // Lit are the three lowest numbers of the module. Transform 1 counts rows from the right, so
    // the dark pixel is on the left. Transform 2 counts up each column from the left and lights
    // (0,1), (0,0) and (1,1). Transform 3 counts down each column from the right and lights (3,0),
    // (3,1) and (2,0).
    int transform;
    std::vector<std::string> frame;
};

class RouteRendering : public ::testing::TestWithParam<SRouteCase> {};

TEST_P(RouteRendering, EachLineDirectionTurnsTheModuleBeforeTiling) {
    CISShowSource source;
    ASSERT_EQ(source.SetFrameSize(10, 5), S_OK);
    source.SetTransform(GetParam().transform);
    // The order here is scan, rows, columns, whereas PixelRoute::Init takes columns, rows, scan.
    ASSERT_EQ(source.InitRoute(2, 2, 4), S_OK);
    EXPECT_EQ(source.PointsPerScan(), 4);
    // Four steps light the points of the first scan line one at a time; the fifth lights the whole
    // second line as a block.
    EXPECT_EQ(source.StepCount(), 5);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(source.ConfirmRouteStep(), S_OK);
    EXPECT_EQ(source.Step(), 3);
    // Comparing the drawn text and not the raw values makes a failure readable as a picture.
    EXPECT_EQ(Shown(source.Frame(), 10), Shown(Drawn(GetParam().frame), 10));
}

INSTANTIATE_TEST_SUITE_P(
    ShowSource, RouteRendering,
    ::testing::Values(SRouteCase{0, {"XXX.XXX.XX", "..........", "XXX.XXX.XX", "..........", "XXX.XXX.XX"}},
                      SRouteCase{1, {".XXX.XXX.X", "..........", ".XXX.XXX.X", "..........", ".XXX.XXX.X"}},
                      SRouteCase{2, {"X...X...X.", "XX..XX..XX", "X...X...X.", "XX..XX..XX", "X...X...X."}},
                      SRouteCase{3, {"..XX..XX..", "...X...X..", "..XX..XX..", "...X...X..", "..XX..XX.."}}),
    [](const ::testing::TestParamInfo<SRouteCase>& info) {
        // The name becomes part of the test's name, so it must be unique and made of letters,
        // digits or underscores.
        return "Transform" + std::to_string(info.param.transform);
    });

TEST(ShowSource, RouteStepsLightPointsThenBlocksAndStopAtTheLastStep) {
    CISShowSource source;
    ASSERT_EQ(source.SetFrameSize(4, 2), S_OK);
    ASSERT_EQ(source.InitRoute(2, 2, 4), S_OK);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(source.ConfirmRouteStep(), S_OK);
    // The table has one entry per point, -1 for lit and 0 for dark. After four steps the first
    // line is lit and the second is still dark.
    const std::vector<int32_t> points{-1, -1, -1, -1, 0, 0, 0, 0};
    EXPECT_EQ(source.Table(), points);

    // Back at the first block step darkens no block, only steps back.
    EXPECT_EQ(source.BackRouteStep(), S_OK);
    EXPECT_EQ(source.Table(), points);
    EXPECT_EQ(source.Step(), 3);

    // The first of these two steps lights the fourth point again, which was never darkened; the
    // second lights the block.
    for (int i = 0; i < 2; ++i) ASSERT_EQ(source.ConfirmRouteStep(), S_OK);
    EXPECT_EQ(source.Step(), 5);
    EXPECT_EQ(source.Table(), std::vector<int32_t>(8, -1));
    EXPECT_EQ(source.Frame(), std::vector<uint32_t>(8, kLit));

    // Past the last step: nothing changes.
    EXPECT_EQ(source.ConfirmRouteStep(), E_FAIL);
    EXPECT_EQ(source.Step(), 5);
    EXPECT_EQ(source.Table(), std::vector<int32_t>(8, -1));
    EXPECT_EQ(source.Frame(), std::vector<uint32_t>(8, kLit));

    // Back over a block step darkens that block.
    EXPECT_EQ(source.BackRouteStep(), S_OK);
    // Going from step 5 to 4 darkens entries 4 to 7 together and leaves the first line lit.
    EXPECT_EQ(source.Table(), points);
    EXPECT_EQ(source.Step(), 4);

    // The current step blinks: the first point of the group it lights.
    source.BlinkRouteStep(true);
    // At step 4 the next group is the block of entries 4 to 7, and only its first entry blinks.
    // Switching the blink off must restore the table exactly, without moving the step.
    EXPECT_EQ(source.Table()[4], -1);
    source.BlinkRouteStep(false);
    EXPECT_EQ(source.Table(), points);

    source.ResetRoute();
    EXPECT_EQ(source.Table(), std::vector<int32_t>(8, 0));
    EXPECT_EQ(source.Frame(), std::vector<uint32_t>(8, 0u));
    EXPECT_EQ(source.Step(), 0);
}

TEST(ShowSource, WithOneScanLineEveryStepLightsOnePoint) {
    CISShowSource source;
    ASSERT_EQ(source.SetFrameSize(4, 2), S_OK);
    ASSERT_EQ(source.InitRoute(1, 2, 4), S_OK);
    EXPECT_EQ(source.PointsPerScan(), 8);
    // Without a second line there are no block steps, so the step count equals the 8 points.
    ASSERT_EQ(source.StepCount(), 8);
    for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(source.ConfirmRouteStep(), S_OK);
        const std::vector<int32_t> table = source.Table();
        EXPECT_EQ(std::count(table.begin(), table.end(), -1), k + 1);
    }
    EXPECT_EQ(source.ConfirmRouteStep(), E_FAIL);
}

TEST(ShowSource, RoutesWithoutAPointPerScanLineAndBadSizesAreRefused) {
    CISShowSource source;
    ASSERT_EQ(source.SetFrameSize(4, 2), S_OK);
    ASSERT_EQ(source.InitRoute(2, 2, 4), S_OK);
    // One step is taken first, so a refused InitRoute that had already reset the route or cleared
    // the frame would be caught.
    ASSERT_EQ(source.ConfirmRouteStep(), S_OK);
    const std::vector<uint32_t> frame = source.Frame();
    struct {
        // The last case asks for 9 scan lines on 8 pixels, which leaves less than one point a
        // line.
        int scan, rows, columns;
    } bad[] = {{0, 2, 4}, {-1, 2, 4}, {2, 0, 4}, {2, 2, 0}, {2, -2, 4}, {9, 2, 4}};
    for (const auto& c : bad) {
        EXPECT_EQ(source.InitRoute(c.scan, c.rows, c.columns), lt::E_PARAM) << c.scan << " " << c.rows;
        EXPECT_EQ(source.Step(), 1);
        EXPECT_EQ(source.StepCount(), 5);
        EXPECT_EQ(source.Frame(), frame);
    }

    EXPECT_EQ(source.SetFrameSize(-1, 2), lt::E_PARAM);
    // 4 bytes a pixel past 32 bits: the old frame stays.
    EXPECT_EQ(source.SetFrameSize(70000, 70000), E_OUTOFMEMORY);
    EXPECT_EQ(source.GetWidth(), 4);
    EXPECT_EQ(source.GetHeight(), 2);
    EXPECT_EQ(source.Frame(), frame);
}

TEST(ShowSource, TheHostThreadCopiesOnlyWholeFrames) {
    CISShowSource& source = WizardShowSource();
    ASSERT_EQ(source.SetFrameSize(64, 48), S_OK);
    lt::test::CScreenSetupHost host;
    host.PullWizardFrames(&source, 2);
    ASSERT_EQ(host.StartWizardShow(), S_OK);
    const auto pulled = [&] { return host.PulledFrames().size(); };
    // This thread fills the whole frame with light and dark in turn while the host's thread copies
    // it. The second limit ends the loop if the host stops pulling, so the test fails at the size
    // check and does not hang.
    for (int i = 0; pulled() < 60 && i < 200000; ++i) source.FillFrame(i % 2 ? kLit : 0u);
    // Pulling is stopped before the frames are fetched, so the list is final when it is examined.
    host.StopWizardShow();
    const auto frames = host.PulledFrames();
    ASSERT_GE(frames.size(), 60u);
    int lit = 0;
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.size(), 64u * 48u);
        const uint32_t first = frame.front();
        // Each fill uses one colour, so a frame with two colours would mean that it was copied in
        // the middle of a fill.
        EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [&](uint32_t v) { return v == first; }));
        lit += first == kLit;
    }
    // Both colours must turn up among the frames. If the picture never changed while the host was
    // pulling, the check for a single colour would prove nothing.
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, int(frames.size()));
}

}  // namespace
}  // namespace lt::screensetup
