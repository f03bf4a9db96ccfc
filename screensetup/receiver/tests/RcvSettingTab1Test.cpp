/*
 * Tests the parameters page of the settings dialog in both directions: values set in the general
 * parameters must show after UpdateFromParams, and choices made in the controls must land in the
 * parameters. Setting a parameter directly does not refresh the page, so tests reload it before
 * they look at or use the controls. Several lists depend on the chip type, and the same index can
 * then stand for different values. Many checks clear or set the modified mark first, so that the
 * effect of a single step can be seen.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "DialogFixture.h"
#include "RcvSettingTab1.h"
#include "SubDialogs.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;
using lt::test::SetImage;

namespace {

// Chip type numbers as SetChipType takes them, picked because each changes what the page offers:
// 32 shortens the clock list, 20 and 39 show deeper gray levels, and 17 brings up the clock list
// 8028.
constexpr uint8_t kLampChip = 32;
constexpr uint8_t kChip9268 = 20;
constexpr uint8_t kChip9221 = 39;
constexpr uint8_t kChipOwnClock = 17;

class RcvSettingTab1Test : public lt::test::RcvDialogTest {
protected:
    void SetUp() override {
        lt::test::RcvDialogTest::SetUp();
        m_dialog = Open();
        m_page = m_dialog->ParametersPage();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use the
        // page without checking it again.
        ASSERT_NE(m_page, nullptr);
    }
    // Leads to the host's live parameters, so a change made here is at once what the page reads on
    // its next reload.
    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }
    template <class W = QWidget>
    W* P(int id) {
        return C<W>(m_page, id);
    }
    // Picks an item as the operator does.
    void Pick(int id, int index) {
        auto* box = P<QComboBox>(id);
        ASSERT_LT(index, box->count()) << id;
        // A combo box signals only a change of index, so picking the item already shown would have
        // no effect.
        box->setCurrentIndex(index);
    }
    void Type(int id, const QString& text) {
        auto* edit = P<QLineEdit>(id);
        // The selection makes the insert replace the old text instead of adding to it.
        edit->selectAll();
        edit->insert(text);  // as typed: textEdited
    }

    // Owns the page that m_page points to, so that pointer is good only as long as the dialog
    // lives.
    std::unique_ptr<CRcvSettingDlg> m_dialog;
    CRcvSettingTab1* m_page = nullptr;
};

TEST_F(RcvSettingTab1Test, ClockLists) {
    auto* serial = P<QComboBox>(8016);
    ASSERT_EQ(serial->count(), 30);
    EXPECT_EQ(serial->itemText(0), "41.7 MHz");
    EXPECT_EQ(serial->itemText(29), "0.2 MHz");

    G().SetChipType(kLampChip);
    // Divider 10 is faster than this chip's list allows, so the page shows the list's first entry,
    // the one for 32.
    G().SetSerialClockFrequency(10);
    m_page->UpdateFromParams();
    ASSERT_EQ(serial->count(), 11);
    EXPECT_EQ(serial->itemText(0), "3.9 MHz");
    EXPECT_EQ(serial->currentText(), "3.9 MHz") << "a divider below 32 shows as 32";
    EXPECT_FALSE(P(8017)->isEnabled());

    // Picking an entry stores its divider, offset past the fast ones.
    Pick(8016, 1);
    // The list is 19 entries shorter, 11 instead of 30, so index 1 here means entry 20 of the long
    // list, whose divider is 37.
    EXPECT_EQ(G().GetSerialClockFrequency(), 37);
    EXPECT_EQ(m_host.RcvParam().IsModified(), 1);

    G().SetChipType(0);
    m_page->UpdateFromParams();
    EXPECT_EQ(serial->count(), 30);
}

TEST_F(RcvSettingTab1Test, ReloadShowsTheSet) {
    // The gray level is shown as a power of two: depth 13 gives 8192 and depth 14 gives 16384.
    // Depth 0 is shown as 1024.
    struct Grey {
        uint8_t chip, depth;
        const char* shown;
    } greys[] = {{0, 0, "1024"}, {kChip9268, 13, "8192"}, {kChip9221, 14, "16384"}};
    for (const Grey& c : greys) {
        G().SetChipType(c.chip);
        G().SetGrayLevel(c.depth);
        m_page->UpdateFromParams();
        EXPECT_EQ(P<QComboBox>(8017)->currentText(), c.shown) << int(c.chip);
    }
    EXPECT_EQ(P<QComboBox>(8017)->currentIndex(), 2);

    G().SetChipType(0);
    G().SetGamma(2.8f);
    m_page->UpdateFromParams();
    // The scroll bar holds whole numbers, so it carries ten times the gamma: 2.8 becomes 28.
    EXPECT_EQ(P<QScrollBar>(1622)->value(), 28);
    EXPECT_EQ(P<QLineEdit>(1048)->text(), "2.8");

    G().SetChipType(19);
    m_page->UpdateFromParams();
    EXPECT_TRUE(P(8121)->isHidden());
    G().SetChipType(21);
    m_page->UpdateFromParams();
    EXPECT_FALSE(P(8121)->isHidden());
    EXPECT_EQ(P<QPushButton>(8121)->text(), T("IDS_SCL8060_ChipSetting"));

    G().SetChipType(0);
    // The two corrections exclude each other. With both enabled, the reload keeps chroma and
    // switches hue tuning off in the parameters themselves, not just on the page.
    G().SetEnableChromaCorrect(1);
    G().SetEnableHueTune(1);
    m_page->UpdateFromParams();
    EXPECT_EQ(G().IsEnableHueTune(), 0);
    EXPECT_TRUE(P<QRadioButton>(8119)->isChecked());

    G().SetScanMode(8);
    m_page->UpdateFromParams();
    EXPECT_EQ(P<QLineEdit>(8008)->text(), "1/8 scan");
}

// A reload can also write: a base rate of 0 is replaced by 60, and the set is then marked as
// modified. The mark is cleared beforehand so that it can only come from there.
TEST_F(RcvSettingTab1Test, HighRefreshBaseAndLowRate) {
    CHWParamReceiver& set = m_host.RcvParam();
    G().SetChipType(0);
    G().SetScanMethod(1);
    G().HR_SetBaseRefresh(0);
    set.SetModified(0);
    m_page->UpdateFromParams();
    ASSERT_GT(P<QComboBox>(8035)->count(), 1) << "the fixture needs several base rates";
    EXPECT_EQ(G().HR_GetBaseRefresh(), 60.0f);
    EXPECT_EQ(P<QComboBox>(8035)->currentIndex(), 1);
    EXPECT_EQ(set.IsModified(), 1);

    // Normal scan on the slowest clock: the rate is shown red with its warning.
    G().SetScanMethod(0);
    G().SetSerialClockFrequency(644);
    m_page->UpdateFromParams();
    const int rate = set.CalRefreshFreq(nullptr);
    // The warning depends on a rate below 100, so the test makes sure that divider 644 really
    // gives one before it looks at the text.
    ASSERT_LT(rate, 100);
    auto* shown = P<QLineEdit>(1006);
    EXPECT_EQ(shown->text(), QString("%1Hz,").arg(rate) + T("IDD108_LowFreshRate"));
    EXPECT_TRUE(IsRedText(shown));
}

// Choosing 8196 lifts the blanking level from 40 to 65, 8194 keeps it there, and 8205 brings back
// the 40 from the start.
TEST_F(RcvSettingTab1Test, ScanMethodAndBlanking) {
    G().SetChipType(0);
    G().SetScanMethod(0);
    G().SetLuminanceLevelDec(40);
    m_page->UpdateFromParams();
    P<QRadioButton>(8196)->click();
    EXPECT_EQ(G().GetLuminanceLevelDec(), 65);
    EXPECT_EQ(G().GetScanMethod_Low(), 1);
    P<QRadioButton>(8194)->click();
    EXPECT_EQ(G().GetLuminanceLevelDec(), 65);
    P<QRadioButton>(8205)->click();
    EXPECT_EQ(G().GetLuminanceLevelDec(), 40);
    EXPECT_TRUE(P<QRadioButton>(8205)->isChecked());

    // The typed value is stored in finer steps, 12.5 to the unit, so 1310 becomes 16375. One unit
    // more is refused, and the field goes back to the last good text.
    Type(1053, "1310");
    EXPECT_EQ(G().GetLuminanceLevelDec(), 16375);
    Type(1053, "1311");
    EXPECT_EQ(G().GetLuminanceLevelDec(), 16375) << "out of range: refused";
    EXPECT_EQ(P<QLineEdit>(1053)->text(), "1310");
}

TEST_F(RcvSettingTab1Test, ChoicesWrittenBack) {
    G().SetChipType(kChip9221);
    m_page->UpdateFromParams();
    // Index 2 means depth 14 for this chip but depth 12 for chip type 0 below, so the index has to
    // be translated by chip.
    Pick(8017, 2);
    EXPECT_EQ(G().GetGrayLevel(), 14);
    G().SetChipType(0);
    m_page->UpdateFromParams();
    Pick(8017, 2);
    EXPECT_EQ(G().GetGrayLevel(), 12);

    // A custom gamma table and the answer No: depth and list stay.
    G().SetUseModifiedGama(1);
    m_prompter.ScriptAsk(kPromptNo);
    Pick(8017, 4);
    EXPECT_EQ(G().GetGrayLevel(), 12);
    EXPECT_EQ(P<QComboBox>(8017)->currentIndex(), 2);
    EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_SetTab1_ChangeGrayGrade"));
    // Yes accepts the new depth and gives up the custom gamma table, as the cleared flag shows.
    m_prompter.ScriptAsk(kPromptYes);
    Pick(8017, 4);
    EXPECT_EQ(G().GetGrayLevel(), 14);
    EXPECT_EQ(G().IsUseModifiedGama(), 0);

    // The stored number is not the list index: index 2 stores 3 and index 3 stores 5. The last
    // check makes sure that the list does not jump after the choice.
    Pick(8020, 2);
    EXPECT_EQ(G().GetSplitMethod(), 3);
    Pick(8020, 3);
    EXPECT_EQ(G().GetSplitMethod(), 5);
    EXPECT_EQ(P<QComboBox>(8020)->currentIndex(), 3);

    G().SetScanMethod(1);
    m_page->UpdateFromParams();
    auto* priority = P<QComboBox>(8161);
    // Looked up by its text, so the test does not depend on the position in the list. The reload
    // afterwards checks the way back from the stored 1 to the same text.
    priority->setCurrentIndex(priority->findText(QStringLiteral("均衡")));
    EXPECT_EQ(G().HR_GetSegStyle(), 1);
    m_page->UpdateFromParams();
    EXPECT_EQ(priority->currentText(), QStringLiteral("均衡"));

    G().SetScanMethod(0);
    G().SetChipType(kChipOwnClock);
    m_page->UpdateFromParams();
    ASSERT_FALSE(P(8028)->isHidden());
    Pick(8028, 20);  // divider 37
    EXPECT_EQ(G().GetChipCustom().bytes[0], 0x80);
    // 0x25 is 37, the divider picked above.
    EXPECT_EQ(G().GetChipCustom().bytes[1], 0x25);
}

// A brighter setting is accepted only up to the level that CalSuitableLightInc gives for it, so a
// request for 1536 ends at that lower level in both the parameters and the bar.
TEST_F(RcvSettingTab1Test, BrightnessKeepsTheRate) {
    CHWParamReceiver& set = m_host.RcvParam();
    G().SetChipType(0);
    G().SetScanMethod(0);
    G().SetSerialClockFrequency(3);
    G().SetLuminanceLevelInc(1);
    m_page->UpdateFromParams();
    const int suitable = set.CalSuitableLightInc(1536);
    ASSERT_GT(suitable, 1);
    auto* bar = P<QScrollBar>(1083);
    // Moving the slider and triggering the action imitates a drag by the operator. The short pump
    // lets the event loop run before the result is read.
    bar->setSliderPosition(1536);
    bar->triggerAction(QAbstractSlider::SliderMove);
    lt::test::Pump(50);
    EXPECT_EQ(G().GetLuminanceLevelInc(), suitable);
    EXPECT_EQ(bar->value(), suitable);

    // Typed above the limit, lowered back to the level already stored.
    set.SetModified(0);
    // The typed 1536 is lowered to the level the drag already stored, so nothing changes and the
    // set must not be marked.
    Type(1052, "1536");
    EXPECT_EQ(G().GetLuminanceLevelInc(), suitable);
    EXPECT_EQ(set.IsModified(), 0);
    Type(1052, "1");
    EXPECT_EQ(G().GetLuminanceLevelInc(), 1);
    EXPECT_EQ(set.IsModified(), 1);
}

// Changes the block through a copy and does not mark the set, so the mark the test expects has to
// come from the page noticing the difference.
void ChangeVoids(QWidget*, CHWParamRcvGeneral* general) {
    SVoidPointInfo voids = *general->GetVoidPointInfo();
    voids.mode = 1;
    general->SetVoidPointInfo(voids);
}
void LookAtVoids(QWidget*, CHWParamRcvGeneral*) {}

// Sub-dialogs come from rows: a changed void-point block marks the set, a
// look without a change does not, and a button without a row only reloads.
TEST_F(RcvSettingTab1Test, SubDialogRows) {
    CHWParamReceiver& set = m_host.RcvParam();
    SModuleInfo module = G().GetModuleInfo();
    // The button 8026 shows only for a module with void points. The module info is a copy and has
    // to be set back.
    module.voidPointCount = 4;
    G().SetModuleInfo(module);
    m_page->UpdateFromParams();
    ASSERT_FALSE(P(8026)->isHidden());

    // The table of rows is shared, so the row is swapped in place for the second click and removed
    // again afterwards.
    SubDialogs().push_back({8026, -1, &LookAtVoids});
    set.SetModified(0);
    P<QPushButton>(8026)->click();
    EXPECT_EQ(set.IsModified(), 0);
    SubDialogs().back().open = &ChangeVoids;
    P<QPushButton>(8026)->click();
    EXPECT_EQ(set.IsModified(), 1);
    SubDialogs().pop_back();

    set.SetModified(0);
    // Chip type 21 shows the button 8121, for which this test adds no row.
    G().SetChipType(21);
    m_page->UpdateFromParams();
    P<QPushButton>(8121)->click();
    EXPECT_EQ(set.IsModified(), 0);
}

TEST_F(RcvSettingTab1Test, ButtonsThatReachOthers) {
    QObject mainWindow;
    int screenTests = 0;
    lt::MessageBus::Listen(&mainWindow, [&](uint32_t message, uintptr_t, intptr_t) -> intptr_t {
        // The comparison adds 1 for a screen test message and 0 for others.
        screenTests += message == kMsgScreenTest;
        return 0;
    });
    lt::MessageBus::SetMainWindow(&mainWindow);
    P<QPushButton>(8309)->click();
    EXPECT_EQ(screenTests, 1);
    lt::MessageBus::SetMainWindow(nullptr);

    // Smart setting with no card: nothing changes, nothing is opened.
    CHWParamReceiver& set = m_host.RcvParam();
    SRcvRegionData card;
    ASSERT_TRUE(set.GetRcvLayOut()->GetRcvRegion(0, card));
    // Marking card 0 as not in use leaves smart setting without a card to work on.
    card.flags |= SRcvRegionData::kNoUse;
    set.GetRcvLayOut()->SetRcvRegion(0, card);
    m_host.Config().SetUseRcvParam(1);
    set.SetModified(0);
    P<QPushButton>(1617)->click();
    EXPECT_EQ(m_host.Config().IsUseRcvParam(), 1);
    EXPECT_EQ(set.IsModified(), 0);

    // A failed import: the message and the set as it was.
    const QString bad = m_dir.filePath("bad.rcvbp");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100, 'x'));
    f.close();
    const QByteArray before = SetImage(set);
    m_prompter.ScriptFiles({bad});
    P<QPushButton>(8124)->click();
    EXPECT_EQ(m_prompter.Messages().back(), T("SCREENSETUP_COMMEN_OPENPARA_ERROR"));
    EXPECT_EQ(SetImage(set), before);

    // Export, then import of the general part.
    const QString basic = m_dir.filePath("basic.rcvbp");
    G().SetGamma(2.5f);
    m_prompter.ScriptFiles({basic});
    P<QPushButton>(8125)->click();
    ASSERT_TRUE(QFile::exists(basic));
    G().SetGamma(1.2f);
    // Marked on purpose, so that the import can be seen to clear the mark. Gamma goes from the
    // exported 2.5 to 1.2 and must come back, on the scroll bar as 25.
    set.SetModified(1);
    m_prompter.ScriptFiles({basic});
    P<QPushButton>(8124)->click();
    EXPECT_FLOAT_EQ(G().GetGamma(), 2.5f);
    EXPECT_EQ(set.IsModified(), 0);
    EXPECT_EQ(P<QScrollBar>(1622)->value(), 25);
}

}  // namespace
