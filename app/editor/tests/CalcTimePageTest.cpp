// The timer page on real timer items, in the time zone of Shanghai.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <ctime>
#include <optional>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "pages/CalcTimeProperty.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Returning false is the answer of a cancelled dialog, and the reference arguments are left as the
// caller passed them. The page is thus tested on what it does when no choice is made.
class CancellingPrompter : public IHostPrompter {
public:
    void ShowMessage(const QString&) override {}
    bool ChooseOne(const QString&, const QStringList&, QString&) override { return false; }
    bool ChooseColor(const QString&, COLORREF&) override { return false; }
};

class TimerPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The zone is set before the suite starts, and tzset makes the C library read it again.
        // The tests compare local times, so without this their results would depend on the
        // machine.
        qputenv("TZ", "Asia/Shanghai");
        tzset();
        test::StartPageSuite();
    }
    static void TearDownTestSuite() {
        qunsetenv("TZ");
        tzset();
    }
    void SetUp() override {
        // The prompter is registered before the pane exists, and TearDown destroys the pane before
        // unregistering it. During the pane's whole life there is a prompter to ask.
        SetHostPrompter(&m_prompter);
        m_pane = std::make_unique<CPropertiesContainer>();
        EXPECT_EQ(Prj_CreateItem(m_item.Put(), ITEM_CALCTIME), S_OK);
        m_calc = m_item.As<ICalcTime>();
    }
    void TearDown() override {
        m_pane.reset();
        SetHostPrompter(nullptr);
    }
    CCalcTimeProperty* Open() {
        // The message carries the node as an integer, so the pointer is first converted to
        // IPrjNode. A cast straight from IItem could give another address when an object has
        // several interfaces.
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_item.Get())), 0);
        auto* page = dynamic_cast<CCalcTimeProperty*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // The pane is declared after the prompter and the main window spy, but it does not rely on the
    // order of members: TearDown resets it explicitly.
    CancellingPrompter m_prompter;
    test::CMainWindowSpy m_main;
    std::unique_ptr<CPropertiesContainer> m_pane;
    ComPtr<IItem> m_item;
    ComPtr<ICalcTime> m_calc;
};

TEST_F(TimerPage, RecordsAndPointsInTime) {
    // Second 0 of the Unix epoch is midnight UTC, which the clocks in Shanghai show as 08:00.
    // Records that can't be turned into a date fall back to this moment.
    const QString zero = QStringLiteral("1970-01-01 08:00:00");
    SYSTEMTIME t;
    EXPECT_EQ(CCalcTimeProperty::ToPoint(t).toString("yyyy-MM-dd HH:mm:ss"), zero) << "all zeros";
    // The fields run year, month, day of week, day, hour, minute, second, millisecond. The 0 in
    // third place is thus the day of the week and the 1 after it the day of the month.
    t = {2024, 13, 0, 1, 12, 0, 0, 0};
    EXPECT_EQ(CCalcTimeProperty::ToPoint(t).toSecsSinceEpoch(), 0) << "month 13";
    t = {1899, 6, 0, 1, 12, 0, 0, 0};
    EXPECT_EQ(CCalcTimeProperty::ToPoint(t).toSecsSinceEpoch(), 0) << "before 1900";

    // Remembered before the page opens, to show at the end that neither opening the page nor
    // changing the date touches it.
    const int32_t format = m_calc->GetShowFormat();
    m_calc->SetEndDateTime(SYSTEMTIME{});
    CCalcTimeProperty* page = Open();
    auto* picker = Control<QDateTimeEdit>(page, CCalcTimeProperty::kDate);
    EXPECT_EQ(picker->text(), zero);
    EXPECT_TRUE(m_main.commits.empty()) << "showing the date changes nothing";

    picker->setDateTime(QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::LocalTime));
    const SYSTEMTIME stored = m_calc->GetEndDateTime();
    // The page fills in the day of the week as well: 1 June 2024 is a Saturday, hence the second
    // 6.
    EXPECT_EQ(stored, (SYSTEMTIME{2024, 6, 6, 1, 12, 0, 0, 0}));
    EXPECT_EQ(m_main.commits.back().name, "AnyParam");
    EXPECT_EQ(m_calc->GetShowFormat(), format) << "never written";
}

// The commits are counted across the steps: the direction click makes the first, the cancelled
// colour dialog the second. A step put in between would shift both counts.
TEST_F(TimerPage, DirectionColoursAndFormat) {
    m_calc->SetBeToEndTime(0);
    CCalcTimeProperty* page = Open();
    auto* label = Control<QLabel>(page, CCalcTimeProperty::kDateLabel);
    EXPECT_EQ(label->text(), lt::ui::LoadLangString("IDS_LUMENTIDE_CALCTIMEPROPERTY_STARTINETIME"));
    // One click must do three things: store the new direction, change the caption beside the date,
    // and commit once.
    Control<QCheckBox>(page, CCalcTimeProperty::kCountDown)->click();
    EXPECT_EQ(m_calc->GetBeToEndTime(), 1);
    EXPECT_EQ(label->text(), lt::ui::LoadLangString("IDS_LUMENTIDE_CALCTIMEPROPERTY_ARRIVALTIME"));
    ASSERT_EQ(m_main.commits.size(), 1u);

    const uint32_t colour = m_calc->GetHourCountColor();
    Control<CButtonColor>(page, 1069)->click();
    EXPECT_EQ(m_calc->GetHourCountColor(), colour) << "a cancelled dialog changes no colour";
    EXPECT_EQ(m_main.commits.size(), 2u) << "yet commits";

    test::Choose(Control<QComboBox>(page, CCalcTimeProperty::kFormat), 1);
    EXPECT_EQ(m_calc->GetStyle(), 1);
    // Read first so the test doesn't depend on the item's default. The getter returns a number, so
    // both sides are reduced to a truth value before they are compared.
    const bool seconds = m_calc->GetIsShowSecondCount() != 0;
    Control<QCheckBox>(page, 1012)->click();
    EXPECT_EQ(m_calc->GetIsShowSecondCount() != 0, !seconds);
    for (const auto& c : m_main.commits) EXPECT_EQ(c.name, "AnyParam");
}

}  // namespace
}  // namespace lt::editor
