// The blanking phase's wave: its edges and marker under the pointer and the
// arrows, the shares each drawing gives back, and the dialog on the test
// host's parameter set.
#include <QCheckBox>
#include <QTest>

#include "BlankingPhase.h"
#include "CloseTimeSetDlg.h"
#include "SubDialogs.h"
#include "advanced/tests/Fixture.h"

namespace lt::screensetup::test {
namespace {

// S = 300 between x = 60 and 360; levels at y = 90 (enabled) and 190.
const QSize kClient(420, 200);

// Drawing writes its labels: an application gives the fonts.
using BlankingPhaseWave = DialogTest;

SBlankingShares Draw(CBlankingPhase& wave) {
    QImage image;
    return wave.Draw(image, [](const char*) { return QString(); });
}

TEST_F(BlankingPhaseWave, FirstDrawingGivesWholePercents) {
    EXPECT_EQ(WholePercent(0.3299999f), 33);
    EXPECT_EQ(WholePercent(0.335f), 33);
    CBlankingPhase wave(kClient, {0.333f, 0.3f, 0.25f});
    const SBlankingShares stored = Draw(wave);
    const SBlankingLabels labels = wave.Labels();
    EXPECT_EQ((std::array{labels.before, labels.between, labels.after}), (std::array{33, 37, 30}));
    EXPECT_FLOAT_EQ(stored.start, 0.33f);
    EXPECT_FLOAT_EQ(stored.end, 0.30f);
    EXPECT_FLOAT_EQ(stored.lineSwitch, 0.25f);
    EXPECT_EQ(wave.EnableX(), 159);
    EXPECT_EQ(wave.DisableX(), 270);
}

TEST_F(BlankingPhaseWave, DragsPushTheOtherEdgeAndStayInTheSpan) {
    CBlankingPhase wave(kClient, {0.3f, 0.3f, 0.5f});
    Draw(wave);
    ASSERT_EQ(wave.EnableX(), 150);
    ASSERT_EQ(wave.DisableX(), 270);
    wave.Press(152, 150);
    EXPECT_EQ(wave.EnableX(), 152) << "the edge jumps to the pointer";
    wave.Move(300);
    EXPECT_EQ(wave.DisableX(), 300) << "pushed along";
    wave.Move(1000);
    EXPECT_EQ((std::pair{wave.EnableX(), wave.DisableX()}), (std::pair{360, 360}));
    wave.Release();
    wave.Press(355, 150);  // coinciding edges: the side of the pointer picks the enable edge
    wave.Move(-50);
    EXPECT_EQ(wave.EnableX(), 60);
    EXPECT_EQ(wave.DisableX(), 360);
    wave.Release();

    wave.Press(200, 150);  // nothing there
    EXPECT_EQ(wave.LastTarget(), CBlankingPhase::kNone);
    wave.Release();
    wave.Press(365, 100);  // the disable edge, pressed and let go
    wave.Release();
    EXPECT_EQ(wave.DisableX(), 365);
}

TEST_F(BlankingPhaseWave, CoincidingEdgesFixTheSwitchMarker) {
    CBlankingPhase wave(kClient, {0.4f, 0.6f, 0.5f});  // both at 180
    Draw(wave);
    ASSERT_EQ(wave.EnableX(), wave.DisableX());
    const SBlankingShares stored = Draw(wave);
    const SBlankingLabels labels = wave.Labels();
    EXPECT_EQ((std::array{labels.before, labels.between, labels.after}), (std::array{40, 0, 60}));
    EXPECT_FLOAT_EQ(stored.end, 0.60f);
    const int marker = wave.SwitchX();
    wave.Press(marker, 20);
    ASSERT_EQ(wave.LastTarget(), CBlankingPhase::kSwitch);
    wave.Move(marker + 50);
    wave.Release();
    EXPECT_FALSE(wave.Arrow(true));
    Draw(wave);
    EXPECT_EQ(wave.Labels().lineSwitch, 50) << "neither pointer nor keys move it";
}

TEST_F(BlankingPhaseWave, ArrowsStepTheLastTargetByOnePercent) {
    CBlankingPhase wave(kClient, {0.2f, 0.5f, 0.5f});
    Draw(wave);
    wave.Press(wave.DisableX(), 150);
    wave.Release();
    EXPECT_TRUE(wave.Arrow(true));
    Draw(wave);
    EXPECT_EQ(wave.Labels().after, 49);
    // Near the start: left on the disable edge puts both at the start.
    CBlankingPhase start(kClient, {0.0f, 0.995f, 0.5f});
    Draw(start);
    start.Press(start.DisableX() + 1, 150);
    start.Release();
    ASSERT_EQ(start.LastTarget(), CBlankingPhase::kDisable);
    EXPECT_TRUE(start.Arrow(false));
    EXPECT_EQ((std::pair{start.EnableX(), start.DisableX()}), (std::pair{60, 60}));
    const SBlankingShares stored = Draw(start);
    EXPECT_FLOAT_EQ(stored.start, 0.0f);
    EXPECT_FLOAT_EQ(stored.end, 1.0f) << "the whole interval after the disable edge";
}

using BlankingDialog = DialogTest;

TEST_F(BlankingDialog, DrawingStoresUnmarkedAndTheOperatorMarks) {
    G().SetCloseStartTo4051EnablePercent(0.333f);
    G().Set4051DisableToCloseEndPercent(0.3f);
    G().SetIs4051LowValid(1);
    m_host.RcvParam().SetModified(0);
    CCloseTimeSetDlg dlg(&G());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::qWait(20);
    ASSERT_NE(dlg.Wave()->Phase(), nullptr) << "painted";
    EXPECT_FLOAT_EQ(G().GetCloseStartTo4051EnablePercent(), 0.33f);
    EXPECT_FLOAT_EQ(G().Get4051DisableToCloseEndPercent(), 0.30f);
    EXPECT_EQ(Modified(), 0);
    // A computed pixel of the picture: the rising edge's line.
    const CBlankingPhase* wave = dlg.Wave()->Phase();
    EXPECT_EQ(dlg.Wave()->Picture().pixel(wave->EnableX(), 150), 0xFF000000);

    auto* high = FindControl<QCheckBox>(&dlg, 9000);
    EXPECT_FALSE(high->isChecked());
    high->click();
    EXPECT_EQ(G().Is4051LowValid(), 0);
    EXPECT_EQ(Modified(), 1) << "a changed polarity marks the set";
    m_host.RcvParam().SetModified(0);

    QTest::keyClick(dlg.Wave(), Qt::Key_A);
    EXPECT_EQ(Modified(), 1) << "any key";
    ASSERT_NE(FindSubDialog(9061), nullptr);
}

}  // namespace
}  // namespace lt::screensetup::test
