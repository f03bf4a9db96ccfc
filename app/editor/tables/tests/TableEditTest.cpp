// The table editor offscreen at 96 dpi over real table files: a new table,
// editing it, and loading, saving and importing files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "ltapp/editor/tables/TableEdit.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltsupport/FileSizeLimit.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/LanguageFile.h"
#include "zk4common/ListTables.h"
#include "zk4common/TableFile.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {
namespace {

// The tests run the editor without anyone at the screen. Message boxes end in the sink, which logs
// each key and returns the next scripted answer; file prompts are answered by the prompter; files
// live in a temporary directory of the test's own. A test must therefore queue its answers and
// file names before it calls the action that asks for them.
class TableEdit : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "TableEditTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            // The key is recorded instead of the text, so the checks do not depend on the wording
            // in the language file.
            keys << m.key;
            // Answers are used up in order, one for each message; once the list is empty every
            // message gets Ok.
            const QMessageBox::StandardButton answer =
                answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
            return answer;
        });
    }
    void TearDown() override {
        // The sink points into this fixture and must not outlive it.
        lt::ui::SetMessageSink({});
        SetLanguageFilePath(QString());
    }
    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    test::CScriptedPrompter prompter;
    QStringList keys;
    QList<QMessageBox::StandardButton> answers;
};

// Whether and how the dialog ended: -1 while it stays open.
int Ended(const QSignalSpy& finished) {
    // QDialog::finished carries the result code, and Rejected is 0 and Accepted 1, so -1 cannot be
    // confused with either.
    return finished.isEmpty() ? -1 : finished.last().at(0).toInt();
}

// The integers are read by a separate Python script, so a saved file is checked without the
// program's own reader, which could share a mistake with the writer. If the script prints nothing,
// the split still yields one empty piece and the result is the list {0}, which no caller expects.
QList<int> ReadInts(const QString& file, const QList<int>& offsets) {
    QStringList args{QStringLiteral(LT_TABLE_READER), file};
    for (int o : offsets) args << QString::number(o);
    QProcess p;
    p.start(QStringLiteral("python3"), args);
    p.waitForFinished(30000);
    QList<int> out;
    for (const QByteArray& v : p.readAllStandardOutput().trimmed().split(' ')) out << v.toInt();
    return out;
}

// A 3 x 3 table with a 2 x 2 merge at its top left, each cell of its own
// font, colours and format, written as the file format has it.
struct Fixture {
    _Table_Head head;
    TableCellList cells;
};

