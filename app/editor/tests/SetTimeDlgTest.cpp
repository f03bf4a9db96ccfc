// The duration dialog run modally as the pages run it, driven from inside
// its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ltapp/ui/LangText.h"
#include "pages/SetTimeDlg.h"
#include "zk4common/LanguageFile.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

// Drives a modal duration dialog from inside its own event loop and checks the milliseconds that
// come back. Run queues a callback and then blocks in RunDurationDialog. The callback finds the
// open dialog and lets the test type into it and close it, and the result returns through Run.
// Each callback must end the dialog, or Run does not return.
class DurationDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv for its whole life, so both are static.
        static int argc = 1;
        static char name[] = "SetTimeDlgTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    }
    // Runs the dialog on ms and hands the open dialog to act.
    int32_t Run(int32_t ms, std::function<void(CSetTimeDlg*)> act) {
        bool reached = false;
        // Queued before the blocking call below, the zero timer fires once the dialog's own loop
        // is spinning.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CSetTimeDlg*>(QApplication::activeModalWidget());
            reached = dialog != nullptr;
            if (dialog)
                act(dialog);
            else if (QWidget* other = QApplication::activeModalWidget())
                other->close();
        });
        const int32_t result = RunDurationDialog(&m_parent, ms);
        EXPECT_TRUE(reached) << "the dialog did not come up modally";
        return result;
    }
    QWidget m_parent;
};

TEST_F(DurationDialog, OpensOnWholeSecondsAndAnswersOnOk) {
    QString shown;
    // 90500 ms opens as 90 s, shown as 0:01:30. OK answers in whole seconds, so the odd 500 ms are
    // dropped.
    EXPECT_EQ(Run(90500,
                  [&](CSetTimeDlg* d) {
                      shown = d->TimeEdit()->text();
                      d->accept();
                  }),
              90000);
    EXPECT_EQ(shown, u" 0:01:30");

    int32_t heard = -1;
    EXPECT_EQ(Run(0,
                  [&](CSetTimeDlg* d) {
                      // A 1 typed over the hours gives 3600 from Duration, in seconds, but 3600000
                      // from the dialog's result, in milliseconds.
                      d->TimeEdit()->SelH();
                      QTest::keyClick(d->TimeEdit(), Qt::Key_1);
                      heard = d->Duration();  // the edit's change notice, before OK
                      for (QPushButton* b : d->findChildren<QPushButton*>())
                          if (lt::ui::ControlId(b) == 1) b->click();
                  }),
              3600000);
    EXPECT_EQ(heard, 3600);
}

TEST_F(DurationDialog, CancelKeepsTheLength) {
    // Cancel hands back the length passed in, its 500 ms included, whatever was typed.
    EXPECT_EQ(Run(90500,
                  [](CSetTimeDlg* d) {
                      d->TimeEdit()->SelH();
                      QTest::keyClick(d->TimeEdit(), Qt::Key_2);
                      d->reject();
                  }),
              90500);
}

}  // namespace
}  // namespace lt::editor
