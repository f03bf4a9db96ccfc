// The table editor's import of a spreadsheet through a real headless
// LibreOffice; the sheet is flat ODF converted to xlsx by LibreOffice, and
// the widths expected are those the converted file itself holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "itempaint/ItemPaint.h"
#include "ltapp/editor/tables/TableEdit.h"
#include "ltapp/ui/Messages.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltsupport/OfficeTestKit.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/LanguageFile.h"

namespace lt::editor {
namespace {

// Used from B3: two rows of 20.5 pt, three columns of about 10.5, 20.5 and
// 5.5 characters.
QByteArray SheetAtB3() {
    // The first column element has no style, so coa, cob and coc fall on columns B, C and D. Two
    // empty rows push the data down to row 3, and row 4 holds only "last" in column C. The used
    // range is thus B3 to D4, which the import must cut out, dropping column A and rows 1 and 2.
    return lt::officetest::FlatSheet(
        R"(<style:style style:name="coa" style:family="table-column"><style:table-column-properties style:column-width="23.6mm"/></style:style>
<style:style style:name="cob" style:family="table-column"><style:table-column-properties style:column-width="46mm"/></style:style>
<style:style style:name="coc" style:family="table-column"><style:table-column-properties style:column-width="12.4mm"/></style:style>
<style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="20.5pt" style:use-optimal-row-height="false"/></style:style>
)",
        "<table:table-column/><table:table-column table:style-name=\"coa\"/>"
        "<table:table-column table:style-name=\"cob\"/><table:table-column table:style-name=\"coc\"/>"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
        "<table:table-row table:style-name=\"ro1\"><table:table-cell/>"
        "<table:table-cell office:value-type=\"string\"><text:p>at B3</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"2.5\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"7\"/></table:table-row>"
        "<table:table-row table:style-name=\"ro1\"><table:table-cell/><table:table-cell/>"
        "<table:table-cell office:value-type=\"string\"><text:p>last</text:p></table:table-cell>"
        "</table:table-row>");
}

// One col element can span several columns from min to max, so the script expands each range and
// prints one width per column. Only columns 2 to 4, that is B to D, are printed, which gives the
// three lines the test splits its output into.
const char kColumnWidths[] = R"PY(import re, sys, zipfile
sheet = zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml").decode()
for col in re.findall(r"<col [^>]*>", sheet):
    lo = int(re.search(r'min="(\d+)"', col).group(1))
    hi = int(re.search(r'max="(\d+)"', col).group(1))
    width = re.search(r'width="([0-9.]+)"', col).group(1)
    for c in range(lo, hi + 1):
        if 2 <= c <= 4:
            print(width)
)PY";

// Each test gets a fresh temporary folder holding b3.xlsx and wide.xlsx. The scripted prompter
// stands in for the file dialog, and the keys of the messages raised during the import collect in
// keys.
class TableImport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // must be static rather than locals of this function.
        static int argc = 1;
        static char name[] = "TableImportTest";
        static char* argv[] = {name, nullptr};
        // A process may have only one application object, so one already there is kept. It is not
        // deleted here, and later suites in the same process can go on using it.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does. What TearDown undoes must therefore be harmless when nothing below was set.
        if (!lt::officetest::UnoInstalled())
            GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        // Answering Ok at once keeps a message from waiting for a user. The handler captures the
        // fixture, so it must be taken out again before the fixture goes.
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            keys << m.key;
            return QMessageBox::Ok;
        });
        // The assertions are fatal because the converter needs both source files on disk before it
        // is called.
        ASSERT_TRUE(lt::officetest::WriteFile(m_dir.filePath(QStringLiteral("b3.fods")), SheetAtB3()));
        // A1 and a cell at ALL5000: more cells than a grid may hold.
        ASSERT_TRUE(lt::officetest::WriteFile(
            m_dir.filePath(QStringLiteral("wide.fods")),
            lt::officetest::FlatSheet(
                "",
                "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                "</table:table-row><table:table-row table:number-rows-repeated=\"4998\"><table:table-cell/>"
                "</table:table-row><table:table-row><table:table-cell table:number-columns-repeated=\"999\"/>"
                "<table:table-cell office:value-type=\"float\" office:value=\"2\"/></table:table-row>")));
        // Both sheets go through one conversion call. The xlsx files take the base names of the
        // sources, which is how the test finds b3.xlsx and wide.xlsx in the same folder.
        ASSERT_TRUE(lt::officetest::ConvertTo(m_dir.path(), "xlsx",
                                              {QStringLiteral("b3.fods"), QStringLiteral("wide.fods")}));
    }
    void TearDown() override {
        // An empty sink drops the handler holding a pointer to this fixture, so that a message in
        // a later test can't reach a destroyed object.
        lt::ui::SetMessageSink({});
        SetLanguageFilePath(QString());
    }

    QTemporaryDir m_dir;
    test::CScriptedPrompter prompter;
    QStringList keys;
};