// The values differ from cell to cell, so a field that is lost or lands in the wrong cell shows up
// when the table is compared after a round trip.
Fixture MergedTable() {
    Fixture f;
    LtSetFixedText(f.head.szName, QStringLiteral("Results"));
    f.head.nNameLen = 7;
    f.head.lfTitleFont.lfHeight = -21;
    f.head.lfTitleFont.lfWeight = 700;
    LtSetFixedText(f.head.lfTitleFont.lfFaceName, QStringLiteral("DejaVu Serif"));
    f.head.clrTitleText = 0x000000FF;
    f.head.clrTitleBack = 0x00204060;
    // The counts include the header row and column, so the 3 by 3 cells carry the indexes 1 to 3.
    // Index 0 of the sizes below belongs to the headers and is zero.
    f.head.nRows = 4;
    f.head.nCols = 4;
    f.head.nLineWidth = 3;
    f.head.clrLine = 0x0000FF00;
    const int heights[4] = {0, 30, 40, 50}, widths[4] = {0, 60, 70, 80};
    for (int r = 1; r < 4; ++r) {
        f.head.nTotalHeight += heights[r];
        // The row index also walks the widths, which works because the table is square. The totals
        // become 30 + 40 + 50 = 120 and 60 + 70 + 80 = 210.
        f.head.nTotalWidth += widths[r];
        for (int c = 1; c < 4; ++c) {
            _Table_Cell cell;
            cell.nRow = r;
            cell.nCol = c;
            LtSetFixedText(cell.szText, QStringLiteral("r%1c%2").arg(r).arg(c));
            // The font heights run from -14 in the first cell to -18 in the last; negative values
            // are character heights in the Windows font structure.
            cell.lfFont.lfHeight = -(12 + r + c);
            cell.lfFont.lfWeight = (r + c) % 2 ? 700 : 400;
            cell.lfFont.lfItalic = r == 2;
            cell.lfFont.lfCharSet = 134;
            LtSetFixedText(cell.lfFont.lfFaceName,
                           c == 3 ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
            cell.nTextAlign = c - 1;
            // The factor scales each colour byte without a carry: row 3 gets 0x030609 as text
            // colour, and column 3 gets 0x306090 as background.
            cell.clrText = uint32_t(0x010203 * r);
            cell.clrBack = uint32_t(0x102030 * c);
            cell.nRowHeight = heights[r];
            cell.nColWidth = widths[c];
            // The merge covers the four cells in rows 1 to 2 and columns 1 to 2. The top left one
            // is marked as its owner and the other three as belonging to it; all four carry the
            // same bounds. A cell outside has itself as both minimum and maximum.
            const bool inMerge = r <= 2 && c <= 2;
            cell.bMerged = r == 1 && c == 1;
            cell.bMergeWithOthers = inMerge && !cell.bMerged;
            cell.nMergeMinRow = inMerge ? 1 : r;
            cell.nMergeMinCol = inMerge ? 1 : c;
            cell.nMergeMaxRow = inMerge ? 2 : r;
            cell.nMergeMaxCol = inMerge ? 2 : c;
            // The merged size is the sum of its parts: 30 + 40 = 70 high and 60 + 70 = 130 wide.
            cell.nMergeHeight = inMerge ? 70 : heights[r];
            cell.nMergeWidth = inMerge ? 130 : widths[c];
            // Cells are stored row by row, so cell (r, c) is at index (r - 1) * 3 + (c - 1). Later
            // tests pick records by that index.
            f.cells << cell;
        }
    }
    return f;
}

bool WriteTable(const QString& file, const _Table_Head& head, const TableCellList& cells) {
    CTableFileOperation op(GeneralTable);
    // The steps run in order and stop at the first failure. The result of Close counts too, so an
    // error reported only when the file is closed is not missed.
    return op.OpenForWrite(file) && LT_SUCCEEDED(op.WriteTableContents(&head, &cells)) && op.Close() == S_OK;
}

bool ReadTable(const QString& file, _Table_Head* head, TableCellList* cells) {
    CTableFileOperation op(GeneralTable);
    // Reading reports success as 1, not as S_OK, which is 0. On failure both outputs are left
    // untouched.
    if (!op.OpenForRead(file) || op.ReadTableContents() != 1) return false;
    *head = *static_cast<const _Table_Head*>(op.GetTableHead());
    *cells = op.GetTableCells();
    return true;
}

TEST_F(TableEdit, NewTableIsEightRowsBySevenColumnsWhiteOnBlackAndSavesUnderANewName) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    // The grid counts its header row and column, so 9 by 8 means eight rows and seven columns of
    // cells.
    ASSERT_EQ(grid->GetRowCount(), 9);
    ASSERT_EQ(grid->GetColumnCount(), 8);
    for (int c = 1; c < 8; ++c) EXPECT_EQ(grid->GetItemText(0, c), QString(QChar(u'A' + c - 1)));
    for (int r = 1; r < 9; ++r) EXPECT_EQ(grid->GetItemText(r, 0), QString::number(r));
    EXPECT_EQ(grid->GetCell(4, 4)->GetTextClr(), 0x00FFFFFFu);
    EXPECT_EQ(grid->GetCell(4, 4)->GetBackClr(), 0u);
    EXPECT_EQ(grid->GetCell(4, 4)->GetFont().lfHeight, -16);
    EXPECT_EQ(grid->GetGridLineWidth(), 1);
    EXPECT_EQ(grid->GetGridLineColor(), 0x00FFFFFFu);
    // A new table counts as changed from the start, which is why the Save below writes a file
    // although nothing was edited.
    EXPECT_EQ(dialog.modified, 1);

    const QString saved = File("first.tbs");
    // The editor has no path yet, so Save will ask for a name, and the answer must be ready before
    // the call.
    prompter.ScriptFiles({saved});
    EXPECT_EQ(dialog.Save(), 1);
    ASSERT_EQ(prompter.Requests().size(), 1u);
    const FileRequest asked = prompter.Requests()[0].file;
    EXPECT_EQ(asked.mode, FileRequest::kSave);
    EXPECT_EQ(asked.name, QStringLiteral("new"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("tbs"));
    EXPECT_EQ(dialog.path, saved);
    // The script gives one leading value ahead of those at the four offsets. Those are the 9 rows
    // and 8 columns with headers, then the total height 8 * 25 = 200 and the total width 7 * 100 =
    // 700.
    EXPECT_EQ(ReadInts(saved, {304, 308, 312, 316}), (QList<int>{467592, 9, 8, 200, 700}));

    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.OnClose();
    EXPECT_TRUE(keys.isEmpty()) << "nothing left to save";
    EXPECT_EQ(Ended(finished), QDialog::Accepted);
}

TEST_F(TableEdit, ClosingAfterSaveAsStillAsksAndCancelKeepsItOpen) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    prompter.ScriptFiles({File("copy.tbs")});
    dialog.SaveAs();
    EXPECT_TRUE(QFile::exists(File("copy.tbs")));
    // Save As writes a copy but does not adopt its path, and the table still counts as unsaved, so
    // closing asks the question.
    EXPECT_TRUE(dialog.path.isEmpty());
    QSignalSpy finished(&dialog, &QDialog::finished);
    // One answer for each of the two OnClose calls: Cancel leaves the dialog open, No ends it as
    // rejected without saving.
    answers = {QMessageBox::Cancel, QMessageBox::No};
    dialog.OnClose();
    EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_TABLE_SAVE_ORNOT")});
    EXPECT_EQ(Ended(finished), -1);
    dialog.OnClose();
    EXPECT_EQ(Ended(finished), QDialog::Rejected);
}

