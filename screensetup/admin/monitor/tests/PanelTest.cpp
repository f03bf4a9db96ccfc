// The drawn monitoring panel over a flat backdrop, grabbed: the heading
// groups without the card number, a lone voltage sub-cell, the panning
// limits of narrow and wide drawings, what moves it and when, the active
// frame, and the sending card's blocks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "FlatBackdrop.h"
#include "LibraryState.h"
#include "MonitoringRcvInfoDlgStyle1.h"
#include "MonitoringRcvInfoDlgStyle2.h"
#include "SCHeaderWnd.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;

namespace {

// Draws the receiving-card panel from records put into the global list and checks it through its
// content size, its offset and the colours of chosen areas. A test sets switches and records first
// and then calls Open, which builds a new panel from them. The content size is valid only after a
// drawing, so a grab comes before it is read. Mouse, wheel and key events go straight to the
// panel, which has to be activated by a click before it moves.
const QColor kUnder(230, 230, 240);

// Same purpose as in any fixture with a widget member: the application has to exist before
// m_window is built.
struct ApplicationFirst {
    ApplicationFirst() { lt::screensetup::test::MakeOffscreenApplication("screensetup_panel_tests"); }
};

// The card number is split over two bytes, high one first: card 300 is stored as 1 and 44. The
// port code in byte 86 has the sending card, counted from 0, in its high four bits.
void Add(int card, uint8_t portCode = 0) {
    auto r = std::make_unique<ScreenRCVStateInfo>();
    r->answer[1] = 4;
    r->answer[84] = uint8_t(card >> 8);
    r->answer[85] = uint8_t(card);
    r->answer[86] = portCode;
    RcvStateList.push_back(std::move(r));
}

// Pixels clearly darker than the backdrop inside r.
int Dark(const QImage& shot, const QRect& r) {
    // The backdrop has a grey value of 231, far above the limit of 120, so bare background never
    // counts.
    int n = 0;
    // The rectangle is cut to the picture, so one that reaches past the edge is counted only as
    // far as it is drawn. Right and bottom are the last pixels inside, hence the <=.
    for (int y = std::max(0, r.top()); y <= std::min(shot.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(shot.width() - 1, r.right()); ++x)
            if (qGray(shot.pixel(x, y)) < 120) ++n;
    return n;
}

class PanelTest : public ::testing::Test {
protected:
    // Leaves m_panel empty, so that each test can set its switches and records before it calls
    // Open.
    void SetUp() override {
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        CZk4Config& c = m_host.Config();
        c.SetIsUseSendCard(0);
        Flags(false);
        RcvStateList.clear();
        RangeTable = DefaultRangeTable();
        SelectedSendingCard = 1;
        SelectedPort = 0;
    }
    // The panel goes before the records it draws. Deleting it also takes it out of m_window's
    // children, so the window does not delete it again.
    void TearDown() override {
        delete m_panel;
        RcvStateList.clear();
        ShowFlags = MonitorItemSwitches{};
    }
    void Flags(bool on) {
        CZk4Config& c = m_host.Config();
        // The setters share one signature, so a list of member pointers can switch them all.
        for (auto set : {&CZk4Config::SetShowRcvIndex, &CZk4Config::SetShowRcvTemp,
                         &CZk4Config::SetShowHumidity, &CZk4Config::SetShowCardRuntime,
                         &CZk4Config::SetShowRcvVoltage, &CZk4Config::SetShowFirstExVoltage,
                         &CZk4Config::SetShowSecondExVoltage, &CZk4Config::SetShowSmokeDec,
                         &CZk4Config::SetShowRelayState, &CZk4Config::SetShowBatteryVoltage,
                         &CZk4Config::SetShowRcvNetLine, &CZk4Config::SetShowErrorInfo})
            (c.*set)(on ? 1 : 0);
    }
    // May be called again in a test: the old panel is deleted and a new one takes up the changed
    // switches. Layout runs after the size is set, as the area depends on it.
    void Open() {
        delete m_panel;
        m_panel = new CMonitoringRcvInfoDlgStyle2(&m_window);
        m_panel->setGeometry(m_window.rect());
        m_panel->Layout();
        m_panel->show();
        m_window.show();
        QApplication::setActiveWindow(&m_window);
        QApplication::processEvents();
    }
    QImage Shot() { return m_panel->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The content size is that of the last drawing.
    QSizeF Drawn() {
        Shot();
        return m_panel->Content();
    }
    void Press(QPoint at) { QTest::mousePress(m_panel, Qt::LeftButton, {}, at); }
    void Release(QPoint at) { QTest::mouseRelease(m_panel, Qt::LeftButton, {}, at); }
    // Carries the left button as held; without it the move would not look like part of a drag.
    void MoveHeld(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), m_panel->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::LeftButton, {});
        QApplication::sendEvent(m_panel, &e);
    }
    void Drag(QPoint from, QPoint to) {
        Press(from);
        MoveHeld(to);
        Release(to);
    }
    // A delta of 120 is one wheel notch. It is given as the angle only, with no pixel distance.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF at(100, 100);
        QWheelEvent e(at, m_panel->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_panel, &e);
    }
    // Activates the panel with a click inside its area.
    void Activate() {
        // Press and release are at the same point, so the click activates without moving the
        // drawing.
        Press(QPoint(300, 300));
        Release(QPoint(300, 300));
        ASSERT_TRUE(m_panel->Active());
    }

