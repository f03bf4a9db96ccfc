// The clock page on real clock items: the general sub-page's time difference
// and style, the dial's and the digital text's records changed in place.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <optional>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "pages/ClockProperty.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Answers every colour dialog with one colour, or cancels.
class ColourPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    bool ChooseColor(const QString&, COLORREF& colour) override {
        if (!answer) return false;
        colour = *answer;
        return true;
    }
    // Empty means that the next colour dialog is cancelled, in which case the caller's colour
    // stays untouched. Tests set or reset it between clicks.
    std::optional<COLORREF> answer;
};

// Settings are put directly on the clock item before Open, then changed through the page's
// controls and read back from the item. That shows both directions, from record to control and
// from control to record.
class ClockPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        SetHostPrompter(&m_prompter);
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(400, 700);
        EXPECT_EQ(Prj_CreateItem(m_item.Put(), ITEM_CLOCK), S_OK);
        m_clock = m_item.As<IClock>();
    }
    void TearDown() override {
        m_pane.reset();
        SetHostPrompter(nullptr);
    }
    CClockProperty* Open() {
        // The pane picks the page from the kind of the node. Selecting the same item again
        // refreshes the page, which the tests use after changing the record behind its back.
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_item.Get())), 0);
        auto* page = dynamic_cast<CClockProperty*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    static QString Text(QWidget* page, int id) { return Control<QLineEdit>(page, id)->text(); }
    static void Type(QWidget* page, int id, const QString& text) {
        auto* edit = Control<QLineEdit>(page, id);
        edit->setText(text);
        // Qt emits textEdited only for a user's typing, not for setText, so the signal is sent by
        // hand to reach the handlers that listen for it.
        emit edit->textEdited(text);
    }

    ColourPrompter m_prompter;
    test::CMainWindowSpy m_main;
    std::unique_ptr<CPropertiesContainer> m_pane;
    ComPtr<IItem> m_item;
    ComPtr<IClock> m_clock;
};

TEST_F(ClockPage, TimeDifferenceBothWaysAndPastThirtyTwoBits) {
    // 90061 = 86400 + 3600 + 60 + 1, so one day, one hour, one minute and one second. The minus
    // sign selects the "behind" button, and the four fields show the amount without a sign.
    m_clock->SetOffset(-90061);
    CTimeMainDlg* general = Open()->General();
    EXPECT_TRUE(Control<QRadioButton>(general, CTimeMainDlg::kBehind)->isChecked());
    for (int id : {CTimeMainDlg::kDays, CTimeMainDlg::kHours, CTimeMainDlg::kMinutes, CTimeMainDlg::kSeconds})
        EXPECT_EQ(Text(general, id), "1") << id;

    Control<QRadioButton>(general, CTimeMainDlg::kAhead)->click();
    // The other fields are set to 0 first, since the offset is the sum of all four. Two days alone
    // then give 2 * 86400 = 172800.
    Type(general, CTimeMainDlg::kHours, "0");
    Type(general, CTimeMainDlg::kMinutes, "0");
    Type(general, CTimeMainDlg::kSeconds, "0");
    Type(general, CTimeMainDlg::kDays, "2");
    EXPECT_EQ(m_clock->GetOffset(), 172800);
    EXPECT_EQ(m_main.commits.back().name, "AnyParam");
    // 30000 * 86400 = 2592000000 is more than a signed 32-bit number holds, so the stored offset
    // stops at 2147483647 instead of wrapping to a negative one.
    Type(general, CTimeMainDlg::kDays, "30000");
    EXPECT_EQ(m_clock->GetOffset(), 2147483647);
    Type(general, CTimeMainDlg::kHours, "24");
    EXPECT_EQ(m_clock->GetOffset(), 2147483647) << "an hour past 23 is not taken";
}

