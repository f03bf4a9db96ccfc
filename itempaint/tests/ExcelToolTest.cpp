// The Excel operation's reading, measuring, framing and hand-over through a
// real headless LibreOffice. Sheets are flat ODF written here and converted
// to xlsx by LibreOffice once; what a hand-over gives the user's program is
// read back through LibreOffice's own UNO (read_template.py).
#include <gtest/gtest.h>

#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "itempaint/ExcelOperation.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/officebridge/OfficeProgram.h"
#include "ltsupport/OfficeTestKit.h"
#include "zk4common/HostPrompter.h"

namespace {

using lt::officetest::Descendants;
using lt::officetest::FlatSheet;
using lt::officetest::RecordingOffice;
using lt::officetest::StillRunning;
using lt::officetest::UnoInstalled;
using lt::officetest::WriteFile;

// Stands in for the user: keeps each message so tests can count and compare them, and answers a
// choice with false, as if nothing was picked.
class CPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList messages;
};

// Values from B3: numbers, a text, then an empty cell, TRUE and a date.
QByteArray ValuesAtB3() {
    // Two empty rows and an empty first cell in each later row push the block to B3:E4, two rows
    // by four columns. Row 3 holds the numbers and the text; row 4 holds an empty cell, TRUE, the
    // date and x.
    return FlatSheet(
        "",
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
        "<table:table-row><table:table-cell/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"-1.5\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"2\"/>"
        "<table:table-cell office:value-type=\"float\" office:value=\"3000000000\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>as it stands</text:p></table:table-cell>"
        "</table:table-row><table:table-row><table:table-cell/><table:table-cell/>"
        "<table:table-cell table:style-name=\"ceb\" office:value-type=\"boolean\" "
        "office:boolean-value=\"true\"/>"
        "<table:table-cell table:style-name=\"ced\" office:value-type=\"date\" "
        "office:date-value=\"2020-01-02\"/>"
        "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>"
        "</table:table-row>");
}

// The used range is A1:B1. Because it starts at A1, reads outside it are refused, unlike those on
// the sheet above.
QByteArray ValuesAtA1() {
    return FlatSheet("",
                     "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/>"
                     "<table:table-cell office:value-type=\"float\" office:value=\"2\"/></table:table-row>");
}

class ExcelTool : public ::testing::Test {
protected:
    // The conversion runs LibreOffice, so it is done once for all tests of the suite. Without the
    // UNO bindings s_dir stays null, and SetUp skips each test before Doc could use it.
    static void SetUpTestSuite() {
        if (!UnoInstalled()) return;
        s_dir = new QTemporaryDir;
        const QDir d(s_dir->path());
        WriteFile(d.filePath(QStringLiteral("b3.fods")), ValuesAtB3());
        WriteFile(d.filePath(QStringLiteral("a1.fods")), ValuesAtA1());
        s_ready = lt::officetest::ConvertTo(d.path(), "xlsx",
                                            {QStringLiteral("b3.fods"), QStringLiteral("a1.fods")});
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (!UnoInstalled()) GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
        ASSERT_TRUE(s_ready) << "LibreOffice did not convert the test sheets";
        // Each test gets its own home directory; a workbook handed over is expected in Temp below
        // it.
        qputenv("LUMENTIDE_HOME", m_home.path().toUtf8());
        const QString lang = m_home.filePath(QStringLiteral("lang.ini"));
        ASSERT_TRUE(WriteFile(lang,
                              "[String]\nIDS_EXCELOPERATION_READDATAERR=Outside the used range\n"
                              "IDS_EXCELOPERATION_APPCREATEFAIL=No spreadsheet program\n"));
        SetItemPaintLanguagePath(lang);
        SetItemPaintHostPrompter(&m_prompter);
    }
    void TearDown() override {
        // The prompter is a member of this fixture, so the global pointer must be cleared before
        // the fixture is destroyed. The language path, office program and environment variable are
        // also process-wide and would otherwise carry over into the next test.
        SetItemPaintHostPrompter(nullptr);
        SetItemPaintLanguagePath(QString());
        lt::office::SetOfficeProgram(QString());
        qunsetenv("LUMENTIDE_HOME");
    }
    static QString Doc(const char* name) { return QDir(s_dir->path()).filePath(QString::fromLatin1(name)); }

    // gtest builds a new fixture object for each test, so what the suite shares has to be static;
    // m_home and m_prompter start fresh each time.
    static QTemporaryDir* s_dir;
    static bool s_ready;
    QTemporaryDir m_home;
    CPrompter m_prompter;
};

QTemporaryDir* ExcelTool::s_dir = nullptr;
bool ExcelTool::s_ready = false;