    // Must stay the first member, since m_window below is a widget.
    ApplicationFirst m_application;
    lt::test::CScreenSetupHost m_host;
    lt::screensetup::test::FlatBackdrop m_window{QSize(822, 560), kUnder};
    CMonitoringRcvInfoDlgStyle2* m_panel = nullptr;
};

// With all switches off the version group is still drawn, at least 110 wide.
TEST_F(PanelTest, VersionGroupStandsWithoutTheCardNumber) {
    Add(0);
    ASSERT_FALSE(RecordProductName(*RcvStateList.front()).isEmpty());
    Open();
    const QImage shot = Shot();
    const QSizeF version = m_panel->Content();
    EXPECT_GE(version.width(), 110);
    // Below the first 84 rows stand two rows of equal height, caption and value. With a height of
    // 144, h is 30 and the value starts at row 114.
    const int h = int((version.height() - 84) / 2);
    EXPECT_GT(Dark(shot, QRect(0, 20, int(version.width()), 64)), 0) << "the heading";
    EXPECT_GT(Dark(shot, QRect(0, 84 + h, int(version.width()), h)), 0) << "the value";

    // The switch is read by a newly opened panel. The new column adds at least another 110.
    m_host.Config().SetShowRcvIndex(1);
    Open();
    EXPECT_GE(Drawn().width(), version.width() + 110) << "the card number comes first";
}

// The width without any voltage is measured first, so the difference is the voltage group alone.
// One cell is narrower than the minimum and gets exactly 110.
TEST_F(PanelTest, BatteryAloneIsOneVoltageCell) {
    Add(0);
    Open();
    const double bare = Drawn().width();
    m_host.Config().SetShowBatteryVoltage(1);
    Open();
    const QImage shot = Shot();
    const double battery = m_panel->Content().width() - bare;
    EXPECT_DOUBLE_EQ(battery, 110.0);
    const int h = int((m_panel->Content().height() - 84) / 2);
    EXPECT_GT(Dark(shot, QRect(int(bare), 84, 110, h)), 0) << "its caption";
    int lightning = 0;  // the yellow of the voltage group's picture
    for (int y = 20; y < 84; ++y)
        for (int x = int(bare); x < int(bare) + 110; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The backdrop's blue of 240 keeps it out of this count, so only the picture can
            // supply the pixels.
            if (c.red() > 150 && c.green() > 120 && c.blue() < 100) ++lightning;
        }
    EXPECT_GT(lightning, 100);

    // The battery switch stays on, so these three make it four cells.
    for (auto set : {&CZk4Config::SetShowRcvVoltage, &CZk4Config::SetShowFirstExVoltage,
                     &CZk4Config::SetShowSecondExVoltage})
        (m_host.Config().*set)(1);
    Open();
    EXPECT_GT(Drawn().width() - bare, battery) << "four cells outgrow the minimum";
}

// A drawing narrower than the area may move right until its right edge meets the area's: with a
// view of 800 and a content of 110 the limit is 690. The second drag in each direction shows that
// the limit holds.
TEST_F(PanelTest, NarrowDrawingMovesOnlyInsideTheFreeSpace) {
    Add(0);
    Open();
    const QSizeF content = Drawn();
    const double view = m_panel->Area().width();
    ASSERT_LT(content.width(), view);
    Activate();
    Drag(QPoint(10, 300), QPoint(800, 300));
    Drag(QPoint(10, 300), QPoint(800, 300));
    EXPECT_DOUBLE_EQ(m_panel->Offset().x(), view - content.width());
    Drag(QPoint(800, 300), QPoint(10, 300));
    Drag(QPoint(800, 300), QPoint(10, 300));
    EXPECT_DOUBLE_EQ(m_panel->Offset().x(), 0.0);
}

