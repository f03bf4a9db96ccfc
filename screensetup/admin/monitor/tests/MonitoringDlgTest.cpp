// The monitoring window against the test host: the pages and their fading,
// the header strip, the tip rotation and the alarm mail it composes from the
// detector's error list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <utility>

#include "MonitorDrawing.h"
#include "MonitorTables.h"
#include "MonitoringDlg.h"
#include "Openers.h"
#include "RcvValidRangeSettingDlg.h"
#include "SCHeaderWnd.h"
#include "ScrollStatic.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/TestFonts.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;

namespace {

// Drives the monitoring window by calling FadeTick, RotateTip and Refresh directly and reads the
// results from its pages, tip line and mailbox. Both clocks are plain variables, so ages and
// intervals are exact and need no waiting. The host's settings and the global error and tip tables
// are the input; they are set before the call that reads them, and the send way before the window
// is built. Mails are compared as whole texts, either from the mailbox or straight from
// ComposeAlarmMail.
uint32_t g_tick = 1000000;
// Wall time in seconds, while g_tick counts milliseconds. The variable outlives a test, so a test
// that moves it on moves it back.
int64_t g_wall = 1798000000;

// The platform has to be chosen before the QApplication is built, which reads the variable then.
// The arguments are static because QApplication keeps referring to them. Later calls find the
// instance and build nothing.
void MakeApplication() {
    static int argc = 1;
    static char name[] = "screensetup_monitor_window_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// The tip line is the marquee once its code has registered.
QString TipText(QWidget* line) {
    // The fallback text makes a wrong widget show up as a readable mismatch instead of a null
    // access.
    auto* marquee = dynamic_cast<CScrollStatic*>(line);
    return marquee ? marquee->Text() : QStringLiteral("(not the marquee)");
}

// The recording mailbox keeps its texts in a property of its own widget, one entry per mail, so
// the list belongs to one window and begins empty with the next.
QStringList Sent(const CMonitoringDlg& w) {
    return w.Mailbox()->Widget()->property("sent").toStringList();
}

// The body for card 3 with the two error bits the tests give it. Each part ends in a line break
// and two tabs, so the text ends with them too.
const QString kCard3Body =
    QString::fromUtf16(u"\n接收卡号:3\n\t错误原因：\n\t\t外部温度:偏大\n\t\t第一路外部电压:偏大\n\t\t");

class MonitoringDlgTest : public ::testing::Test {
protected:
    // The application comes first because the tests build widgets. Both report styles start
    // switched off, and a test turns on the one it needs.
    void SetUp() override {
        MakeApplication();
        // The functions read the variables at each call, so a changed g_wall takes effect at once,
        // even in an open window.
        lt::SetClockSource({[] { return g_tick; }, [] { return g_wall; }});
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.Config().SetIsUseSendCard(0);
        m_host.Config().SetReportStyleReal(0);
        m_host.Config().SetReportStyleTime(0);
        ErrorInfoList.clear();
        ErrorTipTable.Clear();
        MonitorActivePage = 1;
        // The stand-in mailbox records the alarm texts instead of mailing them.
        m_mailbox = std::exchange(MonitorParts().mailbox, nullptr);
    }
    // The mailbox factory is a global shared with other tests, so the saved one goes back, and the
    // clock functions are dropped.
    void TearDown() override {
        MonitorParts().mailbox = m_mailbox;
        ErrorInfoList.clear();
        ErrorTipTable.Clear();
        lt::SetClockSource({});
    }
    // The registered mailbox factory, kept between SetUp and TearDown.
    IAlarmMailbox* (*m_mailbox)(QWidget*) = nullptr;
    // Takes the place of the window's timer. No event loop runs between the calls, so exactly the
    // given number of steps is made.
    static void Fade(CMonitoringDlg& w, int ticks) {
        for (int i = 0; i < ticks; ++i) w.FadeTick();
    }

    lt::test::CScreenSetupHost m_host;
};

// Each tick moves the opacity by 255 / 5 = 51, so after one tick the old page is at 204 and the
// new one at 51. Tabs and MonitorActivePage use the page codes 1, 2, 4 and 8, but Alpha and Page
// count from 0: code 2 is index 1.
TEST_F(MonitoringDlgTest, TabsCrossFadeInFiveTicks) {
    CMonitoringDlg w;
    w.show();
    Fade(w, 5);
    EXPECT_EQ(w.Alpha(0), 255);
    EXPECT_TRUE(w.Page(0)->isVisible());
    EXPECT_FALSE(w.Page(1)->isVisible());
    w.Tabs()->Button(2)->click();
    EXPECT_EQ(MonitorActivePage, 2);
    Fade(w, 1);
    EXPECT_EQ(w.Alpha(0), 204);
    EXPECT_EQ(w.Alpha(1), 51);
    // The fading has to reach the widget as well: 51 of 255 is an opacity of 0.2.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w.Page(1)->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 51 / 255.0);
    Fade(w, 4);
    EXPECT_EQ(w.Alpha(0), 0);
    EXPECT_EQ(w.Alpha(1), 255);
    EXPECT_FALSE(w.Page(0)->isVisible());
    EXPECT_TRUE(w.Page(1)->isVisible());
    // The same tab again: the page stays, its button checked, nothing fades.
    w.Tabs()->Button(2)->click();
    EXPECT_TRUE(w.Tabs()->Button(2)->GetCheck());
    EXPECT_FALSE(w.Tabs()->Button(1)->GetCheck());
    Fade(w, 1);
    EXPECT_EQ(w.Alpha(1), 255);
    EXPECT_EQ(w.Alpha(0), 0);
    // The view buttons belong to the information page only.
    EXPECT_FALSE(w.ViewButton(CMonitoringDlg::kListButton)->isVisible());
    w.Tabs()->Button(1)->click();
    EXPECT_TRUE(w.ViewButton(CMonitoringDlg::kListButton)->isVisible());
    EXPECT_TRUE(w.ViewButton(CMonitoringDlg::kOptionsButton)->isVisible());
    w.ViewButton(CMonitoringDlg::kPanelButton)->click();
    EXPECT_TRUE(w.InfoPage()->PanelChosen());
    // isHidden asks for the widget's own state only, while isVisible would also depend on whether
    // the page around it is showing.
    EXPECT_FALSE(w.InfoPage()->PanelView()->Widget()->isHidden());
    EXPECT_TRUE(w.InfoPage()->ListView()->Widget()->isHidden());
    EXPECT_FALSE(w.ViewButton(CMonitoringDlg::kOptionsButton)->isVisible());
}

// The one test that leaves the fading to the event loop. The page starts at 0 after show and must
// reach 255 although g_tick stands still.
TEST_F(MonitoringDlgTest, RealTimersFadeThePageIn) {
    CMonitoringDlg w;
    w.show();
    EXPECT_EQ(w.Alpha(0), 0);
    EXPECT_TRUE(lt::test::WaitFor([&] { return w.Alpha(0) == 255; }));
}

// Without a sending card the strip stays hidden on all four pages and the page takes its whole
// place. With one, the strip shows on pages 1 and 4 only.
TEST_F(MonitoringDlgTest, HeaderStripFollowsTheSendWay) {
    {
        CMonitoringDlg w;
        w.show();
        for (int32_t page : {1, 2, 4, 8}) {
            w.SelectPage(page);
            EXPECT_FALSE(w.HeaderStrip()->isVisible()) << page;
        }
        EXPECT_EQ(w.InfoPage()->geometry().top(),
                  CMonitoringDlg::PlaceRect(CMonitoringDlg::kPagePlace).top());
    }
    // The setting is changed after the first window is gone, and a new window is built to take it
    // up.
    m_host.Config().SetIsUseSendCard(1);
    CMonitoringDlg w;
    w.show();
    EXPECT_TRUE(w.HeaderStrip()->isVisible());
    // QRect::bottom is the last row inside, so the page starts one below it: a header in rows 10
    // to 59 puts the page at 60. Its lower edge stays where it was, so the page shrinks.
    EXPECT_EQ(w.InfoPage()->geometry().top(),
              CMonitoringDlg::PlaceRect(CMonitoringDlg::kHeaderPlace).bottom() + 1);
    EXPECT_EQ(w.InfoPage()->geometry().bottom(),
              CMonitoringDlg::PlaceRect(CMonitoringDlg::kPagePlace).bottom());
    w.SelectPage(2);
    EXPECT_FALSE(w.HeaderStrip()->isVisible());
    w.SelectPage(4);
    EXPECT_TRUE(w.HeaderStrip()->isVisible());
    w.SelectPage(8);
    EXPECT_FALSE(w.HeaderStrip()->isVisible());
}

// A tip lives for less than 60 seconds: the one aged 59 is still shown, and the one aged 60 is
// removed from the table, not just skipped. The remaining two then take turns.
TEST_F(MonitoringDlgTest, TipsRotateAndAgeOut) {
    CMonitoringDlg w;
    w.show();
    QWidget* line = w.TipLine()->Widget();
    // An empty table hides the line.
    w.RotateTip();
    EXPECT_FALSE(line->isVisible());
    ErrorTipTable.Write(CErrorTipTable::kUnsupportedRcvCard, 1, QStringLiteral("young"), g_wall - 59);
    ErrorTipTable.Write(CErrorTipTable::kUnsupportedSendingCard, 1, QStringLiteral("old"), g_wall - 60);
    ErrorTipTable.Write(CErrorTipTable::kMailResult, 1, QStringLiteral("mail"), g_wall);
    QStringList shown;
    for (int i = 0; i < 4; ++i) {
        w.RotateTip();
        ASSERT_TRUE(line->isVisible());
        shown << TipText(line);
    }
    EXPECT_EQ(shown, (QStringList{"mail", "young", "mail", "young"}));
    EXPECT_TRUE(ErrorTipTable.Read(CErrorTipTable::kUnsupportedSendingCard).text.isEmpty());
    // A minute on, both have aged out.
    g_wall += 61;
    // The mail tip is now 61 seconds old and the other 120, so the rotation finds none left and
    // hides the line.
    w.RotateTip();
    EXPECT_FALSE(line->isVisible());
    g_wall -= 61;
    // The bus message shows a text and hides the line with none.
    lt::MessageBus::Send(&w, kMsgShowTip, 0, reinterpret_cast<intptr_t>(new QString(QStringLiteral("told"))));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(TipText(line), QStringLiteral("told"));
    lt::MessageBus::Send(&w, kMsgShowTip, 0, 0);
    EXPECT_FALSE(line->isVisible());
}

// An entry holds sending card, port, receiving card, error bits and the tick of its last report.
// Refresh mails it at once and writes the current tick into the global list.
TEST_F(MonitoringDlgTest, AlarmMailAtOnce) {
    m_host.Config().SetReportStyleReal(1);
    ErrorInfoList.push_back({0, 0, 3, kErrTemperatureHigh | kErrFirstExtVoltageHigh, 0});
    CMonitoringDlg w;
    w.Refresh();
    const QStringList sent = Sent(w);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], QStringLiteral("\n\n") + FormatTime64(g_wall) + kCard3Body);
    EXPECT_EQ(FormatTime64(g_wall).size(), 19);
    EXPECT_EQ(ErrorInfoList[0].lastReportTick, g_tick);
    // Unchanged: not again, even as the clock runs.
    g_wall += 5;
    w.Refresh();
    EXPECT_EQ(Sent(w).size(), 1);
    // Another card's change mails the whole body.
    ErrorInfoList.push_back({0, 0, 7, kErrSmokeHigh, 0});
    w.Refresh();
    ASSERT_EQ(Sent(w).size(), 2);
    EXPECT_EQ(Sent(w)[1], QStringLiteral("\n\n") + FormatTime64(g_wall) + kCard3Body +
                              QString::fromUtf16(u"\n接收卡号:7\n\t错误原因：\n\t\t烟感:超标\n\t\t"));
    g_wall -= 5;
}

