// The screen manager and the adapter page offscreen: what they ask of the
// host and the settings, and what they show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "LibraryState.h"
#include "ManagerFixture.h"
#include "NetModeDlg.h"
#include "ScreenSetupDlg.h"
#include "SendCardModeDlg.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;
using lt::test::Control;
using lt::test::Lines;

namespace {

// Tests the adapter page on its own, without the manager dialog around it.
class NetModePageTest : public ::testing::Test, protected lt::test::ManagerParts {
protected:
    static void SetUpTestSuite() { lt::test::MakeManagerApplication(); }
    void SetUp() override { InitEntry(); }
};

}  // namespace

// With several screens the parameters have to come from the receiving cards, so the page locks the
// choice; with one screen it is free.
TEST_F(NetModePageTest, StoredChoicesAreShownAndTheSourceFollowsTheScreens) {
    m_host.Config().SetFpsSel(12);  // outside the list
    m_host.Config().SetUseRcvParam(1);
    m_host.SetScreens({{0, 0, 64, 32}, {64, 0, 64, 32}});
    CNetModeDlg page;
    auto* rate = Control<QComboBox>(&page, CNetModeDlg::kFrameRate);
    ASSERT_NE(rate, nullptr);
    // Ten entries give the valid indexes 0 to 9. The stored 12 lies beyond them and falls back to
    // entry 0.
    EXPECT_EQ(rate->count(), 10);
    EXPECT_EQ(rate->currentIndex(), 0);
    EXPECT_EQ(rate->itemText(0), QStringLiteral("IDD167_FPS0"));
    EXPECT_EQ(rate->itemText(1), QStringLiteral("15 fps"));
    EXPECT_EQ(rate->itemText(9), QStringLiteral("20 fps"));
    auto* fromComputer = Control<QRadioButton>(&page, CNetModeDlg::kFromComputer);
    auto* fromCards = Control<QRadioButton>(&page, CNetModeDlg::kFromCards);
    EXPECT_TRUE(fromCards->isChecked());
    // Both buttons are locked, including the checked one, while two screens exist.
    EXPECT_FALSE(fromComputer->isEnabled());
    EXPECT_FALSE(fromCards->isEnabled());

    // One screen again: the manager's refresh enables the choice, which
    // goes to the settings.
    m_host.SetScreens({{0, 0, 64, 32}});
    // The changed screen list reaches the page through this message, which the test sends in the
    // manager's place.
    lt::MessageBus::Send(&page, kMsgRefreshPage, 0, 0);
    EXPECT_TRUE(fromComputer->isEnabled());
    fromComputer->click();
    EXPECT_FALSE(m_host.Config().IsUseRcvParam());
    fromCards->click();
    EXPECT_TRUE(m_host.Config().IsUseRcvParam());
}

// A change of the rate takes effect after a Yes; a No has to undo what the box already shows.
TEST_F(NetModePageTest, FrameRateChangeIsAskedFirst) {
    m_host.Config().SetFpsSel(2);
    CNetModeDlg page;
    auto* rate = Control<QComboBox>(&page, CNetModeDlg::kFrameRate);
    ASSERT_EQ(rate->currentIndex(), 2);

    // The answer must be scripted before the index changes, because the question is asked from
    // within setCurrentIndex().
    m_prompter.ScriptAsk(kPromptNo);
    rate->setCurrentIndex(5);
    // The box went from 2 to 5 and back to 2. The single request below shows that the way back
    // does not ask again.
    EXPECT_EQ(rate->currentIndex(), 2);
    EXPECT_TRUE(m_host.CallsOf("SetFpsSel").empty());
    ASSERT_EQ(m_prompter.Requests().size(), 1u);
    EXPECT_EQ(m_prompter.Requests()[0].caption, QStringLiteral("IDS_SCREENSETUP_MODIGYTITEL"));
    EXPECT_EQ(m_prompter.Requests()[0].text, QStringLiteral("IDS_SCREENSETUP_MODIFYPRGRATE"));

    m_prompter.ScriptAsk(kPromptYes);
    rate->setCurrentIndex(5);
    EXPECT_EQ(rate->currentIndex(), 5);
    ASSERT_EQ(m_host.CallsOf("SetFpsSel").size(), 1u);
    // The host is given the index in the box, not a number of frames.
    EXPECT_EQ(m_host.CallsOf("SetFpsSel")[0][0].toInt(), 5);
    EXPECT_EQ(page.FrameRateIndex(), 5);
}