// Here the limits are the other way round: 0 is the rightmost place, and the leftmost is negative,
// such as 800 - 1500 = -700.
TEST_F(PanelTest, WideDrawingMovesLeftUntilItsRightEdgeMeetsTheArea) {
    Flags(true);
    Add(0);
    Open();
    const QSizeF content = Drawn();
    const double view = m_panel->Area().width();
    ASSERT_GT(content.width(), view);
    Activate();
    Drag(QPoint(400, 300), QPoint(700, 300));
    EXPECT_DOUBLE_EQ(m_panel->Offset().x(), 0.0) << "never right of the area's left edge";
    // One drag covers 790 pixels, so several are made to be sure of reaching the limit.
    for (int i = 0; i < 3; ++i) Drag(QPoint(800, 300), QPoint(10, 300));
    EXPECT_DOUBLE_EQ(m_panel->Offset().x(), view - content.width());
}

// Sixty cards make the drawing more than twice as high as the area, which gives the page step room
// to move.
TEST_F(PanelTest, VerticalDragsStayWheelAndKeysMove) {
    for (int card = 0; card < 60; ++card) Add(card);
    Open();
    const QSizeF content = Drawn();
    const double height = m_panel->Area().height();
    ASSERT_GT(content.height(), 2 * height);

    // Inactive: nothing moves.
    Wheel(-120);
    QTest::keyClick(m_panel, Qt::Key_PageUp);
    EXPECT_EQ(m_panel->Offset(), QPointF(0, 0));

    Activate();
    m_panel->setFocus();
    Drag(QPoint(300, 400), QPoint(300, 100));
    EXPECT_EQ(m_panel->Offset(), QPointF(0, 0)) << "dragging pans sideways only";
    // One notch moves the drawing by 50 pixels.
    Wheel(-120);
    EXPECT_EQ(m_panel->Offset(), QPointF(0, -50));
    // Shift turns the wheel sideways. The step is again 50, or less if the free space beside the
    // drawing is smaller.
    Wheel(120, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(m_panel->Offset().x(), std::min(50.0, m_panel->Area().width() - content.width()));
    // Page Up lowers the offset by one area height, so with a height of 500 it goes from -50 to
    // -550; Page Down takes it back. The Down key moves by 10.
    QTest::keyClick(m_panel, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(m_panel->Offset().y(), -50 - height);
    QTest::keyClick(m_panel, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(m_panel->Offset().y(), -50.0);
    QTest::keyClick(m_panel, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(m_panel->Offset().y(), -60.0);
}

// The list is left empty, so the frame is the only thing that can change the picture. It is looked
// for one pixel below the area's top edge, and the centre must keep the backdrop's colour.
TEST_F(PanelTest, ClickOutsideTheAreaClearsTheFrame) {
    Open();
    const QImage idle = Shot();
    Activate();
    const QImage active = Shot();
    const QRect area = m_panel->Area();
    const QPoint edge(area.center().x(), area.top() + 1);
    EXPECT_EQ(idle.pixelColor(edge), kUnder) << "an empty list draws no block";
    EXPECT_GT(active.pixelColor(edge).green(), kUnder.green() - 1);
    EXPECT_NE(active.pixelColor(edge), kUnder) << "the green frame";
    EXPECT_EQ(active.pixelColor(area.center()), kUnder) << "and nothing else";

    // The dialog is a little wider than its area.
    const QPoint outside(area.right() + 2, 10);
    // The point has to be outside the area but still on the panel, or the click would test
    // nothing.
    ASSERT_LT(outside.x(), m_panel->width());
    Press(outside);
    Release(outside);
    EXPECT_FALSE(m_panel->Active());
    EXPECT_EQ(Shot().pixelColor(edge), kUnder);
}

// Code 0x10 belongs to sending card 2, since the code counts from 0 and SelectedSendingCard from
// 1. Two records match card 2, none its port 1, and one matches card 1. The panel is not reopened
// in between, so the choice must be read at each drawing.
TEST_F(PanelTest, SendingCardModeDrawsOnlyTheStripsPort) {
    m_host.Config().SetIsUseSendCard(1);
    Add(0, 0x10);
    Add(1, 0x10);
    Add(2, 0x00);
    SelectedSendingCard = 2;
    SelectedPort = 0;
    Open();
    const QSizeF two = Drawn();
    const QImage shot = Shot();
    SelectedPort = 1;
    EXPECT_EQ(Drawn(), QSizeF(0, 0)) << "no card on that port";
    SelectedPort = 0;
    SelectedSendingCard = 1;
    const QSizeF one = Drawn();
    // One block is 84 + 2h high, and a second adds only its value row: with h = 30 the heights are
    // 144 and 174.
    const double h = (one.height() - 84) / 2;
    EXPECT_DOUBLE_EQ(two.height(), one.height() + h) << "the second block has no titles";
    EXPECT_GT(Dark(shot, QRect(0, 20, 110, 64)), 0) << "the first block's heading";
}

}  // namespace
