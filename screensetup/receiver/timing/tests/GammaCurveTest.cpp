// The gamma curve: its fit, its points' moves, its table, and the designer
// dragging points with the pointer on the test host's parameter set.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>

#include "GamaCurveEdit.h"
#include "GamaModify.h"
#include "GammaCurve.h"
#include "GammaTable.h"
#include "advanced/tests/Fixture.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::screensetup::test {
namespace {

constexpr int kW = 400, kH = 400;

// Gives the 13 points of a fresh fit on the test area; the count is handed out only to a caller
// who asks for it.
CurvePoints Fitted(float g, int* count = nullptr) {
    CurvePoints p{};
    int n = 0;
    FitGamma(p, &n, g, kW, kH);
    if (count) *count = n;
    return p;
}

// Every third point, 0 to 12, is an anchor on the curve and the two between are handles: four
// segments make 3 * 4 + 1 = 13 points.
TEST(GammaCurveShape, FitPutsAnchorsOnThePowerCurve) {
    int count = 0;
    const CurvePoints p = Fitted(2.2f, &count);
    EXPECT_EQ(count, 13);
    for (int i = 0; i <= 4; ++i) {
        // The anchors stand at x = 0, 100, 200, 300 and 400. y grows downwards, so level 0 is at y
        // = 400; at i = 2 the height is 0.5 ^ 2.2, about 0.218, which gives y of about 313.
        EXPECT_FLOAT_EQ(p[size_t(3 * i)].x, kW * i / 4.0f) << i;
        EXPECT_NEAR(p[size_t(3 * i)].y, (1 - std::pow(i / 4.0f, 2.2f)) * kH, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(p[1].y, float(kH)) << "anchor 0's handle lies along the x axis";
    EXPECT_FLOAT_EQ(p[1].x, kW / 16.0f) << "at half the others' length";
    // Point 4 is the outgoing handle of anchor 3, 50 pixels long where anchor 0's is 25.
    EXPECT_NEAR(std::hypot(p[4].x - p[3].x, p[4].y - p[3].y), kW / 8.0, 1e-3);
}

TEST(GammaCurveShape, MovesKeepAnchorsAndHandlesTogether) {
    CurvePoints p = Fitted(1.0f);
    const SCurvePoint before12 = p[12], before11 = p[11];
    // The pointer asks for 30 left and 20 down, and only the 20 down is taken. The returned index
    // is the point with which the drag goes on.
    EXPECT_EQ(MovePoint(p, 12, before12.x - 30, before12.y + 20), 12);
    EXPECT_FLOAT_EQ(p[12].x, before12.x) << "the last anchor moves only vertically";
    EXPECT_FLOAT_EQ(p[12].y, before12.y + 20);
    EXPECT_FLOAT_EQ(p[11].y, before11.y + 20) << "its handle goes with it";

    // An outgoing handle dragged left across its anchor: the drag goes on with
    // the incoming one, and the outgoing one is mirrored to the right.
    p = Fitted(1.0f);
    const SCurvePoint anchor = p[6];
    // The length of point 5's handle before the move. The move may turn this handle, so that it
    // lies opposite the pointer, but must keep its length.
    const float r = std::hypot(p[5].x - anchor.x, p[5].y - anchor.y);
    EXPECT_EQ(MovePoint(p, 7, anchor.x - 40, anchor.y), 5);
    EXPECT_NEAR(p[5].x, anchor.x + r, 1e-3);
    EXPECT_NEAR(p[5].y, anchor.y, 1e-3);
    EXPECT_EQ(MovePoint(p, 5, anchor.x - 30, anchor.y + 30), 5) << "now on its own side";

    // The pointer comes in widget coordinates and the last argument is the curve's origin there.
    // Point 6 is hit exactly; (200, 10) within the area is far from the line, and -1 says that no
    // point was hit.
    EXPECT_EQ(HitTest(p, 13, QPoint(10 + int(p[6].x), 20 + int(p[6].y)), QPoint(10, 20)), 6);
    EXPECT_EQ(HitTest(p, 13, QPoint(10 + 200, 20 + 10), QPoint(10, 20)), -1);
}

TEST(GammaCurveShape, ApplyOfTheStraightLineRisesLinearly) {
    const CurvePoints p = Fitted(1.0f);
    uint8_t table[kGammaFileBytes];
    // A pattern in every byte shows which entries the call leaves alone: they still read 0x5A5A.
    std::memset(table, 0x5A, sizeof table);
    ApplyCurve(p, kW, kH, 12, table);
    const GammaEntries e = ReadGammaTable(table);
    // 12 bits give 2 ^ 12 - 1 = 4095. One level is then about 16.06, and the tolerance below is
    // half of that plus 1, about 9.
    const double top = 4095;
    EXPECT_EQ(e[0], 0);
    // Worked out from the last point rather than set to 4095, as the fit may leave its y slightly
    // off zero.
    EXPECT_EQ(e[255], uint16_t(top * (1 - p[12].y / kH)));
    for (int k = 1; k < 255; ++k) EXPECT_NEAR(e[size_t(k)], top * k / 255.0, top / 255.0 / 2 + 1) << k;
    for (int i = 256; i < kGammaEntries; ++i) EXPECT_EQ(e[size_t(i)], 0x5A5A) << "green and blue untouched";
    ApplyCurve(p, kW, kH, 16, table);
    EXPECT_EQ(ReadGammaTable(table)[255], 65535);
}

// Draws the same curve with and without the points, so that a difference at a sampled pixel comes
// from that switch alone.
TEST(GammaCurveShape, GuidesAreDottedRedAndDontEditHidesThePoints) {
    const CurvePoints p = Fitted(2.2f);
    const QRect area(10, 10, kW, kH);
    const QImage shown = DrawCurve(QSize(430, 430), area, p, false, Qt::lightGray);
    const QImage plain = DrawCurve(QSize(430, 430), area, p, true, Qt::lightGray);
    // The column of the middle anchor, where its guide runs. Its 75 rows from 15 to 89 must hold
    // both red pixels and background between them.
    const int x = 10 + int(p[6].x);
    int red = 0, grey = 0;
    for (int y = 15; y < 90; ++y) {  // above the curves
        red += shown.pixel(x, y) == 0xFFFF0000;
        grey += shown.pixel(x, y) == 0xFFAAAAAA;
    }
    EXPECT_GT(red, 30) << "the guide";
    EXPECT_GT(grey, 3) << "with gaps";
    const QPoint handle(10 + int(p[4].x), 10 + int(p[4].y));
    EXPECT_EQ(shown.pixel(handle), 0xFFFFFFFF) << "a handle's white dot";
    EXPECT_NE(plain.pixel(handle), 0xFFFFFFFF);
    EXPECT_EQ(plain.pixel(x, 40), 0xFFAAAAAA) << "no guides";
}

using CurveDesigner = DialogTest;

TEST_F(CurveDesigner, DragsMovePointsOnlyPastTheThresholdAndApplyMarksAChange) {
    G().SetGamma(2.2f);
    CurvePoints points{};
    int count = 0;
    // The points stay in the test's own array, which the dialog fits on opening and changes during
    // drags, so moves can be read there directly.
    CGamaCurveEdit dlg(&G(), points, &count);
    ASSERT_EQ(count, 13);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const QPoint origin = dlg.Area().topLeft();
    // The pixel of a point in the dialog; the fraction is cut off, hence the tolerance of one
    // pixel in the checks below.
    auto at = [&](int i) { return origin + QPoint(int(points[size_t(i)].x), int(points[size_t(i)].y)); };

    const CurvePoints kept = points;
    QTest::mousePress(&dlg, Qt::LeftButton, {}, at(6));
    QTest::mouseMove(&dlg, at(6) + QPoint(3, 2));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, at(6) + QPoint(3, 2));
    EXPECT_EQ(points[6].x, kept[6].x) << "within the threshold nothing moves";
    QTest::mousePress(&dlg, Qt::LeftButton, {}, at(0));
    // 40 pixels each way is far past the threshold, so only the rule for point 0 can hold it in
    // place.
    QTest::mouseMove(&dlg, at(0) + QPoint(40, -40));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, at(0) + QPoint(40, -40));
    EXPECT_EQ(points[0].y, kept[0].y) << "point 0 never moves";

    const QPoint from = at(6);
    QTest::mousePress(&dlg, Qt::LeftButton, {}, from);
    // The button stays down from here on. The position is taken from the whole way of the pointer,
    // 20 up, and not from the last move alone.
    QTest::mouseMove(&dlg, from + QPoint(0, -10));
    QTest::mouseMove(&dlg, from + QPoint(0, -20));
    EXPECT_TRUE(dlg.Dragging());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.Dragging()) << "Escape ends the drag";
    EXPECT_NEAR(points[6].y, kept[6].y - 20, 1.0) << "and keeps the move";
    // No release has been sent, yet a further 40 pixels must not move the point once the drag has
    // ended.
    QTest::mouseMove(&dlg, from + QPoint(0, -60));
    EXPECT_NEAR(points[6].y, kept[6].y - 20, 1.0);