// With the adapter switched off the help text still works, while both detection buttons stop at a
// notice.
TEST_F(NetModePageTest, WithoutTheAdapterNothingIsDetected) {
    m_host.Config().SetUseNetCard(0);
    CNetModeDlg page;
    auto* list = Control<QListWidget>(&page, CNetModeDlg::kResults);
    Control<QPushButton>(&page, CNetModeDlg::kFrameRateHelp)->click();
    EXPECT_EQ(Lines(list), (QStringList{"IDS_SCREENSETUP_ITEM1", "IDS_SCREENSETUP_ITEM2",
                                        "IDS_SCREENSETUP_ITEM3", "IDS_SCREENSETUP_ITEM4"}));
    // The four help lines are replaced, not added to, and the second button leaves one notice
    // again and not two.
    for (int button : {CNetModeDlg::kDetectCards, CNetModeDlg::kFindAdapter}) {
        Control<QPushButton>(&page, button)->click();
        EXPECT_EQ(Lines(list), QStringList{"IDS_OPENNIC_FIRST"}) << button;
    }
    // The page gives up before it registers its window or asks for an adapter, so nothing has to
    // be undone afterwards.
    EXPECT_TRUE(m_host.CallsOf("SetNotifyWindow").empty());
    EXPECT_TRUE(m_host.CallsOf("FindNetAdapter").empty());
    EXPECT_EQ(lt::MessageBus::Send(&page, kMsgAskBusy, 0, 0), 0);

    // The box starts unchecked from the stored 0, so one click switches it on and passes 1 to the
    // host.
    Control<QCheckBox>(&page, CNetModeDlg::kUseAdapter)->click();
    ASSERT_EQ(m_host.CallsOf("SetUseNetCard").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SetUseNetCard")[0][0].toInt(), 1);
}

namespace {

// Tests the whole manager dialog over three screens. A grid row is the screen index plus one, as
// row 0 is the header.
class ScreenManagerTest : public ::testing::Test, protected lt::test::ManagerParts {
protected:
    static void SetUpTestSuite() { lt::test::MakeManagerApplication(); }
    void SetUp() override {
        InitEntry();
        m_host.SetScreens({{0, 0, 128, 64}, {128, 0, 256, 32}, {0, 64, 64, 64}});
        // Makes the send-way group visible; one test below turns it off to compare the two
        // layouts.
        m_host.SetAnswer("IsSendWayChoosable", 1);
        // The list is global to the process, so it is emptied before and after each test to keep
        // records from leaking into the next one.
        RcvStateList.clear();
    }
    void TearDown() override { RcvStateList.clear(); }
    // Reads the edits in the order x, y, width, height, the order Modify() fills them in.
    static QStringList Edits(const CScreenSetupDlg& d) {
        QStringList out;
        for (int id :
             {CScreenSetupDlg::kX, CScreenSetupDlg::kY, CScreenSetupDlg::kWidth, CScreenSetupDlg::kHeight})
            out << Control<QLineEdit>(&d, id, true)->text();
        return out;
    }
    // The six cells of a grid row: name, x, y, width, height and parameter file.
    static QStringList Row(const CScreenSetupDlg& d, int row) {
        QStringList out;
        for (int c = 0; c < 6; ++c) out << d.Grid()->GetItemText(row, c);
        return out;
    }
    // Puts the four values into the edits and presses Modify.
    static void Modify(CScreenSetupDlg& d, const QStringList& values) {
        // Walks values in step with the ids, so the list must hold four texts.
        int i = 0;
        for (int id :
             {CScreenSetupDlg::kX, CScreenSetupDlg::kY, CScreenSetupDlg::kWidth, CScreenSetupDlg::kHeight})
            Control<QLineEdit>(&d, id, true)->setText(values[i++]);
        Control<QPushButton>(&d, CScreenSetupDlg::kModify, true)->click();
    }
};

}  // namespace

// Opening the dialog fills the grid, loads the first screen into the edits and places the adapter
// page.
TEST_F(ScreenManagerTest, ScreensAreListedAndTheFirstIsLoaded) {
    m_host.Config().SetScreenCount(3);
    m_host.Config().SetScreenConfigFile(1, QStringLiteral("/params/two.rcvp"));
    CScreenSetupDlg dialog;
    CGridCtrl* grid = dialog.Grid();
    // Three screens and the header row.
    EXPECT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetFixedRowCount(), 1);
    EXPECT_EQ(grid->GetFixedColumnCount(), 1);
    EXPECT_EQ(grid->GetColumnWidth(5), 400);
    // Row 2 is screen index 1, the one the file name was stored for.
    EXPECT_EQ(Row(dialog, 2), (QStringList{"LED2", "128", "0", "256", "32", "/params/two.rcvp"}));
    EXPECT_EQ(Edits(dialog), (QStringList{"0", "0", "128", "64"}));
    EXPECT_EQ(Control<QComboBox>(&dialog, CScreenSetupDlg::kCount, true)->currentText(), QStringLiteral("3"));
    EXPECT_EQ(Control<QLabel>(&dialog, CScreenSetupDlg::kMultiScreenNotice, true)->text(),
              QStringLiteral("IDS_ScreenSetup_CScreenSetupDlg_MultiScrn"));
    EXPECT_NE(dynamic_cast<CNetModeDlg*>(dialog.Page()), nullptr);
    // A placeholder control in the layout decides where the page goes.
    EXPECT_EQ(dialog.Page()->pos(), Control(&dialog, CScreenSetupDlg::kPagePlace, true)->pos());
}