TEST_F(TableEdit, AddedColumnsAndRowsAndTheirLabels) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    // The hook takes the place of running the dialog modally: it gets the dialog, sets the fields
    // as a user would and returns the result code.
    dialog.runAdd = [](CAddTableItem& d) {
        d.columns = true;
        d.atEnd = true;
        d.count = 23;
        return int(QDialog::Accepted);
    };
    dialog.OnAdd();
    // 8 columns and 23 more make 31, the header column included.
    ASSERT_EQ(grid->GetColumnCount(), 31);
    // Column 26 is Z, so 27 starts the two-letter labels with AA, and 30 is the fourth of them,
    // AD.
    EXPECT_EQ(grid->GetItemText(0, 27), QStringLiteral("AA"));
    EXPECT_EQ(grid->GetItemText(0, 30), QStringLiteral("AD"));
    EXPECT_EQ(grid->GetColumnWidth(30), 100);

    grid->SetItemText(3, 1, QStringLiteral("old 3"));
    // The selection marks the current place. The second add leaves the defaults for rows at that
    // place, so two rows go in above row 3 and its text moves down to row 5.
    grid->SetSelectedRange(3, 1, 3, 7);
    dialog.runAdd = [](CAddTableItem& d) {
        d.count = 2;
        return int(QDialog::Accepted);
    };
    dialog.OnAdd();
    EXPECT_EQ(grid->GetRowCount(), 11);
    EXPECT_EQ(grid->GetItemText(5, 1), QStringLiteral("old 3"));
    for (int r : {3, 4}) {
        EXPECT_EQ(grid->GetItemText(r, 1), QString()) << r;
        EXPECT_EQ(grid->GetRowHeight(r), 25) << r;
        // The row labels are numbered anew after the insertion, so they match the positions again.
        EXPECT_EQ(grid->GetItemText(r, 0), QString::number(r)) << r;
    }
}

TEST_F(TableEdit, ColumnsAtTheCurrentPlaceSwitchToTheEnd) {
    CAddTableItem add;
    EXPECT_FALSE(add.columns);
    EXPECT_FALSE(add.atEnd);
    // Control 1030 chooses columns and 1029 rows; 1031 is the current place and 1032 the end.
    add.RadioButton(1030)->click();
    // Choosing columns moves the place to the end without a message. Only an attempt to go back to
    // the current place is answered with one, and the end is then checked again.
    EXPECT_TRUE(add.atEnd);
    EXPECT_TRUE(keys.isEmpty());
    add.RadioButton(1031)->click();
    EXPECT_TRUE(add.atEnd);
    EXPECT_TRUE(add.RadioButton(1032)->isChecked());
    EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_END_INSERT")});
    // With rows chosen again, the current place is accepted.
    add.RadioButton(1029)->click();
    add.RadioButton(1031)->click();
    EXPECT_FALSE(add.atEnd);
}

