// The sending-card strip rendered offscreen over a flat backdrop: blocks up
// to the highest sending card, the select-all button of the relay page, port
// clicks, the block widths from the measured glyphs, the empty strip, the
// arrow keys and the clamped drag.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "CardWork.h"
#include "FlatBackdrop.h"
#include "LibraryState.h"
#include "MonitoringDlg.h"
#include "SCHeaderWnd.h"

using namespace lt::screensetup;

namespace {

// Fills the global record and card lists, grabs the strip as an image and compares pixels and
// measures with the places CSCHeaderWnd::LayoutBlock computes. The fixture builds a new window and
// strip for each test, while the lists, the page number and the port selection are globals that
// SetUp resets first. Records go in before the strip is drawn or measured, and a pixel still equal
// to kUnder counts as not drawn on.
const QColor kUnder(10, 20, 200);

// A QWidget cannot be built before the QApplication exists, so the fixture holds this as a member
// ahead of its window.
struct ApplicationFirst {
    ApplicationFirst() { lt::screensetup::test::MakeOffscreenApplication("screensetup_header_strip_tests"); }
};

QFont System(int points) {
    QFont f(QStringLiteral("system"));
    f.setPointSize(points);
    return f;
}

class HeaderStripTest : public ::testing::Test {
protected:
    // The current sending card is only saved here, because FourPorts overwrites bytes of that
    // global and TearDown has to put them back.
    void SetUp() override {
        RcvStateList.clear();
        SendingCardList.clear();
        m_savedCard = CurrentSendingCard;
        MonitorActivePage = 1;
        AllPortsSelected = false;
        SelectedPort = 0;
        m_strip = new CSCHeaderWnd(&m_window);
        m_strip->setGeometry(0, 0, 800, 50);
        m_window.show();
    }
    void TearDown() override {
        RcvStateList.clear();
        SendingCardList.clear();
        CurrentSendingCard = m_savedCard;
        MonitorActivePage = 1;
        AllPortsSelected = false;
    }
    // Byte 86 holds the sending card, counted from 0, in its high four bits and the port in its
    // low four: 0x21 is card 3, port 1.
    static void AddRecord(uint8_t portCode) {
        auto r = std::make_unique<ScreenRCVStateInfo>();
        r->answer[86] = portCode;
        RcvStateList.push_back(std::move(r));
    }
    // These two bytes make LayoutBlock return four ports instead of two. It reads the global at
    // the call, so no new strip is needed.
    static void FourPorts() {
        CurrentSendingCard.bytes[SSCDetectBack::kFamily] = '3';
        CurrentSendingCard.bytes[SSCDetectBack::kModel] = 1;
    }
    QImage Shot() const { return m_strip->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    void Click(QPointF at) { QTest::mouseClick(m_strip, Qt::LeftButton, {}, at.toPoint()); }
    // Built by hand so that the event carries the left button as held, with no button as its
    // cause, which is how Qt reports a move during a drag.
    void Move(int x) {
        const QPointF at(x, 10);
        QMouseEvent e(QEvent::MouseMove, at, m_strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(m_strip, &e);
    }
    // Goes by way of the midpoint, so the strip has to add up two moves: Drag(300, 200) passes 250
    // and then 200.
    void Drag(int from, int to) {
        QTest::mousePress(m_strip, Qt::LeftButton, {}, QPoint(from, 10));
        Move((from + to) / 2);
        Move(to);
        QTest::mouseRelease(m_strip, Qt::LeftButton, {}, QPoint(to, 10));
    }

    // Members are built in the order of declaration, so this must stay above m_window.
    ApplicationFirst m_application;
    lt::screensetup::test::FlatBackdrop m_window{QSize(800, 60), kUnder};
    // Owned by m_window as its child; nothing here deletes it.
    CSCHeaderWnd* m_strip = nullptr;
    SSCDetectBack m_savedCard;
};

// Card 2 has no record, yet its block counts: codes 0x00 and 0x21 give three blocks, not two.
TEST_F(HeaderStripTest, BlocksRunUpToTheHighestSendingCard) {
    AddRecord(0x00);
    AddRecord(0x21);
    const QImage shot = Shot();
    const float block = CSCHeaderWnd::LayoutBlock(0, 0, 1).width;
    EXPECT_FLOAT_EQ(m_strip->ContentWidth(), 3 * block);
    const QPointF third = CSCHeaderWnd::LayoutBlock(2 * block, 0, 3).ports[1].topLeft() + QPointF(3, 3);
    EXPECT_NE(shot.pixelColor(third.toPoint()), kUnder) << "card 3's port box is drawn";
    EXPECT_EQ(shot.pixelColor(int(3 * block) + 5, 30), kUnder) << "nothing beyond card 3";
    EXPECT_FALSE(m_strip->SelectAllButton()->isVisible());
}

// Page 4 puts the button in front and moves the blocks 66 pixels right. Cutting the shot at 66
// must give the same picture as the plain page cut at 0.
TEST_F(HeaderStripTest, RelayPageButtonShiftsBlocksAndAllowsSelectAll) {
    AddRecord(0x10);
    const QImage plain = Shot();
    MonitorActivePage = 4;
    const QImage relay = Shot();
    EXPECT_TRUE(m_strip->SelectAllButton()->isVisible());
    EXPECT_EQ(m_strip->BlocksStart(), 66);
    const int width = int(m_strip->ContentWidth());
    EXPECT_EQ(relay.copy(66, 0, width, 50), plain.copy(0, 0, width, 50));

    // Select all colours every port green, but only on the relay page.
    const QPoint port = CSCHeaderWnd::LayoutBlock(66, 0, 2).ports[1].topLeft().toPoint() + QPoint(3, 3);
    // The colour is taken before the click, since the test asks for a change as well as for more
    // green than red.
    const QColor before = relay.pixelColor(port);
    m_strip->SelectAllButton()->click();
    EXPECT_TRUE(AllPortsSelected);
    const QColor all = Shot().pixelColor(port);
    EXPECT_NE(all, before);
    EXPECT_GT(all.green(), all.red());
    // Leaving page 4 has to end select-all too; the flag is read after the strip has been drawn
    // again.
    MonitorActivePage = 1;
    EXPECT_EQ(Shot(), plain);
    EXPECT_FALSE(AllPortsSelected);
}

// Select-all is switched on first, so that the click can be seen to end it. Code 0x10 gives two
// blocks; the second starts at 66 + block, and its second box means card 2, counted from 1, and
// port 1, counted from 0.
TEST_F(HeaderStripTest, ClickOnAPortSelectsItsCardAndPort) {
    AddRecord(0x10);
    MonitorActivePage = 4;
    m_strip->SelectAllButton()->click();
    Shot();
    const float block = CSCHeaderWnd::LayoutBlock(0, 0, 1).width;
    Click(CSCHeaderWnd::LayoutBlock(66 + block, 0, 2).ports[1].center());
    EXPECT_EQ(SelectedSendingCard, 2);
    EXPECT_EQ(SelectedPort, 1);
    EXPECT_FALSE(AllPortsSelected);
    // A click off every box keeps the selection.
    Click(QPointF(799, 5));
    EXPECT_EQ(SelectedSendingCard, 2);
    EXPECT_EQ(SelectedPort, 1);
}

// Each of the two ports adds the difference between the wide glyph and its digit to a base of 110.
// With v = 19 and w = 6 the block would be 110 + 2 * 13 = 136 wide.
TEST_F(HeaderStripTest, TwoPortBlockWidensByTheGlyphsWidths) {
    const QFontMetricsF digits(System(8));
    const float w = float(digits.horizontalAdvance(QStringLiteral("1")));
    // One w stands for both port digits in the sum below, which holds only if they are equally
    // wide.
    ASSERT_EQ(w, float(digits.horizontalAdvance(QStringLiteral("2"))));
    const float v =
        float(QFontMetricsF(System(14)).size(Qt::TextSingleLine, QString::fromUtf16(u"选")).width());
    ASSERT_GT(v, w);
    // The fraction is dropped, not rounded: 10.7 has to become 10, where rounding would give 11.
    const auto b = CSCHeaderWnd::LayoutBlock(10.7f, 0, 1);
    EXPECT_NEAR(b.width, 110 + 2 * (v - w), 0.01);
    ASSERT_EQ(b.ports.size(), 2u);
    EXPECT_FLOAT_EQ(float(b.ports[0].x()), 10) << "whole pixels";
    FourPorts();
    EXPECT_EQ(CSCHeaderWnd::LayoutBlock(0, 0, 1).ports.size(), 4u);
}

// A detected sending card alone makes no block; the receiving cards' records do. Every changed
// pixel must lie in the notice's text box, which is widened by 2 pixels for glyph edges.
TEST_F(HeaderStripTest, WithoutRecordsOnlyTheNoticeIsDrawnAndNothingDrags) {
    SendingCardList.push_back(std::make_unique<SSCDetectBack>());
    const QImage shot = Shot();
    QFont f(QStringLiteral("system"));
    f.setPointSize(14);
    f.setBold(true);
    const QRect text = QFontMetrics(f)
                           .boundingRect(m_strip->rect(), Qt::AlignCenter, Text("IDS_NotDecRcvCard"))
                           .adjusted(-2, -2, 2, 2);
    int drawn = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != kUnder) {
                ++drawn;
                EXPECT_TRUE(text.contains(x, y)) << x << "," << y;
            }
    // Without this a strip that draws nothing at all would pass the loop above.
    EXPECT_GT(drawn, 0);
    EXPECT_FALSE(m_strip->SelectAllButton()->isVisible());
    Drag(300, 100);
    EXPECT_EQ(m_strip->OffsetX(), 0);
}

// With four ports the keys stop at 0 and 3 and do not wrap round. Each case sets its own start, so
// none depends on the one before.
TEST_F(HeaderStripTest, ArrowsStayOnTheCardsPorts) {
    FourPorts();
    AddRecord(0x00);
    QApplication::setActiveWindow(&m_window);
    m_strip->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), m_strip);
    const struct {
        int key;
        uint8_t from, to;
    } cases[] = {{Qt::Key_Right, 0, 1}, {Qt::Key_Right, 3, 3}, {Qt::Key_Left, 2, 1}, {Qt::Key_Left, 0, 0}};
    for (const auto& c : cases) {
        SelectedPort = c.from;
        QTest::keyClick(m_strip, Qt::Key(c.key));
        EXPECT_EQ(SelectedPort, c.to) << c.key << " from " << int(c.from);
    }
}

// Codes 0x00 to 0x70 give eight blocks, wider together than the strip's 800 pixels. The first drag
// expects its full 100 pixels, so the content must be at least 900 wide; otherwise the limit would
// cut it short.
TEST_F(HeaderStripTest, DragIsClampedToTheContent) {
    for (uint8_t s = 0; s < 8; ++s) {
        AddRecord(uint8_t(s << 4));
        SendingCardList.push_back(std::make_unique<SSCDetectBack>());
    }
    Shot();
    const float content = m_strip->ContentWidth();
    ASSERT_GT(content, 800);
    Drag(300, 200);
    EXPECT_FLOAT_EQ(m_strip->OffsetX(), -100);
    // Asks for 799 more pixels to the left, but the content's right edge stops at the strip's:
    // with a content of 1000 the offset would end at -200.
    Drag(799, 0);
    EXPECT_FLOAT_EQ(m_strip->OffsetX(), 800 - content);
    Drag(0, 799);
    EXPECT_FLOAT_EQ(m_strip->OffsetX(), 0);
}

}  // namespace