    FindControl<QCheckBox>(&dlg, 8021)->click();
    const CurvePoints locked = points;
    QTest::mousePress(&dlg, Qt::LeftButton, {}, at(9));
    QTest::mouseMove(&dlg, at(9) + QPoint(0, -40));
    QTest::mouseRelease(&dlg, Qt::LeftButton, {}, at(9) + QPoint(0, -40));
    EXPECT_EQ(points[9].y, locked[9].y) << "don't edit: presses do nothing";

    m_host.RcvParam().SetModified(0);
    // A copy of the bytes, as the table is changed in place and a view would compare it with
    // itself.
    const QByteArray before(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes);
    FindControl<QPushButton>(&dlg, 8033)->click();
    EXPECT_NE(QByteArray(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes), before);
    EXPECT_EQ(Modified(), 1);
    m_host.RcvParam().SetModified(0);
    // The curve has not changed, so Apply writes equal bytes and must not mark the set.
    FindControl<QPushButton>(&dlg, 8033)->click();
    EXPECT_EQ(Modified(), 0) << "the same table again";
}

// The editor keeps the designer's curve from one opening to the next: a
// straight line fitted in the first one is what the second one applies.
TEST_F(CurveDesigner, TheEditorKeepsTheCurveBetweenOpenings) {
    G().SetGamma(2.2f);
    CGamaModify editor(&G());
    // The designer runs modally inside the click that opens it. The action is therefore queued
    // before that click, runs in the designer's event loop and closes it at the end, or the click
    // would not return.
    auto inDesigner = [](const std::function<void(CGamaCurveEdit*)>& act) {
        QTimer::singleShot(0, [act] {
            auto* d = qobject_cast<CGamaCurveEdit*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            act(d);
            d->close();
        });
    };
    // Fits the exponent 1 in the first opening and closes without Apply, so only the kept points
    // can carry the line over.
    inDesigner([](CGamaCurveEdit* d) {
        Type(d, 8149, "1");
        FindControl<QPushButton>(d, 8025)->click();
    });
    FindControl<QPushButton>(&editor, 8026)->click();
    inDesigner([](CGamaCurveEdit* d) {
        EXPECT_EQ(FindControl<QLineEdit>(d, 8149)->text(), "2.2") << "the exponent is the set's again";
        FindControl<QPushButton>(d, 8033)->click();
    });
    FindControl<QPushButton>(&editor, 8026)->click();
    const GammaEntries e = ReadGammaTable(G().GetGamaTableModified());
    const double top = double((1u << G().GetGrayLevel()) - 1);
    // Level 128 of the line is about 0.50 of the top value, at 2.2 about 0.22, far beyond the
    // tolerance of one level.
    EXPECT_NEAR(e[128], top * 128 / 255.0, top / 255.0 + 1) << "the straight line, not the fit at 2.2";
    // Entry 128 is in row 128 of the single grid but in row 129 of the four-column one, whose rows
    // start at 1.
    EXPECT_EQ(FindControl<CGridCtrl>(&editor, G().IsUseSeparateGamma() ? 8203 : 8200)
                  ->GetItemText(G().IsUseSeparateGamma() ? 129 : 128, 1),
              QString::number(e[128]))
        << "the editor shows what Apply wrote";
}

}  // namespace
}  // namespace lt::screensetup::test