TEST_F(TableEdit, DeletingSparesTheHeaders) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    // The cases run one after another on the same grid, so the counts build on each other. The
    // first selection touches the header row and the second the header column, and neither deletes
    // anything. The third removes rows 2 and 3 (9 becomes 7), the fourth columns 2 to 4 (8 becomes
    // 5).
    const struct {
        CCellRange selection;
        bool columns;
        int rows, cols;
    } cases[] = {{{0, 1, 2, 2}, false, 9, 8},
                 {{1, 0, 2, 1}, true, 9, 8},
                 {{2, 1, 3, 1}, false, 7, 8},
                 {{1, 2, 1, 4}, true, 7, 5}};
    for (const auto& c : cases) {
        grid->SetSelectedRange(c.selection);
        dialog.runDelete = [&](CDelTabItem& d) {
            d.columns = c.columns;
            return int(QDialog::Accepted);
        };
        dialog.OnDelete();
        EXPECT_EQ(grid->GetRowCount(), c.rows);
        EXPECT_EQ(grid->GetColumnCount(), c.cols);
    }
    // The labels close up after the deletion: four columns end at D and six rows end at 6.
    EXPECT_EQ(grid->GetItemText(0, 4), QStringLiteral("D"));
    EXPECT_EQ(grid->GetItemText(6, 0), QStringLiteral("6"));
}

TEST_F(TableEdit, TheHeaderRowAndMergedCells) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    // While the header is shown, row 1 serves as the table's header row, and a merge that includes
    // it is refused with a message.
    grid->SetSelectedRange(1, 1, 2, 2);
    dialog.OnMerge();
    EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_VezodedOr4_TableEdit_MinRow1")});
    EXPECT_TRUE(grid->MergedAreas().isEmpty());

    dialog.ShowHeaderBox()->click();  // off
    EXPECT_EQ(dialog.showHeader, 0);
    dialog.OnMerge();
    EXPECT_EQ(grid->MergedAreas(), (QList<CCellRange>{{1, 1, 2, 2}}));
    // The earlier message is dropped so that the next comparison sees only what the second click
    // caused.
    keys.clear();
    dialog.ShowHeaderBox()->click();  // on again over a merged first row
    EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_VezodedOr4_TableEdit_IsMerged")});
    // The refusal has to undo the click: the box and the member must both return to off, or they
    // would disagree.
    EXPECT_FALSE(dialog.ShowHeaderBox()->isChecked());
    EXPECT_EQ(dialog.showHeader, 0);
    // The split works from a cell inside the merged area; it need not be the top left one.
    grid->SetSelectedRange(2, 2, 2, 2);
    dialog.OnSplit();
    EXPECT_TRUE(grid->MergedAreas().isEmpty());
    dialog.ShowHeaderBox()->click();
    EXPECT_EQ(dialog.showHeader, 1);
}

TEST_F(TableEdit, BoldTogglesEachCellAndAMixedSelectionShowsNoSizeOrFace) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    // Only the first of the two selected cells is changed, so size, face and weight differ across
    // the selection.
    LOGFONTW bold = grid->GetCell(1, 1)->GetFont();
    bold.lfWeight = 700;
    bold.lfHeight = -20;
    const char16_t face[] = u"DejaVu Serif";
    // The array end includes the terminating zero, so the copied name is closed properly.
    std::copy(std::begin(face), std::end(face), bold.lfFaceName);
    grid->GetCell(1, 1)->SetFont(bold);
    grid->SetSelectedRange(1, 1, 1, 2);
    dialog.ReadSelectionFormat();
    CCustomFont* picker = dialog.CellPicker();
    // A size of -1 and an empty face stand for mixed values. Bold is shown as off because not
    // every selected cell has it.
    EXPECT_EQ(picker->m_nFontSize, -1);
    EXPECT_TRUE(picker->m_strFontName.isEmpty());
    EXPECT_EQ(picker->m_bBold, 0);

    dialog.modified = 0;
    // Each cell flips its own weight instead of taking one common value: 700 becomes 400 in the
    // first cell and 400 becomes 700 in the second.
    dialog.OnFontPickerChanged(CCustomFont::kBold, picker);
    EXPECT_EQ(grid->GetCell(1, 1)->GetFont().lfWeight, 400);
    EXPECT_EQ(grid->GetCell(1, 2)->GetFont().lfWeight, 700);
    EXPECT_EQ(dialog.modified, 1);
    // The size is in tenths of a point: 240 is 24 points, and at 96 dpi that is 24 * 96 / 72 = 32
    // pixels, stored as a negative height.
    picker->m_nFontSize = 240;
    dialog.OnFontPickerChanged(CCustomFont::kSize, picker);
    EXPECT_EQ(grid->GetCell(1, 2)->GetFont().lfHeight, -32);
    // The picker and the grid number the alignments differently: 1 in the picker is stored as 2 in
    // the cell.
    picker->m_nHorAlign = 1;
    dialog.OnFontPickerChanged(CCustomFont::kHorAlign, picker);
    EXPECT_EQ(grid->GetItemTextAlign(1, 1), 2);
    EXPECT_EQ(grid->GetItemTextAlign(1, 3), 0) << "outside the selection";

    // The picker passed in decides the target. A change from the name picker colours the table
    // name and leaves the selected cells as they were.
    dialog.NamePicker()->m_clrText = 0x0000FF;
    dialog.OnFontPickerChanged(CCustomFont::kTextColor, dialog.NamePicker());
    EXPECT_EQ(dialog.NameEdit()->TextColor(), 0x0000FFu);
    EXPECT_EQ(grid->GetCell(1, 1)->GetTextClr(), 0x00FFFFFFu);
}

