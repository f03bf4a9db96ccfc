// The custom scan dispatch dialog offscreen on the host's parameter set.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstring>

#include "DialogFixture.h"
#include "ScanningDispatchModify.h"
#include "SubDialogs.h"
#include "ltplatform/controlkit/GridCtrl.h"

using namespace lt::screensetup;

namespace {

// Offscreen no cell editor opens, so the text is put into the cell first and the end-of-edit
// notice is then emitted by hand. The order matters: a handler that reads the cell must find the
// new text there.
void EndEdit(CGridCtrl* grid, int row, int col, const QString& text) {
    grid->SetItemText(row, col, text);
    emit grid->Notify(CGridCtrl::kEndEdit, row, col);
}

class ScanDispatchDialog : public lt::test::RcvDialogTest {
protected:
    // Table() goes through G() on each call, so the tests change the very objects that the dialog
    // under test is given.
    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }
    SScanTable& Table() { return *G().GetCustomScanTable(); }
    int Modified() { return m_host.RcvParam().IsModified(); }
};

}  // namespace

TEST_F(ScanDispatchDialog, EditsPresetsAndFilesOfTheCustomTable) {
    G().SetIsUseCustomScanTable(1);
    G().SetScanMode(5);
    Table().fieldCount = 3;
    // The setters above may have left the flag set. Clearing it here lets the later checks see
    // only what the dialog itself does.
    m_host.RcvParam().SetModified(0);
    CScanningDispatchModify dlg(&G());
    // The dialog is not shown, so isVisible() would be false for its controls; isVisibleTo() asks
    // whether the control would appear along with the dialog.
    EXPECT_TRUE(FindControl(&dlg, 8340)->isVisibleTo(&dlg));
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, 8080)->text(), "3");

    // Row 3 edited: entry 2 holds the bit and the time, the set is modified.
    EndEdit(dlg.Grid(8200), 3, 1, "1");
    // Grid rows count from 1 and entries from 0. At four bytes an entry, entry 2 takes bytes 8 to
    // 11, and 500 is 0x01F4, stored high byte first.
    EndEdit(dlg.Grid(8200), 3, 2, "500");
    EXPECT_EQ(std::vector<uint8_t>(Table().entries + 8, Table().entries + 12),
              (std::vector<uint8_t>{1, 0, 1, 0xF4}));
    EXPECT_EQ(Modified(), 1);
    m_host.RcvParam().SetModified(0);
    EndEdit(dlg.Grid(8200), 3, 1, "300");
    EXPECT_EQ(Table().EntryBit(2), 1) << "a grey bit above 255 is refused";
    EXPECT_EQ(Modified(), 0);

    // A selection of rows 3-6 is cut to row 3.
    dlg.Grid(8201)->SetSelectedRange(3, 1, 6, 2);
    dlg.OnSelectionChanged(8201);
    const CCellRange range = dlg.Grid(8201)->GetSelectedCellRange();
    EXPECT_EQ(range.minRow, 3);
    EXPECT_EQ(range.maxRow, 3);

    FindControl<QPushButton>(&dlg, 8352)->click();
    EXPECT_EQ(Table().lineCount, 5);
    // The expected order takes the even lines first and then the odd ones. Row 4 therefore shows
    // lineOrder[3], which is 1, and row 6 lies past lineCount.
    EXPECT_EQ(std::vector<uint8_t>(Table().lineOrder, Table().lineOrder + 5),
              (std::vector<uint8_t>{0, 2, 4, 1, 3}));
    EXPECT_EQ(dlg.Grid(8202)->GetItemText(4, 1), "1");
    EXPECT_EQ(dlg.Grid(8202)->GetItemText(6, 1), "") << "only the first five lines are shown";

    // Style 0 with 1 or 32 segments does nothing.
    for (uint8_t n : {uint8_t(1), uint8_t(32)}) {
        Table().fieldCount = n;
        // A byte copy of the whole table catches a change in any field, not just in the entries.
        const SScanTable before = Table();
        m_host.RcvParam().SetModified(0);
        FindControl<QPushButton>(&dlg, 8032)->click();
        EXPECT_EQ(std::memcmp(&before, &Table(), sizeof before), 0) << int(n);
        EXPECT_EQ(Modified(), 0);
    }

    // Import marks the set modified when the table changes; a file that
    // cannot be opened leaves it as it was.
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two Field lines fill entries 0 and 1, so entry 1 gets the duration 500, and two Scan lines
    // give a lineCount of 2.
    f.write("Field\r\n0,250\r\n1,500\r\nSwitch\r\n1\r\n0,1\r\nScan\r\n0\r\n1\r\n");
    f.close();
    m_host.RcvParam().SetModified(0);
    // The answer to the file prompt must be queued before the click, because click() runs the
    // handler before it returns.
    m_prompter.ScriptFiles({path});
    FindControl<QPushButton>(&dlg, 8055)->click();
    EXPECT_EQ(Table().EntryDuration(1), 500u);
    EXPECT_EQ(Table().lineCount, 2);
    EXPECT_EQ(dlg.Grid(8200)->GetItemText(2, 2), "500");
    EXPECT_EQ(Modified(), 1);
    const SScanTable kept = Table();
    m_prompter.ScriptFiles({dir.filePath("missing.txt")});
    FindControl<QPushButton>(&dlg, 8055)->click();
    EXPECT_EQ(m_prompter.Messages().back(), QStringLiteral("导入失败"));
    EXPECT_EQ(std::memcmp(&kept, &Table(), sizeof kept), 0);

    const QString out = dir.filePath("out.txt");
    m_prompter.ScriptFiles({out});
    FindControl<QPushButton>(&dlg, 8340)->click();
    QFile written(out);
    // Opened without the Text flag, the file keeps its \r\n, so the export is compared with the
    // imported text byte for byte.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(),
              QByteArray("Field\r\n0,250\r\n1,500\r\nSwitch\r\n1\r\n0,1\r\nScan\r\n0\r\n1\r\n"));

    // Segment counts outside 1-32 are refused.
    auto* count = FindControl<QLineEdit>(&dlg, 8080);
    count->setText("40");
    // setText() does not emit textEdited, which Qt keeps for typing, so the signal is emitted by
    // hand.
    emit count->textEdited("40");
    EXPECT_EQ(m_prompter.Messages().back(), QStringLiteral("数据超出范围，有效范围是: 1-32"));
    // The refused 40 is not stored, and the count goes to 1 instead of staying at the imported 2.
    EXPECT_EQ(Table().fieldCount, 1);
    EXPECT_NE(FindSubDialog(8143), nullptr);
}

TEST_F(ScanDispatchDialog, WithoutTheCustomTableItShowsTheComputedOneReadOnly) {
    G().SetIsUseCustomScanTable(0);
    // Marks the stored table with 9s, so that a dialog showing it instead of the computed one
    // would be noticed in row 1.
    Table().SetEntry(0, 9, 9);
    CScanningDispatchModify dlg(&G());
    EXPECT_FALSE(FindControl(&dlg, 8340)->isVisibleTo(&dlg));
    SScanTable computed;
    m_host.RcvParam().CalScanTalbe(computed);
    EXPECT_EQ(dlg.Grid(8200)->GetItemText(1, 2), QString::number(computed.EntryDuration(0)));
    m_host.RcvParam().SetModified(0);
    dlg.OnUseCustom(true);
    EXPECT_EQ(G().IsUseCustomScanTable(), 1);
    EXPECT_EQ(Modified(), 1);
    EXPECT_TRUE(FindControl(&dlg, 8340)->isVisibleTo(&dlg));
}