// Calls ComposeAlarmMail without a window, so the list and the ticks are under the test's control.
// The setting is in seconds and the ticks in milliseconds: 10 means more than 10000 ticks since
// the last report.
TEST_F(MonitoringDlgTest, AlarmMailAtIntervals) {
    CZk4Config& config = m_host.Config();
    config.SetReportStyleTime(1);
    // The entry's last report is at tick 0, a million ticks ago, and still an interval of 0 sends
    // nothing.
    config.SetReportTimeSpace(0);
    std::vector<LEDERRORINFO> list{{0, 0, 3, kErrTemperatureHigh, 0}};
    // An interval of 0 is never due.
    EXPECT_TRUE(ComposeAlarmMail(config, list, g_tick, g_wall).body.isEmpty());
    config.SetReportTimeSpace(10);
    // 5000 ticks are too few and 10001 are enough, so only card 4 is mailed. Only its entry gets
    // the new tick; card 3 keeps its old one and goes on waiting.
    list = {{0, 0, 3, kErrTemperatureHigh, g_tick - 5000}, {0, 0, 4, kErrHumidityLow, g_tick - 10001}};
    SAlarmMail mail = ComposeAlarmMail(config, list, g_tick, g_wall);
    // Only the later entry is due: no time header.
    EXPECT_TRUE(mail.header.isEmpty());
    EXPECT_EQ(mail.body, QString::fromUtf16(u"\n接收卡号:4\n\t错误原因：\n\t\t湿度:偏小\n\t\t"));
    EXPECT_EQ(list[0].lastReportTick, g_tick - 5000);
    EXPECT_EQ(list[1].lastReportTick, g_tick);
    // Exactly the interval is not yet more than it.
    list = {{0, 0, 3, kErrTemperatureHigh, g_tick - 10000}};
    EXPECT_TRUE(ComposeAlarmMail(config, list, g_tick, g_wall).body.isEmpty());
    // With a sending card each entry names it and its port.
    config.SetIsUseSendCard(1);
    // With the report-at-once style on as well, the time header is back. In this form the entry
    // starts without a line break.
    config.SetReportStyleReal(1);
    list = {{2, 1, 5, kErrNetLineLow | kErrErrorInfoHigh, 0}};
    mail = ComposeAlarmMail(config, list, g_tick, g_wall);
    EXPECT_EQ(mail.header, QStringLiteral("\n\n") + FormatTime64(g_wall));
    EXPECT_EQ(mail.body, QString::fromUtf16(u"发送卡号:2\t网口号:1\t接收卡号:5\n\t错误原因：\n\t\t网线:\n\t\t"
                                            u"错误信息:不合格\n\t\t"));
}

