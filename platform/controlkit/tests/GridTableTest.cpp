// The grid as the table editors use it: columns, merged areas that follow
// the rows and columns around them, alignment, colours, lines and the
// modified state.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ltplatform/controlkit/GridCtrl.h"

namespace {

// QApplication keeps a reference to argc, so it is static. The application is made once and shared
// by the tests, whichever runs first.
void App() {
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

// The grid's merged areas as the cells tell them: each area's top-left cell
// starts it and names it, its other cells are covered, no other cell is.
void ExpectAreas(const CGridCtrl& grid, const QList<CCellRange>& areas, const char* what) {
    for (int r = 0; r < grid.GetRowCount(); ++r)
        for (int c = 0; c < grid.GetColumnCount(); ++c) {
            // Stays null for a cell outside the areas. Expected areas must not overlap, or the
            // last one would win here.
            const CCellRange* in = nullptr;
            for (const CCellRange& a : areas)
                if (r >= a.minRow && r <= a.maxRow && c >= a.minCol && c <= a.maxCol) in = &a;
            const auto cell = grid.GetCell(r, c);
            const bool top = in && r == in->minRow && c == in->minCol;
            EXPECT_EQ(cell->IsMerged(), top) << what << " " << r << "," << c;
            EXPECT_EQ(cell->IsMergeWithOthers(), in && !top) << what << " " << r << "," << c;
            if (top) {
                EXPECT_EQ(cell->GetMergeRange(), *in) << what << " " << r << "," << c;
            }
            // A covered cell gives the top-left cell of its area, an unmerged cell gives itself.
            const CCellID id = grid.GetMergeCellID(r, c);
            EXPECT_EQ(id.row, in ? in->minRow : r) << what << " " << r << "," << c;
            EXPECT_EQ(id.col, in ? in->minCol : c) << what << " " << r << "," << c;
        }
}

struct Move {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(CGridCtrl&);
    QList<CCellRange> areas;
};

TEST(GridTable, MergedAreasFollowInsertedAndDeletedRowsAndColumns) {
    App();
    // Every case starts from the area {2, 2, 3, 3}, written as first row, first column, last row,
    // last column. A row inserted at 1 moves it to rows 3 to 4; one inserted at 3 falls inside and
    // leaves two areas, on rows 2 and 4; one at 4 is just below and changes nothing. Deleting row
    // 2 lets old row 3 take its place. Shrinking to three rows drops the area whole, though its
    // row 2 remains.
    const Move moves[] = {
        {"row above", [](CGridCtrl& g) { g.InsertRow(QStringLiteral("x"), 1); }, {{3, 2, 4, 3}}},
        {"row inside",
         [](CGridCtrl& g) { g.InsertRow(QStringLiteral("x"), 3); },
         {{2, 2, 2, 3}, {4, 2, 4, 3}}},
        {"row below", [](CGridCtrl& g) { g.InsertRow(QStringLiteral("x"), 4); }, {{2, 2, 3, 3}}},
        {"delete above", [](CGridCtrl& g) { g.DeleteRow(1); }, {{1, 2, 2, 3}}},
        {"delete first", [](CGridCtrl& g) { g.DeleteRow(2); }, {{2, 2, 2, 3}}},
        {"column inside",
         [](CGridCtrl& g) { g.InsertColumn(QStringLiteral("x"), 3); },
         {{2, 2, 3, 2}, {2, 4, 3, 4}}},
        {"column left", [](CGridCtrl& g) { g.InsertColumn(QStringLiteral("x"), 1); }, {{2, 3, 3, 4}}},
        {"delete column", [](CGridCtrl& g) { g.DeleteColumn(3); }, {{2, 2, 3, 2}}},
        {"both cut to one cell",
         [](CGridCtrl& g) {
             // The first deletion leaves cells (2, 2) and (2, 3), the second only (2, 2), and a
             // single cell is no merged area.
             g.DeleteRow(3);
             g.DeleteColumn(3);
         },
         {}},
        {"grid shrinks", [](CGridCtrl& g) { g.SetRowCount(3); }, {}},
    };
    for (const Move& m : moves) {
        // A new grid for each case, since the moves change its size.
        CGridCtrl grid(6, 6, 1, 1);
        grid.SetItemText(3, 3, QStringLiteral("kept"));
        grid.MergeCells(2, 2, 3, 3);
        m.apply(grid);
        EXPECT_EQ(grid.MergedAreas(), m.areas) << m.what;
        ExpectAreas(grid, m.areas, m.what);
    }
}

TEST(GridTable, ColumnsTakeTheirHeadingAndStayRightOfTheFixedOnes) {
    App();
    CGridCtrl grid(3, 3, 1, 1);
    // Without a position the column goes to the end, and its index, here the old count, is
    // returned.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("C")), 3);
    // The heading is stored as text in the fixed row, so the ordinary cell call reads it.
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("C"));
    EXPECT_TRUE(grid.IsCellFixed(0, 3));
    // Position 0 would be left of the fixed column, so the insertion is refused with -1; deleting
    // that column is refused too.
    EXPECT_EQ(grid.InsertColumn(QStringLiteral("H"), 0), -1);
    EXPECT_FALSE(grid.DeleteColumn(0));
    grid.SetItemText(1, 2, QStringLiteral("b"));
    // The text set in column 2 moves to column 1 with its cells.
    EXPECT_TRUE(grid.DeleteColumn(1));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("b"));
    EXPECT_EQ(grid.GetColumnCount(), 3);
}

