// The brightness curve editor: the generated curve, the table it samples,
// and the end points dragged with the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <memory>
#include <set>

#include "ltapp/maintenance/BrightCurve.h"
#include "ltapp/maintenance/BrightTableEdit.h"

namespace lt::maintenance {
namespace {

// BrightCurve() hands out one object that the dialog and the tests share, so it goes back to
// defaults on both sides of each test. The dialogs are locals of the test bodies and are gone
// before TearDown, so the table they write on closing is wiped too.
class BrightCurveEdit : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 0;
        // QApplication keeps a reference to argc, which therefore has to be static. The instance
        // is left alive for later tests, since a process can hold only one.
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        BrightCurve() = SBrightCurve{};
    }
    void TearDown() override { BrightCurve() = SBrightCurve{}; }

    // A mouse event at a point of the drawing area, as the dialog gets it.
    static void Mouse(CBrightTableEdit& d, QEvent::Type type, QPointF inArea, Qt::MouseButton button,
                      Qt::MouseButtons held) {
        // Curve points count from the corner of the drawing area, while the widget expects its own
        // coordinates. sendEvent delivers before it returns, so the state can be checked on the
        // next line.
        const QPointF at = inArea + QPointF(d.Area().topLeft());
        QMouseEvent e(type, at, d.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&d, &e);
    }
    static QPointF Point(int i) {
        const SCurvePoint& p = BrightCurve().points[size_t(i)];
        return {p.x, p.y};
    }
};

TEST_F(BrightCurveEdit, TheFirstOpeningDrawsTheLineFrom15To85Percent) {
    CBrightTableEdit dialog;
    const SBrightCurve& c = BrightCurve();
    ASSERT_EQ(c.count, 49);
    const float w = float(dialog.Area().width()), h = float(dialog.Area().height());
    ASSERT_GT(w, 0);
    for (int i = 0; i < 49; i += 3) {
        SCOPED_TRACE(i);
        const SCurvePoint& p = c.points[size_t(i)];
        // Every third point lies on a sixteenth of the width. For i = 24 that is x = w * 8 / 16,
        // the level is 0.15 + 0.7 * 0.5 = 0.5, and y is half the height. Screen y grows downwards,
        // hence the 1 - level.
        EXPECT_NEAR(p.x, w * float(i / 3) / 16, 1e-3f);
        EXPECT_NEAR(p.y, (1 - (0.15f + 0.7f * p.x / w)) * h, 1e-3f);
    }
    EXPECT_FLOAT_EQ(c.points[0].y, 0.85f * h);

    // The end points' levels in red beside them.
    const QImage shown = dialog.grab().toImage();
    ASSERT_FALSE(shown.isNull());
    auto redIn = [&](QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QRgb px = shown.pixel(x, y);
                n += qRed(px) > 150 && qGreen(px) < 80 && qBlue(px) < 80;
            }
        return n;
    };
    const QPoint o = dialog.Area().topLeft();
    // Each box is 33 pixels wide and 15 high, centred on its end point's height and 12 pixels in
    // from the side: the right one starts at w - 45 and ends 12 short of w.
    EXPECT_GT(redIn(QRect(o.x() + 12, o.y() + int(c.points[0].y) - 8, 33, 15)), 5);
    EXPECT_GT(redIn(QRect(o.x() + int(w) - 45, o.y() + int(c.points[48].y) - 8, 33, 15)), 5);
    // The curve itself is green.
    const QRgb mid = shown.pixel(o + QPoint(int(w / 2), int(c.points[24].y)));
    EXPECT_GT(qGreen(mid), 150);
    EXPECT_LT(qRed(mid), 100);
}

TEST_F(BrightCurveEdit, ClosingSamplesTheTable) {
    struct SCase {
        const char* name;
        uint8_t low, high;
        int level;
    };
    for (const SCase c : {SCase{"defaults", 153, 255, 1}, SCase{"level 2", 153, 255, 2},
                          SCase{"range upside down", 200, 100, 1}}) {
        SCOPED_TRACE(c.name);
        BrightCurve() = SBrightCurve{};
        BrightCurve().rangeLow = c.low;
        BrightCurve().rangeHigh = c.high;
        BrightCurve().sensitivity = c.level;
        { CBrightTableEdit dialog; }
        // The dialog was destroyed at the end of its own block, so this is the table that closing
        // left.
        const auto& t = BrightCurve().table;
        if (c.low > c.high) {
            for (int i = 0; i < 128; ++i) EXPECT_EQ(t[size_t(i)], 208) << i;
            continue;
        }
        // The table falls where the curve rises: 0.85 * 255 = 216.75 gives 217 at the front, 0.15
        // * 255 = 38.25 gives 38 at the end. The flat part agrees with the low bound, 153 * 127 /
        // 255 = 76.2.
        for (int i = 0; i <= 76; ++i) EXPECT_EQ(t[size_t(i)], 217) << i;
        EXPECT_EQ(t[127], 38);
        for (int i = 77; i <= 127; ++i) EXPECT_LE(t[size_t(i)], t[size_t(i - 1)]) << i;
        if (c.level == 2) {
            const std::set<int> allowed = {63, 127, 191, 217};
            // Level 2 leaves only a few steps between the ends. Entry 127 stays out of the loop
            // because it holds 38, which is not in the set.
            for (int i = 76; i <= 126; ++i)
                EXPECT_TRUE(allowed.count(t[size_t(i)])) << i << " " << int(t[size_t(i)]);
        }
    }
}