TEST_F(TableEdit, NameAndCellTextsAreCutToTheirFields) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    dialog.NameEdit()->setText(QString(150, u'n'));
    dialog.Grid()->SetItemText(2, 3, QString(5000, u'c'));
    ASSERT_TRUE(dialog.WriteTableFile(File("long.tbs")));
    _Table_Head head;
    TableCellList cells;
    ASSERT_TRUE(ReadTable(File("long.tbs"), &head, &cells));
    // The stored length follows the shortened name, not the 150 characters typed.
    EXPECT_EQ(head.nNameLen, 99);
    EXPECT_EQ(LtFixedText(head.szName), QString(99, u'n'));
    // The file holds no header cells, so each row has seven records, and cell (2, 3) is at index 1
    // * 7 + 2 = 9.
    EXPECT_EQ(LtFixedText(cells[1 * 7 + 2].szText), QString(4095, u'c'));
}

TEST_F(TableEdit, AMergedTableLoadsAndSavesBackTheSame) {
    const Fixture f = MergedTable();
    ASSERT_TRUE(WriteTable(File("merged.tbs"), f.head, f.cells));
    CListTables list;
    // The caller's list starts with this head and no cells, so the cells found in it at the end
    // can only have come from the editor's save.
    list.Add_Head_Table_Tail(GeneralTable, reinterpret_cast<intptr_t>(&f.head), {});
    CTableEdit dialog;
    // The path has to be set before Init, which loads the file it names.
    dialog.path = File("merged.tbs");
    dialog.tableList = &list;
    ASSERT_TRUE(dialog.Init());
    // Loading is not an edit, so Save has nothing to write and returns 0.
    EXPECT_EQ(dialog.modified, 0);
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Results"));
    EXPECT_EQ(dialog.LineWidthList()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(dialog.Save(), 0) << "nothing changed";
    prompter.ScriptFiles({File("again.tbs")});
    dialog.SaveAs();
    _Table_Head head;
    TableCellList cells;
    ASSERT_TRUE(ReadTable(File("again.tbs"), &head, &cells));
    EXPECT_TRUE(head == f.head);
    ASSERT_EQ(cells.size(), f.cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) EXPECT_TRUE(cells[i] == f.cells[i]) << "cell " << i;
    // The caller's list got the saved table in place of its last one.
    ASSERT_EQ(list.GetTableCount(), 1);
    EXPECT_TRUE(*list.GetTableList()->back() == cells);
    EXPECT_TRUE(list.GetTableHeadList().pHeads->back() == head);
}

TEST_F(TableEdit, ImportedFileNamesAndFailures) {
    Fixture f = MergedTable();
    // Two files with different table names are written, so the name shown after an import tells
    // which file was read.
    ASSERT_TRUE(WriteTable(File("x.tbs.old"), f.head, f.cells));
    LtSetFixedText(f.head.szName, QStringLiteral("Plain x"));
    ASSERT_TRUE(WriteTable(File("x.tbs"), f.head, f.cells));
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    dialog.modified = 0;
    const struct {
        QString chosen;
        QString name;
    } cases[] = {{File("x.tbs.old"), QStringLiteral("Results")}, {File("x"), QStringLiteral("Plain x")}};
    for (const auto& c : cases) {
        prompter.ScriptFiles({c.chosen});
        dialog.OnImportTable();
        EXPECT_EQ(dialog.NameEdit()->text(), c.name);
        EXPECT_EQ(dialog.modified, 1);
    }
    EXPECT_TRUE(dialog.path.isEmpty()) << "an import keeps the editor's own file";
    // An edit made after the import serves as a marker: a failed import must leave the present
    // table as it is, including this text.
    dialog.Grid()->SetItemText(1, 3, QStringLiteral("mine"));
    prompter.ScriptFiles({File("missing")});
    dialog.OnImportTable();
    EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_TABLEEDIT_IMPORTFAIL")});
    EXPECT_EQ(dialog.Grid()->GetItemText(1, 3), QStringLiteral("mine"));
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 4);
}

