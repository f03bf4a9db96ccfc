// The main window's screen windows on an X server of their own (no window
// manager): creation from the settings, the screen count, new rectangles and
// the placement on the monitor.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "Commands.h"
#include "LibraryEntries.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainWindowFixture.h"
#include "ShellTestEnv.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/maintenance/SystemTestDlg.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/screentools/AllotypeRegionDlg.h"
#include "ltapp/screentools/AllotypeRegionWnd.h"
#include "ltapp/screentools/PreviewConfig.h"
#include "ltapp/screentools/PreviewWnd.h"
#include "ltsupport/WaitFor.h"
#include "render/ID3D.h"
#include "render/IRenderEngine.h"
#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

class ScreenWnds : public MainWindowTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        if (!qEnvironmentVariableIsSet("DISPLAY")) GTEST_SKIP() << "no X server (DISPLAY unset)";
        InitConfig();
    }
    const QStringList kRestart{QStringLiteral("stop"), QStringLiteral("stopSender"), QStringLiteral("render"),
                               QStringLiteral("start"), QStringLiteral("sender")};
};

TEST_F(ScreenWnds, TheGraphicsProbeKeepsThePowerOfTwoFlagAndTheVideoStatus) {
    Screens({QRect(0, 0, 64, 32)});
    MainDialogOptions options;
    options.probeGraphics = true;
    // Both start opposite to what the probes answer: the main window must take them.
    const bool pow2 = IsMustPow2Texture() != 0;
    const HRESULT video = IsSystemSupportVMR9();
    options.mustPow2Texture = !pow2;
    options.videoRendererStatus = video == 0 ? E_FAIL : 0;
    m_main = std::make_unique<CMainDialog>(m_config, options);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_main->Options().videoRendererStatus == video; }, 10000));
    EXPECT_EQ(m_main->Options().mustPow2Texture, pow2);

    // The computer-information command's dialog reports what the probes found.
    QString report;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* info = dynamic_cast<lt::maintenance::CSystemTestDlg*>(w); info && info->isVisible()) {
                info->Button(1425)->click();
                report = info->Detail()->toPlainText();
                info->reject();
            }
    });
    ASSERT_TRUE(lt::shell::MainHooks().pcInfoDialog);
    lt::shell::MainHooks().pcInfoDialog(m_main.get());
    const QSize largest = m_main->Options().maxTexture;
    EXPECT_TRUE(report.contains(QStringLiteral("maxlen=%1\n").arg(largest.width()))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Pow2=%1\nvmr9=%2 code=0x%3\n")
                                    .arg(int(pow2))
                                    .arg(int(LT_SUCCEEDED(video)))
                                    .arg(uint32_t(video), 8, 16, QLatin1Char('0'))))
        << report.toStdString();
}

TEST_F(ScreenWnds, TheLibrariesSendToTheMainWindowWhileItLives) {
    Screens({QRect(0, 0, 64, 32)});
    EXPECT_EQ(lt::MessageBus::MainWindow(), nullptr);
    Open();
    EXPECT_EQ(qobject_cast<CMainDialog*>(lt::MessageBus::MainWindow()), m_main.get());
    m_main.reset();
    EXPECT_EQ(lt::MessageBus::MainWindow(), nullptr);
}

