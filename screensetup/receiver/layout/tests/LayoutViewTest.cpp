/*
 * Checks the drawing area of the layout page: the mapping from card positions to pixels, painted
 * colours, hit testing, selection by mouse and keys, and scrolling. Grid() and Free() set up the
 * two layout styles, each with the view origin that suits it, and then update the view. Tests act
 * through clicks, arrow keys or scroll bars and look at the layout's selection, at rendered pixels
 * and at the notices the page receives. Updating the view clears the selection, so cards are
 * selected after the setup.
 */
#include <QScrollBar>
#include <QTest>

#include "CanvasFixture.h"
#include "RcvLayoutWnd.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup::test {
namespace {

class LayoutViewTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // Keeps the parameter of each selection notice, so a test can tell both that the page was
        // told and with which value.
        MessageBus::Listen(&m_page, [this](uint32_t message, uintptr_t wParam, intptr_t) {
            if (message == kMsgLayoutSelChanged) m_notices.push_back(int(wParam));
            return intptr_t(0);
        });
    }
    // A 3 x 2 grid, every card initialised, the first row's middle card empty.
    void Grid() {
        m_layout.SetSimpleStyle(true);
        m_layout.ChangeColRowCount(3, 2);
        for (int n = 0; n < 6; ++n) m_layout.InitRcv(n, 64, 64);
        SRcvRegionEx empty;
        empty.region.flags = SRcvRegionData::kNoUse;
        empty.mask = SRcvRegionEx::kMaskNoUse;
        m_layout.SelectNone();
        m_layout.SelectRcvRegion(1, 1);
        m_layout.SetSelectedRcvRegionInfo(empty, 0);
        // An origin of minus the header size moves cell 0 right of and below the headers: at zoom
        // 1 it starts at pixel (30, 30).
        m_canvas->SetOrigin({-kHeaderSize, -kHeaderSize});
        // Card 1 is still selected from being made empty; this call clears that as well.
        m_canvas->UpdateView();
    }
    // Free cards at the given rectangles, numbered in order.
    void Free(std::initializer_list<QRect> cards) {
        m_layout.SetSimpleStyle(false);
        m_layout.ChangeTotalCount(int(cards.size()));
        int n = 0;
        for (const QRect& r : cards) {
            // Starts from the card's present data, so fields not set below keep their values. The
            // initialised flag replaces all the others, so no card is empty.
            SRcvRegionData d = *m_layout.GetRcvRegion(n);
            d.x = int16_t(r.x()), d.y = int16_t(r.y()), d.width = int16_t(r.width()),
            d.height = int16_t(r.height());
            d.cardIndex = int16_t(n);
            d.flags = SRcvRegionData::kInited;
            m_layout.SetRcvRegionRaw(n++, d);
        }
        // Free cards have no headers to leave room for, so world and pixel positions agree at zoom
        // 1.
        m_canvas->SetOrigin({0, 0});
        m_canvas->UpdateView();
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(m_canvas, Qt::LeftButton, mods, at);
    }
    std::vector<int> Selected() const {
        std::vector<int> out;
        for (int n = 0; n < m_layout.GetTotalCount(); ++n)
            if (m_layout.IsRcvRegionSelected(n)) out.push_back(n);
        return out;
    }
    // Paints the whole canvas for one pixel; tests that look at several render once and keep the
    // image.
    QRgb At(QPoint p) { return m_canvas->Render().pixel(p); }

    std::vector<int> m_notices;
};

TEST_F(LayoutViewTest, WorldToScreenRoundsHalfAwayFromZero) {
    // The origin is subtracted before scaling: in the last case (10 - 5) * 2 = 10. At scale 0.5, x
    // = 3 gives 1.5 and becomes 2, while -3 gives -1.5 and becomes -2; a width of 5 becomes 3.
    struct Case {
        QRectF world;
        float scale;
        QPointF origin;
        QRect pixels;
    } cases[] = {{{3, -3, 5, 1}, 0.5f, {0, 0}, {2, -2, 3, 1}},
                 {{-3, 3, 1, 7}, 0.5f, {0, 0}, {-2, 2, 1, 4}},
                 {{0, 0, 80, 64}, 1.0f, {-30, -30}, {30, 30, 80, 64}},
                 {{10, 10, 10, 10}, 2.0f, {5, 0}, {10, 20, 20, 20}}};
    for (const Case& c : cases) {
        SViewMap view;
        view.scale = c.scale;
        view.origin = c.origin;
        EXPECT_EQ(WorldToScreen(c.world, view), c.pixels) << c.world.x() << " at " << c.scale;
    }
}

