// The send choosers: what each offers, when Send is refused and what the
// caller reads back; files and folders are answered by the scripted prompter.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "KeyLanguage.h"
#include "ltapp/remote/SendChoosers.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::remote::test {
namespace {

// Each test gets its own settings home, media folder, prompter script and message answers. File
// and folder choices come from the prompter, questions are answered from the answers list, and so
// no real box ever waits for an operator.
class SendChoosers : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_home.isValid());
        // The language is built from the keys themselves, so a control's text equals its key and
        // the tests can compare titles and labels with key names.
        QStringList keys = CDlgNetCommand::CommandNames();
        keys << "IDD383_Title"
             << "IDD384_1374";
        UseKeyLanguage(m_home.path(), keys);
        // A message is written down by key and takes the next answer from the front of the list.
        // With the list empty it returns NoButton, which is how a test plays a box closed without
        // an answer.
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            asked << m.key;
            return answers.isEmpty() ? QMessageBox::NoButton : answers.takeFirst();
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it has to be replaced before the fixture is
        // destroyed.
        ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
    }
    // A real file of the media folder.
    QString File(const QString& name) {
        // The stream is closed when the function returns, so the file is complete on disk before a
        // chooser sees its path.
        const QString path = m_media.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("content");
        return path;
    }
    // Finds a push button by control id among all the dialog's descendants; null when the dialog
    // has none with that id.
    static QPushButton* Button(QWidget& dialog, int id) {
        for (auto* b : dialog.findChildren<QPushButton*>())
            if (ui::ControlId(b) == id) return b;
        return nullptr;
    }

    QTemporaryDir m_home, m_media;
    lt::test::CScriptedPrompter prompter;
    QStringList asked;
    QList<QMessageBox::StandardButton> answers;
};

TEST_F(SendChoosers, CommandChooserOffersTheNineCommandsInOrder) {
    CDlgNetCommand dialog;
    EXPECT_EQ(dialog.windowTitle(), "IDD383_Title");
    QStringList shown;
    // The order is part of the check because other tests pick a command by position, such as index
    // 8 for "TideCmd_CloseApp".
    for (int i = 0; i < dialog.Commands()->count(); ++i) shown << dialog.Commands()->itemText(i);
    EXPECT_EQ(shown, (QStringList{"TideCmd_PowerOnLEDScreen", "TideCmd_PowerOffLEDScreen", "TideCmd_Play",
                                  "TideCmd_Pause", "TideCmd_Stop", "TideCmd_RestartComputer",
                                  "TideCmd_ShutDownComputer", "TideCmd_RestartApp", "TideCmd_CloseApp"}));
    EXPECT_EQ(dialog.Commands()->currentIndex(), 0);
}

struct SCommandCase {
    const char* name;
    const char* question;  // "" when it goes at once
};

class CommandQuestions : public SendChoosers, public ::testing::WithParamInterface<SCommandCase> {};

// Yes sends the command; its parameter is gone whatever the caller left there.
TEST_P(CommandQuestions, YesSendsTheTypeAlone) {
    const SCommandCase c = GetParam();
    CDlgNetCommand dialog;
    // A leftover parameter is planted so that the null check at the end proves it was removed, not
    // merely never set.
    dialog.command.SetParam(std::make_unique<CTdnCmdParamSingle<int32_t>>());
    dialog.Commands()->setCurrentIndex(int(CDlgNetCommand::CommandNames().indexOf(c.name)));
    dialog.show();
    // The answer is queued in every case. A command that goes at once never asks, so its answer
    // stays in the list and the list of asked questions stays empty.
    answers << QMessageBox::Yes;
    Button(dialog, 1)->click();
    EXPECT_EQ(asked, *c.question ? QStringList{c.question} : QStringList{});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.command.GetType(), c.name);
    EXPECT_EQ(dialog.command.GetParam(), nullptr);
}

// The case names drop the first 8 characters, the length of "TideCmd_", so "TideCmd_Play" appears
// as "Play" in the test list.
INSTANTIATE_TEST_SUITE_P(
    SendChoosers, CommandQuestions,
    ::testing::Values(SCommandCase{"TideCmd_PowerOnLEDScreen", ""},
                      SCommandCase{"TideCmd_PowerOffLEDScreen", ""}, SCommandCase{"TideCmd_Play", ""},
                      SCommandCase{"TideCmd_Pause", ""}, SCommandCase{"TideCmd_Stop", ""},
                      SCommandCase{"TideCmd_RestartComputer", "IDS_NETCMD_ASKFOR_RESTART_PC"},
                      SCommandCase{"TideCmd_ShutDownComputer", "IDS_NETCMD_ASKFOR_ShutDown_PC"},
                      SCommandCase{"TideCmd_RestartApp", "IDS_NETCMD_ASKFOR_Restart_Lumentide"},
                      SCommandCase{"TideCmd_CloseApp", "IDS_NETCMD_ASKFOR_Close_Lumentide"}),
    [](const auto& info) { return std::string(info.param.name).substr(8); });

TEST_F(SendChoosers, NoToTheQuestionKeepsTheChooserOpen) {
    CDlgNetCommand dialog;
    dialog.Commands()->setCurrentIndex(8);
    dialog.show();
    answers << QMessageBox::No;
    Button(dialog, 1)->click();
    EXPECT_EQ(asked, QStringList{"IDS_NETCMD_ASKFOR_Close_Lumentide"});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Commands()->currentIndex(), 8);
    // The command type is written only once the question is settled, so after No the caller still
    // reads an empty one.
    EXPECT_EQ(dialog.command.GetType(), "");
    // A box closed without an answer counts as No.
    Button(dialog, 1)->click();
    EXPECT_TRUE(dialog.isVisible());
    answers << QMessageBox::Yes;
    Button(dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.command.GetType(), "TideCmd_CloseApp");
}

