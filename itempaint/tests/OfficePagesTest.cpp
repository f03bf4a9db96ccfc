// Office documents as page pictures through a real headless LibreOffice. The
// documents are flat ODF written here and converted by LibreOffice once per
// run; every conversion under test starts its own LibreOffice.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <cmath>

#include "itempaint/ExcelOperation.h"
#include "itempaint/ItemPaint.h"
#include "itempaint/MultiPicture.h"
#include "itempaint/OfficePages.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ProgressWatcher.h"

namespace {

using lt::ComPtr;

// Records the progress values in order, so that tests can compare the steps and the final 10. It
// answers S_OK to everything.
class CWatcher : public IProgressWatcher {
public:
    HRESULT Begin() override { return S_OK; }
    HRESULT Progress(float v, int32_t) override {
        values.push_back(v);
        return S_OK;
    }
    HRESULT End(HRESULT) override { return S_OK; }
    std::vector<float> values;
};

// Keeps the messages meant for the user and turns down every choice.
class CPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    QStringList messages;
};

// Ends inside the root element's start tag. Each document below must go on with its
// office:mimetype attribute and the closing bracket.
const char kOdfHead[] =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:ooo="http://openoffice.org/2004/office"
 xmlns:dom="http://www.w3.org/2001/xml-events"
 office:version="1.2" )";

// Three pages by page breaks, margins 20/15/25/10 mm.
QByteArray ThreePageText() {
    // The style P1 breaks the page before its paragraph. The second and third paragraphs use it,
    // which gives three pages from three paragraphs.
    return QByteArray(kOdfHead) + R"(office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
 <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style>
 <style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="210mm" fo:page-height="297mm"
  fo:margin-left="20mm" fo:margin-right="15mm" fo:margin-top="25mm" fo:margin-bottom="10mm"/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text><text:p>Page one</text:p><text:p text:style-name="P1">Page two</text:p>
<text:p text:style-name="P1">Page three</text:p></office:text></office:body></office:document>)";
}

// Row heights of the sheet, in millimetres: 6 and 4 alternating, row 501 40.
double RowMm(int row) {
    // Must agree with the styles ro1, ro2 and ro3 in Sheet(), as the expected page breaks are
    // worked out from these numbers.
    return row == 501 ? 40 : (row % 2 ? 6 : 4);
}

// 1000 rows of four 20 mm columns.
QByteArray Sheet() {
    QByteArray rows;
    for (int r = 1; r <= 1000; ++r) {
        // Row 501 is odd too, so it has to be tested before the odd and even rows.
        const QByteArray style = r == 501 ? "ro3" : (r % 2 ? "ro1" : "ro2");
        rows += "<table:table-row table:style-name=\"" + style + "\">";
        // The value is r * 10 + c, so row 3 holds 30 to 33 and no two cells are alike.
        for (int c = 0; c < 4; ++c)
            rows += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                    QByteArray::number(r * 10 + c) + "\"><text:p>" + QByteArray::number(r * 10 + c) +
                    "</text:p></table:table-cell>";
        rows += "</table:table-row>";
    }
    // The row styles switch the optimal height off, so that LibreOffice keeps the given heights
    // instead of fitting the rows to their text.
    return QByteArray(kOdfHead) + R"(office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
 <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="20mm"/></style:style>
 <style:style style:name="ro1" style:family="table-row"><style:table-row-properties style:row-height="6mm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="ro2" style:family="table-row"><style:table-row-properties style:row-height="4mm" style:use-optimal-row-height="false"/></style:style>
 <style:style style:name="ro3" style:family="table-row"><style:table-row-properties style:row-height="40mm" style:use-optimal-row-height="false"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Data">
<table:table-column table:style-name="co1" table:number-columns-repeated="4"/>)" +
           rows + "</table:table></office:spreadsheet></office:body></office:document>";
}

// Zero slides gives a presentation body without a page. Each slide carries its own number as text,
// so the pictures of two slides differ.
QByteArray Presentation(int slides) {
    QByteArray pages;
    for (int i = 1; i <= slides; ++i)
        pages +=
            "<draw:page draw:name=\"s" + QByteArray::number(i) +
            "\"><draw:frame svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" svg:height=\"5cm\"><draw:text-box>"
            "<text:p>Slide " +
            QByteArray::number(i) + "</text:p></draw:text-box></draw:frame></draw:page>";
    return QByteArray(kOdfHead) + R"(office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:body><office:presentation>)" +
           pages + "</office:presentation></office:body></office:document>";
}