TEST_F(LayoutViewTest, GridCellsAndHeadersPaintTheirColours) {
    Grid();
    m_layout.SetXOffset(200);
    m_layout.SetYOffset(100);  // the headers stay at -30 whatever the offsets
    QImage image = m_canvas->Render();
    EXPECT_EQ(image.pixel(390, 290), 0xFFA0A0A0u) << "background";
    // Card 0 covers x 30 to 110 and y 30 to 94. The point is just inside its lower left corner,
    // off the border and the centre; x = 113 is the same spot in card 1.
    EXPECT_EQ(image.pixel(33, 90), 0xFFB020B0u) << "used card";
    EXPECT_EQ(image.pixel(113, 90), 0xFF6060A0u) << "empty card";
    EXPECT_EQ(image.pixel(33, 30), 0xFFFFFF00u) << "yellow border";
    EXPECT_EQ(image.pixel(15, 15), 0xFFA2A095u) << "corner";
    EXPECT_EQ(image.pixel(40, 20), 0xFFA2A095u) << "column header";
    EXPECT_EQ(image.pixel(10, 40), 0xFFA2A095u) << "row header";
    EXPECT_EQ(image.pixel(30 + 240 + 10, 15), 0xFFA0A0A0u) << "no header beyond the last column";
    // The empty card's red mark at its centre.
    EXPECT_EQ(qRed(image.pixel(150, 62 - 10)) > 200 && qGreen(image.pixel(150, 52)) < 80, true);

    m_layout.SelectRcvRegion(0, 1);
    m_layout.SelectRcvRegion(1, 1);
    image = m_canvas->Render();
    EXPECT_EQ(image.pixel(33, 90), 0xFFFF00FFu) << "selected used card";
    EXPECT_EQ(image.pixel(113, 90), 0xFF2020E0u) << "selected empty card";
    EXPECT_EQ(image.pixel(33, 30), 0xFFFFFF00u) << "the grid keeps yellow borders when selected";

    SRcvRegionData uninit = *m_layout.GetRcvRegion(3);
    uninit.flags = 0;
    // Without the initialised flag a card is painted like an empty one. Card 3 starts at y = 94,
    // so (33, 150) lies inside it.
    m_layout.SetRcvRegionRaw(3, uninit);
    EXPECT_EQ(At({33, 150}), 0xFF6060A0u) << "uninitialised card";
}

TEST_F(LayoutViewTest, HeaderClicksSelectColumnsRowsAndAll) {
    Grid();
    // The corner selects all cards. With the header of 30 removed, x = 120 is 90 and so column 1,
    // and y = 100 is 70 and so row 1. The columns end at pixel 270 and the rows at 158, so the
    // last two points hit no header cell and select nothing.
    struct Case {
        QPoint at;
        std::vector<int> selected;
    } cases[] = {{{15, 15}, {0, 1, 2, 3, 4, 5}},
                 {{120, 15}, {1, 4}},
                 {{15, 100}, {3, 4, 5}},
                 {{280, 15}, {}},
                 {{15, 200}, {}}};
    for (const Case& c : cases) {
        m_layout.SelectNone();
        Click(c.at);
        EXPECT_EQ(Selected(), c.selected) << c.at.x() << "," << c.at.y();
    }
    EXPECT_TRUE(m_notices.empty()) << "header clicks do not tell the page";

    uint16_t col = 0, row = 0;
    Click({120, 15});
    m_layout.GetLastSelColRow(col, row);
    EXPECT_EQ(col, 1);
}

