// The test thread on an X server of its own: each window's test picture
// reaches the receiver and the window; the pointer sprite only in what the
// cards get, and only while the network adapter sends.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <cstring>

#include "LastFrames.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/Clock.h"
#include "showmodel/ShowModel.h"

using namespace lt::ledtest;
using lt::ComPtr;
using lt::ledtest::test::CLastFrames;
using lt::ledtest::test::PixelAt;
using lt::output::CScreenWnd;

namespace {

class ThrdTesting : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "ThrdTestingTest";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    void SetUp() override {
        if (!QGuiApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        TestPatternParams() = STestPatternParams{};
        lt::output::PlaybackValues().showMouse = true;
        lt::output::PlaybackValues().SetPointer(QPoint(-5000, -5000));
        ASSERT_EQ(Prj_CreateProject(m_project.Put()), S_OK);
        for (int i = 0; i < 2; ++i) {
            ComPtr<IProgram> program;
            Prj_CreateProgram(program.Put());
            program->SetWidth(m_rects[i].width());
            program->SetHeight(m_rects[i].height());
            m_project->AddProgram(program.Get());
            m_windows.push_back(std::make_unique<CScreenWnd>(m_project.Get(), i));
            ASSERT_EQ(m_windows.back()->Create(m_rects[i], true, false), S_OK);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(m_windows.back().get()));
            m_windows.back()->SetOwnPicture(true);
        }
    }
    std::vector<CScreenWnd*> Windows() { return {m_windows[0].get(), m_windows[1].get()}; }
    // Frames of both screens from passes begun after the last change: two
    // whole passes more than were seen when it was made.
    void FreshFrames(CLastFrames& frames) {
        const int seen = frames.Count();
        for (int i = 0; i < 400 && frames.Count() < seen + 6; ++i) lt::SleepMs(5);
        ASSERT_GE(frames.Count(), seen + 6);
    }

    const QRect m_rects[2] = {QRect(0, 0, 64, 32), QRect(200, 100, 48, 40)};
    ComPtr<IProject> m_project;
    std::vector<std::unique_ptr<CScreenWnd>> m_windows;
};

TEST_F(ThrdTesting, EachWindowsPictureReachesTheReceiverAndTheWindow) {
    TestPatternParams().grayLevel = 128;
    CLastFrames frames;
    auto thread = std::make_unique<CThrdTesting>();
    ASSERT_EQ(thread->Start(Windows(), &frames, 10.f, true), S_OK);
    ASSERT_EQ(thread->SourceCount(), 2u);
    thread->SetDrawerType(int32_t(ETestType::Gray));
    ASSERT_NE(thread->Drawer(), nullptr);
    thread->RedrawAll();
    FreshFrames(frames);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int32_t w = m_rects[i].width(), h = m_rects[i].height();
        const auto frame = frames.Frame(i);
        ASSERT_EQ(frame.size(), size_t(w * h * 4));
        EXPECT_EQ(PixelAt(frame, w, 0, 0), 0xFF800000u);
        CTestShowSource& s = *thread->Source(size_t(i));
        s.LockFrame(nullptr);
        EXPECT_EQ(std::memcmp(frame.data(), s.GetPixels(), frame.size()), 0);
        s.UnlockFrame();
    }
    // The window shows what the thread hands it.
    QTest::qWait(50);
    int32_t bw = 0, bh = 0;
    const auto back = m_windows[1]->CopyBackBuffer(&bw, &bh);
    ASSERT_EQ(bw, 48);
    ASSERT_EQ(bh, 40);
    EXPECT_EQ(back, frames.Frame(1));

    // The pointer over screen 1 at (2, 2), away from the label: the
    // sprite's black tip is in the frame, the picture keeps its fill.
    lt::output::PlaybackValues().SetPointer(QPoint(202, 102));
    FreshFrames(frames);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 2, 2), 0xFF000000u);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 3, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(frames.Frame(0), 64, 2, 2), 0xFF800000u);
    thread->Source(1)->LockFrame(nullptr);
    EXPECT_EQ(thread->Source(1)->GetPixels()[2 * 48 + 2], 0xFF800000u);
    thread->Source(1)->UnlockFrame();
    // A moved window carries the pointer's place along.
    thread->MoveWindow(1, QPoint(195, 95));
    FreshFrames(frames);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 7, 7), 0xFF000000u);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 8, 10), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 2, 2), 0xFF800000u);

    lt::output::PlaybackValues().showMouse = false;
    FreshFrames(frames);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 7, 7), 0xFF800000u);

    // A type without a pattern leaves the pictures as they are.
    thread->SetDrawerType(7);
    EXPECT_EQ(thread->Drawer(), nullptr);
    TestPatternParams().grayLevel = 1;
    thread->RedrawAll();
    FreshFrames(frames);
    EXPECT_EQ(PixelAt(frames.Frame(0), 64, 0, 0), 0xFF800000u);

    // Nothing arrives once the thread is gone.
    thread.reset();
    const int count = frames.Count();
    lt::SleepMs(50);
    EXPECT_EQ(frames.Count(), count);
}

TEST_F(ThrdTesting, NoSpriteWhileTheNetworkAdapterDoesNotSend) {
    TestPatternParams().grayLevel = 200;
    lt::output::PlaybackValues().SetPointer(QPoint(202, 102));
    CLastFrames frames;
    CThrdTesting thread;
    ASSERT_EQ(thread.Start(Windows(), &frames, 10.f, false), S_OK);
    EXPECT_EQ(thread.Start(Windows(), &frames, 10.f, false), S_FALSE);
    thread.SetDrawerType(int32_t(ETestType::Gray));
    thread.RedrawAll();
    FreshFrames(frames);
    EXPECT_EQ(PixelAt(frames.Frame(1), 48, 2, 2), 0xFFC80000u);
}

}  // namespace