// A text whose Basic macro, run on loading, writes marker and closes it.
QByteArray MacroText(const QString& marker) {
    // The marker path goes unescaped into a Basic string inside XML, so it must not hold a quote,
    // an ampersand or an angle bracket. Closing the document at the end lets a soffice started for
    // it finish by itself.
    return QByteArray(kOdfHead) + R"(office:mimetype="application/vnd.oasis.opendocument.text">
<office:scripts><office:script script:language="ooo:Basic"><ooo:libraries>
<ooo:library-embedded ooo:name="Standard"><ooo:module ooo:name="Module1"><ooo:source-code>Sub Main
  Open ")" +
           marker.toUtf8() + R"(" For Output As #1
  Print #1, "ran"
  Close #1
  ThisComponent.close(True)
End Sub</ooo:source-code></ooo:module></ooo:library-embedded></ooo:libraries></office:script>
<office:event-listeners><script:event-listener script:language="ooo:script" script:event-name="dom:load"
 xlink:type="simple" xlink:href="vnd.sun.star.script:Standard.Module1.Main?language=Basic&amp;location=document"/>
</office:event-listeners></office:scripts>
<office:body><office:text><text:p>Macro</text:p></office:text></office:body></office:document>)";
}

const char kDropSlides[] = R"(import re, sys, zipfile
src, dst = sys.argv[1:3]
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as zout:
    for info in zin.infolist():
        data = zin.read(info.filename)
        if info.filename == "ppt/presentation.xml":
            data = re.sub(rb"<p:sldIdLst>.*?</p:sldIdLst>", b"", data, flags=re.S)
        zout.writestr(info, data)
)";

// A profile setting of the lowest macro security.
const char kMacrosAllowed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

// True only when all bytes were taken. The file is closed on return, so another program can read
// it right after.
bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Needs soffice on the path and a /usr/bin/python3 that can import uno. A python3 that cannot be
// started gives a nonzero code as well and counts as not installed. Each call with soffice present
// starts a Python process.
bool UnoInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty() &&
           QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import uno")}) == 0;
}

// pages can hold fewer entries than header.count, since reading stops at the first page that
// fails. length is that of the whole file, header included.
struct SPages {
    SMultiPicHeader header;
    std::vector<QImage> pages;
    qint64 length = 0;
};

// A file that cannot be opened gives a result without pages and with length 0.
SPages ReadPages(const QString& path) {
    SPages out;
    CMultiPicture file;
    if (LT_FAILED(file.OpenForRead(path))) return out;
    // Read before Header() is asked, because the page count and size used below come from it.
    file.ReadHeader();
    out.header = file.Header();
    out.length = file.Length();
    for (int32_t i = 0; i < out.header.count; ++i) {
        std::unique_ptr<uint8_t[]> bits;
        if (LT_FAILED(file.ReadPage(i, bits))) break;
        // This image only points at bits, which are freed at the end of the loop step. The copy
        // stored below owns its pixels.
        QImage page(bits.get(), out.header.width, out.header.height, QImage::Format_ARGB32);
        out.pages.push_back(page.copy());
    }
    return out;
}

bool AllOpaque(const QImage& page) {
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qAlpha(page.pixel(x, y)) != 0xFF) return false;
    return true;
}

// Counts the different pixel values. One means an empty area; text over a background gives more
// than two through its smoothed edges.
int Colours(const QImage& page) {
    QSet<QRgb> seen;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) seen.insert(page.pixel(x, y));
    return int(seen.size());
}

}  // namespace

TEST(ExcelOperation, ColumnNamesAndRange) {
    // The letters count in base 26 without a zero: 26 is Z, 27 is AA, 702 = 26 * 26 + 26 is ZZ and
    // 703 starts the third letter. Column 0 has no name.
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
                                                 {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {0, ""}};
    for (const auto& [column, name] : cases)
        EXPECT_EQ(CExcelOperation::ColumnName(column), QString::fromLatin1(name)) << column;
    // The arguments are first row, number of columns and last row: 3, 4, 10 gives A3:D10. A last
    // row before the first gives an empty name.
    EXPECT_EQ(CExcelOperation::RangeName(3, 4, 10), QStringLiteral("A3:D10"));
    EXPECT_EQ(CExcelOperation::RangeName(3, 4, 2), QString());
}

