/*
 * Checks a number-filtered edit box, a list with fixed row height, and the copying of grid cells
 * into a flat list of records. The edit box is fed real key, drop and input-method events, since
 * each is a separate way for text to get in. The grid tests give rows, columns and cells distinct
 * values, then compare each record with the cell it came from, first without and then with a
 * merge.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>

#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4controls/EditEx.h"

namespace {

class SmallControls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "smallcontrols";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

// Each case sets the text and the caret or selection, types one character and compares the result.
// A refused character leaves the text as it was.
TEST_F(SmallControls, NumberBoxJudgesTheTextATypedCharacterWouldMake) {
    struct Case {
        int32_t filter;
        const char* text;
        int selStart, selLength;  // the caret alone when the length is 0
        char typed;
        const char* after;
    };
    // Filter 0 takes anything, 2 digits only, 1 also a leading minus, 4 also one point, and 3
    // both. The judgement is on the resulting text: a minus before "5" gives "-5", but after it is
    // refused. With "1." selected in "1.5", a typed point is accepted and gives ".5", because the
    // old point goes with the selection.
    const Case cases[] = {
        {2, "", 0, 0, '-', ""},
        {2, "5", 0, 0, '-', "5"},
        {1, "5", 0, 0, '-', "-5"},
        {1, "5", 1, 0, '-', "5"},
        {1, "5", 1, 0, '.', "5"},
        {1, "-5", 1, 0, '3', "-35"},
        {3, "1.5", 3, 0, '.', "1.5"},
        {3, "12", 2, 0, '-', "12"},
        {3, "12", 0, 0, '-', "-12"},
        {3, "12", 2, 0, '.', "12."},
        {4, "1", 1, 0, '.', "1."},
        {4, "1.", 2, 0, '.', "1."},
        {4, "", 0, 0, '-', ""},
        {2, "12", 2, 0, 'a', "12"},
        {0, "ab", 2, 0, 'x', "abx"},
        {0, "", 0, 0, '-', "-"},
        // Over a selection the selection is replaced before judging.
        {1, "-5", 0, 1, '7', "75"},
        {4, "1.5", 0, 2, '.', ".5"},
        {4, "1.5", 2, 1, '.', "1.5"},
    };
    for (const Case& c : cases) {
        CEditEx box;
        box.m_nFilter = c.filter;
        box.setText(QString::fromLatin1(c.text));
        if (c.selLength)
            box.setSelection(c.selStart, c.selLength);
        else
            box.setCursorPosition(c.selStart);
        QTest::keyClick(&box, c.typed);
        EXPECT_EQ(box.text(), QString::fromLatin1(c.after))
            << "kind " << c.filter << " '" << c.text << "' + '" << c.typed << "'";
    }
}

TEST_F(SmallControls, NumberBoxPassesEditingKeysAndRefusesPasteUnlessAllowed) {
    CEditEx box;
    box.m_nFilter = 2;
    box.setText("123");
    // Select all, cut, undo and backspace are not digits, yet they have to get past the filter or
    // the box could not be edited.
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box.selectedText(), "123");
    QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "");
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "123");
    box.setCursorPosition(3);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "12");

    // "x9" mixes a refused and an accepted character. The text staying "12" rather than becoming
    // "129" shows that the paste is refused whole, not stripped of its letter.
    QApplication::clipboard()->setText("x9");
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "12");
    // Dropped and input-method text would bypass the filter as well.
    QMimeData mime;
    mime.setText("x9");
    // The drop and the input-method commit are sent straight to the box, as neither arrives as a
    // key press.
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    EXPECT_EQ(box.text(), "12");
    QInputMethodEvent commit;
    commit.setCommitString("x9");
    QApplication::sendEvent(&box, &commit);
    EXPECT_EQ(box.text(), "12");

    // Once paste is allowed the text is not filtered at all, so the letter comes in too.
    box.m_bAllowPaste = true;
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "12x9");
}

TEST_F(SmallControls, NumberBoxDrawsItsTextColourOnWhite) {
    CEditEx box;
    box.m_clrText = LtRgb(0x12, 0x34, 0x56);
    box.resize(80, 24);
    box.setText("1");
    // Grabbing makes the box paint itself, so the palette is read after a paint.
    box.grab();
    EXPECT_EQ(box.palette().color(QPalette::Text), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(box.palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(SmallControls, ListRowsAreFiftyPixelsWhateverTheFont) {
    CListCtrlEx list;
    list.setColumnCount(2);
    for (int i = 0; i < 3; ++i) list.addTopLevelItem(new QTreeWidgetItem(QStringList{"row", "x"}));
    list.resize(300, 300);
    list.show();
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(1)).height(), 50);
    QFont big = list.font();
    // A 70 pixel font is taller than the row, so rows sized by their content would grow here. The
    // third row's top at 100 is two rows of 50.
    big.setPixelSize(70);
    list.setFont(big);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(1)).height(), 50);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(2)).top(), 100);
}

// The loop stops at the terminator without copying it, so the face must be shorter than
// lfFaceName.
LOGFONTW Font(const char16_t* face, int32_t height, int32_t weight) {
    LOGFONTW f;
    f.lfHeight = height;
    f.lfWeight = weight;
    for (int i = 0; face[i]; ++i) f.lfFaceName[i] = face[i];
    return f;
}

// Column c is 40 + c wide and row r is 20 + r high, so a record that mixes up rows and columns, or
// neighbours, shows a wrong size.
class GridCopy : public SmallControls {
protected:
    void SetUp() override {
        // One fixed row; column 0 holds the row titles and is not copied.
        m_grid.SetColumnCount(4);
        m_grid.SetRowCount(3);
        m_grid.SetFixedRowCount(1);
        for (int c = 0; c < 4; ++c) m_grid.setColumnWidth(c, 40 + c);
        for (int r = 0; r < 3; ++r) m_grid.SetRowHeight(r, 20 + r);
    }
    CGridCtrl m_grid;
    TableCellList m_cells;
};

TEST_F(GridCopy, EveryDataCellRowByRowWithWhatItsAccessorsHold) {
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c) {
            m_grid.SetItemText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
            auto cell = m_grid.GetCell(r, c);
            // Row 1 gets weight 400 and row 2 gets 700, and the height varies by column. The
            // format r * 4 + c differs for every cell, from 5 to 11.
            cell->SetFont(Font(u"DejaVu Sans", -10 - c, 400 + 300 * (r == 2)));
            cell->SetFormat(uint32_t(r * 4 + c));
            cell->SetTextClr(LtRgb(uint8_t(r), uint8_t(c), 1));
            cell->SetBackClr(LtRgb(0xF0, uint8_t(r), uint8_t(c)));
        }
    // An overlong text must be cut to 4095 characters rather than run past the record's fixed
    // buffer.
    m_grid.SetItemText(2, 3, QString(5000, QLatin1Char('w')));
    // This title lies in the fixed row and must not be copied: two data rows of three columns
    // leave 6 records.
    m_grid.SetItemText(0, 1, QStringLiteral("head"));

    ASSERT_EQ(GetGridTableCells(m_grid, m_cells), 1);
    ASSERT_EQ(m_cells.size(), 6);
    int i = 0;
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c, ++i) {
            const _Table_Cell& t = m_cells[i];
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            EXPECT_EQ(t.nRow, r);
            EXPECT_EQ(t.nCol, c);
            if (r == 2 && c == 3) {
                EXPECT_EQ(LtFixedText(t.szText), QString(4095, QLatin1Char('w')));
            } else {
                EXPECT_EQ(LtFixedText(t.szText), QStringLiteral("r%1c%2").arg(r).arg(c));
            }
            EXPECT_EQ(t.lfFont, Font(u"DejaVu Sans", -10 - c, 400 + 300 * (r == 2)));
            EXPECT_EQ(t.nTextAlign, r * 4 + c);
            EXPECT_EQ(t.clrText, LtRgb(uint8_t(r), uint8_t(c), 1));
            EXPECT_EQ(t.clrBack, LtRgb(0xF0, uint8_t(r), uint8_t(c)));
            EXPECT_EQ(t.nRowHeight, 20 + r);
            EXPECT_EQ(t.nColWidth, 40 + c);
            // An unmerged cell reports itself as its own range, with its own row height and column
            // width as the merged size.
            EXPECT_EQ(t.bMerged, 0);
            EXPECT_EQ(t.bMergeWithOthers, 0);
            EXPECT_EQ(t.nMergeMinRow, r);
            EXPECT_EQ(t.nMergeMinCol, c);
            EXPECT_EQ(t.nMergeMaxRow, r);
            EXPECT_EQ(t.nMergeMaxCol, c);
            EXPECT_EQ(t.nMergeHeight, 20 + r);
            EXPECT_EQ(t.nMergeWidth, 40 + c);
        }
}

TEST_F(GridCopy, EachCellOfAMergeCarriesItsRangeAndMergedSize) {
    m_grid.MergeCells(1, 1, 2, 2);
    ASSERT_EQ(GetGridTableCells(m_grid, m_cells), 1);
    ASSERT_EQ(m_cells.size(), 6);
    for (const _Table_Cell& t : m_cells) {
        SCOPED_TRACE(testing::Message() << "cell " << t.nRow << "," << t.nCol);
        // Data rows are 1 and 2, both inside the merge, so the column alone decides whether a cell
        // belongs to it.
        const bool inMerge = t.nCol <= 2;
        const bool topLeft = t.nRow == 1 && t.nCol == 1;
        // Only the top-left cell counts as merged; the other three are flagged as merged with
        // others, and the two flags are never both set.
        EXPECT_EQ(t.bMerged, topLeft ? 1 : 0);
        EXPECT_EQ(t.bMergeWithOthers, inMerge && !topLeft ? 1 : 0);
        if (inMerge) {
            EXPECT_EQ(t.nMergeMinRow, 1);
            EXPECT_EQ(t.nMergeMinCol, 1);
            EXPECT_EQ(t.nMergeMaxRow, 2);
            EXPECT_EQ(t.nMergeMaxCol, 2);
            // All four cells carry the full size, 21 + 22 = 43 high and 41 + 42 = 83 wide, not
            // just the top-left one.
            EXPECT_EQ(t.nMergeHeight, 21 + 22);
            EXPECT_EQ(t.nMergeWidth, 41 + 42);
        } else {
            EXPECT_EQ(t.nMergeMinRow, t.nRow);
            EXPECT_EQ(t.nMergeMaxCol, 3);
            EXPECT_EQ(t.nMergeHeight, 20 + t.nRow);
            EXPECT_EQ(t.nMergeWidth, 43);
        }
    }
}

}  // namespace
