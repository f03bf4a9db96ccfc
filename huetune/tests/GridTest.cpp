// The coefficient grid offscreen: scroll ranges, selections by drag, header
// and Shift-click, the in-place edit, the context menu and the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <vector>

#include "dialogs/HueTuneWnd.h"
#include "zk4common/MessageBus.h"

namespace lt::huetune::test {
namespace {

constexpr int kCellW = 38, kCellH = 20;

// Holds one grid under a parent window and records the messages the grid sends there. Tests call
// Make first, since At, Drag and the picture checks all read the grid it creates.
class Grid : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 0;
        if (!QApplication::instance()) new QApplication(argc, nullptr);
    }
    void SetUp() override {
        // Only the message number is kept; both parameters are dropped.
        lt::MessageBus::Listen(&m_parent, [this](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
            sent.push_back(message);
            return 0;
        });
    }
    // A grid of map cells in a 400 x 300 window.
    CHueTuneWnd& Make(int columns, int rows, int width = 400, int height = 300) {
        // A second Make deletes the grid before it, so references and picture pointers from the
        // earlier one must not be used afterwards.
        m_grid = std::make_unique<CHueTuneWnd>(&m_parent);
        m_grid->Create(kCellW, kCellH, width, height, columns, rows);
        m_parent.resize(width, height);
        m_parent.show();
        m_grid->show();
        return *m_grid;
    }
    // The window point at the middle of cell (column, row), 1-based; row or
    // column 0 is the header.
    QPoint At(int column, int row) const {
        // Cells move with the scroll position while headers stay put. With a start of 10, column
        // 12 has its middle at (12 - 10) * 38 + 19 = 95; column 0 stays at 19.
        const CHueTuneData& d = m_grid->Data();
        return QPoint((column - (column ? d.GetStartX() : 0)) * kCellW + kCellW / 2,
                      (row - (row ? d.GetStartY() : 0)) * kCellH + kCellH / 2);
    }
    static bool Same(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    void Drag(const QPoint& from, const QPoint& to) {
        QTest::mousePress(m_grid.get(), Qt::LeftButton, Qt::NoModifier, from);
        // A move names no changed button but lists the left one as held, which is what makes it
        // part of a drag.
        QMouseEvent move(QEvent::MouseMove, to, m_grid->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_grid.get(), &move);
        QTest::mouseRelease(m_grid.get(), Qt::LeftButton, Qt::NoModifier, to);
    }
    int Count(uint32_t message) const { return int(std::count(sent.begin(), sent.end(), message)); }

    // Declared before the grid and so destroyed after it: the grid has left its parent by the time
    // the parent deletes its children.
    QWidget m_parent;
    std::unique_ptr<CHueTuneWnd> m_grid;
    std::vector<uint32_t> sent;
};

TEST_F(Grid, ScrollRangesFollowTheMapAndTheView) {
    // With headers this needs 4 * 38 = 152 by 3 * 20 = 60 pixels, well inside 400 x 300, so
    // neither bar is needed.
    CHueTuneWnd& narrow = Make(3, 2);
    EXPECT_FALSE(narrow.HorizontalBar()->isVisible());
    EXPECT_FALSE(narrow.VerticalBar()->isVisible());
    EXPECT_EQ(narrow.Data().GetStartX(), 0);
    EXPECT_EQ(narrow.Data().GetStartY(), 0);

    CHueTuneWnd& big = Make(100, 100);
    ASSERT_TRUE(big.VerticalBar()->isVisible());
    ASSERT_TRUE(big.HorizontalBar()->isVisible());
    ASSERT_GT(big.VisibleRows(), 0);
    EXPECT_EQ(big.VerticalBar()->minimum(), 0);
    EXPECT_EQ(big.VerticalBar()->maximum(), 100 - big.VisibleRows());
    EXPECT_EQ(big.HorizontalBar()->maximum(), 100 - big.VisibleColumns());
    // The bar clamps 1000 to its maximum, where the last row is the last one visible.
    big.VerticalBar()->setValue(1000);
    EXPECT_EQ(big.Data().GetStartY(), 100 - big.VisibleRows());
    big.VerticalBar()->setValue(10);
    EXPECT_EQ(big.Data().GetStartY(), 10);
    // An angle of -120 is one wheel notch, and a notch moves one row: 10 becomes 11, and two
    // notches up give 9.
    QWheelEvent down(QPointF(50, 50), big.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&big, &down);
    EXPECT_EQ(big.Data().GetStartY(), 11);
    QWheelEvent up(QPointF(50, 50), big.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&big, &up);
    QApplication::sendEvent(&big, &up);
    EXPECT_EQ(big.Data().GetStartY(), 9);
    // The wheel has to move the bar along with the data, or the next use of the bar would jump.
    EXPECT_EQ(big.VerticalBar()->value(), 9);
    big.VerticalBar()->setValue(0);
    QApplication::sendEvent(&big, &up);
    EXPECT_EQ(big.Data().GetStartY(), 0);
}

TEST_F(Grid, SelectionsByDragHeadersCornerAndShift) {
    CHueTuneWnd& grid = Make(6, 5);
    Drag(At(3, 0), At(5, 0));
    // Selections count from 1 and leave out their right and bottom: columns 3 to 5 end at 6, and
    // all five rows end at 6.
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{3, 1, 6, 6})) << "columns 3 to 5, every row";
    Drag(At(0, 2), At(0, 4));
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{1, 2, 7, 5}));
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, At(0, 0));
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{1, 1, 7, 6})) << "the corner: everything";
    // Dragged up and to the left, yet the corners come out in order.
    Drag(At(4, 4), At(2, 1));
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{2, 1, 5, 5}));

    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, At(2, 2));
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{2, 2, 3, 3}));
    // The cell clicked just before, (2, 2), is the fixed corner that Shift extends from.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, At(5, 4));
    EXPECT_TRUE(Same(grid.Data().GetRectSel(), RECT{2, 2, 6, 5})) << "(2, 2) to (5, 4) inclusive";

    // A drag past the map's end stops at its last cell.
    Drag(At(5, 4), QPoint(395, 295));
    // The drag ended over column 395 / 38 = 10 and row 295 / 20 = 14, while the map ends at column
    // 6 and row 5.
    const RECT sel = grid.Data().GetRectSel();
    EXPECT_LE(sel.right, 7);
    EXPECT_LE(sel.bottom, 6);
}