TEST(ExcelOperation, AddWorkbookWithoutApplicationTellsTheUser) {
    QTemporaryDir dir;
    const QString lang = dir.filePath(QStringLiteral("lang.ini"));
    // The message is looked up by its key in this file, so the text expected below can only have
    // come from here.
    ASSERT_TRUE(Write(lang, "[String]\nIDS_EXCELOPERATION_APPNULL=No spreadsheet program\n"));
    SetItemPaintLanguagePath(lang);
    CPrompter prompter;
    SetItemPaintHostPrompter(&prompter);
    CExcelOperation excel;
    EXPECT_EQ(excel.AddWorkbook(), 0);
    EXPECT_EQ(prompter.messages, QStringList{QStringLiteral("No spreadsheet program")});
    // The prompter is a local object behind a global setting, so the setting must be cleared
    // before the object goes away. The language path is put back for the same reason, as its
    // folder is deleted.
    SetItemPaintHostPrompter(nullptr);
    SetItemPaintLanguagePath(QString());
}

TEST(ExcelOperation, PagesEndBeforeTheOverflowingRow) {
    struct Case {
        QList<double> heights;  // points; 72 pt = 96 px
        // Height of the page picture in pixels, while the row heights are in points.
        int32_t page;
        // First and last row of each page, both included and counted from 1.
        QList<QPair<int32_t, int32_t>> pages;
    };
    const Case cases[] = {
        {{36, 36, 36}, 100, {{1, 2}, {3, 3}}},               // 48 + 48 fits, the third overflows
        {{36, 36, 36}, 96, {{1, 2}, {3, 3}}},                // exactly full is still one page
        {{18, 150, 18, 18}, 100, {{1, 1}, {2, 2}, {3, 4}}},  // a taller row alone
        {{150, 18}, 100, {{1, 1}, {2, 2}}},                  // a tall first row too
        {{}, 100, {}},
    };
    // At 96 dots per inch 18 pt is 24 px and 150 pt is 200 px. In the third case row 2 cannot join
    // row 1 and overflows even an empty page, so it gets a page of its own; rows 3 and 4 share the
    // next with 48 px.
    for (const Case& c : cases) EXPECT_EQ(ExcelPageRows(c.heights, c.page, 96), c.pages);
}

