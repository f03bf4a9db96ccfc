// The monitoring value list over a flat backdrop with the test host's real
// settings file: the value texts, the cable rule in 64 bits, columns shown
// and hidden by their boxes (and graded by the detector), the flags saved
// when the view goes, rows following the record list and the strip's port,
// and the options strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTest>

#include "FlatBackdrop.h"
#include "LibraryState.h"
#include "MonitorRecords.h"
#include "MonitoringRcvInfoDlgStyle1.h"
#include "SCHeaderWnd.h"
#include "Zk4ScreenSetup.h"
#include "controls/ListCtrlCl.h"
#include "controls/SmallControls.h"
#include "lt/endian.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;

namespace {

// A base for member order: as the fixture's first member it makes the application before m_window,
// a widget, is constructed. SetUp would be too late, because members are built before it runs.
struct ApplicationFirst {
    ApplicationFirst() { lt::screensetup::test::MakeOffscreenApplication("screensetup_value_list_tests"); }
};

enum Column : int { kIndex = 0, kTemp = 2, kHumidity = 3, kRunTime = 4, kRcvVolts = 5, kNetLine = 11 };

// The card number is stored high byte first and counts from 0, so Record(4) appears as "5" in the
// index column. The port code holds the sending card in its high four bits and the port in its low
// four, both from 0: 0x10 is shown for sending card 2, port 0.
ScreenRCVStateInfo Record(int card, uint8_t portCode = 0) {
    ScreenRCVStateInfo r;
    r.answer[84] = uint8_t(card >> 8);
    r.answer[85] = uint8_t(card);
    r.answer[86] = portCode;
    return r;
}

void Add(const ScreenRCVStateInfo& r) {
    RcvStateList.push_back(std::make_unique<ScreenRCVStateInfo>(r));
}

class ValueListTest : public ::testing::Test {
protected:
    // The record list, the range table and the selection are globals that outlive a test, so each
    // test sets them afresh. Humidity is switched on because the column tests start from a ticked
    // box.
    void SetUp() override {
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.Config().SetIsUseSendCard(0);
        m_host.Config().SetShowHumidity(1);
        RcvStateList.clear();
        RangeTable = DefaultRangeTable();
        SelectedSendingCard = 1;
        SelectedPort = 0;
    }
    // The view goes first, while the host whose settings it saves to is still there. The flags are
    // reset after that, so the next test doesn't inherit unticked columns.
    void TearDown() override {
        delete m_view;
        RcvStateList.clear();
        ShowFlags = MonitorItemSwitches{};
    }
    // Tests set the configuration and add records before calling this, since the view takes both
    // up as it opens. The window must be shown too, or isVisible() would be false for every box.
    void Open() {
        m_view = new CMonitoringRcvInfoDlgStyle1(&m_window);
        m_view->setGeometry(m_window.rect());
        m_view->Layout();
        m_window.show();
        QApplication::processEvents();
    }
    QString Text(int row, int column) const { return m_view->List()->item(row, column)->text(); }
    // A second configuration object reads the same path, so the checks see what reached the disk
    // and not the host's values in memory.
    std::unique_ptr<CZk4Config> Saved() {
        auto c = std::make_unique<CZk4Config>();
        c->Init(m_host.Config().GetConfigPath());
        return c;
    }

