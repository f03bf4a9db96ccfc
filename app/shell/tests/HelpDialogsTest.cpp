/*
 * Drives the three help dialogs (about, tip of the day, question wizard) through their real
 * controls, then opens them by menu command from a main window. Controls are found by numeric id
 * and texts by language key, so the tests tie ids, keys and shown text together. Language and
 * settings files are written in the fixture's home folder before the dialog that reads them is
 * made. The dialogs are used without an event loop of their own, except in the menu test, where
 * they run modally.
 */
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <QTimer>

#include "HelpDialogs.h"
#include "MainDialog.h"
#include "ShellTestEnv.h"
#include "ltapp/output/ScreenWnd.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

class HelpDialogs : public ShellTest {};

// Searches all descendants of type W and returns the first with this id, or null. An id may be
// used twice: 1565 is a button of the wizard and also the label on its answer page, so both the
// type and the starting widget matter.
template <class W>
W* ById(QWidget* dialog, int id) {
    for (W* w : dialog->findChildren<W*>())
        if (ControlId(w) == id) return w;
    return nullptr;
}

TEST_F(HelpDialogs, AboutTakesTheShippedIconAndItsTextsByKey) {
    WriteFile(QStringLiteral("Language/Multi_eng.ini"),
              "[String]\nIDD100_Title=About the player\nIDD100_1022=Player "
              "2.5\nIDD100_1864=\nIDD100_1023=Second line\n");
    // Comes after the file is written and before CAbout is made, whose texts are then looked up as
    // IDD100_ plus the control id.
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    CAbout about;
    EXPECT_EQ(about.windowTitle(), u"About the player");
    EXPECT_EQ(ById<QLabel>(&about, 1022)->text(), u"Player 2.5");
    EXPECT_EQ(ById<QLabel>(&about, 1864)->text(), u"Build 1") << "an empty value keeps the template's text";
    EXPECT_EQ(ById<QLabel>(&about, 1023)->text(), u"Second line");

    const QImage shipped(QStringLiteral(LT_SHIP_DIR "/Language/LUMENTIDE.ico"));
    ASSERT_FALSE(shipped.isNull());
    // Images of different formats don't compare equal, so the pixmap is turned back into the
    // shipped file's format first.
    const QImage shown =
        about.windowIcon().pixmap(shipped.size()).toImage().convertToFormat(shipped.format());
    EXPECT_EQ(shown, shipped);
}

TEST_F(HelpDialogs, TipsGoRoundAndTheSettingsChangeAtOnce) {
    const QString path = Home(QStringLiteral("LUMENTIDE.cfg"));
    CZk4Config config;
    config.Init(path);
    config.SetIsDayStudy(1);
    // 22 is the last tip, so showing it must wrap the stored number to 0 and not leave 23.
    config.SetDayStudyNum(22);
    const QString indent(8, QLatin1Char(' '));

    CDayStudy tips(config);
    EXPECT_EQ(tips.TipText(), indent + LoadLangString(QStringLiteral("IDS_DAYSTUDY_A22")));
    EXPECT_EQ(config.GetDayStudyNum(), 0) << "the stored number names the tip that comes next";
    tips.NextTip()->click();
    EXPECT_EQ(tips.TipText(), indent + LoadLangString(QStringLiteral("IDS_DAYSTUDY_A0")));
    EXPECT_EQ(config.GetDayStudyNum(), 1);

    EXPECT_TRUE(tips.ShowAtStart()->isChecked());
    tips.ShowAtStart()->click();
    // A second object reading the same path shows that the click was saved while the dialog is
    // still open, not just changed in memory.
    CZk4Config fresh;
    fresh.Init(path);
    EXPECT_FALSE(fresh.IsDayStudy());
    EXPECT_EQ(fresh.GetDayStudyNum(), 1);

    // The picture is painted stretched into its place at (16, 16).
    const QImage picture(QStringLiteral(":/help/daystudy.png"));
    ASSERT_FALSE(picture.isNull());
    const QImage drawn = tips.grab().toImage();
    // Window pixel (84, 68) has to match picture pixel (68, 52), and (20, 20) has to match (4, 4).
    EXPECT_EQ(drawn.pixel(16 + 68, 16 + 52), picture.pixel(68, 52));
    EXPECT_EQ(drawn.pixel(16 + 4, 16 + 4), picture.pixel(4, 4));
}