// The entry stays in the global list with the tick of the first mail, yet the second window mails
// it again: what was already sent is forgotten with the window. The page goes back to 1 as well,
// which is checked before the second window exists.
TEST_F(MonitoringDlgTest, ReopeningStartsOverAndMailsAgain) {
    m_host.Config().SetReportStyleReal(1);
    ErrorInfoList.push_back({0, 0, 3, kErrTemperatureHigh | kErrFirstExtVoltageHigh, 0});
    {
        CMonitoringDlg w;
        w.SelectPage(8);
        w.Refresh();
        EXPECT_EQ(Sent(w).size(), 1);
    }
    EXPECT_EQ(MonitorActivePage, 1);
    CMonitoringDlg w;
    EXPECT_TRUE(w.Tabs()->Button(1)->GetCheck());
    w.Refresh();
    ASSERT_EQ(Sent(w).size(), 1);
    EXPECT_TRUE(Sent(w)[0].endsWith(kCard3Body));
}

TEST_F(MonitoringDlgTest, OpenedByTheEntry) {
    ASSERT_NE(Openers().monitoring, nullptr);
    // ShowMonitoring returns only once the dialog is closed, so the closing is queued beforehand.
    // The timer fires inside the dialog's own event loop, finds the window and rejects it; without
    // that the test would hang.
    QTimer::singleShot(0, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* w = dynamic_cast<CMonitoringDlg*>(top)) {
                EXPECT_TRUE(w->isModal());
                w->reject();
            }
    });
    IZk4ScreenSetup* entry = nullptr;
    ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
    EXPECT_EQ(entry->ShowMonitoring(), S_OK);
    EXPECT_EQ(MonitorActivePage, 1);
}