TEST(WordPages, FrameOfTheContent) {
    // A 200 x 100 page with margins 10 left, 20 top, 30 right, 40 bottom:
    // content 160 x 40.
    const SWordPage page{QSizeF(200, 100), QMarginsF(10, 20, 30, 40)};
    struct Case {
        // Size of the picture the page is drawn into.
        int32_t w, h;
        bool fit, margins, aspect;
        // Counts when fit is off. In the second case scale 2 takes the margins 10 and 20 to the
        // corner (20, 40) and the content of 160 x 40 to 320 x 80.
        double scale;
        // With fit the scale comes from the picture. Into 320 x 400 the content could grow 2 times
        // across and 10 times down; keeping the aspect takes the smaller, giving 320 x 80. With
        // margins the whole page is fitted: 400 x 400 gives 2 across and 4 down, so (20, 80, 320,
        // 160), or 2 both ways with the aspect kept.
        QRect frame;
    } const cases[] = {
        {400, 400, false, false, false, 1, QRect(0, 0, 160, 40)},
        {400, 400, false, true, false, 2, QRect(20, 40, 320, 80)},
        {320, 80, true, false, false, 1, QRect(0, 0, 320, 80)},
        {320, 400, true, false, true, 1, QRect(0, 0, 320, 80)},
        {400, 400, true, true, false, 1, QRect(20, 80, 320, 160)},
        {400, 400, true, true, true, 1, QRect(20, 40, 320, 80)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordPageFrame(page, c.w, c.h, c.fit, c.margins, c.aspect, c.scale), c.frame)
            << c.w << "x" << c.h << " fit " << c.fit << " margins " << c.margins << " aspect " << c.aspect;
}

TEST(OfficeBridge, MissingOrBrokenProgramAnswersByKind) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("Temp.mulpic"));
    const QString doc = dir.filePath(QStringLiteral("any.docx"));
    // Not a real document. Both programs fail before its content could matter.
    ASSERT_TRUE(Write(doc, "x"));
    CPrompter prompter;
    SetItemPaintHostPrompter(&prompter);
    struct Case {
        const char* program;
        // A program that cannot be found gives one code for all three kinds. One that ends without
        // answering gives the code of the kind that was asked for.
        HRESULT word, excel, ppt;
    } const cases[] = {
        {"/nonexistent/soffice", CO_E_CLASSSTRING, CO_E_CLASSSTRING, CO_E_CLASSSTRING},
        {"/bin/false", lt::E_NOWORD, lt::E_NOEXCEL, lt::E_NOPPT},
    };
    for (const Case& c : cases) {
        if (QString::fromLatin1(c.program) == QLatin1String("/bin/false") && !UnoInstalled())
            continue;  // without the UNO bindings every start answers "not installed"
        // A setting for the whole process, put back to the empty string after the loop so that
        // later tests start the usual program.
        SetOfficeProgram(QString::fromLatin1(c.program));
        int32_t n = -1, rows = -1, columns = -1;
        EXPECT_EQ(Word2Bmp(nullptr, 10, 10, 0, doc, {}, out, &n, 0, 1, 0, 1, 0), c.word) << c.program;
        EXPECT_EQ(Excel2Bmp(nullptr, 0, &columns, &rows, 10, 10, 0, 0, doc, {}, out, &n), c.excel)
            << c.program;
        EXPECT_EQ(PPT2Bmp(nullptr, 10, 10, doc, {}, out, &n), c.ppt) << c.program;
        EXPECT_EQ(GetExcelSize(&rows, &columns, doc), c.excel) << c.program;
        // A failed start must not leave an output file behind that could be taken for a finished
        // one.
        EXPECT_FALSE(QFile::exists(out));
    }
    SetOfficeProgram(QString());
    SetItemPaintHostPrompter(nullptr);
    // Only a program that is there but does not start is worth telling.
    if (UnoInstalled()) {
        // Four calls were made with /bin/false, and two of them tell the user.
        EXPECT_EQ(prompter.messages.size(), 2);
    }
}

// The documents, converted once for the whole program.
class Office : public ::testing::Test {
protected:
    // Runs once before the first test of the group. Without UNO it leaves s_dir null, which is
    // fine because SetUp then skips each test before Doc() is used.
    static void SetUpTestSuite() {
        if (!UnoInstalled()) return;
        s_dir = new QTemporaryDir;
        const QDir d(s_dir->path());
        // A profile of its own keeps the conversion out of the user's settings and apart from a
        // LibreOffice that is already running, which would otherwise take over the command.
        const QString profile =
            QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("conv"));
        Write(d.filePath(QStringLiteral("three.fodt")), ThreePageText());
        Write(d.filePath(QStringLiteral("rows.fods")), Sheet());
        Write(d.filePath(QStringLiteral("empty.fodp")), Presentation(0));
        Write(d.filePath(QStringLiteral("two.fodp")), Presentation(2));
        // One start of LibreOffice for each target format. The starts share the profile and so
        // must follow one another.
        const struct {
            const char* format;
            QStringList files;
        } conversions[] = {{"docx", {QStringLiteral("three.fodt")}},
                           {"xlsx", {QStringLiteral("rows.fods")}},
                           {"pptx", {QStringLiteral("empty.fodp"), QStringLiteral("two.fodp")}}};
        for (const auto& c : conversions) {
            QProcess p;
            p.setWorkingDirectory(d.path());
            p.start(QStringLiteral("soffice"),
                    QStringList{profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                QString::fromLatin1(c.format), QStringLiteral("--outdir"), d.path()} +
                        c.files);
            // The result is not looked at here; whether the files exist decides below.
            p.waitForFinished(180000);
        }
        // A presentation without slides: LibreOffice writes at least one, so
        // its slide list is taken out of the package.
        QProcess::execute(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromLatin1(kDropSlides), d.filePath(QStringLiteral("empty.pptx")),
             d.filePath(QStringLiteral("noslides.pptx"))});
        // empty.pptx needs no check of its own, as noslides.pptx can only be made from it.
        s_ready = QFile::exists(d.filePath(QStringLiteral("noslides.pptx"))) &&
                  QFile::exists(d.filePath(QStringLiteral("three.docx"))) &&
                  QFile::exists(d.filePath(QStringLiteral("rows.xlsx"))) &&
                  QFile::exists(d.filePath(QStringLiteral("two.pptx")));
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        // A missing installation skips the test, but an installation that did not convert the
        // documents is a failure.
        if (!UnoInstalled()) GTEST_SKIP() << "LibreOffice with the Python UNO bindings is not installed";
        ASSERT_TRUE(s_ready) << "LibreOffice did not convert the test documents";
        ASSERT_TRUE(m_out.isValid());
    }
    static QString Doc(const char* name) { return QDir(s_dir->path()).filePath(QString::fromLatin1(name)); }
    QString Out(const char* name) const { return m_out.filePath(QString::fromLatin1(name)); }

    static QTemporaryDir* s_dir;
    static bool s_ready;
    // Output goes to a folder of the single test, while the converted documents in s_dir are
    // shared and only read.
    QTemporaryDir m_out;
};

