// The parameter-ranges page over a real settings file: typed bounds move the
// handles and are stored from them, drags show and store, the spins' ranges
// and the colour legend.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "FlatBackdrop.h"
#include "LibraryState.h"
#include "ParamRangeWnd.h"
#include "RcvValidRangeSettingDlg.h"
#include "Zk4ScreenSetup.h"
#include "controls/SmallControls.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;

namespace {

// Checks the ranges page by acting on its edits, bars and spins and then looking in three places:
// the widgets, the shared RangeTable and the settings file. The fixture gives each test a new
// host, a default table and a new page. A typed text moves its handle at once and is stored when
// the focus leaves the edit; a drag changes the edit while it runs and the table when the button
// comes up. This colour fills the window behind the page, so a pixel that shows it was not covered
// by a legend swatch.
const QColor kUnder(10, 20, 200);

// The application exists before the fixture's widgets.
struct ApplicationFirst {
    ApplicationFirst() { lt::screensetup::test::MakeOffscreenApplication("screensetup_ranges_page_tests"); }
};

// Rows of the page, not places in RangeTable: row 0 belongs to channel 1, row 1 to 2, row 2 to 4
// and row 5 to 9. Normal and Channel take the channel number.
enum Row : size_t { kTemp = 0, kHumidity = 1, kRcvVolts = 2, kBattery = 5 };

class RangesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        // The table goes back to its defaults before the page is built, because the page fills its
        // edits and handles from it.
        RangeTable = DefaultRangeTable();
        // The window owns the page as its Qt parent, so nothing here deletes it.
        m_page = new CRcvValidRangeSettingDlg(&m_window);
        m_page->setGeometry(m_window.rect());
        m_window.show();
        QApplication::processEvents();
    }
    // RangeTable outlives the fixture, so bounds stored by one test would otherwise be the
    // starting values of later code.
    void TearDown() override { RangeTable = DefaultRangeTable(); }

    // What the settings file now holds.
    std::unique_ptr<CZk4Config> Saved() {
        // A separate config object opened on the host's path, so the values compared are not taken
        // from the object the page writes through.
        auto c = std::make_unique<CZk4Config>();
        c->Init(m_host.Config().GetConfigPath());
        return c;
    }
    static void Type(COwnerEdit* edit, const QString& text) { edit->setText(text); }
    // Sends the focus event straight to the edit, so the window need not be active. The page has
    // handled it when this returns.
    static void Leave(COwnerEdit* edit) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    static void Mouse(QWidget* w, QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPointF at(x, 20);
        // A move names no changed button, while press and release name the left one; held is the
        // state after the event, hence none on a release.
        QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, {});
        QApplication::sendEvent(w, &e);
    }
    // Drags a handle from one pixel to another; messages are delivered
    // after the move and after the release.
    static void DragHandle(CParamRangeWnd* bar, int from, int to) {
        Mouse(bar, QEvent::MouseMove, from, Qt::NoButton);
        Mouse(bar, QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(bar, QEvent::MouseMove, to, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Ends the drag that DragHandle leaves with the button down. Between the two calls a test can
    // look at the state in mid-drag.
    static void Drop(CParamRangeWnd* bar, int at) {
        Mouse(bar, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QApplication::processEvents();
    }
    // levels[0][0] is the normal band. levels[1][0] ends where it starts and levels[1][1] starts
    // where it ends, so a moved bound has to show up in two entries.
    static const RANGEPARAM& Normal(int channel) { return RangeTable[size_t(channel)].levels[0][0]; }
    static const LEDRANGE& Channel(int channel) { return RangeTable[size_t(channel)]; }

    ApplicationFirst m_application;
    lt::test::CScreenSetupHost m_host;
    lt::screensetup::test::FlatBackdrop m_window{QSize(800, 420), kUnder};
    CRcvValidRangeSettingDlg* m_page = nullptr;
};

TEST_F(RangesPageTest, StartsFromTheTable) {
    EXPECT_EQ(m_page->LowEdit(kTemp)->text(), "-40");
    EXPECT_EQ(m_page->HighEdit(kTemp)->text(), "50");
    EXPECT_EQ(m_page->LowEdit(kRcvVolts)->text(), "3.0");
    EXPECT_EQ(m_page->HighEdit(kBattery)->text(), "3.6");
    EXPECT_EQ(m_page->Bar(kTemp)->LowPixel(), m_page->Bar(kTemp)->ScaleStart());
}

TEST_F(RangesPageTest, TypedBoundBeyondTheTrackIsStoredAtItsEnd) {
    CParamRangeWnd* bar = m_page->Bar(kTemp);
    Type(m_page->HighEdit(kTemp), "200");
    EXPECT_EQ(bar->HighPixel(), bar->ScaleEnd());
    Leave(m_page->HighEdit(kTemp));
    // The track runs from -40 to 100, so the handle stops at 100 and the text is rewritten from
    // the handle, not kept as 200.
    EXPECT_EQ(m_page->HighEdit(kTemp)->text(), "100");
    EXPECT_EQ(Normal(1).high, 100.0f);
    EXPECT_EQ(Channel(1).levels[1][1].low, 100.0f);
    EXPECT_EQ(Channel(1).levels[0][0].low, -40.0f);
    EXPECT_EQ(Saved()->GetRcvTempRightBar(), 100.0f);
    EXPECT_EQ(Saved()->GetRcvTempLeftBar(), -40.0f);
}

TEST_F(RangesPageTest, LowerBoundStopsAtTheUpperHandle) {
    Type(m_page->LowEdit(kTemp), "80");
    EXPECT_EQ(m_page->Bar(kTemp)->LowPixel(), m_page->Bar(kTemp)->HighPixel());
    Leave(m_page->LowEdit(kTemp));
    // Both bounds are compared with each other and not with 50, since the low value now comes from
    // wherever the upper handle stands.
    EXPECT_EQ(Normal(1).low, Normal(1).high);
    EXPECT_EQ(Channel(1).levels[1][0].high, Normal(1).high);
    EXPECT_EQ(Saved()->GetRcvTempLeftBar(), Saved()->GetRcvTempRightBar());
    EXPECT_EQ(m_page->LowEdit(kTemp)->text(), m_page->HighEdit(kTemp)->text());
}

TEST_F(RangesPageTest, UnreadableEntryKeepsTheHandle) {
    CParamRangeWnd* bar = m_page->Bar(kTemp);
    const int before = bar->HighPixel();
    // A lone minus sign is no number yet, as happens halfway through typing a negative bound.
    // Leaving the edit then puts back the stored 50.
    Type(m_page->HighEdit(kTemp), "-");
    EXPECT_EQ(bar->HighPixel(), before);
    Leave(m_page->HighEdit(kTemp));
    EXPECT_EQ(Normal(1).high, 50.0f);
    EXPECT_EQ(m_page->HighEdit(kTemp)->text(), "50");
}

TEST_F(RangesPageTest, UpperVoltageEditChangesOnlyTheUpperBound) {
    Type(m_page->HighEdit(kRcvVolts), "5.5");
    Leave(m_page->HighEdit(kRcvVolts));
    const float stored = Normal(4).high;
    // With the next check this admits just one value: 5.4 and 5.6 are tenths too, but lie 0.1 away
    // from 5.5.
    EXPECT_NEAR(stored, 5.5, 0.051);
    EXPECT_EQ(stored, std::round(stored * 10) / 10);
    EXPECT_EQ(Channel(4).levels[1][1].low, stored);
    EXPECT_EQ(Normal(4).low, 3.0f);
    EXPECT_EQ(Channel(4).levels[1][0].high, 3.0f);
    const auto saved = Saved();
    EXPECT_EQ(saved->GetRcvVoltageRightBar(), stored);
    EXPECT_EQ(saved->GetRcvVoltageLeftBar(), 3.0f);
    // The bound of another voltage row has to stay at its 6.0.
    EXPECT_EQ(saved->GetfirstVoltageRightBar(), 6.0f);
}

TEST_F(RangesPageTest, VoltageDragShowsOneDecimalAndDropStoresUnrounded) {
    CParamRangeWnd* bar = m_page->Bar(kRcvVolts);
    const int from = bar->HighPixel();
    DragHandle(bar, from, from - 7);
    const QString shown = m_page->HighEdit(kRcvVolts)->text();
    EXPECT_EQ(shown, QString::number(double(std::round(bar->GetHigh() * 10) / 10), 'f', 1));
    EXPECT_EQ(Normal(4).high, 6.0f) << "dragging leaves the table alone";
    Drop(bar, from - 7);
    const float unrounded = bar->GetHigh();
    // On a pixel that falls on a tenth, the rounded and unrounded values would be equal and the
    // checks below could not tell them apart.
    ASSERT_NE(unrounded, std::round(unrounded * 10) / 10) << "pick a pixel between tenths";
    EXPECT_EQ(Normal(4).high, unrounded);
    EXPECT_EQ(Channel(4).levels[1][1].low, unrounded);
    EXPECT_EQ(Saved()->GetRcvVoltageRightBar(), unrounded);

    // Leaving the edit stores the shown tenth, so the same handle position gives another table
    // value than the drop did.
    Leave(m_page->HighEdit(kRcvVolts));
    EXPECT_FLOAT_EQ(Normal(4).high, std::round(unrounded * 10) / 10);
}

TEST_F(RangesPageTest, HumidityDropStoresWholePercentages) {
    CParamRangeWnd* bar = m_page->Bar(kHumidity);
    const int from = bar->LowPixel();
    DragHandle(bar, from, from + 13);
    Drop(bar, from + 13);
    // Unlike the voltage drop, a humidity drop rounds before it stores.
    for (float v : {Normal(2).low, Normal(2).high}) {
        EXPECT_EQ(v, std::round(v));
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 100);
    }
    // The loop alone would also pass on untouched whole numbers; this shows that the drag arrived.
    EXPECT_GT(Normal(2).low, 0);
    EXPECT_EQ(Saved()->GetHumidityLeftBar(), Normal(2).low);
}

TEST_F(RangesPageTest, SpinsCoverTheBarsInTheirSteps) {
    const struct {
        size_t row;
        int steps;
    } cases[] = {{kTemp, 140}, {kHumidity, 100}, {kRcvVolts, 66}, {3, 66}, {4, 66}, {kBattery, 36}};
    // Steps are counted in the unit of the row: whole degrees from -40 to 100 make 140, and 36
    // tenths reach the battery's 3.6. One step down from there gives the 3.5 below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(m_page->LowSpin(c.row)->IntegerRange(), c.steps);
        EXPECT_EQ(m_page->HighSpin(c.row)->IntegerRange(), c.steps);
    }
    // A spin's step reaches the table through its edit once the edit is left.
    m_page->HighSpin(kBattery)->Step(-1);
    Leave(m_page->HighEdit(kBattery));
    EXPECT_FLOAT_EQ(Normal(9).high, 3.5f);
}

TEST_F(RangesPageTest, LegendSwatchesBesideTheirLabels) {
    const QImage shot = m_page->grab().toImage();
    const struct {
        int id;
        QColor colour;
    } cases[] = {{CRcvValidRangeSettingDlg::kNormalLegend, QColor(0, 128, 0)},
                 {CRcvValidRangeSettingDlg::kWarningLegend, QColor(255, 0, 0)}};
    for (const auto& c : cases) {
        const QRect g = m_page->Legend(c.id)->geometry();
        const int y = g.center().y();
        // Both edges are tested to the pixel. For a label from x 100 to 159, pixels 150 and 239
        // carry the colour, and 149 and 240 show the backdrop.
        EXPECT_EQ(shot.pixelColor(g.left() + 50, y), c.colour);
        EXPECT_EQ(shot.pixelColor(g.right() + 80, y), c.colour);
        EXPECT_EQ(shot.pixelColor(g.left() + 49, y), kUnder);
        EXPECT_EQ(shot.pixelColor(g.right() + 81, y), kUnder);
    }
}

}  // namespace
