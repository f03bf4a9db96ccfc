// The simulation export: the bench text from the parameter set's packs and
// the template's markers, and its files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "EmulationExport.h"
#include "ReadOnlyMount.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/RcvLayout.h"

using namespace lt::screensetup;

namespace {

// Returns the lines between the first from and the next to after it, so a block can be counted
// without matches from the rest of the text.
QStringList Between(const QString& text, const QString& from, const QString& to) {
    const int a = text.indexOf(from), b = text.indexOf(to, a + from.size());
    return text.mid(a + from.size(), b - a - from.size()).split('\n');
}

// Counts lines, not occurrences: a line that contains the part twice adds 1.
int Count(const QStringList& lines, const QString& part) {
    int n = 0;
    for (const QString& l : lines) n += l.contains(part);
    return n;
}

}  // namespace

TEST(EmulationExport, BlocksAndMarkers) {
    CHWParamReceiver param;
    param.GetRcvLayOut()->SetSimpleStyle(false);
    // A control block holds up to 128 cards, so 130 cards need two.
    ASSERT_EQ(param.GetRcvLayOut()->ChangeTotalCount(130), 1);
    ASSERT_EQ(param.GetRcvLayOut()->GetValidCount(), 130);
    param.GetParamGeneral()->SetModuleInfo(SModuleInfo{16, 16});
    int status = -1;
    const QString text = BuildEmulationText(param,
                                            {"<cards>#-CARDAREA-#</cards>", "<route>#-BASICROUTE-#</route>",
                                             "x#-BASICSCAN-#y", "g=#-GAMA_Y_INDEX-#", "l=#-LEFT_Y_INDEX-#"},
                                            status);
    ASSERT_EQ(status, 0);
    const QStringList cards = Between(text, "<cards>", "</cards>");
    EXPECT_EQ(Count(cards, "--写入控制区域"), 2);
    EXPECT_EQ(Count(cards, "elsif y = 76 then"), 1);
    EXPECT_EQ(Count(cards, "elsif y = 77 then"), 1);
    // The first block holds 128 cards without the filler, the second 2 with it at 61.
    EXPECT_EQ(Count(cards, "and x<41+1280"), 1);
    // Each card takes 10 bytes, beginning at x = 42. Two cards end at 41 + 20 = 61, and the filler
    // runs from there to the end of a full block at 41 + 1280.
    EXPECT_EQ(Count(cards, "    elsif x>61 and x<41+1280 then P0_RXD <= X\"00\";"), 1);
    EXPECT_EQ(Count(cards, "elsif x = 1321 then"), 1) << "the last byte of 128 cards";
    const QStringList route = Between(text, "<route>", "</route>");
    EXPECT_EQ(Count(route, "--写入走线表"), 1);
    EXPECT_EQ(Count(route, "  elsif x = 42  then P0_RXD <= X\""), 1);
    int entries = 0;
    // Each full line of the route table carries three elsif branches, which tells it apart from
    // the other lines that start the same way.
    for (const QString& l : route) entries += l.startsWith("  elsif x = ") && l.count("elsif") == 3;
    EXPECT_EQ(entries, 256);
    // The scan marker is replaced by nothing, and the text around it closes up.
    EXPECT_TRUE(text.contains("\nxy\n"));
    // Three blocks before the gamma table: 76 + 3.
    EXPECT_TRUE(text.contains("\ng=79\n"));
    // The left table starts five rows after the gamma table: 79 + 5 = 84.
    EXPECT_TRUE(text.contains("\nl=84\n"));

    CHWParamReceiver one;
    one.GetRcvLayOut()->SetSimpleStyle(false);
    ASSERT_EQ(one.GetRcvLayOut()->ChangeTotalCount(1), 1);
    one.GetParamGeneral()->SetModuleInfo(SModuleInfo{16, 16});
    const QString single = BuildEmulationText(one, {"#-GAMA_Y_INDEX-#", "#-LEFT_Y_INDEX-#"}, status);
    // One card block and one route block put the gamma table at 76 + 2 = 78 and the left table at
    // 83.
    EXPECT_EQ(single, "78\n83\n") << "one block each";
    // The first three characters are "78\n". A second run on the same set must not depend on
    // anything the first one left behind.
    EXPECT_EQ(BuildEmulationText(one, {"#-GAMA_Y_INDEX-#"}, status), single.left(3)) << "two runs, same text";
}

TEST(EmulationExport, Files) {
    CHWParamReceiver param;
    ASSERT_GE(param.GetRcvLayOut()->ChangeTotalCount(1), 0);
    QTemporaryDir dir;
    const QString folder = dir.path() + '/';
    // Without the template the export returns -2 and must not leave an output file behind.
    EXPECT_EQ(ExportEmulationFile(&param, folder), -2);
    EXPECT_FALSE(QFile::exists(folder + "data_emu.vhd"));
    EXPECT_EQ(ExportEmulationFile(nullptr, folder), int(E_FAIL));

    QFile t(folder + "data_emu.txt");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The template has CRLF line ends, and so must the output, each exactly once.
    t.write("y=#-GAMA_Y_INDEX-#\r\n#-BASICSCAN-#end\r\n");
    t.close();
    ASSERT_EQ(ExportEmulationFile(&param, folder), 0);
    QFile out(folder + "data_emu.vhd");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("y=78\r\nend\r\n"));

    // The template can be read on this mount but the output cannot be created beside it, which
    // gives -3 and not the -2 of a missing template.
    lt::test::ReadOnlyMount mount({"data_emu.txt"});
    if (!mount.Ready()) GTEST_SKIP() << "needs root for a read-only mount";
    EXPECT_EQ(ExportEmulationFile(&param, QFileInfo(mount.Path("data_emu.txt")).path() + '/'), -3);
}
