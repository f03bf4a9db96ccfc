/*
 * Drives the grid, the tool bar and the pop-up menu through direct calls and simulated mouse and
 * key input, and checks return values, notifications and painted pixels. Each test calls App
 * before it builds its own widgets, because these need a QApplication. Grid notices and menu
 * commands are recorded as they arrive and then compared. The function at the end configures the
 * leak checker for the whole test program.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "ltplatform/controlkit/GridCtrl.h"
#include "ltplatform/controlkit/ToolBar.h"

namespace {

void App() {
    static int argc = 0;
    // Never deleted, so it stays usable for whichever test comes next in the process.
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

TEST(GridCtrl, RowsBelowTheFixedRowsInsertDeleteAndSelect) {
    App();
    CGridCtrl grid;
    grid.SetColumnCount(2);
    grid.SetRowCount(1);
    grid.SetFixedRowCount(1);
    grid.SetItemText(0, 0, QStringLiteral("Name"));
    // Without a position the row goes to the end and its index is returned, here the old count of
    // 1.
    EXPECT_EQ(grid.InsertRow(QStringLiteral("Admin")), 1);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("bob")), 2);
    EXPECT_EQ(grid.InsertRow(QStringLiteral("head"), 0), -1) << "no row goes above the fixed rows";
    grid.SetItemText(2, 1, QStringLiteral("User"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("User"));
    EXPECT_FALSE(grid.DeleteRow(0));
    // Row 5 does not exist; the call refuses it and does not enlarge the grid.
    EXPECT_FALSE(grid.SetItemText(5, 0, QStringLiteral("x")));
    grid.SetRowHeight(1, 25);
    EXPECT_EQ(grid.GetRowHeight(1), 25);
    EXPECT_FALSE(grid.GetSelectedCellRange().IsValid());

    QSignalSpy moved(&grid, &CGridCtrl::SelectionChangedTo);
    grid.SelectRow(2);
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 2);
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.back().at(0).toInt(), 2);
    // Row 2 closes up to row 1 and brings its text along.
    EXPECT_TRUE(grid.DeleteRow(1));
    EXPECT_EQ(grid.GetItemText(1, 0), QStringLiteral("bob"));
}

TEST(GridCtrl, MergedAreaReportsItsTopLeftCellAndPixelSize) {
    App();
    CGridCtrl grid;
    grid.SetColumnCount(3);
    grid.SetRowCount(3);
    // Every column and row gets its own size, so a sum tells which ones were added: 41 + 42 can
    // only be columns 1 and 2.
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 40 + c);
    for (int r = 0; r < 3; ++r) grid.SetRowHeight(r, 20 + r);
    grid.MergeCells(1, 1, 2, 2);
    EXPECT_TRUE(grid.GetCell(1, 1)->IsMerged());
    EXPECT_FALSE(grid.GetCell(0, 0)->IsMerged());
    // Rows run from 0 to 2, and a cell outside the grid is given as null.
    EXPECT_EQ(grid.GetCell(3, 0), nullptr);
    const CCellID id = grid.GetMergeCellID(2, 2);
    EXPECT_EQ(id.row, 1);
    EXPECT_EQ(id.col, 1);
    // Asked of the covered corner cell, yet it answers for the whole area; (0, 0) below is
    // unmerged and gives its own 40.
    EXPECT_EQ(grid.GetMergeCellWidth(2, 2), 41 + 42);
    EXPECT_EQ(grid.GetMergeCellHeight(1, 2), 21 + 22);
    EXPECT_EQ(grid.GetMergeCellWidth(0, 0), 40);
}

struct Heard {
    int code, row, col;
    // Copied while the notice is being handled, so it shows what the cell held at that moment and
    // not later.
    QString text;
};

TEST(GridCtrl, FixedRowAndColumnRefuseEditsOthersEditInPlaceAndNotify) {
    App();
    std::vector<Heard> heard;  // outlives the grid, which notifies as it goes
    QWidget dialog;
    dialog.resize(400, 300);
    // On the heap because Create makes it a child of the dialog, which then deletes it.
    auto* grid = new CGridCtrl(4, 3, 1, 1);
    ASSERT_TRUE(grid->Create(QRect(0, 0, 380, 280), &dialog, 8200));
    EXPECT_EQ(grid->parentWidget(), &dialog);
    EXPECT_EQ(grid->GetDlgCtrlID(), 8200);
    grid->SetDefCellWidth(28);
    grid->SetDefCellHeight(28);
    grid->SetColumnWidth(0, 40);
    grid->SetRowHeight(0, 40);
    EXPECT_EQ(grid->GetColumnWidth(0), 40);
    EXPECT_EQ(grid->GetColumnWidth(2), 28);
    EXPECT_EQ(grid->GetRowHeight(3), 28);
    grid->SetEditable(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    QObject::connect(grid, &CGridCtrl::Notify, grid, [&](int code, int row, int col) {
        heard.push_back({code, row, col, grid->GetItemText(row, col)});
    });
    // visualRect is relative to the viewport, so the mouse events are sent there and not to the
    // grid.
    const auto centre = [&](int row, int col) {
        return grid->visualRect(grid->model()->index(row, col)).center();
    };

    // The first cell lies in the fixed row, the second in the fixed column.
    for (auto [row, col] : {std::pair{0, 2}, std::pair{2, 0}}) {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre(row, col));
        EXPECT_EQ(grid->findChild<QLineEdit*>(), nullptr) << "no editor on fixed cell " << row << "," << col;
    }

    heard.clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre(3, 2));
    ASSERT_FALSE(heard.empty());
    // Only the last notice is compared, so others may come before the click.
    EXPECT_EQ(heard.back().code, CGridCtrl::kClick);
    EXPECT_EQ(heard.back().row, 3);
    EXPECT_EQ(heard.back().col, 2);

    grid->SetFocusCell(2, 1);
    EXPECT_EQ(grid->GetFocusCell().row, 2);
    grid->edit(grid->model()->index(2, 1));
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("o7"));
    // Forgets what opening the editor reported, so that exactly one notice is left to count.
    heard.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits through a queued call
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, CGridCtrl::kEndEdit);
    EXPECT_EQ(heard[0].row, 2);
    EXPECT_EQ(heard[0].col, 1);
    EXPECT_EQ(heard[0].text, QStringLiteral("o7")) << "the new text is in the cell when the parent hears";

    heard.clear();
    grid->SetSelectedRange(1, 1, 2, 2);
    const CCellRange sel = grid->GetSelectedCellRange();
    EXPECT_EQ(sel.minRow, 1);
    EXPECT_EQ(sel.minCol, 1);
    EXPECT_EQ(sel.maxRow, 2);
    EXPECT_EQ(sel.maxCol, 2);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().code, CGridCtrl::kSelChanged);
    // A default-made range is not valid, and setting it clears the selection.
    grid->SetSelectedRange(CCellRange{});
    EXPECT_FALSE(grid->GetSelectedCellRange().IsValid());
}

TEST(GridCtrl, ColoursAreWindowsColourValues) {
    App();
    CGridCtrl grid(3, 3, 1, 1);
    grid.resize(200, 150);
    grid.SetDefCellWidth(40);
    grid.SetDefCellHeight(30);
    // Red is in the lowest byte, so 0xFFC8C8 is blue 255, green 200, red 200. The pixel below is
    // therefore light blue, and 0x0000FF further on is pure red.
    EXPECT_TRUE(grid.SetItemBkColour(1, 1, 0xFFC8C8));
    grid.SetItemText(2, 2, QStringLiteral("o"));
    EXPECT_TRUE(grid.SetItemFgColour(2, 2, 0x0000FF));
    EXPECT_FALSE(grid.SetItemBkColour(3, 0, 0));
    grid.Refresh();
    EXPECT_EQ(grid.GetCell(1, 1)->GetBackClr(), 0xFFC8C8u);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // The centre can be sampled because this cell has no text.
    EXPECT_EQ(QColor(shot.pixel(cell.center())), QColor(200, 200, 255));
    EXPECT_EQ(grid.item(2, 2)->foreground().color(), QColor(255, 0, 0));
}

TEST(TrueColorToolBar, ButtonsCarryTheirCommandsAndSeparatorsCount) {
    App();
    CTrueColorToolBar bar;
    // An empty list makes no bar and is reported as failure.
    EXPECT_FALSE(bar.CreateFromButtons({}));
    QImage pic(16, 16, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    // Command 0 makes a separator, which still takes a position: the buttons are at 0 and 2, with
    // the separator at 1.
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
    // This is the action's own flag, so the bar need not be on screen for the check to mean
    // something.
    EXPECT_FALSE(bar.ButtonAt(0)->isVisible());

    BCMenu menu;
    QList<QImage> images{pic};
    QAction* a = menu.AppendMenuW(BCMenu::kGrayed, 7, QStringLiteral("Item"), &images, 0);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_FALSE(a->icon().isNull());
    EXPECT_TRUE(menu.AppendMenuW(BCMenu::kSeparator, 0, {})->isSeparator());

    BCMenu sub;
    QAction* deep = sub.AppendMenuW(0, 33001, QStringLiteral("Deep"));
    EXPECT_EQ(menu.AppendMenuW(0, &sub, QStringLiteral("More")), nullptr)
        << "a sub-menu needs the pop-up flag";
    ASSERT_NE(menu.AppendMenuW(BCMenu::kPopup, &sub, QStringLiteral("More")), nullptr);
    QSignalSpy commands(&menu, &BCMenu::Command);
    // TrackPopupMenu does not return until the menu closes, so the choice is scheduled beforehand
    // and runs inside the menu's own event loop. Hiding the menu then ends the wait.
    QTimer::singleShot(0, &menu, [&] {
        deep->trigger();
        menu.hide();
    });
    // The command comes from an item of the sub-menu, yet the outer menu returns it and also
    // signals it, once.
    EXPECT_EQ(menu.TrackPopupMenu(QPoint(10, 10)), 33001);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0][0].toInt(), 33001);
}

}  // namespace

// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this hook by its exact name, so it needs C linkage and default
    // visibility. The line suppresses leaks whose allocation stack passes through a module with
    // that name; other leaks are still reported.
    return "leak:libfontconfig.so\n";
}
