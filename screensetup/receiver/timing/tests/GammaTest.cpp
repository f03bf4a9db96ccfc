// The gamma table's edits, and the editor on the test host's parameter set.
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <cstring>

#include "GamaModify.h"
#include "GammaTable.h"
#include "SubDialogs.h"
#include "advanced/tests/Fixture.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::screensetup::test {
namespace {

// Entry i holds 1000 + i, so no two are equal and a value tells where it came from.
GammaEntries Counting() {
    GammaEntries e{};
    for (int i = 0; i < kGammaEntries; ++i) e[size_t(i)] = uint16_t(1000 + i);
    return e;
}

// Runs both grids' moves over one table of cases and compares all 384 entries, so a change at an
// unexpected place fails as well.
TEST(GammaTableEdits, MovesSwapNeighboursWhereTheGridAllows) {
    struct Case {
        bool four, up;
        int row, col;
        int swappedA, swappedB;  // -1: the move is refused
    };
    // The ends refuse: row 0 up and row 255 down, or rows 1 and 256 in the four-column grid. That
    // grid also refuses to cross between rows 64 and 65, entries 63 and 64, where separate levels
    // end. Row 5 in column 3 is entry 319 + 5 = 324 and swaps with 323; in column 2 it is 260 and
    // swaps with 261.
    const Case cases[] = {
        {false, true, 0, 1, -1, -1},      {false, false, 255, 1, -1, -1}, {false, true, 10, 1, 9, 10},
        {false, false, 100, 1, 100, 101}, {true, true, 1, 1, -1, -1},     {true, true, 65, 1, -1, -1},
        {true, false, 64, 1, -1, -1},     {true, false, 256, 1, -1, -1},  {true, true, 66, 1, 64, 65},
        {true, true, 5, 3, 323, 324},     {true, false, 5, 2, 260, 261},  {true, true, 1, 2, -1, -1},
    };
    for (const Case& c : cases) {
        GammaEntries e = Counting();
        const bool moved =
            c.four ? MoveFourGridEntry(e, c.row, c.col, c.up) : MoveSingleGridEntry(e, c.row, c.up);
        EXPECT_EQ(moved, c.swappedA >= 0) << c.four << " row " << c.row << " col " << c.col;
        GammaEntries expected = Counting();
        if (c.swappedA >= 0) std::swap(expected[size_t(c.swappedA)], expected[size_t(c.swappedB)]);
        // Below 64 the single grid moves all three channels: row 10 up swaps 9 with 10, 265 with
        // 266 and 329 with 330. The test on swappedA keeps out the refused cases, whose -1 is
        // below 64 too.
        if (!c.four && c.swappedB < 64 && c.swappedA >= 0) {
            std::swap(expected[size_t(kGreenAt + c.swappedA)], expected[size_t(kGreenAt + c.swappedB)]);
            std::swap(expected[size_t(kBlueAt + c.swappedA)], expected[size_t(kBlueAt + c.swappedB)]);
        }
        EXPECT_EQ(e, expected) << c.four << " row " << c.row << " col " << c.col;
    }
    // Between 63 and 64 green and blue 63 take the main entry's new value.
    GammaEntries e = Counting();
    // Level 64 has no green or blue entry, since 256 + 64 is already blue's first. Level 63
    // therefore cannot swap in those channels and copies the main value, while level 62 stays.
    ASSERT_TRUE(MoveSingleGridEntry(e, 64, true));
    EXPECT_EQ(e[63], 1064);
    EXPECT_EQ(e[kGreenAt + 63], 1064);
    EXPECT_EQ(e[kBlueAt + 63], 1064);
    EXPECT_EQ(e[kGreenAt + 62], 1000 + kGreenAt + 62);
}

TEST(GammaTableEdits, ShiftBringsTheFirstLitLevelToOne) {
    GammaEntries e{};
    // Levels 0 to 6 are dark and level 7 holds 70, so everything moves down by 6: old level 255
    // lands on 249, and the six freed levels 250 to 255 repeat its 2550.
    for (int i = 7; i < 256; ++i) e[size_t(i)] = uint16_t(i * 10);
    ShiftToLevelOne(e);
    EXPECT_EQ(e[0], 0);
    EXPECT_EQ(e[1], 70);
    EXPECT_EQ(e[249], 2550);
    for (int i = 250; i < 256; ++i) EXPECT_EQ(e[size_t(i)], 2550) << i;
    // Green and blue were zero before, so these values can only be copies of the shifted main
    // levels.
    EXPECT_EQ(e[kGreenAt + 1], 70);
    EXPECT_EQ(e[kBlueAt + 2], 80);
    // With no lit level there is nothing to shift, and the table must stay all zero.
    GammaEntries dark{};
    ShiftToLevelOne(dark);
    EXPECT_EQ(dark, GammaEntries{});
}

using GammaEditor = DialogTest;

// Does what the grid does when typing ends: the new text is in the cell before the notification
// goes out, as the editor's handler reads it there.
void EndEdit(CGridCtrl* grid, int row, int col, const QString& text) {
    grid->SetItemText(row, col, text);
    emit grid->Notify(CGridCtrl::kEndEdit, row, col);
}

TEST_F(GammaEditor, LinearFillStartsFromTheComputedTable) {
    G().SetChipType(0);
    G().SetGrayLevel(8);
    G().SetGamma(2.8f);
    G().CalGamaTable();
    const GammaEntries computed = ReadGammaTable(G().GetGamaTable());
    ASSERT_EQ(computed[255], 255);
    GammaEntries e = computed;
    e[200] = 7;  // what the custom table held is not where the fill starts
    LinearFillToLevelOne(e, 0.5f);
    // The line is cut to whole numbers: 0.5, 1, 1.5 and 2 give 0, 1, 1 and 2.
    EXPECT_EQ((std::array{e[1], e[2], e[3], e[4]}), (std::array<uint16_t, 4>{0, 1, 1, 2}));
    // Looks in the computed table for the first level on or above the line. The fill stops there,
    // so this level keeps its value and the one before it still lies on the line.
    int j = 1;
    while (float(computed[size_t(j)]) < 0.5f * float(j)) ++j;
    EXPECT_EQ(e[size_t(j)], computed[size_t(j)]) << "the level that reaches the line keeps its value";
    EXPECT_EQ(e[size_t(j - 1)], uint16_t(0.5f * float(j - 1)));

    CGamaModify dlg(&G());
    // Cleared after the editor has opened, so that the mark checked below comes from the button.
    m_host.RcvParam().SetModified(0);
    FindControl<QPushButton>(&dlg, 8057)->click();
    EXPECT_EQ(ReadGammaTable(G().GetGamaTableModified())[4], 2);
    EXPECT_EQ(Modified(), 1) << "a changed table marks the set";
    m_host.RcvParam().SetModified(0);
    FindControl<QPushButton>(&dlg, 8057)->click();
    EXPECT_EQ(Modified(), 0) << "the same table again changes nothing";
}

TEST_F(GammaEditor, CellsEditTheirEntriesAndTheSwitchesTheirViews) {
    G().SetUseModifiedGama(0);
    G().SetUseSeparateGamma(0);
    G().CalGamaTable();
    // Filled with a pattern so that the match below shows the opening itself copied the computed
    // table.
    std::memset(G().GetGamaTableModified(), 0xEE, kGammaFileBytes);
    CGamaModify dlg(&G());
    EXPECT_EQ(std::memcmp(G().GetGamaTableModified(), G().GetGamaTable(), kGammaFileBytes), 0)
        << "the custom table starts as the computed one";
    EXPECT_FALSE(FindControl<QCheckBox>(&dlg, 8022)->isEnabled());
    auto* single = FindControl<CGridCtrl>(&dlg, 8200);
    auto* four = FindControl<CGridCtrl>(&dlg, 8203);
    ASSERT_TRUE(single && four);
    EXPECT_FALSE(single->isHidden());
    EXPECT_TRUE(four->isHidden());
    // Decodes the set's table anew on each call, so it shows what was stored and not what a grid
    // displays.
    auto entry = [&](int i) { return ReadGammaTable(G().GetGamaTableModified())[size_t(i)]; };

    m_host.RcvParam().SetModified(0);
    // Row 10 is below 64, so its value also goes to green at 256 + 10 and blue at 320 + 10.
    EndEdit(single, 10, 1, "1000");
    EXPECT_EQ((std::array{entry(10), entry(266), entry(330)}), (std::array<uint16_t, 3>{1000, 1000, 1000}));
    EXPECT_EQ(Modified(), 1);
    // Level 100 has no green or blue entry; entry 292, at 100 - 64 in the green channel, is
    // watched to see that none is written by mistake.
    const uint16_t green100 = entry(kGreenAt + 36);
    EndEdit(single, 100, 1, "1000");
    EXPECT_EQ(entry(100), 1000);
    EXPECT_EQ(entry(kGreenAt + 36), green100);
    m_host.RcvParam().SetModified(0);
    // 70000 is above 65535. Cut to 16 bits it would be stored as 4464, which the second check
    // rules out.
    EndEdit(single, 11, 1, "70000");
    EXPECT_EQ(single->GetItemText(11, 1), QString::number(entry(11))) << "refused; the stored value shows";
    EXPECT_NE(entry(11), 70000 % 65536);
    EXPECT_EQ(Modified(), 0);

    // Moves: nothing without a selection; the value and the selection move.
    const QByteArray before(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes);
    single->SetSelectedRange(CCellRange{});
    FindControl<QPushButton>(&dlg, 8025)->click();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes), before);
    // The value 1000 typed into row 10 goes up to row 9 and the selection follows, so a repeated
    // click would move the same value on.
    single->SetSelectedRange(10, 1, 10, 1);
    FindControl<QPushButton>(&dlg, 8025)->click();
    EXPECT_EQ(entry(9), 1000);
    EXPECT_EQ(single->GetSelectedCellRange().minRow, 9);

    auto* custom = FindControl<QCheckBox>(&dlg, 8021);
    // Separate colours can be chosen only while the custom table is in use, so this click has to
    // come first.
    custom->click();
    EXPECT_EQ(G().IsUseModifiedGama(), 1);
    auto* separate = FindControl<QCheckBox>(&dlg, 8022);
    ASSERT_TRUE(separate->isEnabled());
    separate->click();
    EXPECT_FALSE(four->isHidden());
    EXPECT_TRUE(single->isHidden());
    // Row 10 of this grid is entry 9, where the move above left the 1000.
    EXPECT_EQ(four->GetItemText(10, 1), "1000");
    // Column 3 of row 5 is blue level 4, entry 324; its main and green partners, 4 and 260, must
    // not follow.
    EndEdit(four, 5, 3, "4321");
    EXPECT_EQ(entry(324), 4321);
    EXPECT_NE(entry(4), 4321);
    EXPECT_NE(entry(260), 4321);
    EXPECT_EQ(four->GetCell(65, 1)->GetMergeRange().maxCol, 3) << "one merged value per row below 64";
    // Off and on again: the 4321 in blue level 4 gives way to the main value.
    separate->click();
    separate->click();
    EXPECT_EQ(entry(324), entry(4)) << "switching resets green and blue to the main values";
    ASSERT_NE(FindSubDialog(1622), nullptr);
    ASSERT_NE(FindSubDialog(8142), nullptr);
}

