#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>

#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/controlkit/ToolBar.h"

namespace {

void App() {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

TEST(GridCtrl, RowsBelowTheFixedRowsInsertDeleteAndSelect) {
    App();
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, QStringLiteral("Name"));
    EXPECT_EQ(grid.InsertRow(QStringLiteral("Admin")), 1);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("bob")), 2);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("head"), 0), -1) << "no row goes above the fixed rows";
    grid.SetItemText(2, 1, QStringLiteral("User"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("User"));
    EXPECT_FALSE(grid.DeleteRow(0));
    EXPECT_FALSE(grid.SetItemText(5, 0, QStringLiteral("x")));
    grid.SetRowHeight(1, 25);
    EXPECT_EQ(grid.GetRowHeight(1), 25);
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());

    QSignalSpy moved(&grid, &CGridCtrl::SelectionChangedTo);
    grid.SelectRow(2);
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 2);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.back().at(0).toInt(), 2);
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("bob"));
}

TEST(GridCtrl, MergedAreaReportsItsTopLeftCellAndPixelSize) {
    App();
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetRowCount(3);
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 40 + c);
    for (int r = 0; r < 3; ++r) grid.SetRowHeight(r, 20 + r);
    grid.MergeCells(1, 1, 2, 2);
    EXPECT_TRUE(grid.GetCell(1, 1)->IsMerged());
    EXPECT_FALSE(grid.GetCell(0, 0)->IsMerged());
    EXPECT_EQ(grid.GetCell(3, 0), nullptr);
    const CCellID id = grid.GetMergeCellID(2, 2);
    EXPECT_EQ(id.row, 1);
    EXPECT_EQ(id.col, 1);
    EXPECT_EQ(grid.GetMergeCellWidth(2, 2), 41 + 42);
    EXPECT_EQ(grid.GetMergeCellHeight(1, 2), 21 + 22);
    EXPECT_EQ(grid.GetMergeCellWidth(0, 0), 40);
}

TEST(TrueColorToolBar, ButtonsCarryTheirCommandsAndSeparatorsCount) {
    App();
    CTrueColorToolBar bar;
    EXPECT_FALSE(bar.CreateFromButtons({}));
    QImage pic(16, 16, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(bar.CreateFromButtons({{32877, pic}, {0, {}}, {33061, pic}}));
    EXPECT_EQ(bar.ButtonCount(), 3);
    EXPECT_TRUE(bar.ButtonAt(1)->isSeparator());
    QSignalSpy spy(&bar, &CTrueColorToolBar::Command);
    bar.ButtonOfCommand(33061)->trigger();
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), 33061);
    bar.SetCheckStyle(2);
    EXPECT_TRUE(bar.ButtonAt(2)->isCheckable());
    bar.HideButton(0, true);
    EXPECT_FALSE(bar.ButtonAt(0)->isVisible());

    BCMenu menu;
    QList<QImage> images{pic};
    QAction* a = menu.AppendMenuW(BCMenu::kGrayed, 7, QStringLiteral("Item"), &images, 0);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_TRUE(menu.AppendMenuW(BCMenu::kSeparator, 0, {})->isSeparator());
}

}  // namespace

// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
