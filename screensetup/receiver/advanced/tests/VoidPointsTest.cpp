/*
 * Checks the void point map, first as packed codes and then through the two dialogs that edit it
 * or its counts. The fixture sets a scan of 64 positions; each test then writes a map or a module
 * count into the settings and builds the dialog afterwards, so that it opens on those values.
 * Clicks and typed numbers are checked in the settings themselves, and neither dialog sets the
 * modified mark here.
 */
#include <QPushButton>

#include "Fixture.h"
#include "VoidPoints.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::screensetup::test {
namespace {

// Keeps the scan length the same for every test, so that the positions in them can be worked out
// by hand.
class VoidPointsTest : public DialogTest {
protected:
    // A 32 x 16 module at 1/8 scan: 64 positions a scan.
    void SetUp() override {
        DialogTest::SetUp();
        SModuleInfo m = G().GetModuleInfo();
        m.width = 32;
        m.height = 16;
        G().SetModuleInfo(m);
        G().SetScanMode(8);
        // 32 x 16 = 512 pixels over 8 scans give 64; the counts and colours expected below rest on
        // it.
        ASSERT_EQ(G().GetOneScanLen(), 64);
    }
    // Starts from a new map each time, so voids of an earlier call do not add up. The default mode
    // 2 is the one in which the table takes clicks.
    void Map(std::initializer_list<int> voids, int mode = 2) {
        SVoidPointInfo info;
        info.mode = mode;
        for (int e : voids) voidmap::SetCode(info, e, voidmap::kVoid);
        G().SetVoidPointInfo(info);
    }
    void ModuleCount(int n) {
        // Reads the whole record, changes one field and writes it back, so the width and height
        // from SetUp stay.
        SModuleInfo m = G().GetModuleInfo();
        m.voidPointCount = uint16_t(n);
        G().SetModuleInfo(m);
    }
    // Row 0 and column 0 hold the headings, hence the + 1: position 65 lies at row 65 / 16 + 1 =
    // 5, column 65 % 16 + 1 = 2.
    static QPoint Centre(CGridCtrl* grid, int e) {
        return grid->visualRect(grid->model()->index(e / 16 + 1, e % 16 + 1)).center();
    }
};

TEST_F(VoidPointsTest, MapCodesAreTwoBitsAPositionAndVoidIsTwo) {
    SVoidPointInfo info;
    voidmap::SetCode(info, 5, voidmap::kVoid);  // byte 1, bits 2 and 3
    EXPECT_EQ(info.map[1], 0x08);
    // Position 7 takes bits 6 and 7 of the same byte: 3 << 6 is 0xC0, and with the 0x08 already
    // there it makes 0xC8.
    voidmap::SetCode(info, 7, 3);
    EXPECT_EQ(info.map[1], 0xC8);
    EXPECT_TRUE(voidmap::IsVoid(info, 5));
    EXPECT_FALSE(voidmap::IsVoid(info, 7)) << "code 3 has the low bit set";
    voidmap::SetCode(info, 4095, voidmap::kVoid);
    EXPECT_EQ(info.map[1023], 0x80);
    voidmap::SetCode(info, 4096, voidmap::kVoid);  // outside: nothing written
    EXPECT_EQ(voidmap::Code(info, 4096), 0);
}

// Voids lengthen the walk, since only real positions count towards the 64. A void at 64 directly
// follows the real positions 0 to 63 and still counts; with the void at 65, the real position 64
// ends the walk first. In {0, 1, 2, 66} the three early voids carry the walk past 66, which makes
// 4.
TEST_F(VoidPointsTest, CountWalksToTheScansLastRealPosition) {
    struct Case {
        std::vector<int> voids;
        int count;
    } cases[] = {{{10, 20}, 2}, {{70}, 0}, {{64}, 1}, {{65}, 0}, {{0, 1, 2, 66}, 4}, {{}, 0}};
    for (const Case& c : cases) {
        SVoidPointInfo info;
        for (int e : c.voids) voidmap::SetCode(info, e, voidmap::kVoid);
        EXPECT_EQ(voidmap::CountInScan(info, 64), c.count) << c.voids.size();
    }
    SVoidPointInfo all;
    for (int e = 0; e < voidmap::kPositions; ++e) voidmap::SetCode(all, e, voidmap::kVoid);
    EXPECT_EQ(voidmap::CountInScan(all, 64), 4096) << "a map of voids ends at the last position";
}

TEST_F(VoidPointsTest, TableShowsVoidsAndColoursTheScan) {
    Map({10, 20});
    CInsertTableDlg dlg(&G());
    EXPECT_EQ(Text(&dlg, 8067), "2");
    CGridCtrl* grid = dlg.Grid();
    // 4096 positions at 16 a row make 256 rows, plus the heading row.
    EXPECT_EQ(grid->GetRowCount(), 257);
    EXPECT_EQ(grid->GetColumnCount(), 17);
    EXPECT_EQ(grid->GetItemText(0, 16), "16");
    EXPECT_EQ(grid->GetItemText(2, 0), "17");
    EXPECT_EQ(grid->GetItemText(1, 11), "o");  // position 10
    EXPECT_EQ(grid->GetCell(1, 11)->GetTextClr(), 0x0000FFu);
    EXPECT_EQ(grid->GetItemText(1, 10), "");
    EXPECT_EQ(grid->GetCell(5, 2)->GetBackClr(), 0xFFC8C8u) << "position 65";
    // Two voids stretch the scan to 64 + 2 = 66 positions, 0 to 65, so 66 is the first one left
    // white.
    EXPECT_EQ(grid->GetCell(5, 3)->GetBackClr(), 0xFFFFFFu) << "position 66";
    EXPECT_TRUE(grid->isEnabled());

    Map({70});
    CInsertTableDlg beyond(&G());
    EXPECT_EQ(Text(&beyond, 8067), "0");
    EXPECT_EQ(beyond.Grid()->GetItemText(5, 7), "o") << "shown, though past the scan";
}

TEST_F(VoidPointsTest, ClicksToggleWithinTheScanAndItsVoids) {
    Map({});
    ModuleCount(2);
    CInsertTableDlg dlg(&G());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    CGridCtrl* grid = dlg.Grid();
    // Brings row 5 into view, because the click goes to a point of the viewport and the cell has
    // to be there.
    grid->scrollToBottom();
    grid->scrollTo(grid->model()->index(5, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Centre(grid, 65));
    EXPECT_TRUE(voidmap::IsVoid(*G().GetVoidPointInfo(), 65));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Centre(grid, 66));
    EXPECT_EQ(voidmap::Code(*G().GetVoidPointInfo(), 66), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Centre(grid, 65));
    EXPECT_EQ(voidmap::Code(*G().GetVoidPointInfo(), 65), 0) << "a second click takes the void away";
    EXPECT_EQ(Modified(), 0) << "the opener marks the set";

    Map({}, 1);
    CInsertTableDlg rule(&G());
    EXPECT_FALSE(rule.Grid()->isEnabled()) << "the table takes clicks in table mode only";
}

TEST_F(VoidPointsTest, ClosingWaitsForTheModulesCountAndClearEmptiesTheMap) {
    Map({10});
    ModuleCount(2);
    CInsertTableDlg dlg(&G());
    dlg.show();
    // One void is set where the module needs 2, so the dialog stays open and prompts.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(m_prompter.Messages().size(), 1);
    EXPECT_EQ(m_prompter.Messages()[0], "The scan needs 2 void points");

    FindControl<QPushButton>(&dlg, 8025)->click();
    const SVoidPointInfo* info = G().GetVoidPointInfo();
    EXPECT_TRUE(std::all_of(std::begin(info->map), std::end(info->map), [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(Text(&dlg, 8067), "0");

    Map({10, 20});
    CInsertTableDlg equal(&G());
    equal.show();
    equal.reject();
    EXPECT_FALSE(equal.isVisible());
    EXPECT_EQ(m_prompter.Messages().size(), 1);
}

TEST_F(VoidPointsTest, CountsOutsideTheirFieldsAreRefused) {
    ModuleCount(7);
    CVPInfoSet dlg(&G());
    EXPECT_EQ(Text(&dlg, 8065), "7");
    Type(&dlg, 8065, "300");
    EXPECT_EQ(G().GetVoidPointCount(), 300);
    // 7, 70, 700 and 7000 are stored as they are typed; the fifth digit goes past 65535 and is
    // refused.
    Type(&dlg, 8065, "70000");
    EXPECT_EQ(G().GetVoidPointCount(), 7000) << "the keystroke before the refused one stays";
    EXPECT_EQ(Text(&dlg, 8065), "7000");
    ASSERT_EQ(m_prompter.Messages().size(), 1);
    EXPECT_TRUE(m_prompter.Messages()[0].contains("65535"));
    Type(&dlg, 8066, "256");
    EXPECT_EQ(G().GetModuleInfo().cutCount, 25);
    Type(&dlg, 8066, "3");
    EXPECT_EQ(G().GetModuleInfo().cutCount, 3);
    EXPECT_EQ(Modified(), 0);
}

}  // namespace
}  // namespace lt::screensetup::test

// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by name; a leak whose stack passes through the named
    // library is then not reported.
    return "leak:libfontconfig.so\n";
}