QTemporaryDir* Office::s_dir = nullptr;
bool Office::s_ready = false;

TEST_F(Office, WordPagesAtAnySizeInvertedAndOpaque) {
    // The last two runs differ in invert alone, so that their pictures can be compared pixel by
    // pixel below.
    struct Run {
        int32_t w, h, invert, way;
        const char* file;
    } const runs[] = {{100, 50, 0, 1, "small.mulpic"},
                      {800, 600, 0, 0, "large.mulpic"},
                      {800, 600, 1, 0, "inverted.mulpic"}};
    std::vector<SPages> results;
    for (const Run& r : runs) {
        CWatcher watcher;
        int32_t count = -1;
        // Word2Bmp answers S_FALSE for a finished conversion, where Excel2Bmp and PPT2Bmp answer
        // S_OK, so a comparison with S_OK would take success for failure.
        ASSERT_EQ(Word2Bmp(&watcher, r.w, r.h, r.invert, Doc("three.docx"), QStringLiteral("fingerprint"),
                           Out(r.file), &count, 0x00FF8000u, 1, 1, 1, r.way),
                  S_FALSE);
        EXPECT_EQ(count, 3);
        ASSERT_FALSE(watcher.values.empty());
        EXPECT_EQ(watcher.values.back(), 10.f);
        SPages p = ReadPages(Out(r.file));
        EXPECT_EQ(p.header.width, r.w);
        EXPECT_EQ(p.header.height, r.h);
        EXPECT_EQ(p.header.count, 3);
        // A header of 1024 bytes, then the pages without gaps at 4 bytes a pixel. The small run
        // gives 1024 + 3 * 100 * 50 * 4 = 61024.
        EXPECT_EQ(p.length, 1024 + 3LL * r.w * r.h * 4);
        EXPECT_EQ(p.header.Fingerprint(), QStringLiteral("fingerprint"));
        // invert, fit, keep aspect, colour, keep margins, way
        const int32_t words[6] = {r.invert, 1, 1, int32_t(0x00FF8000u), 1, r.way};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(p.header.params[i], words[i]) << i;
        for (const QImage& page : p.pages) {
            EXPECT_TRUE(AllOpaque(page));
            EXPECT_GT(Colours(page), 2) << "the page shows its text over the background";
        }
        results.push_back(std::move(p));
    }
    // The corner lies in the kept margin: the background colour.
    EXPECT_EQ(results[1].pages[0].pixel(0, 0), 0xFFFF8000u);
    const SPages& plain = results[1];
    const SPages& inverted = results[2];
    ASSERT_EQ(plain.pages.size(), inverted.pages.size());
    for (size_t i = 0; i < plain.pages.size(); ++i)
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const QRgb a = plain.pages[i].pixel(x, y), b = inverted.pages[i].pixel(x, y);
                // Inverting flips the 24 colour bits and leaves the alpha at 0xFF: the background
                // FF8000 becomes 007FFF.
                ASSERT_EQ(b, 0xFF000000u | (~a & 0xFFFFFFu)) << "page " << i << " at " << x << "," << y;
            }
}