TEST_F(SendChoosers, CommandChooserWithNoSelectionCancels) {
    CDlgNetCommand dialog;
    dialog.Commands()->setCurrentIndex(-1);
    dialog.show();
    Button(dialog, 1)->click();
    // OK without a selected command ends as a cancel: the dialog closes and the caller gets
    // Rejected, so nothing is sent.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.command.GetType(), "");
}

TEST_F(SendChoosers, FileChosenTwiceIsListedAndSentTwice) {
    // The later name is picked first, so that the order of picking can be told from the order of
    // the result.
    const QString b = File("b.jpg"), a = File("a.mp4");
    CNetSendFiles dialog;
    EXPECT_EQ(Button(dialog, 1374)->text(), "IDD384_1374");
    dialog.show();
    EXPECT_FALSE(dialog.Send()->isEnabled());
    // Send on an empty list does nothing.
    dialog.accept();
    // accept() is called directly because a click on a disabled button does nothing. The dialog
    // itself must therefore guard against an empty list.
    EXPECT_TRUE(dialog.isVisible());

    // The empty path in the first answer is dropped and the repeated b.jpg in the second is kept:
    // 2 files and 1 more make the 3 rows expected below.
    prompter.ScriptFiles({b, QString(), a});
    prompter.ScriptFiles({b});
    Button(dialog, 1374)->click();
    Button(dialog, 1374)->click();
    const auto requests = prompter.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].file.mode, FileRequest::kOpenMany);
    EXPECT_EQ(dialog.List()->count(), 3);
    EXPECT_TRUE(dialog.Send()->isEnabled());

    QTest::keyClicks(dialog.Target(), "media\\new");
    dialog.Send()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Picked as b, a, b, the paths are read back as a, b, b: sorted, with the duplicate still
    // there.
    EXPECT_EQ(dialog.files, (QStringList{a, b, b}));
    EXPECT_EQ(dialog.target, "media\\new");
}

TEST_F(SendChoosers, DeletingTheLastFilesDisablesSend) {
    const QString a = File("a.jpg"), b = File("b.jpg"), c = File("c.jpg");
    CNetSendFiles dialog;
    prompter.ScriptFiles({a, b, c});
    dialog.AddFiles();
    dialog.List()->setCurrentRow(1);
    // Button 1993 removes the current row, here b.jpg at row 1. Button 1994 further down empties
    // the whole list, whatever is selected.
    Button(dialog, 1993)->click();
    ASSERT_EQ(dialog.List()->count(), 2);
    EXPECT_EQ(dialog.List()->item(0)->text(), a);
    EXPECT_EQ(dialog.List()->item(1)->text(), c);
    EXPECT_TRUE(dialog.Send()->isEnabled());
    Button(dialog, 1994)->click();
    EXPECT_EQ(dialog.List()->count(), 0);
    EXPECT_FALSE(dialog.Send()->isEnabled());
    // A cancelled file dialog adds nothing.
    dialog.AddFiles();
    EXPECT_FALSE(dialog.Send()->isEnabled());
}

TEST_F(SendChoosers, FolderChooserSendsOnlyAChosenFolder) {
    CDlgNetSendDir dialog;
    dialog.show();
    EXPECT_FALSE(dialog.Send()->isEnabled());
    EXPECT_TRUE(dialog.Source()->isReadOnly());
    // Nothing is scripted yet, so the prompter answers as a cancelled dialog and the source stays
    // empty.
    dialog.Browse();  // cancelled
    EXPECT_FALSE(dialog.Send()->isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());

    prompter.ScriptFolder(m_media.path());
    Button(dialog, 1995)->click();
    EXPECT_EQ(dialog.Source()->text(), m_media.path());
    EXPECT_TRUE(dialog.Send()->isEnabled());
    QTest::keyClicks(dialog.Target(), "shows");
    dialog.Send()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.source, m_media.path());
    EXPECT_EQ(dialog.target, "shows");
}

TEST_F(SendChoosers, ProjectChooserAsksForProgramFiles) {
    const QString project = File("show.tdn");
    CDlgSendProject dialog;
    dialog.show();
    EXPECT_FALSE(dialog.Send()->isEnabled());
    EXPECT_TRUE(dialog.Play()->isChecked());
    // One edit field, control 1990, is hidden in this chooser; the others have to be visible.
    for (auto* edit : dialog.findChildren<QLineEdit*>())
        EXPECT_EQ(edit->isVisible(), ui::ControlId(edit) != 1990) << ui::ControlId(edit);

    dialog.Browse();  // cancelled
    EXPECT_FALSE(dialog.Send()->isEnabled());
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());

    prompter.ScriptFiles({project});
    Button(dialog, 1995)->click();
    const auto requests = prompter.Requests();
    // The cancelled Browse was recorded as a request too, so the one that chose the project is the
    // second, at index 1.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].file.mode, FileRequest::kOpen);
    // The filter is written as a description and a pattern parted by bars and closed by a double
    // bar.
    EXPECT_EQ(requests[1].file.filter, "Program file(*.tdn)|*.tdn||");
    EXPECT_EQ(dialog.Project()->text(), project);
    // The box starts checked, so one click clears it and the caller reads play as false.
    dialog.Play()->click();
    dialog.Send()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.project, project);
    EXPECT_FALSE(dialog.play);
    EXPECT_EQ(dialog.target, "");
}

}  // namespace
}  // namespace lt::remote::test
