// Minimising the main window on an X server of its own, with and without a
// system tray (Debian's trayer): to the tray and back through the icon's
// menu, or a notice that there is no tray.
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "MainDialog.h"
#include "MainTray.h"
#include "ShellTestEnv.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// Follows the window through minimising and restoring, and tells the outcomes apart by two flags:
// a window in the tray is not visible, while one that is merely minimised still is. Open shows the
// window and waits until the X server has exposed it, which Minimise relies on. Whether there is a
// tray is up to the test: one starts trayer as a child process and TearDown ends it, so the others
// run without. Notices are read from the keys gathered in shown.
class MainTray : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A skip here leaves out the test's body, but TearDown still runs. It copes with that, as
        // there is no window to reset and no process to kill.
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
    }
    void TearDown() override {
        m_main.reset();
        // A trayer left running would give the next test a tray, and the test without one asserts
        // that there is none.
        if (m_trayer.state() != QProcess::NotRunning) {
            m_trayer.kill();
            m_trayer.waitForFinished();
        }
        ShellTest::TearDown();
    }
    void Open(bool quiet) {
        MainDialogOptions options;
        options.noMessageBoxes = quiet;
        m_main = std::make_unique<CMainDialog>(m_config, options);
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void Minimise() {
        m_main->showMinimized();
        // Waits for either outcome, minimised or hidden, and ignores the result; the tests check
        // which one it was.
        lt::test::WaitFor([&] { return m_main->isMinimized() || !m_main->isVisible(); }, 2000);
    }

    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
    QProcess m_trayer;
};

TEST_F(MainTray, WithoutATrayMinimisingOnlyMinimises) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Open(false);
    Minimise();
    EXPECT_TRUE(lt::test::WaitFor([&] { return !shown.isEmpty(); }));
    // Qt counts a minimised window as visible, so this shows that the window didn't go to the
    // tray.
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_FALSE(m_main->Tray()->Icon()->isVisible());
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_LUCENTADLG_UASETTRAYICON")});
    // The first window and its notice are cleared away, so that anything in shown afterwards comes
    // from the quiet window.
    m_main.reset();
    shown.clear();
    Open(true);
    Minimise();
    // That nothing appears can't be waited for, so events run for a fixed 200 ms before the check.
    lt::test::Pump(200);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(m_main->isVisible());
}

TEST_F(MainTray, ToTheTrayAndBack) {
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty()) GTEST_SKIP() << "trayer is not installed";
    m_trayer.start(trayer, {});
    ASSERT_TRUE(m_trayer.waitForStarted());
    // A started process isn't a tray yet: trayer still has to announce itself on the display,
    // hence the longer limit.
    ASSERT_TRUE(lt::test::WaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000));
    Open(false);
    Minimise();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_main->isVisible(); }));
    EXPECT_TRUE(m_main->Tray()->Icon()->isVisible());
    EXPECT_TRUE(shown.isEmpty());

    // The icon's menu: show, then exit as the close box does.
    QMenu* menu = m_main->Tray()->Icon()->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->data().toInt(), kCmdTrayShow);
    EXPECT_EQ(menu->actions()[1]->data().toInt(), kCmdTrayExit);
    menu->actions()[0]->trigger();
    // Both flags are needed, because a window that is shown but still minimised wouldn't be back.
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main->isVisible() && !m_main->isMinimized(); }));
    EXPECT_FALSE(m_main->Tray()->Icon()->isVisible());
    menu->actions()[1]->trigger();
    EXPECT_TRUE(lt::test::WaitFor([&] { return !m_main->isVisible(); }));
}

TEST_F(MainTray, AMinimisedStartParksThePointerNearTheCorner) {
    // The pointer starts far from the lower right corner, so its position afterwards can only come
    // from the window's start.
    QCursor::setPos(10, 10);
    m_config.SetIsStartMinimize(1);
    m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The pointer stops 20 pixels short of both edges: on a screen of 1280 x 1024 that is (1260,
    // 1004).
    EXPECT_EQ(QCursor::pos(), QPoint(screen.width() - 20, screen.height() - 20));
    m_config.SetIsStartMinimize(0);
}

// The icon's mouse messages: the right button opens its menu at the pointer,
// the left one restores the window; any other icon's or message changes nothing.
TEST_F(MainTray, IconMessages) {
    Open(false);
    auto send = [&](uintptr_t icon, intptr_t mouse) {
        return MessageBus::Send(m_main.get(), kMsgTrayIcon, icon, mouse);
    };
    QMenu* menu = m_main->Tray()->Menu();
    // The window's icon has id 1. A message for icon 2 is answered with 0 and its right press
    // opens nothing.
    EXPECT_EQ(send(2, kWmRButtonDown), 0);
    // The icon's own messages are answered with 1 even when, as with 512, they have no effect.
    EXPECT_EQ(send(1, 512), 1);
    lt::test::Pump(100);
    EXPECT_FALSE(menu->isVisible());
    for (intptr_t mouse : {kWmRButtonDown, kWmContextMenu}) {
        QCursor::setPos(300, 400);
        EXPECT_EQ(send(1, mouse), 1);
        ASSERT_TRUE(lt::test::WaitFor([&] { return menu->isVisible(); })) << mouse;
        // The menu opens upwards, with its lower edge at the pointer. QRect's bottom is the last
        // row inside, 399 here, so one is added to reach 400.
        EXPECT_EQ(menu->geometry().bottomLeft() + QPoint(0, 1), QPoint(300, 400));
        // The next round waits for the menu to become visible, which a menu left open would
        // satisfy at once.
        menu->hide();
    }
    // The window is hidden first, so that the left press has something to restore.
    m_main->hide();
    EXPECT_EQ(send(1, kWmLButtonDown), 1);
    EXPECT_TRUE(lt::test::WaitFor([&] { return m_main->isVisible() && !m_main->isMinimized(); }));
}

}  // namespace
}  // namespace lt::shell::test