    ApplicationFirst m_application;
    lt::test::CScreenSetupHost m_host;
    lt::screensetup::test::FlatBackdrop m_window{QSize(860, 540), QColor(10, 20, 200)};
    // Owned by m_window as its child. Deleting it early is fine, as a QObject takes itself off its
    // parent's list.
    CMonitoringRcvInfoDlgStyle1* m_view = nullptr;
};

TEST(ValueTexts, RunTimeKeepsItsHoursAndPadsTheSecondsWithABlank) {
    // 3725000 ms is 3725 s, or 1 h 2 min 5 s. The largest 32-bit value is 4294967 s: 1193 h take
    // 4294800 s and the remaining 167 s are 2 min 47 s. Hours are not cut to two digits or wrapped
    // into days.
    const struct {
        uint32_t ms;
        const char* text;
    } cases[] = {{3725000, "01:02: 5"}, {360000000, "100:00: 0"}, {4294967295u, "1193:02:47"}};
    for (const auto& c : cases) {
        ScreenRCVStateInfo r = Record(0);
        lt::WriteBE32(r.answer + 46, c.ms);
        EXPECT_EQ(FormatRunTime(r), QString::fromLatin1(c.text)) << c.ms;
    }
}

TEST(ValueTexts, CableCountsInSixtyFourBits) {
    // With a at 0 the cable is normal however large b is, and with b up to 20 it is normal
    // whatever a is. From 21 on the proportion decides: 21 against 1 fails, 21 against 16777217
    // passes.
    const struct {
        uint32_t a, b;
        bool normal;
    } cases[] = {{0, 0, true},  {0, 4000000000u, true}, {1, 21, false},
                 {1, 20, true}, {100, 20, true},        {16777217u, 21, true}};
    for (const auto& c : cases) {
        ScreenRCVStateInfo r = Record(0);
        lt::WriteBE32(r.answer + 38, c.a);
        lt::WriteBE32(r.answer + 42, c.b);
        EXPECT_EQ(IsNetLineNormal(r), c.normal) << c.a << " " << c.b;
    }
}

TEST_F(ValueListTest, RowsShowTheRecordsValues) {
    ScreenRCVStateInfo r = Record(4);
    // Byte 6 is the whole percentage and byte 7 its hundredths, so 45 and 50 give "45.5%".
    r.answer[6] = 45;
    r.answer[7] = 50;
    // 1 and 21 are the failing pair from the cable test above, so this row must show the warning
    // text and image 1 while its humidity keeps image 0.
    lt::WriteBE32(r.answer + 38, 1);
    lt::WriteBE32(r.answer + 42, 21);
    Add(r);
    Open();
    ASSERT_EQ(m_view->List()->rowCount(), 1);
    EXPECT_EQ(Text(0, kIndex), "5");
    EXPECT_EQ(Text(0, kHumidity), "45.5%");
    EXPECT_EQ(Text(0, kRcvVolts), "0.0V");
    EXPECT_EQ(Text(0, kNetLine), GetLangString(QStringLiteral("IDS_NotNormal")));
    EXPECT_EQ(m_view->List()->ItemImage(0, kNetLine), 1);
    EXPECT_EQ(m_view->List()->ItemImage(0, kHumidity), 0);
}

TEST_F(ValueListTest, UntickingAColumnHidesItAndStopsItsGrading) {
    Open();
    CListCtrlCl* list = m_view->List();
    CCheckBoxEx* box = m_view->Box(8034);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    box->click();
    EXPECT_EQ(list->columnWidth(kHumidity), 0);
    EXPECT_EQ(ShowFlags.Humidity, 0);

    // Dragging the hidden column's divider leaves it closed.
    QHeaderView* header = list->horizontalHeader();
    // A hidden section has no width, so its position is also where its closed divider lies;
    // pressing one pixel to the right grabs the handle.
    const int at = header->sectionViewportPosition(kHumidity);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(at + 1, 5));
    // Built by hand so that it carries the left button as held; a header takes a move as a drag
    // only with a button down.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + 60, 5),
                     header->viewport()->mapToGlobal(QPointF(at + 60, 5)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(at + 60, 5));
    EXPECT_EQ(list->columnWidth(kHumidity), 0);

    // A humidity far out of range no longer raises the card's level.
    uint8_t answer[114] = {};
    answer[4] = 20;
    // This byte alone makes the difference: the same answer is graded 0 while the humidity column
    // is hidden and above 0 once it is back.
    answer[6] = 250;
    uint32_t level = 9;
    ASSERT_EQ(AddMonitorRecord(&m_host.Config(), answer, 114, 0, -1, -1, &level), S_OK);
    EXPECT_EQ(RcvStateList.front()->level, 0u);