TEST_F(LayoutViewTest, CardClicksPreferSelectedAndReachTheCorners) {
    // The small third card holds the bound, and so the view, at 0.
    Free({{20, 20, 100, 100}, {70, 70, 100, 100}, {0, 0, 5, 5}});
    m_layout.SelectRcvRegion(0, 1);
    Click({95, 95});  // the overlap
    EXPECT_EQ(Selected(), std::vector<int>{0});
    ASSERT_EQ(m_notices, std::vector<int>{1});

    // A card can be hit slightly outside its edges: card 0 starts at 20 and is reached from 16 but
    // not from 15, and card 1 ends at 170 and is reached up to 173. With nothing selected, the
    // overlap goes to card 1.
    struct Case {
        QPoint at;
        int hit;
    } cases[] = {{{16, 16}, 0},    {{15, 15}, -1}, {{173, 173}, 1},
                 {{174, 174}, -1}, {{173, 90}, 1}, {{95, 95}, 1}};
    m_layout.SelectNone();
    for (const Case& c : cases)
        EXPECT_EQ(HitTestCard(m_layout, c.at, m_canvas->View()), c.hit) << c.at.x() << "," << c.at.y();

    // Ctrl toggles one card in the free style.
    m_layout.SelectNone();
    Click({30, 30});
    Click({160, 160}, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    // A second Ctrl+click on a selected card takes out that card and leaves the other.
    Click({30, 30}, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{1});

    // In the grid Ctrl+click is a plain click.
    Grid();
    Click({40, 40});
    // The point lies in card 2, which replaces card 0 in the selection instead of joining it.
    Click({200, 40}, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

TEST_F(LayoutViewTest, CardTextsAndBordersFollowTheSize) {
    const QStringList labels = {"No", "X", "Y", "W", "H"};
    SRcvRegionData d;
    d.cardIndex = 4, d.x = 7, d.y = 8, d.width = 300, d.height = 200;
    // Texts depend on the painted size. Up to 48 pixels of width there is only the number; from 49
    // its label is added. Width and height need more than 48 pixels of height, and the position
    // needs 96 as well as the free style. The shown number is one above the stored one, so 4
    // appears as 5.
    struct Case {
        int w, h;
        bool complex;
        QStringList lines;
    } cases[] = {
        {48, 200, true, {"5"}},
        {49, 48, true, {"No:5"}},
        {49, 95, true, {"No: 5", "W: 300", "H: 200"}},
        {49, 96, true, {"No: 5", "X: 7", "Y: 8", "W: 300", "H: 200"}},
        {80, 96, false, {"No: 5", "W: 300", "H: 200"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardLines(d, c.w, c.h, c.complex, labels), c.lines) << c.w << "x" << c.h;

    Free({{0, 0, 100, 100}, {200, 0, 100, 100}});
    m_layout.SelectRcvRegion(1, 1);
    const QImage image = m_canvas->Render();
    // Both points lie on the top edge of a card, the first unselected and the second selected.
    EXPECT_EQ(image.pixel(50, 0), 0xFFFFFF00u);
    EXPECT_EQ(image.pixel(250, 0), 0xFFFF0000u) << "a selected free card has a red border";
    EXPECT_EQ(image.pixel(250, 90), 0xFFA0A0A0u) << "free cards are not filled";
}

TEST_F(LayoutViewTest, ArrowKeysStopAtTheEnds) {
    Grid();
    m_layout.SelectRcvRegion(2, 1);
    // Moving right does not wrap to card 3 in the next row, and a key that moves nothing sends no
    // notice. Down adds a whole row, from 2 to 5.
    m_canvas->HandleArrow(Qt::Key_Right);
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "last card of the row";
    EXPECT_TRUE(m_notices.empty());
    m_canvas->HandleArrow(Qt::Key_Down);
    EXPECT_EQ(Selected(), std::vector<int>{5});
    m_canvas->HandleArrow(Qt::Key_Left);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(m_notices, (std::vector<int>{1, 1}));

    m_notices.clear();
    // Free cards are stepped through by number, not by place: Right on card 2 does nothing
    // although card 1 lies further right, and Up leads to card 1.
    Free({{0, 0, 50, 50}, {400, 0, 50, 50}, {100, 0, 50, 50}});
    m_layout.SelectRcvRegion(2, 1);
    m_canvas->HandleArrow(Qt::Key_Right);
    EXPECT_EQ(Selected(), std::vector<int>{2}) << "the highest number";
    m_canvas->HandleArrow(Qt::Key_Up);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(m_notices, std::vector<int>{0});
    // Card 1 begins at 400, just where the canvas of 400 pixels ends, so it can be seen only after
    // scrolling.
    EXPECT_GT(m_canvas->HorizontalBar()->value(), 0) << "card 1 at 400 is scrolled into view";
    const QRect shown = m_canvas->WorldToScreen(CardWorldRect(m_layout, 1));
    EXPECT_LE(shown.right(), m_canvas->ClientSize().width());

    // More selected than one: arrows do nothing.
    m_layout.SelectRcvRegion(0, 1);
    m_canvas->HandleArrow(Qt::Key_Left);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
}

TEST_F(LayoutViewTest, ViewShowsBarsOnlyForWiderContent) {
    // 100 x 100 fits the canvas of 400 x 300, so neither bar is needed.
    Free({{0, 0, 100, 100}});
    EXPECT_FALSE(m_canvas->HorizontalBar()->isVisibleTo(m_canvas));
    EXPECT_FALSE(m_canvas->VerticalBar()->isVisibleTo(m_canvas));

    Free({{0, 0, 2000, 100}, {0, 0, 10, 10}});
    m_layout.SelectRcvRegion(0, 1);
    m_canvas->UpdateView();
    EXPECT_TRUE(Selected().empty()) << "the bound query clears the selection";
    QScrollBar* h = m_canvas->HorizontalBar();
    EXPECT_TRUE(h->isVisibleTo(m_canvas));
    EXPECT_FALSE(m_canvas->VerticalBar()->isVisibleTo(m_canvas));
    // A scroll bar's maximum is the last start position, so adding the visible page gives the full
    // length of the content.
    EXPECT_EQ(h->maximum() + h->pageStep(), 2000);
    // Moving the bar shifts the view: world position 1000 lands at pixel 0.
    h->setValue(1000);
    EXPECT_EQ(m_canvas->WorldToScreen(QRectF(1000, 0, 1, 1)).x(), 0);

    // SetZoom() only stores the factor; UpdateView() has to follow for the bars to take the new
    // range, 2000 * 0.5 = 1000.
    m_canvas->SetZoom(0.5f);
    m_canvas->UpdateView();
    EXPECT_EQ(h->maximum() + h->pageStep(), 1000) << "half the content at zoom 0.5";
}

TEST_F(LayoutViewTest, GridScrollsByItsCellsWhateverTheCardSizes) {
    // Ten columns of 512-pixel cards: the grid shows cells of a fixed size, so the range is
    // the header plus ten cells, not the cards' real width.
    m_layout.SetSimpleStyle(true);
    m_layout.ChangeColRowCount(10, 2);
    // Laid end to end the cards would be 5120 pixels wide, far more than the 830 expected below.
    for (int n = 0; n < 20; ++n) m_layout.InitRcv(n, 512, 256);
    m_canvas->SetOrigin({-kHeaderSize, -kHeaderSize});
    m_canvas->UpdateView();
    QScrollBar* h = m_canvas->HorizontalBar();
    ASSERT_TRUE(h->isVisibleTo(m_canvas));
    EXPECT_FALSE(m_canvas->VerticalBar()->isVisibleTo(m_canvas)) << "two rows fit";
    EXPECT_EQ(h->maximum() + h->pageStep(), kHeaderSize + 10 * 80);
    // Position 0 belongs to an origin of -30, so the header counts as part of the scrolled range.
    EXPECT_EQ(h->value(), 0);
    h->setValue(h->maximum());
    // Column 9 is the last of ten and starts at 720. With the bar at its end, nothing is left over
    // beyond that column.
    const QRect last = m_canvas->WorldToScreen(QRectF(9 * 80, 0, 80, 64));
    EXPECT_EQ(last.x() + last.width(), h->pageStep()) << "the last column ends at the right edge";
}

}  // namespace
}  // namespace lt::screensetup::test
