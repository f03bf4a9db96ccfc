/*
 * Opens the receiver form through the entry interface, works it from inside its own modal loop and
 * checks which scan method the send command hands to the host. RunLayoutForm queues the operator's
 * steps, opens the form, which blocks until those steps close it, and returns what they saw. The
 * host's answer has to be set before each run, because it decides whether the chooser is shown.
 */
#include <QGridLayout>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "Fixture.h"
#include "RcvSettingDlg.h"
#include "ScanMethodSel.h"

namespace lt::screensetup::test {
namespace {

using ScanMethodTest = DialogTest;

// The stand-alone form through the entry, with what the operator does in it.
struct Seen {
    bool shown = false;
    bool overSourceGroup = false;
};

Seen RunLayoutForm(IZk4ScreenSetup* entry, bool refreshFirst) {
    Seen seen;
    // Has to be queued before ShowRcvSetting: that call comes back once the form is closed, so
    // these steps run inside its event loop.
    QTimer::singleShot(0, [&] {
        auto* dlg = dynamic_cast<CRcvSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        CScanMethodSel* chooser = nullptr;
        for (QWidget* w : dlg->findChildren<QWidget*>())
            if (auto* c = dynamic_cast<CScanMethodSel*>(w)) chooser = c;
        ASSERT_NE(chooser, nullptr);
        seen.shown = !chooser->isHidden();
        QWidget* group = FindControl(dlg, 8118);
        auto* grid = qobject_cast<QGridLayout*>(dlg->layout());
        if (group && grid && group->isHidden()) {
            int at[2][4];
            grid->getItemPosition(grid->indexOf(group), &at[0][0], &at[0][1], &at[0][2], &at[0][3]);
            grid->getItemPosition(grid->indexOf(chooser), &at[1][0], &at[1][1], &at[1][2], &at[1][3]);
            // Row, column, row span and column span must all agree, so the chooser takes exactly
            // the hidden group's place.
            seen.overSourceGroup = std::equal(at[0], at[0] + 4, at[1]);
        }
        if (refreshFirst) FindControl<QRadioButton>(chooser, 8117)->click();
        dlg->OnCommand(32815);  // send through the first port
        dlg->reject();
    });
    entry->ShowRcvSetting();
    return seen;
}

TEST_F(ScanMethodTest, LayoutFormSendsTheChosenScanMethod) {
    IZk4ScreenSetup* entry = nullptr;
    ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);

    m_host.SetAnswer("IsScanMethodChoosable", 0);
    EXPECT_FALSE(RunLayoutForm(entry, false).shown);
    ASSERT_EQ(m_host.CallsOf("SendRcvParam").size(), 1u);
    EXPECT_EQ(m_host.CallsOf("SendRcvParam")[0][3].toInt(), 0) << "normal, as the chooser starts";

    m_host.SetAnswer("IsScanMethodChoosable", 1);
    // Drops the first run's call, so the size check below counts this run alone.
    m_host.ClearCalls();
    const Seen seen = RunLayoutForm(entry, true);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.overSourceGroup);
    auto sent = m_host.CallsOf("SendRcvParam");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][3].toInt(), 1) << "refresh first";
}

}  // namespace
}  // namespace lt::screensetup::test
