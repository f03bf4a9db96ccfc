// The chip chooser with the landed chip table.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ChipFixture.h"
#include "ChipType.h"

namespace lt::screensetup::test {
namespace {

using ChipTypeTest = ChipTest;

int RowNamed(const char* name) {
    return CHWParamRcvGeneral::FindChipName(QString::fromLatin1(name));
}

void Click(CChipType* dlg, int row, int column) {
    QTableWidget* list = dlg->List();
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(ChipTypeTest, ColumnsBySeriesAndTheCurrentChipMarked) {
    int slot = RowNamed("MBI5050");
    ASSERT_GE(slot, 0);
    CChipType dlg(&slot);
    QTableWidget* list = dlg.List();
    ASSERT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->rowCount(), 16);
    const int expected[] = {4, 12, 7, 16};
    for (int c = 0; c < 4; ++c) {
        int names = 0;
        for (int r = 0; r < list->rowCount(); ++r)
            names += list->item(r, c) && !list->item(r, c)->text().isEmpty();
        EXPECT_EQ(names, expected[c]) << c;
    }
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), Text("IDS_ScreenSetup_Chip_Series_MBIType"));
    EXPECT_EQ(list->item(3, 3)->text(), "SM16136");
    // MBI5034, MBI5041/5042, MBI5050: the third of the MBI column, on red
    // while the list and not the dialog holds the focus.
    EXPECT_EQ(dlg.MarkedRow(), 2);
    EXPECT_EQ(dlg.MarkedColumn(), 1);
    dlg.show();
    list->setFocus();
    QApplication::processEvents();
    const QRect cell = list->visualRect(list->model()->index(2, 1));
    const QImage shot = list->viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(cell.right() - 2, cell.top() + 2)), QColor(255, 0, 0));
    EXPECT_EQ(C<QLabel>(&dlg, 8308)->text(), Text("IDS_ScreenSetup_Current_Chip_Type") + "MBI5050");
}

TEST_F(ChipTypeTest, ARenamedCurrentChipMarksNothing) {
    int slot = RowNamed("MY9266");
    CChipType dlg(&slot);
    CHWParamRcvGeneral::InitChipName(slot, QStringLiteral("MY9266x"));
    int marked = 0;
    WhenModal([&](QDialog* open) {
        marked = dlg.MarkedRow();
        open->reject();
    });
    dlg.exec();
    CHWParamRcvGeneral::InitChipName(slot, QStringLiteral("MY9266"));
    EXPECT_EQ(marked, -1);
}

TEST_F(ChipTypeTest, WhatEachWayOutWrites) {
    const int entry = RowNamed("MBI5050");
    int slot = entry;
    CChipType dlg(&slot);

    // OK without a click writes the entry index.
    WhenModal([&](QDialog*) {
        slot = 99;
        C<QPushButton>(&dlg, 8025)->click();
    });
    EXPECT_EQ(dlg.exec(), 0);
    EXPECT_EQ(slot, entry);

    // An empty cell chooses no chip; the label goes back to the entry chip.
    QString label;
    WhenModal([&](QDialog*) {
        Click(&dlg, 10, 0);
        label = C<QLabel>(&dlg, 8308)->text();
        C<QPushButton>(&dlg, 8025)->click();
    });
    dlg.exec();
    EXPECT_EQ(slot, CChipType::kNoChipChosen);
    EXPECT_EQ(label, Text("IDS_ScreenSetup_Current_Chip_Type") + "MBI5050");

    // Cancel and Enter after a click write nothing.
    slot = entry;
    for (bool enter : {false, true}) {
        WhenModal([&](QDialog*) {
            Click(&dlg, 0, 1);
            EXPECT_EQ(C<QLabel>(&dlg, 8308)->text(), Text("IDS_ScreenSetup_Current_Chip_Type") + "MBI5034");
            if (enter)
                QTest::keyClick(&dlg, Qt::Key_Return);
            else
                C<QPushButton>(&dlg, 8055)->click();
        });
        dlg.exec();
        EXPECT_EQ(slot, entry) << enter;
    }

    // A double click writes its chip and ends the run.
    slot = 0;
    WhenModal([&](QDialog*) { emit dlg.List()->cellDoubleClicked(2, 1); });
    dlg.exec();
    EXPECT_EQ(slot, entry);
    EXPECT_FALSE(dlg.isVisible());
}

}  // namespace
}  // namespace lt::screensetup::test