TEST_F(HelpDialogs, ShippedLanguageHoldsEveryTipAndAnswer) {
    // Tips are numbered from 0 and answers from 1. A missing key loads as "Not found", which is
    // what the comparison looks for.
    for (int i = 0; i <= 22; ++i)
        EXPECT_NE(LoadLangString(QStringLiteral("IDS_DAYSTUDY_A%1").arg(i)), u"Not found") << i;
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(LoadLangString(QStringLiteral("IDS_ANSWER_Q%1").arg(i)), u"Not found") << i;
}

TEST_F(HelpDialogs, WizardAnswersTheQuestionChosenInControlOrder) {
    CWizard wizard;
    QWidget* questions = wizard.Page(1);
    QWidget* answer = wizard.Page(2);
    ASSERT_TRUE(questions && answer);
    // Gives the enabled states in the order back (1565), next (1566), accept (1567), reject
    // (1568).
    auto buttons = [&] {
        std::vector<bool> on;
        for (int id : {1565, 1566, 1567, 1568}) on.push_back(wizard.Button(id)->isEnabled());
        return on;
    };
    EXPECT_EQ(wizard.CurrentPage(), 1);
    // The wizard isn't shown until later, so plain isVisible would be false for both pages;
    // isVisibleTo asks whether a page would show along with its parent.
    EXPECT_TRUE(questions->isVisibleTo(&wizard));
    EXPECT_FALSE(answer->isVisibleTo(&wizard));
    EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true, true}));
    EXPECT_TRUE(ById<QRadioButton>(questions, 1029)->isChecked()) << "the first question is chosen";

    struct Case {
        int radio;
        const char* key;
    };
    // Radio ids don't follow the answer numbers: 1034 gives answer 8 and 1035 gives answer 6.
    // Going round three times also shows that the answer text is replaced on each visit.
    for (const Case& c :
         {Case{1034, "IDS_ANSWER_Q8"}, Case{1035, "IDS_ANSWER_Q6"}, Case{1029, "IDS_ANSWER_Q1"}}) {
        ById<QRadioButton>(questions, c.radio)->click();
        wizard.Button(1566)->click();
        EXPECT_EQ(wizard.CurrentPage(), 2);
        EXPECT_TRUE(answer->isVisibleTo(&wizard));
        EXPECT_FALSE(questions->isVisibleTo(&wizard));
        EXPECT_EQ(ById<QLabel>(answer, 1565)->text(), LoadLangString(QLatin1String(c.key))) << c.radio;
        EXPECT_EQ(buttons(), (std::vector<bool>{true, false, true, true}));
        wizard.Button(1565)->click();
        EXPECT_EQ(wizard.CurrentPage(), 1);
        EXPECT_EQ(buttons(), (std::vector<bool>{false, true, true, true}));
    }

    wizard.show();
    wizard.Button(1567)->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    CWizard cancelled;
    cancelled.show();
    cancelled.Button(1568)->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST_F(HelpDialogs, HelpMenuCommandsOpenTheirDialogs) {
    CZk4Config config;
    config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
    config.SetIsUseSendCard(0);
    MainDialogOptions options;
    options.maxTexture = QSize(2048, 2048);
    CMainDialog main(config, options);
    struct Case {
        int command;
        const char* dialog;
    };
    for (const Case& c : {Case{32884, "lt::shell::CAbout"}, Case{33157, "lt::shell::CDayStudy"},
                          Case{33209, "lt::shell::CWizard"}}) {
        QString opened;
        // Has to be queued before the command is sent: Send returns only after the modal dialog
        // closes, and this timer fires inside the dialog's loop to close it. If no dialog opens,
        // the name stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = QString::fromLatin1(modal->metaObject()->className());
                static_cast<QDialog*>(modal)->reject();
            }
        });
        MessageBus::Send(&main, lt::output::kMsgCommand, uintptr_t(c.command), 0);
        EXPECT_EQ(opened, QLatin1String(c.dialog)) << c.command;
    }
}

}  // namespace
}  // namespace lt::shell::test