TEST_F(Office, SheetPagesByRowHeight) {
    QList<double> heights;
    // Millimetres to points, the unit ExcelPageRows takes: 6 mm is about 17 pt.
    for (int r = 1; r <= 1000; ++r) heights << RowMm(r) / 25.4 * 72;
    // 100 pixels at 96 dots per inch are about 26.5 mm. An ordinary page therefore holds five
    // rows, 26 mm when it starts with an odd row and 24 mm when it starts with an even one.
    const auto expected = ExcelPageRows(heights, 100, 96);
    ASSERT_GT(expected.size(), 100);

    CWatcher watcher;
    int32_t columns = 0, rows = 0, count = -1;
    // The column count comes before the row count here, while GetExcelSize takes the rows first.
    // Both are int32_t, so a swap would compile.
    ASSERT_EQ(Excel2Bmp(&watcher, 7, &columns, &rows, 120, 100, 0x000000FFu, 0, Doc("rows.xlsx"),
                        QStringLiteral("f"), Out("sheet.mulpic"), &count),
              S_OK);
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(count, int32_t(expected.size()));
    EXPECT_EQ(watcher.values.back(), 10.f);
    const SPages p = ReadPages(Out("sheet.mulpic"));
    ASSERT_EQ(p.header.count, count);
    // The second argument, the columns, the rows, the background colour and the argument after the
    // colour, as they were passed or found.
    const int32_t words[5] = {7, 4, 1000, 0xFF, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.header.params[i], words[i]) << i;
    // Each page ends before the row that would overflow it: the picture's
    // rows stop where the page's own rows end, the rest is background.
    for (int i : {0, 1, int(expected.size()) - 1}) {
        double mm = 0;
        for (int r = expected[i].first; r <= expected[i].second; ++r) mm += RowMm(r);
        // Height of the page's rows in pixels: rows 1 to 5 are 26 mm, which is 98.
        const int bottom = int(std::lround(mm / 25.4 * 96));
        const QImage& page = p.pages[size_t(i)];
        // Stops 2 pixels above the computed end to allow for rounding. The lower limit of 1 keeps
        // the area from being empty.
        EXPECT_GT(Colours(page.copy(0, 0, 120, std::max(1, bottom - 2))), 2) << "page " << i;
        // Only pages with room below their rows have a strip to check. The first page ends at 98
        // and has none; the second, with rows 6 to 10, ends at 91 and leaves 7 lines, which must
        // be of one colour.
        if (bottom + 2 < 100) {
            EXPECT_EQ(Colours(page.copy(0, bottom + 2, 120, 100 - bottom - 2)), 1) << "page " << i;
        }
    }
    // The 40 mm row stands alone.
    EXPECT_TRUE(expected.contains(QPair<int32_t, int32_t>(501, 501)));

    EXPECT_EQ(GetExcelSize(&rows, &columns, Doc("rows.xlsx")), S_OK);
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(columns, 4);
    // The program runs but the file is missing, so the answer is about the file and not about the
    // program.
    EXPECT_EQ(GetExcelSize(&rows, &columns, Out("missing.xlsx")), lt::E_OPENFILE);
}

TEST_F(Office, ExcelOperationMeasuresAndCopiesABlock) {
    CExcelOperation excel;
    // The application has to exist before a file is opened, and the file has to be open before it
    // is measured. This call answers with an HRESULT, the ones after it with 1 for success.
    ASSERT_EQ(excel.CreateApplication(), S_OK);
    ASSERT_EQ(excel.Open(Doc("rows.xlsx")), 1);
    int32_t rows = 0, columns = 0;
    EXPECT_EQ(excel.GetUsedRangeSize(&rows, &columns), 1);
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(columns, 4);
    // Heights come back in points: 6 mm is 17.0 and 40 mm is 113.4.
    EXPECT_NEAR(excel.GetRowHeight(1), 6 / 25.4 * 72, 0.1);
    EXPECT_NEAR(excel.GetRowHeight(501), 40 / 25.4 * 72, 0.1);
    QImage block;
    ASSERT_EQ(excel.CopyRangeAsPicture(3, 4, 10, &block), 1);
    EXPECT_EQ(excel.LastRange(), QStringLiteral("A3:D10"));
    // Four 20 mm columns by rows 3..10 (four of 6 mm, four of 4 mm).
    EXPECT_NEAR(block.width(), 80 / 25.4 * 96, 2);
    EXPECT_NEAR(block.height(), 40 / 25.4 * 96, 2);
    // The same call that fails without an application works here. The sheet's name is compared in
    // lower case because only its letters matter.
    EXPECT_EQ(excel.AddWorkbook(), 1);
    EXPECT_EQ(excel.Worksheet().toLower(), QStringLiteral("sheet1"));
    excel.Close();
    EXPECT_FALSE(excel.HasApplication());
}