TEST_F(ScreenWnds, OneFramelessWindowPerScreenAndNewScreensStartStaggered) {
    Screens({QRect(40, 30, 64, 32)});
    Open();
    ASSERT_EQ(m_main->ScreenWndCount(), 1);
    output::CScreenWnd* first = m_main->ScreenWnd(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    EXPECT_EQ(first->geometry(), QRect(40, 30, 64, 32));
    EXPECT_EQ(first->title(), u"LED1");
    EXPECT_TRUE(first->flags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ScreenInfoList().GetScrnInfoCount(), 1);

    ASSERT_EQ(m_main->SetScreenCount(3), S_OK);
    EXPECT_EQ(calls, kRestart);
    ASSERT_EQ(m_main->ScreenWndCount(), 3);
    ASSERT_EQ(m_main->Project()->GetProgramCount(), 3);
    const QRect want[] = {QRect(40, 30, 64, 32), QRect(15, 15, 256, 256), QRect(30, 30, 256, 256)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        output::CScreenWnd* wnd = m_main->ScreenWnd(i);
        EXPECT_EQ(wnd->geometry(), want[i]);
        EXPECT_EQ(Stored(i), want[i]);
        EXPECT_EQ(wnd->title(), QStringLiteral("LED%1").arg(i + 1));
        ComPtr<IProgram> program;
        ASSERT_EQ(m_main->Project()->GetProgram(program.Put(), i), S_OK);
        EXPECT_EQ(program->GetWidth(), want[i].width());
        EXPECT_EQ(program->GetHeight(), want[i].height());
        CScrnInfo* info = ScreenInfoList().GetScrnInfo(i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(QRect(info->GetX(), info->GetY(), info->GetWidth(), info->GetHeight()), want[i]);
    }
    calls.clear();
    EXPECT_EQ(m_main->SetScreenCount(3), S_OK);
    EXPECT_TRUE(calls.isEmpty()) << "the same count changes nothing";
    EXPECT_EQ(m_main->SetScreenCount(0), E_INVALIDARG);
    EXPECT_EQ(m_main->ScreenWndCount(), 3);

    EXPECT_EQ(m_main->SetScreenCount(1), S_OK);
    EXPECT_EQ(m_main->ScreenWndCount(), 1);
    EXPECT_EQ(m_config.GetScreenCount(), 1);
}

TEST_F(ScreenWnds, TheScreenWindowsCommandToTheTopLeftMovesEveryOne) {
    Screens({QRect(40, 30, 64, 32), QRect(200, 100, 48, 24)});
    Open();
    ASSERT_EQ(m_main->ScreenWndCount(), 2);
    lt::MessageBus::Send(m_main.get(), output::kMsgCommand, 51101, 0);
    for (int i = 0; i < 2; ++i) {
        output::CScreenWnd* wnd = m_main->ScreenWnd(i);
        EXPECT_TRUE(QTest::qWaitFor([&] { return wnd->position() == QPoint(0, 0); })) << i;
        EXPECT_EQ(wnd->size(), i == 0 ? QSize(64, 32) : QSize(48, 24));
    }
}

TEST_F(ScreenWnds, AWindowThatCannotBeMadeStopsTheFollowingOnes) {
    Screens({QRect(0, 0, 64, 32), QRect(100, 0, 0, 32), QRect(200, 0, 64, 32)});
    Open();
    EXPECT_EQ(m_main->ScreenWndCount(), 1);
    EXPECT_EQ(ScreenInfoList().GetScrnInfoCount(), 1);
    m_main->DestroyScreenWnds();
    EXPECT_EQ(ScreenInfoList().GetScrnInfoCount(), 0);
    EXPECT_EQ(m_main->CreateScreenWnds(), static_cast<HRESULT>(0xE0830400));
    EXPECT_EQ(m_main->ScreenWndCount(), 1) << "the windows made so far stay";
    EXPECT_EQ(ScreenInfoList().GetScrnInfoCount(), 1);
}

TEST_F(ScreenWnds, NewRectanglesAreCheckedAndOnlyAResizeRestartsTheOutput) {
    Screens({QRect(0, 0, 100, 50), QRect(200, 0, 60, 80)});
    Open();
    EXPECT_EQ(m_main->GetMaxScreenWndSize(), QSize(100, 80));

    EXPECT_EQ(m_main->SetScreenWndRect(0, 0, 0, 100, 50, false), S_FALSE);
    EXPECT_EQ(m_main->SetScreenWndRect(5, 0, 0, 100, 50, false), S_FALSE);
    EXPECT_EQ(m_main->SetScreenWndRect(0, 0, 0, 0, 50, false), E_FAIL);
    EXPECT_TRUE(calls.isEmpty());

    // A move keeps the picture going and is stored.
    EXPECT_EQ(m_main->SetScreenWndRect(0, 10, 20, 100, 50, false), S_OK);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(m_main->ScreenWnd(0)->geometry(), QRect(10, 20, 100, 50));
    EXPECT_EQ(Stored(0), QRect(10, 20, 100, 50));

    // Beyond the largest texture: refused, with the message unless quiet.
    EXPECT_EQ(m_main->SetScreenWndRect(1, 0, 0, 4096, 80, true), E_FAIL);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(m_main->SetScreenWndRect(1, 0, 0, 4096, 80, false), E_FAIL);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_CMainDailog2_MaxRegion")});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(m_main->ScreenWnd(1)->size(), QSize(60, 80));

    EXPECT_EQ(m_main->SetScreenWndRect(1, 300, 10, 120, 90, false), S_OK);
    EXPECT_EQ(calls, kRestart);
    EXPECT_EQ(m_main->ScreenWnd(1)->geometry(), QRect(300, 10, 120, 90));
    EXPECT_EQ(Stored(1), QRect(300, 10, 120, 90));
    ComPtr<IProgram> program;
    ASSERT_EQ(m_main->Project()->GetProgram(program.Put(), 1), S_OK);
    EXPECT_EQ(QSize(program->GetWidth(), program->GetHeight()), QSize(120, 90));
    EXPECT_EQ(m_main->GetMaxScreenWndSize(), QSize(120, 90));
}

TEST_F(ScreenWnds, InDesktopCopyASizeBeyondThePrimaryScreenIsOffered) {
    Screens({QRect(0, 0, 64, 32)});
    m_config.SetPlayMode(2);
    Open();
    const QSize desktop = QGuiApplication::primaryScreen()->geometry().size();
    // Beyond the largest texture but on the desktop: accepted.
    EXPECT_EQ(m_main->CheckScreenWndRect(0, 0, 0, desktop.width(), 32, false), S_OK);
    EXPECT_TRUE(shown.isEmpty());
    answer = QMessageBox::No;
    EXPECT_EQ(m_main->CheckScreenWndRect(0, 0, 0, desktop.width() + 1, 32, false), E_FAIL);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_CMainDailog2_SetRegionBig")});
    answer = QMessageBox::Yes;
    EXPECT_EQ(m_main->CheckScreenWndRect(0, 0, 0, desktop.width() + 1, 32, false), S_OK);
    EXPECT_EQ(m_main->CheckScreenWndRect(0, 0, 0, desktop.width() + 1, 32, true), E_FAIL);
}

TEST_F(ScreenWnds, OneMonitorBringsWindowsBackOntoIt) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const int w = QGuiApplication::primaryScreen()->geometry().width();
    Screens({QRect(10, 10, 64, 32), QRect(w + 80, 20, 64, 32), QRect(3 * w, 30, 64, 32)});
    m_config.SetIsShowOnSecondMonitor(1);
    Open();
    ASSERT_EQ(m_main->ScreenWndCount(), 3);
    EXPECT_FALSE(m_config.IsShowOnSecondMonitor());
    EXPECT_EQ(m_main->ScreenWnd(0)->position(), QPoint(10, 10));
    EXPECT_EQ(m_main->ScreenWnd(1)->position(), QPoint(80, 20));
    EXPECT_EQ(m_main->ScreenWnd(2)->position(), QPoint(0, 0));
    EXPECT_EQ(m_main->ScreenWnd(2)->size(), QSize(64, 32));
}

TEST_F(ScreenWnds, HidingTheWindowsIsRememberedAndPreviewsFollowTheLayout) {
    Screens({QRect(0, 0, 64, 32), QRect(100, 0, 64, 32)});
    Open();
    m_main->ShowScreenWnds(false);
    EXPECT_FALSE(m_main->ScreenWnd(0)->isVisible());
    EXPECT_FALSE(m_main->ScreenWnd(1)->isVisible());
    EXPECT_TRUE(m_config.IsStartHideScrnWnd());
    m_main->ShowScreenWnds(true);
    EXPECT_TRUE(m_main->ScreenWnd(1)->isVisible());
    EXPECT_FALSE(m_config.IsStartHideScrnWnd());

    m_main->SyncPreviewWnds({QRect(288, 32, 256, 256), QRect(320, 64, 256, 256)});
    ASSERT_EQ(m_main->PreviewWnds().size(), 2u);
    EXPECT_EQ(m_main->PreviewWnds()[1]->geometry(), QRect(320, 64, 256, 256));
    EXPECT_TRUE(m_main->PreviewWnds()[1]->isVisible());
    QWindow* kept = m_main->PreviewWnds()[0].get();
    m_main->SyncPreviewWnds({QRect(288, 32, 256, 256)});
    ASSERT_EQ(m_main->PreviewWnds().size(), 1u);
    EXPECT_EQ(m_main->PreviewWnds()[0].get(), kept) << "the surplus goes from the end";
}

// The preview windows from the preview file at start, and the playing engine
// drawing into them once attached.
TEST_F(ScreenWnds, PreviewWindowsFollowThePreviewTableAndTheEngineDrawsIntoThem) {
    Screens({QRect(0, 0, 64, 32)});
    QFile file(Home(QStringLiteral("preview.cfg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "count=2\r\nx=288,y=32,width=128,height=64,srcIndex=0,rotate=0\r\n"
        "x=320,y=200,width=64,height=32,srcIndex=0,rotate=1\r\n");
    file.close();
    ASSERT_EQ(lt::screentools::LoadPreviewConfig(), 1);
    Open();
    ASSERT_EQ(m_main->PreviewWnds().size(), 2u);
    auto* first = dynamic_cast<lt::screentools::CPreviewWnd*>(m_main->PreviewWnds()[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geometry(), QRect(288, 32, 128, 64));
    EXPECT_EQ(m_main->PreviewWnds()[1]->geometry(), QRect(320, 200, 64, 32));

    // The tree's selection of the first program previews it: stopped here.
    m_main->Playback()->StopPlayback();
    auto send = [&](uint32_t m, uintptr_t w) { return lt::MessageBus::Send(m_main.get(), m, w, 0); };
    lt::screentools::SetPreviewWndInfo(1, 400, 300, 80, 40, 0, 1);
    EXPECT_EQ(send(1551, 1), 0);
    EXPECT_EQ(m_main->PreviewWnds()[1]->geometry(), QRect(400, 300, 80, 40));
    EXPECT_EQ(send(1551, 2), -1);
    EXPECT_EQ(send(1552, 0), E_FAIL);  // nothing plays to attach them to

    ASSERT_EQ(m_main->Playback()->PlayNode(m_main->Project()), S_OK);
    EXPECT_EQ(send(1549, 0), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->LastFrameTick() != 0; }, 5000));
    EXPECT_EQ(send(1552, 0), 0);
    m_main->Playback()->StopPlayback();

    lt::screentools::SetPreviewCount(1);
    EXPECT_EQ(send(1550, 0), E_FAIL);  // made again; stopped, nothing to attach to
    ASSERT_EQ(m_main->PreviewWnds().size(), 1u);
    EXPECT_EQ(m_main->PreviewWnds()[0].get(), first) << "the surplus goes from the end";
    lt::screentools::SetPreviewCount(0);
}

// The screen window's edit command opens the editor on the main window's
// table; the table is saved once the editor closes.
TEST_F(ScreenWnds, EditingTheIrregularAreaSavesTheTable) {
    Screens({QRect(0, 0, 64, 32)});
    Open();
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = dynamic_cast<lt::screentools::CAllotypeRegionDlg*>(QApplication::activeModalWidget());
        if (!dlg) return;
        seen = true;
        dlg->EditWnd()->AddSubRect();
        dlg->accept();
    });
    poll.start(20);
    m_main->ScreenWnd(0)->OnCommand(51105);
    poll.stop();
    EXPECT_TRUE(seen);
    CAllotypeData saved;
    ASSERT_EQ(saved.Load(), S_OK);
    ASSERT_EQ(saved.GetRegionCount(), 1);
    ASSERT_EQ(saved.GetRegion(0)->GetSubRectCount(), 1);
    EXPECT_EQ(*saved.GetRegion(0)->GetSubRect(0), (RECT{0, 0, 50, 30}));
}

}  // namespace
}  // namespace lt::shell::test