TEST(ExcelOperation, CellTexts) {
    // Whole numbers come out without decimals, even beyond 32 bits (3000000000 and -4294967296);
    // fractions get six decimals. An empty value and a boolean both give an empty text.
    const std::pair<QVariant, const char*> cases[] = {{-1.5, "-1.500000"},
                                                      {2.0, "2"},
                                                      {3000000000.0, "3000000000"},
                                                      {-4294967296.0, "-4294967296"},
                                                      {0.25, "0.250000"},
                                                      {QStringLiteral("as it stands"), "as it stands"},
                                                      {QVariant(), ""},
                                                      {QVariant(true), ""}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CExcelOperation::CellText(value), QString::fromLatin1(text))
            << value.toString().toStdString();
}

TEST(ExcelOperation, WithoutApplicationNothingIsReadOrFramed) {
    CPrompter prompter;
    SetItemPaintHostPrompter(&prompter);
    CExcelOperation excel;
    QStringList texts;
    EXPECT_EQ(excel.ReadCells(1, 1, 1, 1, &texts), 0);
    EXPECT_EQ(excel.GetColumnWidth(1), 0);
    excel.FrameColumnsToWidth(1000);  // returns: no column width ever grows the sum
    EXPECT_EQ(excel.SetVisible(true), 0);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(prompter.messages.isEmpty());
    // This test has no fixture to clean up after it, so it must unset the prompter itself before
    // the local object goes away.
    SetItemPaintHostPrompter(nullptr);
}

TEST_F(ExcelTool, ReadsTheUsedRangeWhereverItStarts) {
    CExcelOperation excel;
    ASSERT_EQ(excel.CreateApplication(), S_OK);
    ASSERT_EQ(excel.OpenWorkbook(Doc("b3.xlsx")), 1);
    int32_t rows = 0, columns = 0;
    // The size is that of the block, not the distance from A1, which would give 4 rows and 5
    // columns.
    EXPECT_EQ(excel.GetUsedSize(&rows, &columns), 1);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 4);
    QStringList texts;
    // The arguments are first and last row, then first and last column, counted from 1 within the
    // used range: 1, 1, 1, 1 is B3 here, not A1.
    ASSERT_EQ(excel.ReadCells(1, 1, 1, 1, &texts), 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("-1.500000")});
    texts.clear();
    ASSERT_EQ(excel.ReadCells(1, 2, 1, 4, &texts), 1);
    // Cells come row by row. The three empty texts are B4, which is empty, then TRUE and the date,
    // neither of which gets a text.
    EXPECT_EQ(texts, (QStringList{"-1.500000", "2", "3000000000", "as it stands", "", "", "", "x"}));
    // Past the block, but the range does not start at A1: read unchecked.
    texts.clear();
    EXPECT_EQ(excel.ReadCells(3, 3, 1, 1, &texts), 1);
    EXPECT_EQ(texts, QStringList{QString()});
    EXPECT_TRUE(m_prompter.messages.isEmpty());

    ASSERT_EQ(excel.OpenWorkbook(Doc("a1.xlsx")), 1);
    texts.clear();
    EXPECT_EQ(excel.ReadCells(1, 1, 1, 2, &texts), 1);
    EXPECT_EQ(texts, (QStringList{"1", "2"}));
    // The block has one row and two columns, so row 2 here and column 3 in the next call lie
    // outside. Each refusal returns 0, shows one message and leaves the two texts already read
    // alone.
    EXPECT_EQ(excel.ReadCells(1, 2, 1, 1, &texts), 0);
    EXPECT_EQ(excel.ReadCells(1, 1, 1, 3, &texts), 0);
    EXPECT_EQ(m_prompter.messages, QStringList(2, QStringLiteral("Outside the used range")));
    EXPECT_EQ(texts.size(), 2);
    excel.CloseAndQuit();
    EXPECT_FALSE(excel.HasApplication());
}

// One case: the width offered to FrameColumnsToWidth and how many columns should be framed for it.
struct Framed {
    int columns;   // expected framed columns
    double width;  // in pixels, as a multiple of column 1's width x 8
};