TEST(GridTable, MergeAndSplitTheSelection) {
    App();
    CGridCtrl grid(5, 5, 1, 1);
    grid.MergeCells(3, 3, 4, 4);
    // Shares only cell (3, 3) with the first area, and that is enough to dissolve it.
    grid.SetSelectedRange(1, 1, 3, 3);
    grid.MergeSelectedCells();  // overlaps the first area, which is split
    ExpectAreas(grid, {{1, 1, 3, 3}}, "merged");
    // Asked of a covered cell, this gives the width of the whole area; its three columns are still
    // equally wide.
    EXPECT_EQ(grid.GetMergeCellWidth(2, 2), grid.GetColumnWidth(1) * 3);
    grid.MergeCells(4, 1, 4, 2);
    // One covered cell in the selection is enough to split its area, and the area on row 4 is left
    // alone.
    grid.SetSelectedRange(2, 2, 2, 2);
    grid.UnMergeSelectedCells();
    ExpectAreas(grid, {{4, 1, 4, 2}}, "split");
    grid.MergeCells(1, 1, 9, 9);  // outside the grid
    grid.MergeCells(1, 1, 1, 1);  // one cell
    ExpectAreas(grid, {{4, 1, 4, 2}}, "refused");
}

TEST(GridTable, AlignmentColoursSizesAndSelectionForm) {
    App();
    CGridCtrl grid(4, 4, 1, 1);
    grid.GetCell(1, 1)->SetFormat(0x4);  // vertically centred
    // The order matters: going from 2 to 1 without clearing the old bits would give 3, and the
    // last step goes from 0 back up. The 0x4 set before has to survive all of it.
    for (int align : {2, 1, 0, 2}) {
        ASSERT_TRUE(grid.SetItemTextAlign(1, 1, align));
        EXPECT_EQ(grid.GetItemTextAlign(1, 1), align);
    }
    EXPECT_EQ(grid.GetCell(1, 1)->GetFormat(), 0x4u | 0x2u);
    // Only 0 to 2 are alignments here, and row 9 is outside the grid; both calls must report
    // failure.
    EXPECT_FALSE(grid.SetItemTextAlign(1, 1, 3));
    EXPECT_FALSE(grid.SetItemTextAlign(9, 1, 0));

    grid.SetTextColor(0x00FFFFFF);
    grid.SetTextBkColor(0x00000000);
    EXPECT_EQ(grid.GetTextColor(), 0x00FFFFFFu);
    // The cell has no colours of its own, so it shows those of the grid.
    EXPECT_EQ(grid.GetCell(2, 2)->GetTextClr(), 0x00FFFFFFu);
    EXPECT_EQ(grid.GetCell(2, 2)->GetBackClr(), 0u);
    grid.SetDefCellWidth(100);
    grid.SetDefCellHeight(25);
    EXPECT_EQ(grid.GetDefCellWidth(), 100);
    EXPECT_EQ(grid.GetDefCellHeight(), 25);

    LOGFONTW font;
    // A negative height in a LOGFONT is the character height, so the row has to grow beyond 40.
    font.lfHeight = -40;
    font.lfWeight = 700;
    ASSERT_TRUE(grid.SetItemFont(2, 2, font));
    grid.SetItemText(2, 2, QStringLiteral("a rather long text"));
    grid.AutoSize();
    EXPECT_GT(grid.GetRowHeight(2), 40);
    EXPECT_GT(grid.GetColumnWidth(2), grid.GetColumnWidth(3));
    EXPECT_EQ(grid.GetCell(2, 2)->GetFont().lfWeight, 700);

    EXPECT_EQ(grid.GetCellRange(), (CCellRange{0, 0, 3, 3}));
    // With range selection off, selecting a row takes it across all columns, the fixed one
    // included.
    grid.SetRangeSelection(false);
    grid.SetSelectedRange(1, 1, 2, 2);
    grid.selectRow(2);
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{2, 0, 2, 3}));
    grid.SetRangeSelection(true);
    grid.SetSelectedRange(1, 1, 2, 2);
    EXPECT_EQ(grid.GetSelectedCellRange(), (CCellRange{1, 1, 2, 2}));
}

TEST(GridTable, LinesInTheirWidthAndColourAndEditsMarkModified) {
    App();
    CGridCtrl grid(3, 3, 1, 1);
    grid.resize(400, 200);
    grid.SetDefCellWidth(100);
    grid.SetDefCellHeight(40);
    grid.SetTextBkColor(0);
    grid.SetGridLineColor(0x000000FF);  // red
    grid.SetGridLineWidth(3);
    grid.SetEditable(true);
    grid.show();
    // The pixels are read from a grab of the viewport, so the grid is first laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // The line lies inside the cell on its last three pixel columns, right - 2 to right. The next
    // one inwards, right - 3, must already be background.
    for (int inset = 0; inset < 3; ++inset)
        EXPECT_EQ(QColor(shot.pixel(cell.right() - inset, cell.center().y())), QColor(255, 0, 0)) << inset;
    EXPECT_EQ(QColor(shot.pixel(cell.right() - 3, cell.center().y())), QColor(0, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(cell.center().x(), cell.bottom() - 2)), QColor(255, 0, 0));

    std::vector<int> heard;
    QObject::connect(&grid, &CGridCtrl::Notify, &grid, [&](int code, int, int) { heard.push_back(code); });
    EXPECT_FALSE(grid.GetModified());
    grid.SetFocusCell(1, 1);
    grid.edit(grid.model()->index(1, 1));
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits through a queued call, so the flag and the end notice come only after
    // events run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid.GetModified());
    EXPECT_NE(std::find(heard.begin(), heard.end(), CGridCtrl::kBeginEdit), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), CGridCtrl::kEndEdit), heard.end());
    grid.SetModified(false);
    EXPECT_FALSE(grid.GetModified());
}

}  // namespace