    box->click();
    const QString heading = list->Header()->headings.value(kHumidity);
    // A returning column is 130 wide, or as wide as its heading if that is longer: a heading of
    // 160 pixels gives 160.
    EXPECT_EQ(list->columnWidth(kHumidity),
              std::max(130, QFontMetrics(m_view->font()).horizontalAdvance(heading)));
    // Emptied so that front() below is the newly graded record and not the one graded while the
    // column was hidden.
    RcvStateList.clear();
    ASSERT_EQ(AddMonitorRecord(&m_host.Config(), answer, 114, 0, -1, -1, &level), S_OK);
    EXPECT_GT(RcvStateList.front()->level, 0u);
}

TEST_F(ValueListTest, GoingAwayStoresTheTwelveFlags) {
    m_host.Config().SetShowBatteryVoltage(1);
    m_host.Config().SetShowRcvTemp(1);
    m_host.Config().SetShowRcvIndex(1);
    m_host.Config().SetShowRcvNetLine(1);
    Open();
    // Box 8034 is humidity and 8039 battery voltage. The other three flags stay on, which shows
    // that saving does not simply clear them all.
    m_view->Box(8034)->click();
    m_view->Box(8039)->click();
    // Destroying the view is what writes the flags. The pointer is then cleared, so TearDown's
    // delete does nothing.
    delete m_view;
    m_view = nullptr;
    const auto saved = Saved();
    EXPECT_FALSE(saved->GetShowHumidity());
    EXPECT_FALSE(saved->GetShowBatteryVoltage());
    EXPECT_TRUE(saved->GetShowRcvTemp());
    EXPECT_TRUE(saved->GetShowRcvIndex());
    EXPECT_TRUE(saved->GetShowNetLine());
}

TEST_F(ValueListTest, RowsFollowTheRecordList) {
    for (int card = 0; card < 3; ++card) Add(Record(card));
    Open();
    ASSERT_EQ(m_view->List()->rowCount(), 3);
    // Dropping the first record leaves cards 1 and 2, shown as "2" and "3": the index comes from
    // the record, not from the row's place.
    RcvStateList.erase(RcvStateList.begin());
    m_view->Refresh();
    ASSERT_EQ(m_view->List()->rowCount(), 2);
    EXPECT_EQ(Text(0, kIndex), "2");
    EXPECT_EQ(Text(1, kIndex), "3");
}

TEST_F(ValueListTest, SendingCardModeShowsTheStripsPort) {
    // In this mode only records whose port code matches the selected card and port get a row: the
    // first two for card 1 port 0, 0x01 for card 1 port 1, 0x10 for card 2 port 0.
    m_host.Config().SetIsUseSendCard(1);
    Add(Record(0, 0x00));
    Add(Record(1, 0x00));
    Add(Record(7, 0x01));
    Add(Record(8, 0x10));
    Open();
    ASSERT_EQ(m_view->List()->rowCount(), 2);
    EXPECT_EQ(Text(1, kIndex), "2");
    SelectedPort = 1;
    m_view->Refresh();
    ASSERT_EQ(m_view->List()->rowCount(), 1);
    EXPECT_EQ(Text(0, kIndex), "8");
    SelectedSendingCard = 2;
    SelectedPort = 0;
    m_view->Refresh();
    ASSERT_EQ(m_view->List()->rowCount(), 1);
    EXPECT_EQ(Text(0, kIndex), "9");
}

TEST_F(ValueListTest, OptionsStripGivesItsRoomToTheTable) {
    Open();
    CListCtrlCl* list = m_view->List();
    const int narrow = list->width();
    EXPECT_TRUE(m_view->Box(8021)->isVisible());
    // Hiding the strip is followed by Layout, which hands the freed room to the table: the view's
    // width less the spacer and 3 pixels. Showing it again must restore exactly the old width.
    m_view->SetOptionsHidden(true);
    m_view->Layout();
    EXPECT_FALSE(m_view->Box(8021)->isVisible());
    EXPECT_EQ(list->width(), m_view->width() - m_view->Spacer()->width() - 3);
    EXPECT_GT(list->width(), narrow);
    m_view->SetOptionsHidden(false);
    m_view->Layout();
    EXPECT_TRUE(m_view->Box(8021)->isVisible());
    EXPECT_EQ(list->width(), narrow);
}

}  // namespace