TEST_F(BrightCurveEdit, ModeThreeRisesVerticallyAtAmbientZero) {
    CBrightTableEdit dialog;
    dialog.SetExponent(kCurveExponents[3]);
    // Point 1 shares the x of point 0 and sits more than a pixel higher, so the curve leaves its
    // start straight up.
    EXPECT_NEAR(Point(1).x(), Point(0).x(), 1e-4);
    EXPECT_LT(Point(1).y(), Point(0).y() - 1);
    // The start and end levels stay.
    EXPECT_NEAR(Point(0).y(), 0.85 * dialog.Area().height(), 1e-3);
    EXPECT_NEAR(Point(48).y(), 0.15 * dialog.Area().height(), 1e-3);
}

TEST_F(BrightCurveEdit, DraggingTheEndPoint) {
    CBrightTableEdit dialog;
    // Point returns a copy, so end keeps the position from before the drag while the shared curve
    // changes.
    const QPointF end = Point(48);
    EXPECT_EQ(dialog.HitTest((end + QPointF(dialog.Area().topLeft())).toPoint()), 48);
    Mouse(dialog, QEvent::MouseButtonPress, end, Qt::LeftButton, Qt::LeftButton);
    // Within 15 squared pixels of the press nothing moves.
    Mouse(dialog, QEvent::MouseMove, end + QPointF(-3, 2), Qt::NoButton, Qt::LeftButton);
    // The move was 3 * 3 + 2 * 2 = 13 squared pixels, under the threshold.
    EXPECT_FLOAT_EQ(BrightCurve().endLevel, 0.85f);
    // Half-way down: the level follows, the point stays at the right edge.
    const float h = float(dialog.Area().height());
    // The 30 pixels to the left must be ignored; only the height counts, and 1 - 0.5 gives the
    // level 0.5.
    Mouse(dialog, QEvent::MouseMove, QPointF(end.x() - 30, 0.5 * h), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(BrightCurve().endLevel, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(Point(48).x(), end.x());
    // Below the start point: it stops at the start point's height.
    Mouse(dialog, QEvent::MouseMove, QPointF(end.x(), h + 40), Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(BrightCurve().endLevel, BrightCurve().startLevel);
    EXPECT_FLOAT_EQ(Point(48).y(), Point(0).y());
    Mouse(dialog, QEvent::MouseButtonRelease, QPointF(end.x(), h + 40), Qt::LeftButton, Qt::NoButton);
    // Released: moves change nothing.
    Mouse(dialog, QEvent::MouseMove, QPointF(end.x(), 0), Qt::NoButton, Qt::NoButton);
    EXPECT_FLOAT_EQ(BrightCurve().endLevel, BrightCurve().startLevel);

    // A press off the end points drags nothing.
    Mouse(dialog, QEvent::MouseButtonPress, Point(24), Qt::LeftButton, Qt::LeftButton);
    Mouse(dialog, QEvent::MouseMove, QPointF(0, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FLOAT_EQ(BrightCurve().startLevel, 0.15f);
}

TEST_F(BrightCurveEdit, AZeroSizedAreaLeavesCurveAndTable) {
    SBrightCurve& c = BrightCurve();
    GenerateCurve(c, 400, 300);
    ComputeTable(c, 400, 300);
    // A copy, not a reference: c goes on changing below.
    const SBrightCurve before = c;
    // With another exponent a regenerated curve would bend away from the saved one, so equal
    // heights prove that the calls did nothing. The new rangeLow does the same for the table.
    c.exponent = 2.2f;
    GenerateCurve(c, 0, 300);
    GenerateCurve(c, 400, 0);
    c.rangeLow = 0;
    ComputeTable(c, 0, 300);
    ComputeTable(c, 400, 0);
    for (int i = 0; i < 49; ++i) EXPECT_EQ(c.points[size_t(i)].y, before.points[size_t(i)].y) << i;
    EXPECT_EQ(c.table, before.table);
}

}  // namespace
}  // namespace lt::maintenance