TEST_F(MonitoringDlgTest, PagesPaintTheWindowsBackground) {
    CMonitoringDlg w;
    w.show();
    // The page must be fully faded in, so that its final look is compared.
    Fade(w, 5);
    const QImage shot = w.grab().toImage();
    // The picture is stretched to the window's size, so the same point can be read from both
    // images.
    const QImage picture = PngResource(8105).scaled(w.size());
    ASSERT_FALSE(picture.isNull());
    ASSERT_NE(w.BackBuffer(), nullptr);
    // A point inside the empty list view of the information page.
    const QPoint at = w.InfoPage()->geometry().center();
    EXPECT_EQ(QColor(shot.pixel(at)).rgb(), QColor(picture.pixel(at)).rgb());
}

}  // namespace

namespace {

TEST_F(MonitoringDlgTest, RegisteredPartsTakeTheStandInsPlaces) {
    CMonitoringDlg w;
    // The parts have no meta-objects of their own: found by their C++ type.
    int pages = 0, strips = 0;
    // Only direct children are counted, and exactly one of each type is expected, so a part that
    // is missing or built twice fails.
    for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        pages += dynamic_cast<CRcvValidRangeSettingDlg*>(child) != nullptr;
        strips += dynamic_cast<CSCHeaderWnd*>(child) != nullptr;
    }
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(strips, 1);
    EXPECT_NE(dynamic_cast<CScrollStatic*>(w.TipLine()->Widget()), nullptr);
}

}  // namespace
