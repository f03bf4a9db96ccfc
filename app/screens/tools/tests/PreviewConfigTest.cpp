/*
 * Checks how the preview table is loaded, saved and resized, with a real file in a temporary
 * folder behind it. A test either writes bytes, loads them and compares the table, or changes the
 * table and compares the bytes left on disk. The table belongs to the process and not to the
 * fixture, so it outlives a test and is emptied before the next one.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "ltapp/screentools/PreviewConfig.h"

using namespace lt::screentools;

namespace {

class PreviewConfigTest : public ::testing::Test {
protected:
    // The variable is set before the count, because SetPreviewCount also writes the file and has
    // to find the temporary folder.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        SetPreviewCount(0);
    }
    void TearDown() override { qunsetenv("LUMENTIDE_HOME"); }

    void Write(const QByteArray& bytes) {
        QFile f(PreviewConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray Read() {
        QFile f(PreviewConfigPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<SPreviewWnd> TableNow() {
        std::vector<SPreviewWnd> out;
        SPreviewWnd e;
        for (int32_t i = 0; GetPreviewWndInfo(i, &e); ++i) out.push_back(e);
        return out;
    }

    QTemporaryDir m_home;
};

// The default entries for a count of two, byte for byte as they are saved: the second stands 32
// further right and down and takes source 1.
const QByteArray kTwo =
    "count=2\r\nx=288,y=32,width=256,height=256,srcIndex=0,rotate=0\r\n"
    "x=320,y=64,width=256,height=256,srcIndex=1,rotate=0\r\n";

TEST_F(PreviewConfigTest, ReadsWhatTheLinesHold) {
    struct Case {
        const char* name;
        QByteArray file;
        HRESULT answer;
        std::vector<SPreviewWnd> table;
    };
    // The answer 1 goes with a readable count line, even if no entry comes of it. The count limits
    // the lines read, not the entries made: with count=2 a malformed line uses up one, so one
    // entry remains. A rotation that is 7 or absent becomes 0, while a number too big for 32 bits
    // costs the whole line.
    const Case cases[] = {
        {"malformed line counts but is skipped",
         "count=2\nx=1,y=2\nx=5,y=6,width=7,height=8,srcIndex=1,rotate=2\n",
         1,
         {{5, 6, 7, 8, 1, 2}}},
        {"rotation outside 0..3",
         "count=1\r\nx=1,y=2,width=3,height=4,srcIndex=0,rotate=7\r\n",
         1,
         {{1, 2, 3, 4, 0, 0}}},
        {"five values", "count=1\nx=-1,y=2,width=3,height=4,srcIndex=1\n", 1, {{-1, 2, 3, 4, 1, 0}}},
        {"count beyond the file",
         "count=5\nx=1,y=1,width=2,height=2,srcIndex=0,rotate=1\n"
         "x=3,y=3,width=4,height=4,srcIndex=1,rotate=3\n",
         1,
         {{1, 1, 2, 2, 0, 1}, {3, 3, 4, 4, 1, 3}}},
        {"lines past the count",
         "count=1\nx=1,y=1,width=2,height=2,srcIndex=0,rotate=0\n"
         "x=3,y=3,width=4,height=4,srcIndex=1,rotate=0\n",
         1,
         {{1, 1, 2, 2, 0, 0}}},
        {"value beyond 32 bits", "count=1\nx=99999999999,y=1,width=2,height=2,srcIndex=0,rotate=0\n", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        EXPECT_EQ(LoadPreviewConfig(), c.answer);
        EXPECT_EQ(TableNow(), c.table);
    }
}

TEST_F(PreviewConfigTest, BadHeadOrNoFileLeavesTheTable) {
    Write(kTwo);
    ASSERT_EQ(LoadPreviewConfig(), 1);
    const auto before = TableNow();
    ASSERT_EQ(before.size(), 2u);

    // If a load cleared the table before it had checked the head line, the two entries loaded
    // above would be gone here.
    Write("cnt=1\nx=1,y=1,width=2,height=2,srcIndex=0,rotate=0\n");
    EXPECT_EQ(LoadPreviewConfig(), 0);
    EXPECT_EQ(TableNow(), before);

    Write("");
    EXPECT_EQ(LoadPreviewConfig(), 0);
    EXPECT_EQ(TableNow(), before);

    ASSERT_TRUE(QFile::remove(PreviewConfigPath()));
    EXPECT_EQ(LoadPreviewConfig(), kPreviewFileMissing);
    EXPECT_EQ(TableNow(), before);
}

TEST_F(PreviewConfigTest, Utf16FileReadsAsTheAnsiOne) {
    const QString text = QString::fromLatin1(kTwo);
    // FF FE marks little-endian text, which is what utf16() yields on a little-endian machine. The
    // size is doubled below because it counts 16-bit units, not bytes.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Write(utf16);
    ASSERT_EQ(LoadPreviewConfig(), 1);
    const auto wide = TableNow();
    Write(kTwo);
    ASSERT_EQ(LoadPreviewConfig(), 1);
    EXPECT_EQ(TableNow(), wide);
    EXPECT_EQ(wide.size(), 2u);
}

TEST_F(PreviewConfigTest, CountGrowsFromTheLastAndShrinksFromTheEnd) {
    SetPreviewCount(2);
    EXPECT_EQ(Read(), kTwo);

    SetPreviewWndInfo(1, 10, 20, 30, 40, 3, 2);
    SetPreviewCount(4);
    // Growth takes the size of the last entry, adds 32 to its x and y and starts at rotation 0:
    // 10,20 gives 42,52 and then 74,84. The source follows the position, 2 and 3, and not the last
    // entry's source 3.
    const std::vector<SPreviewWnd> grown = {
        {288, 32, 256, 256, 0, 0}, {10, 20, 30, 40, 3, 2}, {42, 52, 30, 40, 2, 0}, {74, 84, 30, 40, 3, 0}};
    EXPECT_EQ(TableNow(), grown);

    SetPreviewCount(1);
    EXPECT_EQ(TableNow(), std::vector<SPreviewWnd>{grown[0]});
    EXPECT_EQ(Read(), "count=1\r\nx=288,y=32,width=256,height=256,srcIndex=0,rotate=0\r\n");
    ASSERT_EQ(LoadPreviewConfig(), 1);
    EXPECT_EQ(TableNow(), std::vector<SPreviewWnd>{grown[0]});
}

TEST_F(PreviewConfigTest, OutsideTheTableNothingChanges) {
    SetPreviewCount(1);
    const QByteArray saved = Read();
    // The sevens show whether a refused call wrote to its output.
    SPreviewWnd e{7, 7, 7, 7, 7, 7};
    EXPECT_FALSE(GetPreviewWndInfo(1, &e));
    EXPECT_FALSE(GetPreviewWndInfo(-1, &e));
    EXPECT_EQ(e, (SPreviewWnd{7, 7, 7, 7, 7, 7}));
    SetPreviewWndInfo(1, 1, 1, 1, 1, 1, 1);
    SetPreviewWndInfo(-1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(Read(), saved);
    EXPECT_EQ(TableNow().size(), 1u);
}

}  // namespace