TEST_F(Grid, TheInPlaceEditStoresOnlyNumbersFromZeroToOne) {
    CHueTuneWnd& grid = Make(4, 4);
    *grid.Data().GetCellDataEx(1, 1) = 0.5f;
    // At counts from 1 with the header as 0, the data from 0, so this is the cell (1, 1) set
    // above.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, At(2, 2));
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier, At(2, 2));
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.Editor()->text(), u"0.5");
    EXPECT_EQ(grid.Editor()->cursorPosition(), 3);
    // A click on the grid itself ends the edit and commits its text.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, At(2, 2));
    EXPECT_FALSE(grid.IsEditing());

    // The rows share one cell and run in order, so a refused text shows what the row before left:
    // "nan" and "-0.5" keep 0.25, "inf" keeps 1. A text that is no number, such as "x", counts as
    // 0 and is stored.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The key pressed replaces the cell's old text, and a period opens as "0.".
        QString opened;
        QString typed;  // replaces the text before the commit
        float stored;
    } cases[] = {
        {Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), QString(), 0.5f},
        {Qt::Key_3, Qt::KeypadModifier, QStringLiteral("3"), QStringLiteral("0.25"), 0.25f},
        {Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("0."), QStringLiteral("nan"), 0.25f},
        {Qt::Key_Period, Qt::NoModifier, QStringLiteral("0."), QStringLiteral("-0.5"), 0.25f},
        {Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), QStringLiteral("1"), 1.0f},
        {Qt::Key_0, Qt::NoModifier, QStringLiteral("0"), QStringLiteral("inf"), 1.0f},
        {Qt::Key_0, Qt::NoModifier, QStringLiteral("0"), QStringLiteral("x"), 0.0f},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that the count below covers this edit alone.
        sent.clear();
        QTest::keyClick(&grid, c.key, c.modifiers);
        ASSERT_TRUE(grid.IsEditing()) << c.opened.toStdString();
        EXPECT_EQ(grid.Editor()->text(), c.opened);
        // A null text means the opened one is committed as it is: "7" is out of range and 0.5
        // stays.
        if (!c.typed.isNull()) grid.Editor()->setText(c.typed);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, At(2, 2));
        EXPECT_FALSE(grid.IsEditing());
        EXPECT_FLOAT_EQ(*grid.Data().GetCellDataEx(1, 1), c.stored) << c.typed.toStdString();
        // The message is sent once per commit, even when the value was refused.
        EXPECT_EQ(Count(kMsgCellEdited), 1);
    }
    // Several cells selected: typing opens nothing.
    Drag(At(1, 1), At(3, 3));
    QTest::keyClick(&grid, Qt::Key_5);
    EXPECT_FALSE(grid.IsEditing());
}

