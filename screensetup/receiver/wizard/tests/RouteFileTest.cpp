// Pixel route files written and read back on disk, and the files refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "RouteFile.h"

namespace lt::screensetup {
namespace {

struct RouteFile : testing::Test {
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // The file closes when f goes out of scope on return, which flushes the bytes before a test
    // opens the path for reading. A failed open is recorded but does not stop the test.
    QString Put(const QString& name, const QByteArray& bytes) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

PixelRoute ReadingOrder(int columns, int rows, int scan) {
    PixelRoute route;
    // ASSERT cannot be used in a function that returns a value, so a refused shape is only
    // recorded here.
    EXPECT_EQ(route.Init(columns, rows, scan), S_OK);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) route.Append(x, y);
    return route;
}

// The first count pixel lines of a route in reading order.
QByteArray PixelLines(int columns, int count) {
    // Numbers are 1-based with the column first: with 4 columns, i = 5 gives "(2, 2)". The lines
    // are unpadded 8-bit text with bare newlines, unlike what the writer produces, so the reader
    // has to accept both forms.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += QByteArray("(") + QByteArray::number(i % columns + 1) + ", " +
               QByteArray::number(i / columns + 1) + ")\n";
    return out;
}

TEST_F(RouteFile, WrittenAsUtf16LinesWithSpacingAndReadBackEqual) {
    // 32 x 16 pixels over 8 scan lines give 64 points a line, two full rows, so the file shows
    // both kinds of gap: after a row and after a scan line.
    const PixelRoute route = ReadingOrder(32, 16, 8);
    ASSERT_EQ(WriteRouteFile(Path("a.pixr"), route), S_OK);
    QFile f(Path("a.pixr"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The two bytes are the little-endian UTF-16 mark. The text starts after them, hence the
    // offset of 2 and half the remaining byte count as its length.
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Equal counts mean that each newline has its carriage return.
    EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 60);
    EXPECT_EQ(lines.mid(0, 6),
              (QStringList{"PIXEL_ROUTIN_FILE", "colcount=32", "rowcount=16", "", "", "(   1,    1)"}));
    // (1,2) is the 33rd point, the first of the second row, and has one empty line before it.
    // (1,3) is the 65th, the first of the second scan line, and has two.
    const int p33 = int(lines.indexOf(QStringLiteral("(   1,    2)")));
    const int p65 = int(lines.indexOf(QStringLiteral("(   1,    3)")));
    EXPECT_EQ(lines.mid(p33 - 2, 3), (QStringList{"(  32,    1)", "", "(   1,    2)"}));
    EXPECT_EQ(lines.mid(p65 - 3, 4), (QStringList{"(  32,    2)", "", "", "(   1,    3)"}));
    EXPECT_EQ(lines[6], QStringLiteral("(   2,    1)"));

    PixelRoute back;
    RouteFileError error;
    ASSERT_TRUE(ReadRouteFile(Path("a.pixr"), 32, 16, 8, &back, &error)) << error.key.toStdString();
    EXPECT_EQ(back.Points(), route.Points());
    EXPECT_EQ(back.PointsPerScan(), 64);
}

TEST_F(RouteFile, FilesRefusedLeaveTheRouteAsItWas) {
    const QByteArray head = "PIXEL_ROUTIN_FILE\ncolcount=4\nrowcount=2\n";
    struct {
        const char* what;
        int columns, rows, scan;
        QByteArray content;
        // An empty string is not the same as null: the file is refused, but without a message key.
        const char* key;  // null: taken
        // For a bad or repeated pixel this is its 1-based number among the pixel lines; for a
        // wrong count it is columns, rows and pixels read, as in 4, 2, 7. The overflowing column
        // 4294967297 is 2^32 + 1 and would pass as column 1 if cut to 32 bits.
        QVector<int> numbers;
    } cases[] = {
        {"lower-case tag",
         4,
         2,
         2,
         "pixel_routin_file\r\ncolcount=4\r\n\r\n  rowcount=2  \r\n" + PixelLines(4, 8),
         nullptr,
         {}},
        {"other tag", 4, 2, 2, "PIXEL_ROUTE\ncolcount=4\nrowcount=2\n", "IDS_PIXR_FILE_TAG_ERROR", {}},
        {"16 columns on 32",
         32,
         16,
         8,
         "PIXEL_ROUTIN_FILE\ncolcount=16\nrowcount=16\n",
         "IDS_PIXR_COL_COUNT_ERROR",
         {}},
        {"rows", 4, 2, 2, "PIXEL_ROUTIN_FILE\ncolcount=4\nrowcount=3\n", "IDS_PIXR_ROW_COUNT_ERROR", {}},
        {"column 0", 4, 2, 2, head + PixelLines(4, 2) + "(0, 1)\n", "IDS_PIXR_ROW_OR_COL_ERROR", {3}},
        {"row missing", 4, 2, 2, head + "(1)\n", "IDS_PIXR_ROW_OR_COL_ERROR", {1}},
        {"overflowing column", 4, 2, 2, head + "(4294967297, 1)\n", "IDS_PIXR_ROW_OR_COL_ERROR", {1}},
        {"repeat in the first line",
         4,
         2,
         2,
         head + "(2, 1)\n(2, 1)\n",
         "IDS_PIXR_ROW_OR_COL_SAME_AS_BEFORE",
         {2}},
        {"repeat later",
         4,
         2,
         2,
         head + PixelLines(4, 6) + "(1, 1)\n",
         "IDS_PIXR_ROW_OR_COL_SAME_AS_BEFORE",
         {7}},
        {"empty", 4, 2, 2, "", "IDS_PIXR_PIXEL_COUNT_ERROR", {0, 0, 0}},
        {"tag only", 4, 2, 2, "PIXEL_ROUTIN_FILE\r\n", "IDS_PIXR_PIXEL_COUNT_ERROR", {0, 0, 0}},
        {"one pixel short", 4, 2, 2, head + PixelLines(4, 7), "IDS_PIXR_PIXEL_COUNT_ERROR", {4, 2, 7}},
        {"over a megabyte", 4, 2, 2, head + PixelLines(4, 8) + QByteArray(kRouteFileMaxBytes, '\n'), "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Put(QStringLiteral("case.pixr"), c.content);
        PixelRoute route;
        ASSERT_EQ(route.Init(c.columns, c.rows, c.scan), S_OK);
        // One point is put in first, so a reader that emptied or partly filled the route before
        // refusing the file would be noticed.
        route.AddPoint(1, 1);
        RouteFileError error;
        const bool taken = ReadRouteFile(path, c.columns, c.rows, c.scan, &route, &error);
        if (!c.key) {
            EXPECT_TRUE(taken) << error.key.toStdString();
            // Comparing with the full reading order also shows that the earlier point at (1,1) was
            // replaced and not added to.
            EXPECT_EQ(route.Points(), ReadingOrder(c.columns, c.rows, c.scan).Points());
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(error.key, QString::fromLatin1(c.key));
        EXPECT_EQ(error.numbers, c.numbers);
        EXPECT_EQ(route.Points(), (std::vector<RoutePoint>{{1, 1}}));
    }
}

TEST_F(RouteFile, AFailedWriteIsReportedAndLeavesTheTargetAlone) {
    const PixelRoute route = ReadingOrder(4, 2, 2);
    // A directory already has the target's name, so the write must fail and the directory must
    // still be there afterwards.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_NE(WriteRouteFile(Path("taken"), route), S_OK);
    EXPECT_TRUE(QFileInfo(Path("taken")).isDir());
    const QString old = Put(QStringLiteral("old.pixr"), "old");
    // Here the parent directory does not exist, so the file cannot be created.
    EXPECT_NE(WriteRouteFile(Path("missing/x.pixr"), route), S_OK);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
}

}  // namespace
}  // namespace lt::screensetup
