/*
 * Tests the preview window on a real X display and reads the pixels back from the screen itself. A
 * settable tick replaces the clock, so the age of the last frame is chosen and not waited for. The
 * window gets its settings, rights and play mode through a host that points into the fixture,
 * which lets a test change them after the window is made. Without a display the tests are skipped.
 */
#include "ltapp/screentools/PreviewWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QTest>
#include <atomic>

#include "ltplatform/clock/SettableClock.h"
#include "render/IRenderEngine.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::screentools {
namespace {

// The clock source takes a plain function, which cannot capture a fixture, so the tick is global.
// A test leaves its last value to the next one.
std::atomic<uint32_t> g_tick{100000};
uint32_t TestTick() {
    return g_tick.load();
}

class PreviewWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qEnvironmentVariableIsSet("DISPLAY")) return;
        static int argc = 1;
        static char name[] = "PreviewWndTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        if (!QApplication::instance()) GTEST_SKIP() << "no X server (DISPLAY unset)";
        lt::SetClockSource({&TestTick, nullptr});
        lt::output::ScreenWndHost host;
        host.config = &m_config;
        host.owner = &m_owner;
        host.mayEdit = [this] { return m_mayEdit; };
        host.playMode = [this] { return m_playMode; };
        m_wnd = std::make_unique<CPreviewWnd>(host);
        lt::MessageBus::Listen(&m_owner, [this](uint32_t m, uintptr_t w, intptr_t) {
            if (m == lt::output::kMsgCommand) m_commands.push_back(int32_t(w));
            return intptr_t(0);
        });
    }
    // Googletest runs this after a skipped SetUp too, when m_wnd is still null. The window goes
    // before the clock is given back, so it is torn down on the test's clock.
    void TearDown() override {
        lt::MessageBus::Forget(&m_owner);
        m_wnd.reset();
        lt::SetClockSource({});
    }
    // Polls the middle pixel up to 250 times at 20 ms, about five seconds, as drawing reaches the
    // screen late. The last colour read is returned even if it never matched, so a failed
    // comparison shows it. Alpha is masked off on both sides.
    QRgb Shown(const QRect& r, QRgb want) {
        QRgb got = 0;
        for (int tries = 0; tries < 250; ++tries) {
            QTest::qWait(20);
            got = QGuiApplication::primaryScreen()
                      ->grabWindow(0, r.x(), r.y(), r.width(), r.height())
                      .toImage()
                      .pixel(r.width() / 2, r.height() / 2);
            if ((got & 0xFFFFFF) == (want & 0xFFFFFF)) break;
        }
        return got & 0xFFFFFF;
    }
    // What the engine does: its own context draws a frame into the window.
    void EngineFrame(float r, float g, float b) {
        // A failed ASSERT leaves only this helper, not the test that called it.
        QOpenGLContext gl;
        gl.setFormat(m_wnd->requestedFormat());
        ASSERT_TRUE(gl.create());
        ASSERT_TRUE(gl.makeCurrent(m_wnd.get()));
        gl.functions()->glClearColor(r, g, b, 1.0f);
        gl.functions()->glClear(GL_COLOR_BUFFER_BIT);
        gl.swapBuffers(m_wnd.get());
        gl.doneCurrent();
        // The window learns of the frame by this message and notes the current tick, so g_tick
        // must be set before EngineFrame is called.
        lt::MessageBus::Send(m_wnd.get(), kMsgPreviewUpdated, 0, 0);
    }
    QMenu* Menu() {
        m_menu = m_wnd->BuildContextMenu();
        return m_menu.get();
    }
    // Searches the menu built by the last Menu() call, so Menu() has to come first. Building a new
    // menu destroys the previous one together with its actions.
    QAction* Action(int32_t id) {
        for (QAction* a : m_menu->actions())
            if (!a->menu() && !a->isSeparator() && a->data().toInt() == id) return a;
        return nullptr;
    }

    CZk4Config m_config;
    QObject m_owner;
    bool m_mayEdit = true;
    int32_t m_playMode = 1;
    std::vector<int32_t> m_commands;
    std::unique_ptr<CPreviewWnd> m_wnd;
    std::unique_ptr<QMenu> m_menu;
};