// Builds the dialog once with and once without the choice and compares the positions of their
// controls.
TEST_F(ScreenManagerTest, WithoutTheSendWayChoiceEverythingMovesUp) {
    CScreenSetupDlg full;
    // The dialog asks for this while it is being built, so changing the answer between the two
    // objects is enough to get both layouts.
    m_host.SetAnswer("IsSendWayChoosable", 0);
    CScreenSetupDlg lifted;
    const int lift = Control(&full, CScreenSetupDlg::kSendWayGroup, true)->height();
    // With a height of zero, the comparisons below would hold even if nothing moved.
    ASSERT_GT(lift, 0);
    for (int id :
         {CScreenSetupDlg::kSendWayGroup, CScreenSetupDlg::kByAdapter, CScreenSetupDlg::kBySendingCard})
        EXPECT_TRUE(Control(&lifted, id, true)->isHidden()) << id;
    for (int id : {CScreenSetupDlg::kControlGroup, CScreenSetupDlg::kCount, CScreenSetupDlg::kX,
                   CScreenSetupDlg::kModify, CScreenSetupDlg::kRcvSetting, CScreenSetupDlg::kPagePlace,
                   CScreenSetupDlg::kGrid})
        EXPECT_EQ(Control(&lifted, id, true)->y(), Control(&full, id, true)->y() - lift) << id;
    // The window loses the same height, or an empty strip would remain at the bottom.
    EXPECT_EQ(lifted.height(), full.height() - lift);
    EXPECT_EQ(lifted.Page()->y(), full.Page()->y() - lift);
}