TEST_F(ClockPage, StyleSwitchesTheLowerSubPage) {
    m_clock->SetIsAnolog(1);
    m_clock->SetText(QStringLiteral("Beijing"));
    CClockProperty* page = Open();
    ASSERT_NE(page->Analog(), nullptr);
    EXPECT_EQ(page->Digital(), nullptr);
    EXPECT_EQ(page->Analog()->geometry(), QRect(0, 75, 368, 260));

    // Choosing a digital style swaps the sub-page: the dial's accessor then returns null and the
    // digital one takes its place, at the same top of 75 but 320 high instead of 260. A pointer to
    // the old sub-page must not be kept across this step.
    test::Choose(Control<QComboBox>(page->General(), CTimeMainDlg::kStyle), 2);
    EXPECT_EQ(m_clock->GetIsAnolog(), 0);
    EXPECT_TRUE(m_clock->GetText().isEmpty()) << "a digital style clears the fixed text";
    EXPECT_EQ(m_clock->GetDigitalClock()->DateStyle, 2);
    EXPECT_EQ(page->Analog(), nullptr);
    ASSERT_NE(page->Digital(), nullptr);
    EXPECT_EQ(page->Digital()->geometry(), QRect(0, 75, 368, 320));

    // A style that the list doesn't offer is written straight into the record. On reopening, the
    // list falls back to its first entry. The earlier page pointer goes on being used, so Open
    // must return the same page for the same item.
    m_clock->GetDigitalClock()->DateStyle = 7;
    Open();
    EXPECT_EQ(Control<QComboBox>(page->General(), CTimeMainDlg::kStyle)->currentIndex(), 0);

    // Check box 1015 is the lunar year's bit; the 24-hour pair clears bit 0x800.
    m_clock->GetDigitalClock()->Flags = 0;
    // Opened again so that the check boxes take over the cleared flags before they are clicked.
    Open();
    Control<QCheckBox>(page->Digital(), 1015)->click();
    EXPECT_EQ(m_clock->GetDigitalClock()->Flags, 0x40u);
    Control<QRadioButton>(page->Digital(), 1029)->click();
    Control<QRadioButton>(page->Digital(), 1031)->click();
    EXPECT_EQ(m_clock->GetDigitalClock()->Flags, 0x40u);

    // The handler takes the colour from the panel, so it is set before the message goes out. In a
    // COLORREF red is the low byte; the record wants it in bits 16 to 23, so 0x0000FF becomes
    // 0x00FF0000 with the top byte left at 0.
    page->Digital()->FontPanel()->m_clrText = 0x0000FF;
    MessageBus::Send(page->Digital(), 1251, CCustomFont::kTextColor, 0);
    EXPECT_EQ(m_clock->GetDigitalClock()->ftColor, 0x00FF0000u);
}

// The tests below reach the dial's record through the item, not through the page, so a change
// counts only once it has been stored.
TEST_F(ClockPage, DialMarksHandsAndOffsets) {
    m_clock->SetIsAnolog(1);
    m_clock->GetAnalogClock()->HhourScale.Shape = 5;
    CAnalogTimerDlg* dial = Open()->Analog();
    ASSERT_NE(dial, nullptr);
    // A stored shape of 5 is shown as entry 2 of the list. Showing it must not write the entry
    // back, or merely opening the page would alter the clock.
    EXPECT_EQ(Control<QComboBox>(dial, CAnalogTimerDlg::kHourMarkShape)->currentIndex(), 2);
    EXPECT_EQ(m_clock->GetAnalogClock()->HhourScale.Shape, 5) << "kept until the list changes";

    // A reference into the clock's own record, so the later checks see what the page has written
    // without fetching it again.
    SAnalogClockParam& r = *m_clock->GetAnalogClock();
    const int32_t text = r.TextOffset, date = r.DateOffset;
    m_main.commits.clear();
    // The two bars run in opposite directions: a step down lowers the text offset by 1 but raises
    // the date offset by 1. SliderMove on the third bar sends the scroll action without moving the
    // value, which gives the commit that changed nothing.
    Control<QScrollBar>(dial, CAnalogTimerDlg::kTextBar)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    Control<QScrollBar>(dial, CAnalogTimerDlg::kDateBar)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    Control<QScrollBar>(dial, CAnalogTimerDlg::kLunarBar)->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(r.TextOffset, text - 1);
    EXPECT_EQ(r.DateOffset, date + 1);
    EXPECT_EQ(m_main.commits.size(), 3u) << "each scroll commits, also one that changed nothing";

    const bool dateShown = r.Flags & 0x10000;
    Control<QCheckBox>(dial, CAnalogTimerDlg::kDate)->click();
    EXPECT_EQ((r.Flags & 0x10000) != 0, !dateShown);

    m_prompter.answer = LtRgb(255, 0, 0);
    Control<CButtonColor>(dial, CAnalogTimerDlg::kHourHand)->click();
    // Hand colours are stored with a full top byte, unlike the text colours: red is 0xFFFF0000
    // here and 0x00FF0000 for the font below.
    EXPECT_EQ(r.HourPinClr, 0xFFFF0000u);
    m_prompter.answer.reset();
    m_main.commits.clear();
    Control<CButtonColor>(dial, CAnalogTimerDlg::kSecondHand)->click();
    EXPECT_EQ(r.SecondPinClr, 0xFF0000FFu) << "a cancelled choice changes nothing";
    EXPECT_EQ(m_main.commits.size(), 1u) << "but still commits";

    dial->FontPanel()->m_clrText = 0x0000FF;
    MessageBus::Send(dial, 1251, CCustomFont::kTextColor, 0);
    EXPECT_EQ(r.ftColor, 0x00FF0000u);
}

}  // namespace
}  // namespace lt::editor
