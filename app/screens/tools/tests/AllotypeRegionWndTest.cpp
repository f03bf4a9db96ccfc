/*
 * Checks the editing window's geometry, selection, panning and painting by sending it pointer
 * events and reading back the region and the rendered image. The fixture owns the region and the
 * window, and records each selection message as a (wParam, lParam) pair in m_sent. Pointer
 * positions are client pixels while the region holds program pixels, so the tests convert with
 * ToView at the current zoom. Create claims the process's one editing window, which is freed when
 * the fixture destroys m_wnd.
 */
#include "ltapp/screentools/AllotypeRegionWnd.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"

namespace lt::screentools {
namespace {

// A 64 x 32 program in a 200 x 100 window: at zoom 1 program (0, 0) lies at
// client (68, 34).
class AllotypeRegionWndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "AllotypeRegionWndTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        m_wnd.resize(200, 100);
        ASSERT_TRUE(m_wnd.Create(&m_region, 64, 32, &m_owner));
        lt::MessageBus::Listen(&m_owner, [this](uint32_t m, uintptr_t w, intptr_t l) {
            if (m == kMsgRegionSelection) m_sent.push_back({w, l});
            return intptr_t(0);
        });
    }
    // The callback writes to m_sent, so it has to go before the fixture's members do.
    void TearDown() override { lt::MessageBus::Forget(&m_owner); }
    void Add(int l, int t, int r, int b) { m_region.AddSubRect(new RECT{l, t, r, b}); }
    // Press at a client point, move by (dx, dy), release.
    void Drag(QPoint from, int dx, int dy) {
        QTest::mousePress(&m_wnd, Qt::LeftButton, {}, from);
        QTest::mouseMove(&m_wnd, from + QPoint(dx, dy));
        QTest::mouseRelease(&m_wnd, Qt::LeftButton, {}, from + QPoint(dx, dy));
    }
    RECT Sub(int i) const { return *m_region.GetSubRect(i); }

    CAllotypeRegion m_region;
    QObject m_owner;
    // Stands after the region and the owner, so it is destroyed before the objects it points to.
    CAllotypeRegionWnd m_wnd;
    std::vector<std::pair<uintptr_t, intptr_t>> m_sent;
};