TEST_F(Office, PresentationSlidesAndEmptyPresentation) {
    int32_t count = -1;
    // A presentation without slides is a success with count 0, and its file consists of the header
    // alone.
    ASSERT_EQ(
        PPT2Bmp(nullptr, 160, 90, Doc("noslides.pptx"), QStringLiteral("e"), Out("empty.mulpic"), &count),
        S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(QFileInfo(Out("empty.mulpic")).size(), 1024);

    CWatcher watcher;
    ASSERT_EQ(PPT2Bmp(&watcher, 160, 90, Doc("two.pptx"), QStringLiteral("t"), Out("two.mulpic"), &count),
              S_OK);
    EXPECT_EQ(count, 2);
    // Progress runs to 10 in equal steps for each slide: 10 * 1 / 2 and 10 * 2 / 2.
    EXPECT_EQ(watcher.values, (std::vector<float>{5.f, 10.f}));
    const SPages p = ReadPages(Out("two.mulpic"));
    ASSERT_EQ(p.pages.size(), 2u);
    for (const QImage& page : p.pages) {
        EXPECT_TRUE(AllOpaque(page));
        EXPECT_GT(Colours(page), 2);
    }
    // Each slide shows its own number, so equal pictures would mean that one slide was drawn
    // twice.
    EXPECT_NE(p.pages[0], p.pages[1]);
}

TEST_F(Office, MacrosNeverRunAndWordItemsGetTheirPages) {
    const QString marker = Out("macro-ran.txt");
    const QString doc = Out("macro.fodt");
    ASSERT_TRUE(Write(doc, MacroText(marker)));
    // LibreOffice itself, with macros allowed, runs it on opening.
    const QString profile = Out("lowsecurity");
    ASSERT_TRUE(QDir().mkpath(profile + QStringLiteral("/user")));
    // LibreOffice reads its settings from the user folder of the profile when it starts, so the
    // file must be there before the process is started.
    ASSERT_TRUE(Write(profile + QStringLiteral("/user/registrymodifications.xcu"), kMacrosAllowed));
    QProcess office;
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
                  QStringLiteral("--norestore"), doc});
    if (!office.waitForFinished(120000)) office.kill();
    // Without this proof that the macro works, a marker missing after Word2Bmp would say nothing.
    ASSERT_TRUE(QFile::exists(marker)) << "the macro does not run even where macros are allowed";
    // Removed so that a marker found later can only have been written during Word2Bmp.
    ASSERT_TRUE(QFile::remove(marker));

    int32_t count = -1;
    EXPECT_EQ(Word2Bmp(nullptr, 40, 30, 0, doc, {}, Out("macro.mulpic"), &count, 0, 1, 0, 1, 0), S_FALSE);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(QFile::exists(marker));

    // A drawing way that draws nothing leaves every page out, and the header
    // counts none.
    EXPECT_EQ(Word2Bmp(nullptr, 40, 30, 0, doc, {}, Out("none.mulpic"), &count, 0, 1, 0, 1, 7), S_FALSE);
    // The variable still held 1 from the call before, so the 0 was really written.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ReadPages(Out("none.mulpic")).header.count, 0);
    EXPECT_EQ(QFileInfo(Out("none.mulpic")).size(), 1024);

    // The generator of Word items writes into the item's cache.
    qputenv("LUMENTIDE_HOME", m_out.filePath(QStringLiteral("home")).toUtf8());
    ComPtr<IItem> item;
    ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_WORD), S_OK);
    ComPtr<IFileSource> src;
    item->GetFileSource(src.Put(), 0);
    src->SetFilePath(Doc("three.docx"));
    // The generator passes on the S_FALSE of a finished Word conversion. Afterwards the item
    // itself hands out the page file, whose header must agree with the count the item gives.
    ASSERT_EQ(DoMultiPicGen(item.Get(), 64, 48, m_out.filePath(QStringLiteral("work")), nullptr), S_FALSE);
    ComPtr<IMultiPic> pages;
    ASSERT_EQ(item->GetMultiPic(pages.Put()), S_OK);
    EXPECT_EQ(pages->GetPicCount(), 3);
    EXPECT_EQ(ReadPages(pages->GetFilePath()).header.count, 3);
    qunsetenv("LUMENTIDE_HOME");
}
