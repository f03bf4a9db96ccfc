// The receiving-card map on a screen window of its own X server: outlines of
// the used cards only, the corners' text inside, a moved card seen within a
// second, the size kept through a resize, and no thread without a picture.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

#include "LastFrames.h"
#include "ltapp/ledtest/CardMapProvider.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HWParamReceiver.h"

using namespace lt::ledtest;
using lt::ComPtr;
using lt::ledtest::test::CLastFrames;
using lt::ledtest::test::PixelAt;
using lt::output::CScreenWnd;

namespace {

constexpr int32_t kW = 256, kH = 64;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

SRcvRegionData Card(int16_t index, int16_t x, int16_t y, uint8_t flags) {
    SRcvRegionData r;
    r.cardIndex = index;
    r.flags = flags;
    r.x = x;
    r.y = y;
    r.width = 128;
    r.height = 64;
    return r;
}

class CardMap : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "CardMapProviderTest";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        ComPtr<IProgram> program;
        Prj_CreateProgram(program.Put());
        program->SetWidth(kW);
        program->SetHeight(kH);
        m_project->AddProgram(program.Get());
        m_window = std::make_unique<CScreenWnd>(m_project.Get(), 0);
        ASSERT_EQ(m_window->Create(QRect(0, 0, kW, kH), true, false), S_OK);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->SetOwnPicture(true);

        CRcvLayout& layout = *m_params.GetRcvLayOut();
        layout.SetSimpleStyle(false);
        ASSERT_EQ(layout.ChangeTotalCount(2), 1);
        layout.SetRcvRegionRaw(0, Card(0, 0, 0, SRcvRegionData::kInited));
        layout.SetRcvRegionRaw(1, Card(1, 128, 0, SRcvRegionData::kInited | SRcvRegionData::kNoUse));
    }
    // A frame of a pass begun after now.
    std::vector<uint8_t> FreshFrame(CLastFrames& frames) {
        const int seen = frames.Count();
        for (int i = 0; i < 400 && frames.Count() < seen + 2; ++i) lt::SleepMs(5);
        EXPECT_GE(frames.Count(), seen + 2);
        return frames.Frame(0);
    }

    CHWParamReceiver m_params;
    ComPtr<IProject> m_project;
    std::unique_ptr<CScreenWnd> m_window;
};

TEST_F(CardMap, OutlinesTheUsedCardsAndFollowsTheLayout) {
    CLastFrames frames;
    CCardMapProvider map;
    ASSERT_EQ(map.Start(m_window.get(), &frames, 0, m_params.GetRcvLayOut(), 10.f), S_OK);
    auto frame = FreshFrame(frames);
    ASSERT_EQ(frame.size(), size_t(kW * kH * 4));

    // The pen is 2 pixels wide round the card's edges: inside the picture
    // on its right (127 and 128), one pixel along the picture's own edges.
    for (int32_t y : {1, 32, 62}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(PixelAt(frame, kW, 0, y), kWhite);
        EXPECT_EQ(PixelAt(frame, kW, 127, y), kWhite);
        EXPECT_EQ(PixelAt(frame, kW, 128, y), kWhite);
        EXPECT_NE(PixelAt(frame, kW, 1, y), kWhite);
    }
    // The text's opaque background covers the top edge's middle.
    for (int32_t x : {5, 120}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelAt(frame, kW, x, 0), kWhite);
        EXPECT_EQ(PixelAt(frame, kW, x, 63), kWhite);
        EXPECT_NE(PixelAt(frame, kW, x, 1), kWhite);
    }
    int text = 0;
    for (int32_t y = 2; y < 62; ++y)
        for (int32_t x = 2; x < 126; ++x) text += PixelAt(frame, kW, x, y) != 0xFF000000u;
    EXPECT_GT(text, 20) << "the card's number and corners";
    // The unused card: black throughout.
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 130; x < kW; ++x) ASSERT_EQ(PixelAt(frame, kW, x, y), 0xFF000000u) << x << "," << y;

    // The window shows what the cards get.
    QTest::qWait(50);
    int32_t bw = 0, bh = 0;
    const auto back = m_window->CopyBackBuffer(&bw, &bh);
    ASSERT_EQ(bw, kW);
    ASSERT_EQ(bh, kH);
    EXPECT_EQ(back, FreshFrame(frames));

    // A card moved under the set's lock shows at its new place within a
    // second and a frame.
    {
        CZk4LockGuard hold(m_params.GetRcvLayOut());
        m_params.GetRcvLayOut()->SetRcvRegionRaw(0, Card(0, 64, 0, SRcvRegionData::kInited));
    }
    const auto moved = lt::GetTickCount32();
    bool seen = false;
    while (!seen && lt::GetTickCount32() - moved < 1200) {
        frame = FreshFrame(frames);
        seen = PixelAt(frame, kW, 64, 32) == kWhite && PixelAt(frame, kW, 0, 32) != kWhite;
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(PixelAt(frame, kW, 191, 32), kWhite);
    EXPECT_EQ(PixelAt(frame, kW, 192, 32), kWhite);

    // The map keeps its first size.
    m_window->resize(300, 80);
    QTest::qWait(100);
    EXPECT_EQ(FreshFrame(frames).size(), size_t(kW * kH * 4));
    EXPECT_EQ(map.Width(), kW);
    EXPECT_EQ(map.Height(), kH);
}

TEST_F(CardMap, NoPictureNoThread) {
    CLastFrames frames;
    CCardMapProvider map;
    EXPECT_EQ(map.Start(nullptr, &frames, 0, m_params.GetRcvLayOut(), 10.f), E_FAIL);
    EXPECT_FALSE(map.Pacer().IsRunning());
    lt::SleepMs(50);
    EXPECT_EQ(frames.Count(), 0);
}

}  // namespace
