// The duty ratio's edge rules, its drawn wave, and the dialog on the test
// host's parameter set.
#include <QPushButton>
#include <QSlider>

#include "DutyRatio.h"
#include "DutyRatioSetting.h"
#include "SubDialogs.h"
#include "advanced/tests/Fixture.h"

namespace lt::screensetup::test {
namespace {

// Runs the rules without a dialog, over a period of 20. The position is the slider being moved,
// the other value is the edge that may have to give way.
TEST(DutyEdgesRules, EachSliderKeepsTheEdgesInOrder) {
    struct Case {
        bool rising;
        int position, other;
        uint8_t chip;
        SDutyEdges expected;
    };
    // The moved edge wins and pushes the other one. A rising edge sent to 20 is held at 19, which
    // leaves one step for the falling edge, pushed from 15 to 20. A falling edge sent to 1 is held
    // at 2 and pushes the rising edge from 5 to 1.
    const Case cases[] = {
        {true, 0, 15, 0, {1, 15}},
        {true, 20, 15, 0, {19, 20}},
        {true, 8, 15, 0, {8, 15}},
        {false, 1, 5, 0, {1, 2}},
        {false, 4, 5, 0, {3, 4}},
        {false, 20, 5, 0, {5, 20}},
        {true, 15, 18, kChipMbi6023, {10, 18}},  // the MBI6023 rises by half the period at the latest
        {false, 5, 3, kChipMbi6023, {3, 11}},    // and falls after it
    };
    for (const Case& c : cases) {
        const SDutyEdges got = c.rising ? MoveRising(c.position, c.other, 20, c.chip)
                                        : MoveFalling(c.position, c.other, 20, c.chip);
        EXPECT_EQ(got, c.expected) << (c.rising ? "rising " : "falling ") << c.position << " chip "
                                   << int(c.chip);
    }
    // A zero at either edge replaces the pair, even where the other edge is usable: 0 and 17 open
    // as 10 and 20, half and full period. For the MBI6023 the defaults are a quarter and three
    // quarters, 5 and 15.
    EXPECT_EQ(OpeningEdges(0, 17, 20, 0), (SDutyEdges{10, 20}));
    EXPECT_EQ(OpeningEdges(3, 0, 20, kChipMbi6023), (SDutyEdges{5, 15}));
    EXPECT_EQ(OpeningEdges(3, 17, 20, 0), (SDutyEdges{3, 17}));
    EXPECT_EQ(DutyPeriod(10, kChipMbi6023), 20);
    EXPECT_EQ(DutyPercent(200, 0.25f, 0.75f), 50);
}

// The clock at its levels with its edges, over the background; the label
// needs an application's fonts.
using DutyWave = DialogTest;

TEST_F(DutyWave, ClockEdgesAndLevelsWhereComputed) {
    // At a width of 200 the shares 0.25 and 0.75 put the edges at x = 50 and 150; the middle of 90
    // rows is 45, which puts the levels at y = 30 and 60.
    const QImage wave = DrawDutyWave(QSize(200, 90), 0.25f, 0.75f);
    ASSERT_FALSE(wave.isNull());
    const QRgb black = 0xFF000000, back = 0xFFECE9D8;
    const int m = 45, high = m - 15, low = m + 15;
    // Where the clock is flat, the opposite level is sampled too, so a line drawn at both heights
    // would fail.
    EXPECT_EQ(wave.pixel(20, low), black);
    EXPECT_EQ(wave.pixel(20, high), back);
    EXPECT_EQ(wave.pixel(50, m - 10), black) << "rising edge";
    EXPECT_EQ(wave.pixel(100, high), black);
    EXPECT_EQ(wave.pixel(100, low), back);
    EXPECT_EQ(wave.pixel(150, m + 10), black) << "falling edge";
    EXPECT_EQ(wave.pixel(180, low), black);
    EXPECT_EQ(wave.pixel(1, 40), 0xFFACA899) << "frame";
}

using DutyRatioDialog = DialogTest;

// Opens the dialog three times, each in its own scope, so that each one reads its opening edges
// from the set as the steps before left it.
TEST_F(DutyRatioDialog, OpensAtDefaultsStoresEachMoveAndCancelPutsTheOpeningBack) {
    G().SetChipType(0);
    G().SetSerialClockFrequency(20);
    G().SetDutyRatioHighStart(0);
    G().SetDutyRatioHighEnd(0);
    m_host.RcvParam().SetModified(0);
    {
        CDutyRatioSetting dlg(&G());
        EXPECT_EQ(FindControl<QSlider>(&dlg, 8199)->value(), 10);
        EXPECT_EQ(FindControl<QSlider>(&dlg, 8200)->value(), 20);
        FindControl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(G().GetDutyRatioHighStart(), 0) << "the defaults are not written without a move";
        EXPECT_EQ(Modified(), 0);
    }
    // A pair unlike the defaults, so that Cancel is seen to restore the stored edges and not 10
    // and 20.
    G().SetDutyRatioHighStart(5);
    G().SetDutyRatioHighEnd(15);
    {
        CDutyRatioSetting dlg(&G());
        auto* rising = FindControl<QSlider>(&dlg, 8199);
        // Setting the value sends the same signal as a drag: 20 is held at 19 and the falling edge
        // is pushed to 20.
        rising->setValue(20);
        EXPECT_EQ(G().GetDutyRatioHighStart(), 19);
        EXPECT_EQ(G().GetDutyRatioHighEnd(), 20);
        EXPECT_EQ(FindControl<QSlider>(&dlg, 8200)->value(), 20);
        // Both edges must come back, also the falling one, which was only pushed.
        FindControl<QPushButton>(&dlg, 2)->click();
        EXPECT_EQ(G().GetDutyRatioHighStart(), 5);
        EXPECT_EQ(G().GetDutyRatioHighEnd(), 15);
    }
    {
        CDutyRatioSetting dlg(&G());
        // 12 lies above the rising edge at 5, so nothing is pushed, and OK keeps it.
        FindControl<QSlider>(&dlg, 8200)->setValue(12);
        FindControl<QPushButton>(&dlg, 1)->click();
        EXPECT_EQ(G().GetDutyRatioHighEnd(), 12);
        EXPECT_EQ(Modified(), 1);
    }
    ASSERT_NE(FindSubDialog(8033), nullptr);
}

TEST_F(DutyRatioDialog, TheMbi6023RunsOverTwiceTheDivider) {
    G().SetChipType(kChipMbi6023);
    G().SetSerialClockFrequency(10);
    // The positions expected below rest on this divider, so the test stops if the setter did not
    // take it.
    ASSERT_EQ(G().GetSerialClockFrequency(), 10);
    G().SetDutyRatioHighStart(4);
    G().SetDutyRatioHighEnd(16);
    CDutyRatioSetting dlg(&G());
    auto* rising = FindControl<QSlider>(&dlg, 8199);
    auto* falling = FindControl<QSlider>(&dlg, 8200);
    EXPECT_EQ(rising->maximum(), 20);
    // The period is 20, so the rising edge stops at 10. The falling edge sent to 3 then stops at
    // 11 and does not push the rising edge down.
    rising->setValue(15);
    EXPECT_EQ(G().GetDutyRatioHighStart(), 10);
    falling->setValue(3);
    EXPECT_EQ(G().GetDutyRatioHighEnd(), 11);
    EXPECT_EQ(dlg.Wave()->Picture().size(), dlg.Wave()->size());
}

}  // namespace
}  // namespace lt::screensetup::test
