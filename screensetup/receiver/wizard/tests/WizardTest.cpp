// The wizard's frame and its pages offscreen, on the host's parameter set.
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ClrExchange.h"
#include "ISStepI.h"
#include "ISSteps.h"
#include "WizardFixture.h"
#include "ltplatform/controlkit/ACEdit.h"
#include "ltsupport/WaitFor.h"

namespace lt::screensetup::test {
namespace {

// Builds a module to store or to compare as a whole. The sizes are narrowed to uint8_t, so they
// must stay within 0 to 255; fields not named here keep their defaults.
SModuleInfo Module(int width, int height, int cut = 0) {
    SModuleInfo m;
    m.width = uint8_t(width);
    m.height = uint8_t(height);
    m.cutCount = uint8_t(cut);
    return m;
}

// A full-colour screen with a chip with an OE line and one without.
TEST_F(WizardTest, FullModeStepsSkipTheOeStepForChipsWithoutOne) {
    // Chip 16 is the one that goes from Step II straight to Step IV; chip 0 passes through Step
    // III.
    struct {
        int chip;
        int afterII;
    } cases[] = {{16, 4}, {0, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        G().SetChipType(uint8_t(c.chip));
        auto wizard = OpenWizard(false);
        ASSERT_NE(wizard->Page(), nullptr);
        EXPECT_EQ(wizard->Page()->GetStepNumber(), 1);
        EXPECT_EQ(wizard->windowTitle(), Format("IDS_SCREENSetup_IntellSet_ReSize_Title", {1}));
        auto* back = C<QPushButton>(wizard.get(), CIntelligentSetting::kBackId);
        auto* next = C<QPushButton>(wizard.get(), CIntelligentSetting::kNextId);
        auto* cancel = C<QPushButton>(wizard.get(), CIntelligentSetting::kCancelId);
        EXPECT_TRUE(back->isHidden());
        EXPECT_EQ(next->text(), T("IDS_SCREENSetup_IntellSet_ReSize_Next1"));

        // Next swaps the page, so wizard->Page() is asked again after each click and no page
        // pointer is carried across.
        next->click();
        ASSERT_NE(wizard->Page(), nullptr);
        ASSERT_EQ(wizard->Page()->GetStepNumber(), 2);
        const int w = wizard->Page()->width(), h = wizard->Page()->height();
        // The buttons are placed from the page's right and bottom edges, 80 apart. On a page 400
        // wide Back is at x = 140, Next at 220 and Cancel at 300.
        EXPECT_EQ(back->pos(), QPoint(w - 260, h + 8));
        EXPECT_EQ(next->pos(), QPoint(w - 180, h + 8));
        EXPECT_EQ(cancel->pos(), QPoint(w - 100, h + 8));
        EXPECT_EQ(wizard->height(), h + 40);
        EXPECT_FALSE(back->isHidden());
        EXPECT_EQ(wizard->windowTitle(), Format("IDS_SCREENSetup_IntellSet_ReSize_Title", {2}));

        // Step II wants an answer.
        C<QComboBox>(wizard->Page(), 1049)->setCurrentIndex(0);
        // Index 0 stands for no answer, so Next gives a message and the wizard stays on Step II.
        next->click();
        EXPECT_EQ(wizard->Page()->GetStepNumber(), 2);
        ASSERT_FALSE(m_prompter.Messages().isEmpty());
        EXPECT_EQ(m_prompter.Messages().back(), T("IDS_SCREENSetup_CISStep2_cursel0"));
        C<QComboBox>(wizard->Page(), 1049)->setCurrentIndex(1);
        next->click();
        ASSERT_NE(wizard->Page(), nullptr);
        EXPECT_EQ(wizard->Page()->GetStepNumber(), c.afterII);
        // The chip with Step III takes one more Next, so both cases stand on Step IV before Back
        // is tried.
        if (c.afterII == 3) {
            next->click();
            EXPECT_EQ(wizard->Page()->GetStepNumber(), 4);
        }
        back->click();
        // Back skips the same step that Next did: chip 16 returns from IV to II, chip 0 from IV to
        // III.
        EXPECT_EQ(wizard->Page()->GetStepNumber(), c.afterII == 4 ? 2 : 3);
    }
}

TEST_F(WizardTest, TheShowRunsWhileTheWizardLivesOnAFrameOfTheScreensSize) {
    // Hooked up before the wizard exists, so that the host can pull from the moment the show
    // starts.
    m_host.PullWizardFrames(&WizardShowSource());
    {
        // The inner scope destroys the wizard without Cancel or close, which shows that its
        // destruction alone stops the show.
        auto wizard = OpenWizard(false);
        EXPECT_TRUE(m_host.IsPulling());
        // Pulled frames come in their own time and need a wait; the source's state and frame,
        // checked below, are already set when OpenWizard returns.
        ASSERT_TRUE(lt::test::WaitFor([&] { return !m_host.PulledFrames().empty(); }, 3000));
        EXPECT_EQ(m_host.PulledFrames().back(), std::vector<uint32_t>(64 * 32, 0x80808080));
        EXPECT_EQ(WizardShowSource().GetShowState(), 1);
        EXPECT_EQ(WizardShowSource().GetWidth(), 64);
        EXPECT_EQ(WizardShowSource().GetHeight(), 32);
        EXPECT_EQ(WizardShowSource().Frame(), std::vector<uint32_t>(64 * 32, 0x80808080)) << "Step I's grey";
        EXPECT_EQ(m_host.CallsOf("StartWizardShow").size(), 1u);
        EXPECT_TRUE(m_host.CallsOf("StopWizardShow").empty());
        // InitEntry cleared the flag, so the 1 comes from opening the wizard.
        EXPECT_EQ(m_host.RcvParam().IsModified(), 1);
    }
    EXPECT_EQ(WizardShowSource().GetShowState(), 0);
    EXPECT_EQ(m_host.CallsOf("StopWizardShow").size(), 1u);
    EXPECT_FALSE(m_host.IsPulling());
}

TEST_F(WizardTest, QuickModeGoesFromTheQuickPageToTheRoutePageAndBack) {
    auto wizard = OpenWizard(true);
    CISStepBase* quick = wizard->Page();
    ASSERT_NE(dynamic_cast<CISStep1Quick*>(quick), nullptr);
    wizard->OnBack();
    // Compares the pointer, not just the step number: Back on the first page must leave the very
    // same page in place.
    EXPECT_EQ(wizard->Page(), quick);
    EXPECT_EQ(wizard->Page()->GetStepNumber(), 1);

    C<QPushButton>(wizard.get(), CIntelligentSetting::kNextId)->click();
    ASSERT_NE(wizard->Page(), nullptr);
    // Quick mode has just two pages in this walk, numbered 1 and 7; Next is disabled on the second
    // and Back leads straight to the first.
    EXPECT_EQ(wizard->Page()->GetStepNumber(), 7);
    EXPECT_FALSE(C<QPushButton>(wizard.get(), CIntelligentSetting::kNextId)->isEnabled());
    C<QPushButton>(wizard.get(), CIntelligentSetting::kBackId)->click();
    ASSERT_NE(wizard->Page(), nullptr);
    EXPECT_EQ(wizard->Page()->GetStepNumber(), 1);
    int finished = 0;
    QObject::connect(wizard.get(), &QDialog::finished, [&] { ++finished; });
    m_prompter.ScriptAsk(kPromptYes);
    C<QPushButton>(wizard.get(), CIntelligentSetting::kCancelId)->click();
    EXPECT_EQ(finished, 1);
}

TEST_F(WizardTest, CancelAndEscapeAskAndYesRestoresTheSet) {
    // Answers that full mode clears when it opens. Without them the image after opening could
    // equal the one before, and a restore would prove nothing.
    G().SetOeHighValid(1);
    G().SetDataReverse(1);
    G().SetScanMode(8);
    CHWParamReceiver& set = m_host.RcvParam();
    set.SetModified(0);
    const QByteArray before = SetImage(set);

    auto wizard = OpenWizard(false);
    int finished = 0;
    QObject::connect(wizard.get(), &QDialog::finished, [&] { ++finished; });
    // From here two images matter: reset, which must stand as long as the answer is No, and
    // before, which must return on Yes.
    const QByteArray reset = SetImage(set);
    ASSERT_NE(reset, before) << "full mode cleared the earlier answers";
    // The wizard keeps its own copy of the set as it was before the clearing, and Yes restores
    // from that state. The cast is needed because SetImage takes a non-const set.
    EXPECT_EQ(SetImage(const_cast<CHWParamReceiver&>(wizard->SavedSet())), before);

    m_prompter.ScriptAsk(kPromptNo);
    C<QPushButton>(wizard.get(), CIntelligentSetting::kCancelId)->click();
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_IntellSet_BtnCancle"));
    EXPECT_EQ(SetImage(set), reset);
    EXPECT_EQ(finished, 0);

    // Escape inside a page does nothing; on the wizard's buttons it asks.
    const size_t asked = m_prompter.Requests().size();
    QTest::keyClick(wizard->Page(), Qt::Key_Escape);
    EXPECT_EQ(m_prompter.Requests().size(), asked);
    m_prompter.ScriptAsk(kPromptNo);
    QTest::keyClick(C<QPushButton>(wizard.get(), CIntelligentSetting::kNextId), Qt::Key_Escape);
    ASSERT_EQ(m_prompter.Requests().size(), asked + 1);
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_IntellSet_BtnCancle"));
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(SetImage(set), reset);

    m_prompter.ScriptAsk(kPromptYes);
    QTest::keyClick(C<QPushButton>(wizard.get(), CIntelligentSetting::kNextId), Qt::Key_Escape);
    // Yes ends the dialog once, brings back the earlier image with its cleared modified flag, and
    // leaves the packet in mode 0.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(SetImage(set), before);
    EXPECT_EQ(set.IsModified(), 0);
    EXPECT_EQ(wizard->Values().packet.bytes[SSmartSetPack::kMode], 0);
}

TEST_F(WizardTest, TheCloseBoxAsksUnlessTheRouteIsComplete) {
    G().SetScanMode(8);
    CHWParamReceiver& set = m_host.RcvParam();
    const QByteArray before = SetImage(set);
    auto wizard = OpenWizard(false);
    int finished = 0;
    QObject::connect(wizard.get(), &QDialog::finished, [&] { ++finished; });
    // The close box has its own question, distinct from the one behind Cancel and Escape. Any
    // answer short of Yes is tried here with Cancel, and the dialog stays open.
    m_prompter.ScriptAsk(kPromptCancel);
    wizard->close();
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_IntellSet_OnClose"));
    m_prompter.ScriptAsk(kPromptYes);
    wizard->close();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(SetImage(set), before);

    auto complete = OpenWizard(false);
    // The first number is the route state, the second asks for quiet. With 1 and 1 the wizard only
    // notes that the route is complete, and closing then needs no question.
    lt::MessageBus::Send(complete.get(), CIntelligentSetting::kMsgRouteState, 1, 1);
    const size_t asked = m_prompter.Requests().size();
    complete->close();
    EXPECT_EQ(m_prompter.Requests().size(), asked) << "a quiet route message, no question";
    EXPECT_EQ(complete->RouteState(), 1);

    // The same state without the quiet flag brings up a question of its own at once.
    lt::MessageBus::Send(complete.get(), CIntelligentSetting::kMsgRouteState, 1, 0);
    ASSERT_EQ(m_prompter.Requests().size(), asked + 1);
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_IntellSet_IsSetState"));
}

// Step I in full mode: one size field, the one the cable order and the
// routine leave to it.
TEST_F(WizardTest, StepIChecksAndStoresOnlyTheSizeItShows) {
    G().SetModuleInfo(Module(16, 16));
    G().SetLineDir(0);
    G().SetIsVerticalRoutine(0);
    CISStepsInitValues values;
    CISStep_I page(&G(), &values, nullptr);
    page.Initialise();
    EXPECT_FALSE(C(&page, 1009)->isHidden());
    EXPECT_TRUE(C(&page, 1010)->isHidden());
    EXPECT_TRUE(C(&page, 8020)->isHidden());
    EXPECT_EQ(values.packet.bytes[SSmartSetPack::kMode], 1);

    struct {
        const char* columns;
        const char* key;
    } refused[] = {{"129", "ScreenSetup_ISStepI_Col_Err"}, {"0", "ScreenSetup_ISStepI_Mode_Err1"}};
    auto* columns = C<QLineEdit>(&page, 1009);
    auto* rows = C<QLineEdit>(&page, 1010);
    // Put into the hidden field on purpose: Next must neither check nor store it, so the height is
    // still 16 after 32 columns are accepted.
    rows->setText("200");
    for (const auto& r : refused) {
        columns->setText(r.columns);
        EXPECT_LT(page.OnWizardNext(), 0);
        EXPECT_EQ(m_prompter.Messages().back(), T(r.key));
        // A refused entry must leave the whole module as it was, not only the width.
        EXPECT_EQ(G().GetModuleInfo(), Module(16, 16));
    }
    columns->setText("32");
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    EXPECT_EQ(G().GetModuleInfo().width, 32);
    EXPECT_EQ(G().GetModuleInfo().height, 16) << "the rows are Steps V and VI's";

    // The routine on: now the rows are Step I's.
    C<QCheckBox>(&page, 8192)->click();
    EXPECT_EQ(G().IsVerticalRoutine(), 1);
    // The click swaps the two fields at once. Next then stores 8 as the height, while the width
    // keeps the 32 stored before.
    EXPECT_TRUE(columns->isHidden());
    EXPECT_FALSE(rows->isHidden());
    rows->setText("8");
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    EXPECT_EQ(G().GetModuleInfo().height, 8);
    EXPECT_EQ(G().GetModuleInfo().width, 32);
}

TEST_F(WizardTest, QuickPageTakesTheWholeModuleUpTo4096Points) {
    G().SetModuleInfo(Module(16, 16));
    auto wizard = OpenWizard(true);
    auto* quick = dynamic_cast<CISStep1Quick*>(wizard->Page());
    ASSERT_NE(quick, nullptr);
    CISStep_I* step = quick->StepI();
    // The quick page asks for everything in one go, so both size fields and the scan choice are
    // shown, unlike in full mode.
    for (int id : {1009, 1010, 8020, 1031}) EXPECT_FALSE(C(step, id)->isHidden()) << id;
    EXPECT_EQ(quick->width(), step->width() + 4);
    auto* columns = C<QLineEdit>(step, 1009);
    auto* rows = C<QLineEdit>(step, 1010);

    // 65 x 64 is 4160 points and refused; 64 x 64 is exactly 4096 and passes further down. The
    // message names the rows before the columns.
    columns->setText("65");
    rows->setText("64");
    EXPECT_LT(quick->OnWizardNext(), 0);
    EXPECT_EQ(m_prompter.Messages().back(), Format("ScreenSetup_ISStepI_RowCol_Err", {64, 65, 4096}));
    EXPECT_EQ(G().GetModuleInfo(), Module(16, 16));

    columns->setText("64");
    C<QCheckBox>(quick, 8022)->setChecked(true);
    // The list starts at scan 1, so index 7 means 8. The choice reaches the set at once, before
    // Next is pressed.
    C<QComboBox>(step, 8020)->setCurrentIndex(7);
    EXPECT_EQ(G().GetScanMode(), 8);
    EXPECT_EQ(quick->OnWizardNext(), S_OK);
    EXPECT_EQ(G().GetModuleInfo().width, 64);
    EXPECT_EQ(G().GetModuleInfo().height, 64);
    EXPECT_EQ(G().IsDataReverse(), 1);
    const SSmartSetPack& p = wizard->Values().packet;
    // The packet's bit runs opposite to the set: data reverse 1 is sent as a cleared bit 0.
    EXPECT_EQ(p.bytes[SSmartSetPack::kFlags] & 1, 0) << "data inverted";
    EXPECT_EQ(p.bytes[SSmartSetPack::kScanMode], 8);
    EXPECT_EQ(p.Word(SSmartSetPack::kScanLength), G().GetOneScanLenExtra());
}

TEST_F(WizardTest, ChosenChipsGetTheirDefaultRegisters) {
    CISStepsInitValues values;
    CISStep_I page(&G(), &values, nullptr);
    page.Initialise();
    struct {
        const char* chip;
        uint8_t even;
    } cases[] = {{"MY9266", 0x7F}, {"MY9269", 0x5F}, {"MBI5050", 0x07}};
    for (const auto& c : cases) {
        const int row = RowNamed(c.chip);
        ASSERT_GE(row, 0) << c.chip;
        // Takes a row of the chip table, not a chip code; the code that belongs to the row is what
        // lands in the set and in the packet.
        page.ApplyChipType(row);
        const SChipCustom custom = G().GetChipCustom();
        for (int i : {2, 4, 6}) EXPECT_EQ(custom.bytes[i], c.even) << c.chip << " byte " << i;
        EXPECT_EQ(G().GetChipType(), CHWParamRcvGeneral::GetChipType(row)->code);
        EXPECT_EQ(values.packet.bytes[SSmartSetPack::kChip], G().GetChipType());
        EXPECT_FALSE(C(&page, 8191)->isHidden()) << "a serial checkbox for codes from 16";
    }
    page.ApplyChipType(RowNamed("MBI5034"));
    EXPECT_TRUE(C(&page, 8191)->isHidden());
}

TEST_F(WizardTest, AnAutoCompletePickAppliesItsRowAndLeavingTheEditShowsTheAcceptedName) {
    G().SetChipType(0);
    CISStepsInitValues values;
    CISStep_I page(&G(), &values, nullptr);
    page.Initialise();
    auto* edit = C<QLineEdit>(&page, 8049);
    EXPECT_TRUE(page.IsGreyText());
    // The focus events are made by hand, so the test does not depend on a window that really has
    // the focus. Gaining focus removes the grey text and leaves the field empty.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &in);
    EXPECT_FALSE(page.IsGreyText());
    EXPECT_TRUE(edit->text().isEmpty());
    edit->setText("MBI505");
    CACListWnd* list = page.ChipEdit()->List();
    // The row is looked up by its text because the list shows only the matches for what was typed.
    // Its place there is neither the chip's table row, 6, nor its code, 17.
    int shown = -1;
    for (int i = 0; i < list->ShownCount(); ++i)
        if (list->ShownText(i) == "MBI5050") shown = i;
    ASSERT_GE(shown, 0);
    list->TakeRow(shown);
    EXPECT_EQ(G().GetChipType(), 17);
    EXPECT_EQ(RowNamed("MBI5050"), 6);

    edit->setText("nonsense");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &out);
    // Lets work queued by the loss of focus run before the text is read. The unknown name then
    // gives way to the accepted one and the chip stays as it was.
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "MBI5050");
    EXPECT_EQ(G().GetChipType(), 17);
}

TEST_F(WizardTest, StepIIOnAFullColourScreenStartsFromTheSetsPolarity) {
    SScreenInfo screen;
    screen.bytes[0] = 2;
    G().SetScreenInfo(screen);
    // Data reverse 1 has to preselect index 2. The page clears the flag while it is shown, and
    // Next puts it back from the answer, even though nobody touched the list.
    G().SetDataReverse(1);
    CISStepsInitValues values;
    CISStep_II page(&G(), &values, nullptr);
    page.Initialise();
    EXPECT_EQ(page.Answers()->count(), 3);
    EXPECT_EQ(page.Answers()->currentIndex(), 2);
    EXPECT_EQ(G().IsDataReverse(), 0) << "cleared while shown";
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    EXPECT_EQ(G().IsDataReverse(), 1);
    EXPECT_EQ(values.packet.bytes[SSmartSetPack::kFlags] & 1, 0);
    EXPECT_EQ(values.step2Answered, 1);
    EXPECT_EQ(values.step2Answer, 2);
}

TEST_F(WizardTest, StepIIIWithoutAnAnswerAsksAndKeepsWhatTheStatesWrote) {
    G().SetOeHighValid(0);
    CISStepsInitValues values;
    CISStep_III page(&G(), &values, nullptr);
    page.Initialise();
    EXPECT_EQ(page.Answers()->currentIndex(), 2);
    // The packet holds the opposite of the set's OE value: 0 in the set is sent as 1, and picking
    // state 1 turns that into 1 and 0.
    EXPECT_EQ(values.packet.bytes[SSmartSetPack::kOePolarity], 1);
    page.PickState(1);
    EXPECT_EQ(G().IsOeHighValid(), 1);
    EXPECT_EQ(values.packet.bytes[SSmartSetPack::kOePolarity], 0);
    page.Answers()->setCurrentIndex(0);
    m_prompter.ScriptAsk(kPromptNo);
    // With no answer chosen the step asks whether to go on. No keeps the page and leaves the step
    // unanswered.
    EXPECT_LT(page.OnWizardNext(), 0);
    EXPECT_EQ(m_prompter.Requests().back().text, T("IDS_SCREENSetup_CISStep4_cursel0"));
    EXPECT_EQ(values.step3Answered, 0);
    m_prompter.ScriptAsk(kPromptYes);
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    // Going on without an answer keeps the 1 that PickState wrote; only a real choice, such as
    // index 2 below, overwrites it.
    EXPECT_EQ(G().IsOeHighValid(), 1);
    EXPECT_EQ(values.step3Answered, 1);
    EXPECT_EQ(values.step3Answer, 0);

    page.Answers()->setCurrentIndex(2);
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    EXPECT_EQ(G().IsOeHighValid(), 0);
    EXPECT_EQ(values.step3Answer, 2);
}

TEST_F(WizardTest, StepVCountsTheLitLinesOfTheOpenDimension) {
    G().SetLineDir(0);
    G().SetIsVerticalRoutine(0);
    G().SetModuleInfo(Module(32, 16));
    CISStepsInitValues values;
    CISStep_V page(&G(), &values, nullptr);
    page.Initialise();
    EXPECT_EQ(C<QLabel>(&page, 1030)->text(), T("IDS_MODULE_BRIGHT_ROW_COUNT"));
    auto* count = C<QLineEdit>(&page, 1010);
    EXPECT_EQ(count->text(), "16");
    // 300 does not fit the module's uint8_t height and would become 44 if narrowed, so the text
    // has to be refused before it is stored.
    for (const char* bad : {"0", "-3", "300"}) {
        count->setText(bad);
        EXPECT_LT(page.OnWizardNext(), 0) << bad;
        EXPECT_EQ(m_prompter.Messages().back(), T("ScreenSetup_ISStepV_Row_Err"));
    }
    EXPECT_EQ(G().GetModuleInfo(), Module(32, 16));
    count->setText("8");
    EXPECT_EQ(page.OnWizardNext(), S_OK);
    EXPECT_EQ(G().GetModuleInfo(), Module(32, 8));
}

TEST_F(WizardTest, StepVIListsTheDivisorsAndStoresTheScanMode) {
    // The candidate picked is 4 (index 2) or 2 (index 1).
    struct {
        int cut;
        // The scan number shown in the list, whereas pick is an index into it. With a cut the
        // set's own 8 is preselected; without one it is 2, although the set holds 8 there too.
        int preselected;
        int pick;
        int stored;
    } cases[] = {{0, 2, 2, 4}, {2, 8, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        G().SetLineDir(0);
        G().SetIsVerticalRoutine(0);
        G().SetModuleInfo(Module(32, 16, c.cut));
        G().SetScanMode(8);
        // Values and page are new in each round, so an answer from the first case cannot carry
        // over into the second.
        CISStepsInitValues values;
        CISStep_VI page(&G(), &values, nullptr);
        page.Initialise();
        // The divisors of the module's height of 16, in rising order.
        EXPECT_EQ(page.Candidates(), (QVector<int>{1, 2, 4, 8, 16}));
        auto* choice = C<QComboBox>(&page, 1007);
        EXPECT_EQ(choice->currentText(), QString::number(c.preselected));
        EXPECT_EQ(IsRedText(C(&page, 1059)), c.cut != 0);
        choice->setCurrentIndex(c.pick);
        EXPECT_EQ(page.OnWizardNext(), S_OK);
        EXPECT_EQ(G().GetScanMode(), c.stored);
        EXPECT_EQ(values.packet.bytes[SSmartSetPack::kScanMode], c.stored);
    }
}

TEST_F(WizardTest, TheColourExchangeHostsTheColourOrderPage) {
    SScreenInfo screen;
    screen.bytes[0] = 1;
    G().SetScreenInfo(screen);
    CISStepsInitValues values;
    {
        CClrExchange dialog(&G(), &values);
        ASSERT_TRUE(dialog.Create());
        // A screen whose first byte is 1 gets no page, yet the dialog can still be created and
        // accepted.
        EXPECT_EQ(dialog.Page(), nullptr);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    screen.bytes[0] = 2;
    G().SetScreenInfo(screen);
    CClrExchange dialog(&G(), &values);
    ASSERT_TRUE(dialog.Create());
    ASSERT_NE(dialog.Page(), nullptr);
    EXPECT_EQ(dialog.width(), dialog.Page()->width() + 4);
    // Each state gets a different answer, so any two channels mixed up would show. Accepting the
    // dialog turns the answers 0 to 3 into four distinct sources.
    for (int state = 0; state < 4; ++state) dialog.Page()->Answer(state)->setCurrentIndex(state);
    dialog.accept();
    EXPECT_EQ(G().GetRedSource(), 3);
    EXPECT_EQ(G().GetGreenSource(), 2);
    EXPECT_EQ(G().GetBlueSource(), 1);
    EXPECT_EQ(G().GetVirtualRedSource(), 0);
}

}  // namespace
}  // namespace lt::screensetup::test