TEST_F(GammaEditor, FilesOfExactlyTheTableAreLoadedAndSavedWhole) {
    CGamaModify dlg(&G());
    QByteArray file(kGammaFileBytes, '\0');
    // Neighbouring bytes differ, so a load that is shifted or swaps the bytes of an entry does not
    // match.
    for (int i = 0; i < kGammaFileBytes; ++i) file[i] = char(i * 7);
    const QString shortFile = m_dir.filePath("short.gama"), whole = m_dir.filePath("whole.gama");
    // One file is a single byte short, the other exactly the table's size.
    for (const auto& [path, bytes] : {std::pair{shortFile, file.left(767)}, std::pair{whole, file}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QByteArray kept(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes);
    m_host.RcvParam().SetModified(0);
    // The scripted path stands for the user's choice in the file prompt, so it has to be set
    // before the click that asks for it.
    m_prompter.ScriptFiles({shortFile});
    FindControl<QPushButton>(&dlg, 8027)->click();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes), kept);
    EXPECT_EQ(Modified(), 0);
    m_prompter.ScriptFiles({whole});
    FindControl<QPushButton>(&dlg, 8027)->click();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes), file);
    EXPECT_EQ(Modified(), 1);

    // 258 is 0x0102, two unlike bytes, so their order in the file can be told. In the single grid
    // row 1 is entry 1, at bytes 2 and 3.
    EndEdit(FindControl<CGridCtrl>(&dlg, G().IsUseSeparateGamma() ? 8203 : 8200), 1, 1, "258");
    const QString saved = m_dir.filePath("saved.gama");
    m_prompter.ScriptFiles({saved});
    FindControl<QPushButton>(&dlg, 8032)->click();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    ASSERT_EQ(written.size(), kGammaFileBytes);
    EXPECT_EQ(uint8_t(written[2]), 0x01) << "big-endian";
    EXPECT_EQ(uint8_t(written[3]), 0x02);
    EXPECT_EQ(written,
              QByteArray(reinterpret_cast<const char*>(G().GetGamaTableModified()), kGammaFileBytes));

    // A save that cannot be written is said, and nothing is claimed.
    m_prompter.ScriptFiles({m_dir.filePath("no/such/folder/x.gama")});
    // The folder does not exist, so the file cannot be opened for writing and a message has to
    // appear.
    FindControl<QPushButton>(&dlg, 8032)->click();
    EXPECT_FALSE(m_prompter.Messages().isEmpty());
}

}  // namespace
}  // namespace lt::screensetup::test