TEST_F(TableEdit, FilesThatCannotOpenOrHoldCellsOutsideTheGrid) {
    _Table_Head huge;
    huge.nRows = 1;
    // The head claims a hundred million columns while the file holds no cells. Init has to refuse
    // it, just as it refuses a file that does not exist.
    huge.nCols = 100000000;
    ASSERT_TRUE(WriteTable(File("huge.tbs"), huge, {}));
    Fixture stray = MergedTable();
    // Index 4 is cell (2, 2) and index 0 is cell (1, 1), the owner of the merge.
    stray.cells[4].nRow = 50;          // a record far below the grid
    stray.cells[0].nMergeMaxRow = 70;  // a merged area reaching out of it
    ASSERT_TRUE(WriteTable(File("stray.tbs"), stray.head, stray.cells));
    for (const char* name : {"missing.tbs", "huge.tbs"}) {
        keys.clear();
        CTableEdit dialog;
        dialog.path = File(name);
        // Init itself ends the dialog when the file cannot be opened, so the spy must be connected
        // before that call.
        QSignalSpy finished(&dialog, &QDialog::finished);
        EXPECT_FALSE(dialog.Init()) << name;
        EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_TABLEEDIT_OPENFAIL")}) << name;
        EXPECT_EQ(Ended(finished), QDialog::Rejected) << name;
        // The grid still has the size of a new table, so the refused file did not resize it.
        EXPECT_EQ(dialog.Grid()->GetColumnCount(), 8) << name;
    }
    CTableEdit dialog;
    dialog.path = File("stray.tbs");
    ASSERT_TRUE(dialog.Init());
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 4);
    EXPECT_EQ(dialog.Grid()->GetItemText(2, 2), QString()) << "the stray record was skipped";
    // Only the stray record is dropped; its neighbour in the same row is loaded. The merge that
    // reaches out of the grid is left out as a whole.
    EXPECT_EQ(dialog.Grid()->GetItemText(2, 1), QStringLiteral("r2c1"));
    EXPECT_TRUE(dialog.Grid()->MergedAreas().isEmpty());
}

TEST_F(TableEdit, AFailedWriteKeepsTheOldFileAndTheDialogOpen) {
    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    // This first save gives the editor its path, so the later one writes to the same file without
    // asking for a name.
    prompter.ScriptFiles({File("kept.tbs")});
    ASSERT_EQ(dialog.Save(), 1);
    QFile before(File("kept.tbs"));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The content is kept as bytes, so the last comparison would notice even a partly written
    // file.
    const QByteArray old = before.readAll();
    before.close();
    dialog.Grid()->SetItemText(1, 1, QStringLiteral("changed"));
    dialog.modified = 1;

    // A file-size limit below the table makes every write of it fail.
    lt::test::CFileSizeLimit limit(4096);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // Yes answers the question whether to save; the failure message after it gets the default Ok.
    answers = {QMessageBox::Yes};
    dialog.OnClose();
    // The limit is lifted before the checks, so that it cannot disturb anything written after the
    // save.
    limit.Lift();

    EXPECT_EQ(keys, (QStringList{QStringLiteral("IDS_TABLE_SAVE_ORNOT"),
                                 QStringLiteral("IDS_TABLEEDIT_SAVEFAIL")}));
    EXPECT_EQ(Ended(finished), -1) << "the edits stay on screen";
    // The table still counts as changed, so the next attempt to close will ask again.
    EXPECT_EQ(dialog.modified, 1);
    QFile after(File("kept.tbs"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
}

}  // namespace
}  // namespace lt::editor