TEST_F(ExcelTool, FramesTheColumnsThatFitAndHandsTheWorkbookOver) {
    const RecordingOffice office(m_home.path());
    lt::office::SetOfficeProgram(office.Program());
    // New columns are equally wide. At 1.0 the first column alone reaches the width and isn't
    // framed, so the sum has to stay below it. At 3.5 three columns fit and a fourth would make
    // 4.0.
    const Framed cases[] = {{0, 1.0}, {3, 3.5}};
    for (const Framed& c : cases) {
        CExcelOperation excel;
        ASSERT_EQ(excel.CreateApplication(), S_OK);
        ASSERT_EQ(excel.AddWorkbook(), 1);
        // The processes are listed before the hand-over, because one left behind could lose its
        // parent and no longer count as a descendant. The check for an empty list keeps the later
        // one from passing with nothing to look for.
        const QList<qint64> session = Descendants(getpid());
        ASSERT_FALSE(session.isEmpty());
        const double first = excel.GetColumnWidth(1);
        ASSERT_GT(first, 1);
        excel.FrameColumnsToWidth(first * 8 * c.width);
        ASSERT_EQ(excel.SetVisible(true), 1);
        EXPECT_TRUE(StillRunning(session).isEmpty()) << "the private session is left";
        const QStringList args = office.WaitForCall();
        ASSERT_EQ(args.size(), 2);
        // LibreOffice takes -n as opening a new document with the given file as its template.
        EXPECT_EQ(args[0], QStringLiteral("-n"));
        EXPECT_EQ(args[1], excel.HandedOver());
        EXPECT_TRUE(args[1].startsWith(QDir(m_home.path()).filePath(QStringLiteral("Temp/"))));
        const QJsonObject cells = lt::officetest::ReadTemplate(args[1], {"A1", "C10", "D1"}, m_home.path());
        ASSERT_EQ(cells.size(), 3) << c.columns;
        for (const char* name : {"A1", "C10", "D1"}) {
            // Compares the names as bytes: A1 and C10 sort before D, while D1 sorts after it,
            // being longer. This works for one-letter columns only; AB10 would sort before D as
            // well. In the case with no columns none of the three cells may be framed.
            const bool inside = QByteArray(name) < "D" && c.columns > 0;
            const QJsonObject cell = cells.value(QLatin1String(name)).toObject();
            EXPECT_EQ(cell.value("hori").toString() == QLatin1String("CENTER"), inside) << name << c.columns;
            EXPECT_EQ(cell.value("left").toObject().value("width").toInt() > 0, inside) << name << c.columns;
        }
    }
}

TEST_F(ExcelTool, FrameCellsFramesEachCellSinglyAsFarAsItsColumn) {
    const RecordingOffice office(m_home.path());
    lt::office::SetOfficeProgram(office.Program());
    CExcelOperation excel;
    ASSERT_EQ(excel.CreateApplication(), S_OK);
    ASSERT_EQ(excel.AddWorkbook(), 1);
    // Column 28 is AB (26 + 2), so the range also needs two-letter column names. The frame covers
    // rows 1 to 10, that is A1:AB10.
    EXPECT_EQ(excel.FrameCells(28), 1);
    ASSERT_EQ(excel.SetVisible(true), 1);
    const QStringList args = office.WaitForCall();
    ASSERT_EQ(args.size(), 2);
    const QJsonObject cells =
        lt::officetest::ReadTemplate(args[1], {"A1", "B2", "AB10", "AC1", "A11"}, m_home.path());
    // A1 and AB10 are opposite corners and B2 lies inside. Lines on all four sides of B2 show that
    // every cell has its own frame, not just the range its outline.
    for (const char* name : {"A1", "B2", "AB10"}) {
        const QJsonObject cell = cells.value(QLatin1String(name)).toObject();
        EXPECT_EQ(cell.value("hori").toString(), QStringLiteral("CENTER")) << name;
        EXPECT_EQ(cell.value("vert").toInt(), 2) << name;  // CellVertJustify2.CENTER
        for (const char* side : {"top", "bottom", "left", "right"}) {
            const QJsonObject line = cell.value(QLatin1String(side)).toObject();
            EXPECT_EQ(line.value("style").toInt(), 0) << name << side;        // solid
            // UNO gives widths in hundredths of a millimetre: 0.75 pt is 0.75 * 2540 / 72, about
            // 26. The tolerance accepts 17 to 35, which leaves room for rounding in the file
            // formats.
            EXPECT_NEAR(line.value("width").toInt(), 26, 9) << name << side;  // thin: 0.75 pt
            EXPECT_EQ(line.value("inner").toInt(), 0) << name << side;        // single
            EXPECT_EQ(line.value("color").toInt(), 0) << name << side;
        }
    }
    // The nearest cells outside: AC1 is one column too far and A11 one row too low.
    for (const char* name : {"AC1", "A11"}) {
        const QJsonObject cell = cells.value(QLatin1String(name)).toObject();
        EXPECT_NE(cell.value("hori").toString(), QStringLiteral("CENTER")) << name;
        EXPECT_EQ(cell.value("left").toObject().value("width").toInt(), 0) << name;
    }
}

TEST_F(ExcelTool, CloseAndQuitLeavesNoProcess) {
    CExcelOperation excel;
    ASSERT_EQ(excel.CreateApplication(), S_OK);
    ASSERT_EQ(excel.OpenWorkbook(Doc("b3.xlsx")), 1);
    const QList<qint64> session = Descendants(getpid());
    // With fewer than two processes the session wasn't fully up, and finding none afterwards would
    // prove little.
    ASSERT_GE(session.size(), 2) << "the helper and its LibreOffice";
    excel.CloseAndQuit();
    EXPECT_TRUE(StillRunning(session).isEmpty());
}

}  // namespace