// A click on a single cell must widen to the screen's row, since the other actions work on the
// selected row.
TEST_F(ScreenManagerTest, ClickedCellSelectsItsRowAndLoadsIt) {
    CScreenSetupDlg dialog;
    dialog.show();
    CGridCtrl* grid = dialog.Grid();
    // Lets the shown grid lay itself out, as the cell's rectangle is needed for the click.
    QApplication::processEvents();
    const QRect cell = grid->visualRect(grid->model()->index(3, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    const CCellRange sel = grid->GetSelectedCellRange();
    EXPECT_EQ(sel.minRow, 3);
    EXPECT_EQ(sel.maxRow, 3);
    // The selection runs from column 1 to 5; column 0 is the fixed one.
    EXPECT_EQ(sel.minCol, 1);
    EXPECT_EQ(sel.maxCol, 5);
    // Row 3 is the third screen, at 0, 64 with a size of 64 by 64.
    EXPECT_EQ(Edits(dialog), (QStringList{"0", "64", "64", "64"}));
}

// The count can be picked from the list or typed, and the two ways differ in what they do to the
// parameter flag.
TEST_F(ScreenManagerTest, CountChosenOrTyped) {
    CScreenSetupDlg dialog;
    auto* count = Control<QComboBox>(&dialog, CScreenSetupDlg::kCount, true);
    m_host.Config().SetUseRcvParam(0);
    count->setCurrentIndex(4);
    // Setting the index from code does not emit activated(), which Qt keeps for the user's choice,
    // so the test emits it. Entry 4 stands for five screens.
    emit count->activated(4);
    ASSERT_EQ(m_host.CallsOf("SetScreenCount").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SetScreenCount")[0][0].toInt(), 5);
    EXPECT_TRUE(m_host.Config().IsUseRcvParam());

    // Typed: the parameter flag stays; what is no number, or the count shown,
    // asks nothing.
    m_host.Config().SetUseRcvParam(0);
    m_host.ClearCalls();
    for (const char* typed : {"x", "3"}) {
        // Clearing changes the text as well; an empty text is no number and must not reach the
        // host either.
        count->lineEdit()->clear();
        QTest::keyClicks(count->lineEdit(), typed);
    }
    EXPECT_TRUE(m_host.CallsOf("SetScreenCount").empty());
    count->lineEdit()->clear();
    QTest::keyClicks(count->lineEdit(), "4");
    ASSERT_EQ(m_host.CallsOf("SetScreenCount").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SetScreenCount")[0][0].toInt(), 4);
    // The flag was set to 0 above and is still 0, whereas the choice from the list turned it on.
    EXPECT_FALSE(m_host.Config().IsUseRcvParam());

    // A count the host refuses (above what the settings hold) changes nothing.
    m_host.SetAnswer("SetScreenCount", E_INVALIDARG);
    m_host.ClearCalls();
    count->lineEdit()->clear();
    QTest::keyClicks(count->lineEdit(), "2000");
    // The text is taken at each key: 2, 20, 200 and 2000 are four separate requests.
    ASSERT_EQ(m_host.CallsOf("SetScreenCount").size(), 4u);  // one per key
    EXPECT_EQ(m_host.CallsOf("SetScreenCount")[3][0].toInt(), 2000);
    // After a refusal the dialog does not even read the count again, and the grid keeps its three
    // screens and the header.
    EXPECT_TRUE(m_host.CallsOf("GetScreenCount").empty());
    EXPECT_EQ(dialog.Grid()->GetRowCount(), 4);
}

// The host has the last word on a rectangle: the edits and the grid row follow its answer.
TEST_F(ScreenManagerTest, RefusedRectangleBringsTheHostsValuesBack) {
    CScreenSetupDlg dialog;
    dialog.Grid()->SetSelectedRange(2, 1, 2, 5);
    // A negative answer refuses the rectangle.
    m_host.SetAnswer("SetScreenRect", -1);
    Modify(dialog, {"10", "20", "30", "40"});
    // Grid row 2 becomes screen index 1, the first argument; the four values follow as numbers.
    ASSERT_EQ(m_host.CallsOf("SetScreenRect").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SetScreenRect")[0],
              (QVariantList{QVariant(1), QVariant(10), QVariant(20), QVariant(30), QVariant(40)}));
    EXPECT_EQ(Edits(dialog), (QStringList{"128", "0", "256", "32"}));
    EXPECT_EQ(Row(dialog, 2)[3], QStringLiteral("256"));

    m_host.SetAnswer("SetScreenRect", 0);
    Modify(dialog, {"10", "20", "30", "40"});
    // Once accepted, the typed values are written into the row. The last cell is empty because no
    // file was stored for this screen.
    EXPECT_EQ(Row(dialog, 2), (QStringList{"LED2", "10", "20", "30", "40", ""}));
    // Unchanged values and a value that is no number ask nothing.
    m_host.ClearCalls();
    // The scripted answer does not alter the test host's own list, so 128, 0, 256, 32 still counts
    // as unchanged although the row now shows other values.
    Modify(dialog, {"128", "0", "256", "32"});
    Modify(dialog, {"1", "2", "3", "four"});
    EXPECT_TRUE(m_host.CallsOf("SetScreenRect").empty());
    EXPECT_FALSE(m_prompter.Messages().isEmpty());
}

// A refused password must leave the dialog as it was before the click, apart from the monitoring
// records.
TEST_F(ScreenManagerTest, SendWaySwitchEmptiesTheRecordsAndNeedsThePassword) {
    CScreenSetupDlg dialog;
    auto* byCard = Control<QRadioButton>(&dialog, CScreenSetupDlg::kBySendingCard, true);
    auto* byAdapter = Control<QRadioButton>(&dialog, CScreenSetupDlg::kByAdapter, true);
    // One dummy record, so that emptying the list can be observed.
    RcvStateList.push_back(std::make_unique<ScreenRCVStateInfo>());
    m_host.SetAnswer("AskAdminPassword", E_FAIL);
    byCard->click();
    // The records are dropped even though the switch itself is refused.
    EXPECT_TRUE(RcvStateList.empty());
    // The click had already moved the radio button, so the dialog has to move it back.
    EXPECT_TRUE(byAdapter->isChecked());
    EXPECT_FALSE(byCard->isChecked());
    EXPECT_EQ(dialog.SendWay(), 0);
    EXPECT_TRUE(m_host.CallsOf("SetSendingMode").empty());
    EXPECT_FALSE(m_host.Config().IsUseSendCard());
    EXPECT_NE(dynamic_cast<CNetModeDlg*>(dialog.Page()), nullptr);

    // Clicking the way already chosen asks nothing.
    m_host.ClearCalls();
    byAdapter->click();
    EXPECT_TRUE(m_host.CallsOf("AskAdminPassword").empty());
}

// A page in the middle of a detection vetoes both closing the dialog and opening the
// receiving-card settings.
TEST_F(ScreenManagerTest, BusyPageKeepsTheDialogAndTheSettingsClosed) {
    static int opened = 0;
    // A static keeps its value if the test is repeated in one process, so it is reset here. It is
    // static because the lambda below captures nothing.
    opened = 0;
    // The opener is shared by the whole process; it is put back at the end for the tests that need
    // the real one.
    const SScreenRcvSetting saved = ScreenRcvSetting();
    ScreenRcvSetting().run = [](QWidget*, int, uint8_t, int, int) { ++opened; };
    CScreenSetupDlg dialog;
    dialog.show();
    lt::MessageBus::Listen(
        dialog.Page(), [](uint32_t m, uintptr_t, intptr_t) { return intptr_t(m == kMsgAskBusy ? -1 : 0); });
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    dialog.OpenRcvSetting();
    EXPECT_EQ(opened, 0);
    // The busy page is asked before the password, so the user is not bothered for nothing.
    EXPECT_TRUE(m_host.CallsOf("AskAdminPassword").empty());

    // From here on the page answers 0, not busy, and the same two actions go through.
    lt::MessageBus::Listen(dialog.Page(), [](uint32_t, uintptr_t, intptr_t) { return intptr_t(0); });
    dialog.OpenRcvSetting();
    EXPECT_EQ(opened, 1);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    ScreenRcvSetting() = saved;
}

namespace {

// What the receiving-card dialog found in the shared set while it ran.
struct SSeen {
    // Starts at -1, which none of the widths used below equals.
    static inline int moduleWidth = -1;
    static inline bool ran = false;
};

// Has to be started before the dialog opens, because opening it blocks the caller; the timer then
// fires in the dialog's own event loop. Tying it to manager cancels it if that widget goes away.
void CloseRcvDialogWhenOpen(QWidget* manager) {
    QTimer::singleShot(20, manager, [manager] {
        for (QDialog* d : manager->findChildren<QDialog*>()) {
            if (!d->isVisible()) continue;
            SSeen::ran = true;
            // Read while the dialog is still open: afterwards the shared set holds the host's own
            // values again.
            SSeen::moduleWidth = Entry().RcvParam()->GetParamGeneral()->GetRealMoudleWidth();
            d->done(QDialog::Rejected);
            return;
        }
        // No visible dialog yet: try again in 20 ms. The return above ends the chain once one has
        // been closed.
        CloseRcvDialogWhenOpen(manager);
    });
}

}  // namespace

// Three widths tell the parameter sets apart: 7 is the host's own, 9 comes from the good file, and
// the default appears when a file cannot be read.
TEST_F(ScreenManagerTest, SeveralScreensEditTheSelectedScreensFile) {
    ASSERT_NE(ScreenRcvSetting().run, nullptr);
    CHWParamReceiver inFile;
    inFile.GetParamGeneral()->SetRealMoudleWidth(9);
    const QString good = m_host.Folder() + QStringLiteral("/two.rcvp");
    ASSERT_EQ(inFile.SaveToFile(good, 255), S_OK);
    const QString bad = m_host.Folder() + QStringLiteral("/bad.rcvp");
    {
        // The inner block closes the file, so its text is on disk before the dialog tries to read
        // it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a parameter file");
    }
    m_host.Config().SetScreenCount(3);
    m_host.Config().SetScreenConfigFile(1, good);
    m_host.Config().SetScreenConfigFile(2, bad);
    m_host.RcvParam().GetParamGeneral()->SetRealMoudleWidth(7);
    const int defaultWidth = CHWParamReceiver().GetParamGeneral()->GetRealMoudleWidth();
    // If the default were 7 or 9, the width seen could not show which set was loaded.
    ASSERT_NE(defaultWidth, 7);
    ASSERT_NE(defaultWidth, 9);

    CScreenSetupDlg dialog;
    dialog.show();
    struct Case {
        int row;
        // The width the dialog should see: 9 for row 2 with the good file, the default for row 3
        // with the unreadable one, which also brings an error message.
        int seen;
        bool error;
    } cases[] = {{2, 9, false}, {3, defaultWidth, true}};
    for (const Case& c : cases) {
        SSeen::ran = false;
        m_host.ClearCalls();
        // Messages add up over the rounds, so those before this mark are cut off below.
        const qsizetype told = m_prompter.Messages().size();
        // Cleared in each round, so that the flag found at the end was set by this opening.
        m_host.Config().SetUseRcvParam(0);
        dialog.Grid()->SetSelectedRange(c.row, 1, c.row, 5);
        CloseRcvDialogWhenOpen(&dialog);
        dialog.OpenRcvSetting();
        EXPECT_TRUE(SSeen::ran) << c.row;
        EXPECT_EQ(SSeen::moduleWidth, c.seen) << c.row;
        ASSERT_EQ(m_host.CallsOf("SetCurrentScreen").size(), 1u);
        EXPECT_EQ(m_host.CallsOf("SetCurrentScreen")[0][0].toInt(), c.row - 1);
        // The file's values were lent to the dialog for its lifetime; the host's own width of 7
        // must be back.
        EXPECT_EQ(m_host.RcvParam().GetParamGeneral()->GetRealMoudleWidth(), 7) << c.row;
        EXPECT_TRUE(m_host.Config().IsUseRcvParam());
        const QStringList said = m_prompter.Messages().mid(told);
        EXPECT_EQ(said.contains(QStringLiteral("SCREENSETUP_COMMEN_OPENPARA_ERROR")), c.error) << c.row;
    }
}
