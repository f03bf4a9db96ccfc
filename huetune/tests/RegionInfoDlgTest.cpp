// The area entry dialog: the area from what was entered, the start-only and
// channel forms, and entries that are no whole number.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "dialogs/RegionInfoDlg.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::huetune::test {
namespace {

class RegionInfo : public ::testing::Test {
protected:
    // Widgets need a QApplication and a process may hold only one, so an existing instance is
    // reused. argc is static because QApplication keeps a reference to it for its whole life.
    static void SetUpTestSuite() {
        static int argc = 0;
        if (!QApplication::instance()) new QApplication(argc, nullptr);
    }
};

TEST_F(RegionInfo, TheAreaStartsAtOneAndIsAtLeastOneCellEachWay) {
    // Starts and sizes below 1 are raised to 1, and right and bottom are start plus size. For (0,
    // -3, 0, 5) that gives left 1, top 1, right 1 + 1 = 2 and bottom 1 + 5 = 6.
    struct Case {
        int x, y, w, h;
        RECT area;
    } cases[] = {
        {0, -3, 0, 5, {1, 1, 2, 6}},
        {3, 4, 10, 2, {3, 4, 13, 6}},
        {5, 5, -2, -9, {5, 5, 6, 6}},
    };
    for (const Case& c : cases) {
        CRegionInfoDlg dialog(0);
        dialog.SetArea(c.x, c.y, c.w, c.h);
        dialog.InitDialog();
        dialog.accept();
        const RECT r = dialog.GetArea();
        EXPECT_EQ(r.left, c.area.left);
        EXPECT_EQ(r.top, c.area.top);
        EXPECT_EQ(r.right, c.area.right);
        EXPECT_EQ(r.bottom, c.area.bottom);
        EXPECT_EQ(dialog.StartY(), c.y) << "the start as entered";
    }
    // Typed values are taken on OK.
    CRegionInfoDlg typed(0);
    typed.InitDialog();
    typed.Edit(0)->setText(QStringLiteral("7"));
    // Only x and the height are typed, so the expected bottom of 4 is the lowest start, 1, plus 3.
    typed.Edit(3)->setText(QStringLiteral("3"));
    typed.accept();
    EXPECT_EQ(typed.result(), QDialog::Accepted);
    EXPECT_EQ(typed.GetArea().left, 7);
    EXPECT_EQ(typed.GetArea().bottom, 4);
}

TEST_F(RegionInfo, StartOnlyHidesTheSizeAndKeepsItsPresets) {
    CRegionInfoDlg dialog(0);
    dialog.SetArea(2, 3, 40, 50);
    dialog.SetStartOnly();
    dialog.InitDialog();
    // isVisible() is false for children of a window that is not shown, so without this the checks
    // for hidden fields would pass for the wrong reason.
    dialog.show();
    EXPECT_TRUE(dialog.Edit(0)->isVisible());
    for (int i = 2; i < 4; ++i) {
        EXPECT_FALSE(dialog.Edit(i)->isVisible()) << i;
        EXPECT_FALSE(dialog.Label(i)->isVisible()) << i;
    }
    dialog.accept();
    EXPECT_EQ(dialog.AreaWidth(), 40);
    EXPECT_EQ(dialog.AreaHeight(), 50);
}

TEST_F(RegionInfo, ChannelBoxesByKind) {
    CRegionInfoDlg chroma(1);
    chroma.SetShowChannels(true);
    chroma.InitDialog();
    chroma.show();
    const char* const captions[9] = {"Rr", "Rg", "Rb", "Gr", "Gg", "Gb", "Br", "Bg", "Bb"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(chroma.Box(i)->isVisible()) << i;
        EXPECT_EQ(chroma.Box(i)->text(), QString::fromLatin1(captions[i]));
    }
    // Boxes start checked, so one click clears the channel. Channels() follows the box order: box
    // 1 is entry 1.
    chroma.Box(1)->click();  // Rg off
    chroma.accept();
    EXPECT_EQ(chroma.Channels(), (std::array<int, 9>{1, 0, 1, 1, 1, 1, 1, 1, 1}));

    CRegionInfoDlg colour(0);
    colour.SetShowChannels(true);
    colour.InitDialog();
    colour.show();
    int shown = 0;
    for (int i = 0; i < 9; ++i) shown += colour.Box(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(colour.Box(i)->isVisible());

    CRegionInfoDlg plain(0);
    plain.InitDialog();
    plain.show();
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(plain.Box(i)->isVisible());
}

TEST_F(RegionInfo, NoWholeNumberKeepsTheDialogOpenAndCancelKeepsTheValues) {
    for (const char* text : {"", "-", "12x"}) {
        // The prompter is not handed to the dialog yet records its question, so it must be alive
        // before accept() runs. A new one in each pass keeps the expected count at one request.
        lt::test::CScriptedPrompter prompter;
        CRegionInfoDlg dialog(0);
        dialog.SetArea(4, 5, 6, 7);
        dialog.InitDialog();
        dialog.show();
        dialog.Edit(2)->setText(QString::fromLatin1(text));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << text;
        ASSERT_EQ(prompter.Requests().size(), 1u) << text;
        EXPECT_EQ(prompter.Requests()[0].form, "Ask");
        EXPECT_EQ(dialog.AreaWidth(), 6);
    }
    CRegionInfoDlg dialog(1);
    dialog.SetArea(4, 5, 6, 7);
    dialog.SetShowChannels(true);
    dialog.InitDialog();
    dialog.Edit(0)->setText(QStringLiteral("9"));
    // setText() does not emit textEdited, which Qt keeps for edits by the user, so the test emits
    // it itself. StartX then follows before OK, and reject() has to bring back both the 4 and the
    // checked box.
    dialog.Edit(0)->textEdited(QStringLiteral("9"));
    dialog.Box(0)->click();
    EXPECT_EQ(dialog.StartX(), 9);
    dialog.reject();
    EXPECT_EQ(dialog.StartX(), 4);
    EXPECT_EQ(dialog.Channels()[0], 1);
}

}  // namespace
}  // namespace lt::huetune::test