TEST_F(Grid, TheContextMenuNeedsASelectionAndForwardsItsCommands) {
    CHueTuneWnd& grid = Make(4, 4);
    // Right and bottom lie before left and top, so this selects nothing.
    grid.SetSelection(RECT{2, 2, 1, 1});
    QContextMenuEvent none(QContextMenuEvent::Mouse, At(2, 2), grid.mapToGlobal(At(2, 2)));
    QApplication::sendEvent(&grid, &none);
    EXPECT_EQ(grid.ContextMenu(), nullptr);

    grid.SetSelection(RECT{1, 1, 3, 3});
    QContextMenuEvent some(QContextMenuEvent::Mouse, At(2, 2), grid.mapToGlobal(At(2, 2)));
    // The menu must not block: the call returns while it is open, and the test goes on to read its
    // actions.
    QApplication::sendEvent(&grid, &some);
    ASSERT_NE(grid.ContextMenu(), nullptr);
    const auto actions = grid.ContextMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    const char* const keys[4] = {"IDS_CC_MENU_COPY", "IDS_CC_MENU_PASTE", "IDS_CC_MENU_IMPORT",
                                 "IDS_CC_MENU_EXPORT"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(actions[i]->objectName(), QString::fromLatin1(keys[i]));
        // The command ids and the messages run in the same order as the menu, so entry i is the
        // first id plus i in both. Inserting an entry means keeping all three in step.
        EXPECT_EQ(actions[i]->data().toInt(), kMenuCopy + i);
        sent.clear();
        actions[i]->trigger();
        EXPECT_EQ(sent, std::vector<uint32_t>{kMsgGridCopy + uint32_t(i)});
    }
    // An open popup would go on taking the mouse and keyboard input.
    grid.ContextMenu()->hide();
}

TEST_F(Grid, ThePictureShowsValuesSelectionAndHeaders) {
    CHueTuneWnd& grid = Make(4, 3);
    grid.Data().SetBackColor(0xFFFF0000);
    *grid.Data().GetCellDataEx(0, 0) = 0.5f;
    // Columns 2 and 3 of row 1; column 4 and row 2 are the excluded ends, so their cells must keep
    // the back colour.
    grid.SetSelection(RECT{2, 1, 4, 2});
    grid.Redraw();
    const QImage* picture = grid.Picture();
    ASSERT_NE(picture, nullptr);
    // Three pixels in from the cell's corner, clear of its edge and of the text in its middle:
    // cell (2, 1) is read at (79, 23).
    auto corner = [&](int column, int row) { return picture->pixel(column * kCellW + 3, row * kCellH + 3); };
    EXPECT_EQ(corner(1, 1), 0xFFFF0000u);
    EXPECT_EQ(corner(2, 1), kSelectedColour);
    EXPECT_EQ(corner(3, 1), kSelectedColour);
    EXPECT_EQ(corner(4, 1), 0xFFFF0000u);
    EXPECT_EQ(corner(1, 2), 0xFFFF0000u);
    EXPECT_EQ(corner(0, 1), kHeaderColour);
    EXPECT_EQ(corner(2, 0), kHeaderColour);
    // The value's text: dark pixels in the middle of its cell only.
    auto darkIn = [&](int column, int row) {
        int dark = 0;
        // Leaves out 4 pixels on each side: cell (1, 1) is searched over x 42 to 71 and y 24 to
        // 35. The red background has a qGray of 87, so it does not count as dark.
        for (int y = row * kCellH + 4; y < (row + 1) * kCellH - 4; ++y)
            for (int x = column * kCellW + 4; x < (column + 1) * kCellW - 4; ++x)
                dark += qGray(picture->pixel(x, y)) < 40 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkIn(1, 1), 0);
    // An empty map: headers only, nothing to select or edit.
    CHueTuneWnd& empty = Make(0, 0);
    ASSERT_NE(empty.Picture(), nullptr);
    // In a filled grid this point would lie in cell (1, 1).
    QTest::mouseClick(&empty, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
    QTest::keyClick(&empty, Qt::Key_5);
    EXPECT_FALSE(empty.IsEditing());
    EXPECT_FALSE(empty.HorizontalBar()->isVisible());
}

}  // namespace
}  // namespace lt::huetune::test