TEST_F(PreviewWndTest, FramelessAtItsRectangleOnTopWhenAsked) {
    m_config.SetIsScrnWndTopMost(1);
    ASSERT_TRUE(m_wnd->Create(QRect(40, 30, 64, 32)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wnd.get()));
    EXPECT_EQ(m_wnd->geometry(), QRect(40, 30, 64, 32));
    EXPECT_TRUE(m_wnd->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(m_wnd->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(m_wnd->surfaceType(), QSurface::OpenGLSurface);
    CPreviewWnd empty({});
    EXPECT_FALSE(empty.Create(QRect(0, 0, 0, 10)));
}

TEST_F(PreviewWndTest, NavyOnlyAfterMoreThanOneAndAHalfSecondsWithoutAFrame) {
    const QRect r(60, 50, 64, 32);
    ASSERT_TRUE(m_wnd->Create(r));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wnd.get()));
    EXPECT_EQ(Shown(r, qRgb(0, 0, 128)), qRgb(0, 0, 128) & 0xFFFFFF) << "no frame yet";

    // Across the tick's wrap the difference still counts unsigned.
    g_tick = 0xFFFFFF00u;
    EngineFrame(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(m_wnd->LastFrameTick(), 0xFFFFFF00u);
    // In 32 bits 0xFFFFFF00 + 1400 wraps to 1144, yet the unsigned difference is still 1400 and
    // below the limit. At 1501 the window paints navy again.
    g_tick = 0xFFFFFF00u + 1400;
    m_wnd->requestUpdate();
    // Gives the requested repaint time to happen; otherwise the red could be read before a wrong
    // navy had replaced it.
    QTest::qWait(100);
    EXPECT_EQ(Shown(r, qRgb(255, 0, 0)), qRgb(255, 0, 0) & 0xFFFFFF) << "the engine's picture stays";
    g_tick = 0xFFFFFF00u + 1501;
    m_wnd->requestUpdate();
    EXPECT_EQ(Shown(r, qRgb(0, 0, 128)), qRgb(0, 0, 128) & 0xFFFFFF);
}

TEST_F(PreviewWndTest, MenuFollowsPlayModeRightsAndSettings) {
    ASSERT_TRUE(m_wnd->Create(QRect(10, 10, 32, 32)));
    const int32_t fileCommands[] = {32882, 32881, 32877, 33061, 32879};
    Menu();
    for (int32_t id : fileCommands) EXPECT_NE(Action(id), nullptr) << id;
    EXPECT_NE(m_menu->actions().front()->menu(), nullptr) << "the recent files come first";
    EXPECT_TRUE(Action(51108)->isEnabled());

    m_playMode = 2;
    m_mayEdit = false;
    m_config.SetIsScrnWndTopMost(1);
    m_config.SetIsShowTableCloth(0);
    m_config.SetIsPermitMoveScrnWnd(1);
    Menu();
    for (int32_t id : fileCommands) EXPECT_EQ(Action(id), nullptr) << id;
    for (QAction* a : m_menu->actions()) EXPECT_EQ(a->menu(), nullptr) << "no recent-file submenu";
    EXPECT_FALSE(Action(51108)->isEnabled());
    EXPECT_TRUE(Action(33306)->isChecked());
    EXPECT_FALSE(Action(33357)->isChecked());
    EXPECT_TRUE(Action(33359)->isChecked());
}

TEST_F(PreviewWndTest, DragMovesOnlyWithThePermission) {
    ASSERT_TRUE(m_wnd->Create(QRect(100, 100, 64, 32)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wnd.get()));
    auto drag = [&](Qt::Key finish) {
        QTest::mousePress(m_wnd.get(), Qt::LeftButton, {}, QPoint(5, 5));
        const QPoint global = m_wnd->mapToGlobal(QPoint(5, 5));
        // The window moves under the pointer, so the targets are fixed on the screen and turned
        // back into window coordinates. Once the window stands at 115,110, the target 135,125 is
        // the local point 20,15.
        QTest::mouseMove(m_wnd.get(), m_wnd->mapFromGlobal(global + QPoint(15, 10)));
        QTest::mouseMove(m_wnd.get(), m_wnd->mapFromGlobal(global + QPoint(30, 20)));
        // Key_unknown stands for letting the button go; another key is pressed while the button is
        // still held.
        if (finish == Qt::Key_unknown)
            QTest::mouseRelease(m_wnd.get(), Qt::LeftButton, {},
                                m_wnd->mapFromGlobal(global + QPoint(30, 20)));
        else
            QTest::keyClick(m_wnd.get(), finish);
    };
    m_config.SetIsPermitMoveScrnWnd(0);
    drag(Qt::Key_unknown);
    EXPECT_EQ(m_wnd->position(), QPoint(100, 100));
    m_config.SetIsPermitMoveScrnWnd(1);
    drag(Qt::Key_unknown);
    EXPECT_EQ(m_wnd->position(), QPoint(130, 120));
    EXPECT_FALSE(m_wnd->IsDragging());
    drag(Qt::Key_Escape);
    EXPECT_EQ(m_wnd->position(), QPoint(160, 140)) << "Escape leaves it where it was moved";
    EXPECT_FALSE(m_wnd->IsDragging());
}

}  // namespace
}  // namespace lt::screentools