// The expected widths are worked out from the converted file first, then the import runs once with
// success and twice with failure on the same dialog. The failing runs depend on the table left by
// the first.
TEST_F(TableImport, ASheetAtB3GivesItsUsedCellsSizesAndWhiteText) {
    const QString xlsx = m_dir.filePath(QStringLiteral("b3.xlsx"));
    QProcess reader;
    reader.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kColumnWidths), xlsx});
    reader.waitForFinished(30000);
    // If python3 fails or runs out of time the output is empty, and splitting an empty array gives
    // a single element. The size check below catches that case, so the exit status needs no check
    // of its own.
    const QList<QByteArray> read = reader.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(read.size(), 3);
    // A column takes its sheet width only while it is wider than every width
    // taken before it.
    QList<int> expected;
    // The widest width taken so far, in grid units of 8 per character. It starts at 0, so the
    // first column is taken whatever its width.
    int widest = 0;
    for (const QByteArray& w : read) {
        const double chars = w.toDouble();
        ASSERT_GT(chars, 4);
        // The comparison uses the unrounded width, but what is kept is the whole number of
        // characters times 8. With 10.5, 20.5 and 5.5 characters: 84 > 0 gives 80, 164 > 80 gives
        // 160, and 44 is not above 160, so the third column gets 100.
        if (chars * 8 > widest) {
            widest = int(std::floor(chars)) * 8;
            expected << widest;
        } else {
            expected << 100;
        }
    }
    // Fixed numbers here make sure that the converted file still exercises both branches above.
    // Without them a change in the converted widths could leave the default width of 100 untested.
    ASSERT_EQ(expected, (QList<int>{80, 160, 100})) << "the sheet's widths: " << read.join(' ').toStdString();

    CTableEdit dialog;
    ASSERT_TRUE(dialog.Init());
    CGridCtrl* grid = dialog.Grid();
    grid->SetTextColor(0x000000FF);  // the import must make every cell white itself
    // Cleared after Init, so that the value of 1 checked further down can only come from the
    // import.
    dialog.modified = 0;
    prompter.ScriptFiles({xlsx});
    dialog.OnImportExcel();
    EXPECT_TRUE(keys.isEmpty()) << keys.join(u',').toStdString();
    // Two used rows and three used columns, plus the header row 0 and header column 0. Sheet cell
    // B3 therefore lands at grid cell (1, 1).
    ASSERT_EQ(grid->GetRowCount(), 3);
    ASSERT_EQ(grid->GetColumnCount(), 4);
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("at B3"));
    // A number with a fraction arrives with six decimals, while the whole number 7 in the next
    // cell arrives without any.
    EXPECT_EQ(grid->GetItemText(1, 2), QStringLiteral("2.500000"));
    EXPECT_EQ(grid->GetItemText(1, 3), QStringLiteral("7"));
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("last"));
    // The header letters count the grid's own columns from A, not those of the sheet: grid column
    // 3 holds sheet column D but is headed C.
    EXPECT_EQ(grid->GetItemText(0, 3), QStringLiteral("C"));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid->GetColumnWidth(c), expected[c - 1]) << c;
    for (int r = 1; r <= 2; ++r) EXPECT_EQ(grid->GetRowHeight(r), 60) << r;
    // The loops start at 0 to take in the header row and column, whose text must be white too.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(grid->GetCell(r, c)->GetTextClr(), 0x00FFFFFFu) << r << "," << c;
    EXPECT_EQ(dialog.modified, 1);

    // A file the spreadsheet program refuses, and a sheet larger than a grid
    // may hold, leave the table as it was.
    for (const char* name : {"missing.xlsx", "wide.xlsx"}) {
        // The sink only appends, so the list is emptied in each round. The comparison below then
        // demands exactly one message per failed import.
        keys.clear();
        prompter.ScriptFiles({m_dir.filePath(QString::fromLatin1(name))});
        dialog.OnImportExcel();
        EXPECT_EQ(keys, QStringList{QStringLiteral("IDS_TABLEEDIT_IMPORTFAIL")}) << name;
        EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("at B3")) << name;
        EXPECT_EQ(grid->GetRowCount(), 3) << name;
    }
}

}  // namespace
}  // namespace lt::editor
