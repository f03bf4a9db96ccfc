// The scan-dispatch text file and the grid edits of the custom scan table.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "ReadOnlyMount.h"
#include "ScanDispatch.h"

using namespace lt::screensetup;

namespace {

QStringList Lines(const QByteArray& bytes) {
    QStringList out = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The text ends in a line break, so the split leaves an empty last piece. Dropping it makes
    // the count equal the number of lines.
    if (!out.isEmpty() && out.back().isEmpty()) out.pop_back();
    return out;
}

bool Same(const SScanTable& a, const SScanTable& b) {
    // Compares the whole object, unused entries included, so a stray write anywhere in the table
    // shows up.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(ScanDispatch, ExampleFileByteForByte) {
    SScanTable t;
    t.SetEntry(0, 0, 250);
    t.SetEntry(1, 1, 500);
    t.fieldCount = 1;
    // Segment k keeps its two ends at 2k and 2k + 1. In the file, Switch gives the segment count
    // first and then one pair per line.
    t.fieldRanges[0] = 0, t.fieldRanges[1] = 1;
    t.lineCount = 2;
    t.lineOrder[0] = 0, t.lineOrder[1] = 1;
    EXPECT_EQ(ExportScanDispatch(t),
              QByteArray("Field\r\n0,250\r\n1,500\r\nSwitch\r\n1\r\n0,1\r\nScan\r\n0\r\n1\r\n"));
}

TEST(ScanDispatch, ZeroTimeEntryDropsOutAndTheRestMovesUp) {
    SScanTable t;
    for (int i = 0; i < 10; ++i) t.SetEntry(i, uint8_t(i), i == 5 ? 0 : uint32_t(100 + i));
    // These have a bit but no time and drop out like entry 5, so 9 of the 20 remain.
    for (int i = 10; i < 20; ++i) t.SetEntry(i, 7, 0);
    t.lineCount = 3;
    t.lineOrder[0] = 2;
    const QStringList lines = Lines(ExportScanDispatch(t));
    EXPECT_EQ(lines.indexOf("Switch") - 1, 9) << "nine Field lines";
    SScanTable back = t;
    for (int i = 20; i < 231; ++i) back.SetEntry(i, 9, 9);  // replaced by the import
    ImportScanDispatch(lines, back);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(back.EntryDuration(i), uint32_t(100 + i)) << i;
    // The entries after the gap moved up by one: place 5 now holds bit 6.
    for (int i = 5; i < 9; ++i) EXPECT_EQ(back.EntryBit(i), i + 1) << i;
    for (int i = 9; i < 231; ++i) ASSERT_TRUE(back.EntryBit(i) == 0 && back.EntryDuration(i) == 0) << i;
    EXPECT_EQ(back.lineCount, 3);
}

TEST(ScanDispatch, SegmentCountAboveThirtyTwo) {
    QStringList lines = {"Field", "1,2", "Switch", "40"};
    for (int k = 0; k < 40; ++k) lines << QStringLiteral("%1,%2").arg(k).arg(k + 1);
    lines << "Scan"
          << "0";
    SScanTable t;
    ImportScanDispatch(lines, t);
    EXPECT_EQ(t.fieldCount, 40);
    // Index 62 is the start of segment 31, the last of the 32 pairs the table stores. The count
    // still keeps the full 40.
    EXPECT_EQ(t.fieldRanges[62], 31);
    const QStringList out = Lines(ExportScanDispatch(t));
    const int at = out.indexOf("Switch");
    // The 2 stands for the Switch head and its count line, which leaves the pair lines.
    ASSERT_EQ(out.indexOf("Scan") - at - 2, 40);
    // Segments past the stored ones are written as repeats of the last stored pair.
    for (int k = 32; k < 40; ++k) EXPECT_EQ(out[at + 2 + k], "31,32") << k;
}

TEST(ScanDispatch, ImportLineRules) {
    SScanTable t;
    t.lineCount = 4;
    // Filled with values other than zero so that the clearing below can be seen.
    for (int k = 0; k < 4; ++k) t.lineOrder[k] = uint8_t(k + 1);
    t.fieldCount = 7;
    // Spaces go, lines before the first head are ignored, a line of one
    // number keeps the time before; no Scan section clears the order.
    ImportScanDispatch({"3,4", "Field", " 2 , 1000", "", "5", "x", "Switch", "0,3"}, t);
    EXPECT_EQ(t.EntryBit(0), 2);
    EXPECT_EQ(t.EntryDuration(0), 1000u);
    // This entry comes from the line "5", which takes over the time 1000. The empty line before it
    // and the "x" after it use up no entry.
    EXPECT_EQ(t.EntryBit(1), 5);
    EXPECT_EQ(t.EntryDuration(1), 1000u);
    EXPECT_EQ(t.EntryDuration(2), 0u);
    EXPECT_EQ(t.fieldCount, 0) << "the first number line of Switch is the count";
    EXPECT_EQ(t.lineCount, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(t.lineOrder[k], 0) << k;
    // Scan lines outside 0-31 advance without being stored.
    ImportScanDispatch({"Scan", "3", "40", "5"}, t);
    // The 40 counts as a line and takes place 1, which stays 0, so 5 lands in place 2.
    EXPECT_EQ(t.lineCount, 3);
    EXPECT_EQ(t.lineOrder[0], 3);
    EXPECT_EQ(t.lineOrder[1], 0);
    EXPECT_EQ(t.lineOrder[2], 5);
}

TEST(ScanDispatch, ScanOrderPresets) {
    struct Case {
        bool interlaced;
        int n;
        std::vector<int> order;
    } cases[] = {{true, 5, {0, 2, 4, 1, 3}},
                 {true, 8, {0, 2, 4, 6, 1, 3, 5, 7}},
                 {false, 4, {0, 1, 2, 3}},
                 {true, 1, {0}}};
    for (const Case& c : cases) {
        SScanTable t;
        // The 9s would remain in any place the preset did not write.
        std::fill(std::begin(t.lineOrder), std::end(t.lineOrder), 9);
        // Interlaced order lists the even lines first and then the odd ones: 5 lines give 0 2 4 1
        // 3.
        c.interlaced ? InterlacedOrder(t, c.n) : ProgressiveOrder(t, c.n);
        EXPECT_EQ(t.lineCount, c.n);
        EXPECT_EQ(std::vector<int>(t.lineOrder, t.lineOrder + c.n), c.order) << c.n;
        EXPECT_EQ(t.lineOrder[c.n], 0) << "the rest is cleared";
    }
}

TEST(ScanDispatch, CellEditsRefuseWhatDoesNotFit) {
    SScanTable t;
    ASSERT_TRUE(EditEntry(t, 3, "1", "500"));
    // Rows count from 1, so row 3 starts at byte 8, with four bytes to an entry: the bit, then the
    // time in three bytes, high byte first. 500 is 0x0001F4.
    EXPECT_EQ(std::vector<uint8_t>(t.entries + 8, t.entries + 12), (std::vector<uint8_t>{1, 0, 1, 0xF4}));
    const SScanTable before = t;
    struct Case {
        // Each case is just past a limit or not a number: 16777216 is 2 to the power 24 and needs
        // a fourth byte, row 232 follows the last of 231 entries, and scan line values end at 31.
        int grid;  // 0 entry, 1 segment, 2 scan line
        int row;
        const char* a;
        const char* b;
    } refused[] = {{0, 3, "300", "5"}, {0, 3, "1", "16777216"}, {0, 3, "x", "5"}, {0, 232, "1", "1"},
                   {1, 1, "256", "0"}, {1, 33, "0", "0"},       {2, 1, "32", ""}, {2, 1, "-1", ""}};
    for (const Case& c : refused) {
        const bool ok = c.grid == 0   ? EditEntry(t, c.row, c.a, c.b)
                        : c.grid == 1 ? EditSegment(t, c.row, c.a, c.b)
                                      : EditScanLine(t, c.row, c.a);
        EXPECT_FALSE(ok) << c.grid << " " << c.a;
    }
    // A refused edit must not store even the half that was valid, as in bit 1 with a time too
    // large.
    EXPECT_TRUE(Same(t, before));
    EXPECT_TRUE(EditScanLine(t, 32, "31"));
    EXPECT_EQ(t.lineOrder[31], 31);
}

TEST(ScanDispatch, FilesKeepTheOldOnFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.txt");
    SScanTable t;
    t.SetEntry(0, 4, 44);
    ASSERT_TRUE(ExportScanDispatchFile(path, t));
    SScanTable back;
    ASSERT_TRUE(ImportScanDispatchFile(path, back));
    EXPECT_EQ(back.EntryBit(0), 4);
    EXPECT_EQ(back.EntryDuration(0), 44u);

    // A missing file: import refused, table unchanged.
    const SScanTable kept = back;
    EXPECT_FALSE(ImportScanDispatchFile(dir.filePath("none.txt"), back));
    EXPECT_TRUE(Same(back, kept));

    // A target no one may write: refused, the old file whole.
    lt::test::ReadOnlyMount mount({"scan.txt"});
    // Placed last, so the checks above have already run when the mount cannot be made.
    if (!mount.Ready()) GTEST_SKIP() << "needs root for a read-only mount";
    SScanTable other;
    other.SetEntry(0, 1, 1);
    EXPECT_FALSE(ExportScanDispatchFile(mount.Path("scan.txt"), other));
    QFile old(mount.Path("scan.txt"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The mount helper wrote the file's own name into it before the remount, so these bytes are
    // the old content.
    EXPECT_EQ(old.readAll(), QByteArray("scan.txt"));
}
