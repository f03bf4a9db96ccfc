// Minimising the main window on an X server of its own, with and without a
// system tray (Debian's trayer): to the tray and back through the icon's
// menu, or a notice that there is no tray.
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "MainDialog.h"
#include "MainTray.h"
#include "ShellTestEnv.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

class MainTray : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
    }
    void TearDown() override {
        m_main.reset();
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
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_FALSE(m_main->Tray()->Icon()->isVisible());
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_LUCENTADLG_UASETTRAYICON")});
    m_main.reset();
    shown.clear();
    Open(true);
    Minimise();
    lt::test::Pump(200);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(m_main->isVisible());
}

TEST_F(MainTray, ToTheTrayAndBack) {
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty()) GTEST_SKIP() << "trayer is not installed";
    m_trayer.start(trayer, {});
    ASSERT_TRUE(m_trayer.waitForStarted());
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
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main->isVisible() && !m_main->isMinimized(); }));
    EXPECT_FALSE(m_main->Tray()->Icon()->isVisible());
    menu->actions()[1]->trigger();
    EXPECT_TRUE(lt::test::WaitFor([&] { return !m_main->isVisible(); }));
}

}  // namespace
}  // namespace lt::shell::test