TEST_F(AllotypeRegionWndTest, DragsAndResizesInProgramPixels) {
    struct Case {
        const char* name;
        float zoom;
        RECT start;
        QPoint press;  // program pixels from the rectangle's left top
        int dx, dy;
        RECT want;
    };
    // First case: a 50 wide rectangle in a 64 wide program can move 14 at most, so 40 is cut to
    // 14. Second: 3 and 1 pointer pixels at zoom 0.5 become 6 and 2 program pixels. Third: the
    // press is on the middle of the right edge, which goes from 30 to 15; that is left of 20, so
    // the result runs from 15 to 20.
    const Case cases[] = {
        {"stops at the right edge", 1.0f, {0, 0, 50, 10}, {20, 5}, 40, 0, {14, 0, 64, 10}},
        {"pointer pixels over the zoom", 0.5f, {0, 0, 40, 20}, {}, 3, 1, {6, 2, 46, 22}},
        {"a resize across the left edge swaps", 1.0f, {20, 4, 30, 14}, {10, 5}, -15, 0, {15, 4, 20, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_region.Clear();
        // Clear works on the region alone, so the window is told separately; otherwise its index
        // from the previous case would remain.
        m_wnd.DropSelection();
        m_wnd.SetZoom(c.zoom);
        Add(c.start.left, c.start.top, c.start.right, c.start.bottom);
        // Taken after SetZoom, because the view rectangle depends on the zoom.
        const QRect v = m_wnd.ToView(c.start);
        // The press offset is in program pixels and fits client pixels at zoom 1 alone; at a
        // smaller zoom the centre is used, which is inside the rectangle and off its edges.
        const QPoint at = c.zoom < 1.0f ? v.center() : v.topLeft() + c.press;
        Drag(at, c.dx, c.dy);
        EXPECT_EQ(m_wnd.Selection(), 0);
        EXPECT_EQ(Sub(0), c.want);
        m_wnd.SetZoom(1.0f);
    }
    EXPECT_EQ(m_sent.back(), (std::pair<uintptr_t, intptr_t>{1, 0}));
}

TEST_F(AllotypeRegionWndTest, GripOfAnEarlierRectangleWinsOverTheInsideOfALaterOne) {
    Add(0, 0, 20, 10);
    Add(10, 0, 40, 20);
    // Grip 3 of the first (its bottom-right corner) lies inside the second.
    const QPoint corner = m_wnd.ToView(Sub(0)).topLeft() + QPoint(20, 10);
    const auto [index, hit] = m_wnd.HitTest(corner);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(hit.grip, 3);
    // Program point (35, 15) is inside the second rectangle and 5 pixels from its right and bottom
    // edges, clear of the grips.
    const auto [inner, innerHit] = m_wnd.HitTest(m_wnd.ToView(Sub(1)).topLeft() + QPoint(25, 15));
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(innerHit.inside);
    // Client (1, 1) is outside the program area, so nothing is hit.
    EXPECT_EQ(m_wnd.HitTest(QPoint(1, 1)).first, -1);
}

TEST_F(AllotypeRegionWndTest, AddDeleteClearAndASelectionTheRegionLost) {
    m_wnd.AddSubRect();
    m_wnd.AddSubRect();
    // A new rectangle starts at the origin with 50 by 30 even when another already lies there.
    EXPECT_EQ(Sub(1), (RECT{0, 0, 50, 30}));
    EXPECT_EQ(m_wnd.Selection(), 1);
    EXPECT_EQ(m_sent.back(), (std::pair<uintptr_t, intptr_t>{1, 1}));
    m_wnd.DeleteSubRect();
    EXPECT_EQ(m_region.GetSubRectCount(), 1);
    EXPECT_EQ(m_wnd.Selection(), -1);
    EXPECT_EQ(m_sent.back(), (std::pair<uintptr_t, intptr_t>{0, -1}));
    m_wnd.DeleteSubRect();  // nothing selected: nothing deleted
    EXPECT_EQ(m_region.GetSubRectCount(), 1);
    // Selected first, so that clearing has a selection to drop.
    m_wnd.Select(0);
    m_wnd.ClearSubRects();
    EXPECT_EQ(m_region.GetSubRectCount(), 0);
    EXPECT_EQ(m_wnd.Selection(), -1);
    // A drag on the stale place selects nothing and moves nothing.
    Drag(QPoint(80, 40), 10, 0);
    EXPECT_EQ(m_wnd.Selection(), -1);
    EXPECT_EQ(m_wnd.Pan(), QPoint(10, 0)) << "an empty spot pans the view";
}

TEST_F(AllotypeRegionWndTest, ZoomScalesThePan) {
    // The press at client (2, 2) is off the program area, so the drag pans.
    Drag(QPoint(2, 2), 30, -20);
    ASSERT_EQ(m_wnd.Pan(), QPoint(30, -20));
    m_wnd.SetZoom(2.0f);
    // Pan is held in program pixels and changes inversely to the zoom, so the shift on the screen
    // stays at 30 pixels: 30 / 2 = 15, then 30 / 0.5 = 60 and 30 / 0.1 = 300.
    EXPECT_EQ(m_wnd.Pan(), QPoint(15, -10));
    m_wnd.SetZoom(0.5f);
    EXPECT_EQ(m_wnd.Pan(), QPoint(60, -40));
    // At zoom 0.1 one pointer pixel is ten program pixels.
    m_wnd.SetZoom(0.1f);
    EXPECT_EQ(m_wnd.Pan(), QPoint(300, -200));
    Drag(QPoint(2, 2), 1, 0);
    EXPECT_EQ(m_wnd.Pan(), QPoint(310, -200));
}

TEST_F(AllotypeRegionWndTest, PaintsValidAndHoleRegions) {
    Add(0, 0, 10, 10);
    Add(20, 10, 40, 30);
    m_wnd.Select(1);
    // With the flag at 1 the rectangles are the translucent part and the rest is opaque black;
    // with 0 the two change places.
    for (int valid : {1, 0}) {
        SCOPED_TRACE(valid);
        m_region.SetRectsValid(valid);
        const QImage image = m_wnd.Render();
        // A point outside the program area shows the window's background.
        EXPECT_EQ(image.pixel(1, 1), 0xFF000016u);
        const QRect program = m_wnd.ToView(RECT{0, 0, 64, 32});
        // Program point (50, 5) is in neither rectangle, while (5, 5) is in the middle of the
        // first, away from its outline.
        const QPoint area = program.topLeft() + QPoint(50, 5);
        const QPoint first = program.topLeft() + QPoint(5, 5);
        EXPECT_EQ(image.pixel(program.topLeft() + QPoint(50, 0)), 0xFF00FFFFu) << "cyan outline";
        // The right edge of 10 is exclusive, so column 9 is the last one and carries the outline.
        EXPECT_EQ(image.pixel(program.topLeft() + QPoint(9, 5)), 0xFFFF0000u) << "red outline";
        const QRgb opaque = 0xFF000000u;
        // Translucent white over black or over the 0x88 white.
        const QRgb overOpaque = QColor(0x88, 0x88, 0x88).rgba();
        if (valid) {
            EXPECT_EQ(image.pixel(area), opaque);
            EXPECT_EQ(image.pixel(first), overOpaque);
        } else {
            EXPECT_NE(image.pixel(area), opaque);
            EXPECT_EQ(image.pixel(first), opaque);
        }
        const QRect sel = m_wnd.ToView(Sub(1));
        // The grip reaches outside the rectangle, at least 3 pixels up and left of its corner.
        EXPECT_EQ(image.pixel(sel.topLeft() + QPoint(-3, -3)), 0xFFFFFFFFu) << "a grip";
        // The selected rectangle has the same fill as the unselected one.
        EXPECT_EQ(image.pixel(sel.center() + QPoint(0, 4)), valid ? overOpaque : opaque);
    }
}

TEST_F(AllotypeRegionWndTest, OnlyOneEditingWindowAtATime) {
    CAllotypeRegion other;
    CAllotypeRegionWnd second;
    // The fixture's window is already created, so the second one is refused in spite of its own
    // valid region.
    EXPECT_FALSE(second.Create(&other, 10, 10, nullptr));
}

}  // namespace
}  // namespace lt::screentools
