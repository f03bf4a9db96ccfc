// The database dialogs offscreen, driven as a user would: fields typed,
// boxes checked, entries chosen and the statement editor answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "ltapp/editor/tables/DatabaseDialogs.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/LanguageFile.h"

namespace {

using namespace lt::editor;

// Each test fills the controls directly, ends the dialog with accept or reject, and then reads its
// public members to see what the caller would get. The message sink answers Ok at once and records
// the message, so a warning can be checked as data instead of stopping the test in a modal box.
class DatabaseDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "DatabaseDialogsTest";
        static char* argv[] = {name, nullptr};
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static. The instance check lets several suites share one application.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        SetLanguageFilePath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            messages.push_back(m);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be removed before the fixture is destroyed; a
        // later message would otherwise write into a dead vector.
        lt::ui::SetMessageSink({});
        SetLanguageFilePath(QString());
    }
    std::vector<lt::ui::ShellMessage> messages;
};

QPushButton* Button(QWidget* dialog, int id) {
    // Buttons are found by their numeric control id, not by caption, so the lookup does not depend
    // on the language file. An unknown id gives null, which the callers here do not test for.
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (lt::ui::ControlId(b) == id) return b;
    return nullptr;
}

TEST_F(DatabaseDialogs, AddressNeedsEveryFieldAndComesBackInDecimal) {
    struct Case {
        std::array<const char*, 4> fields;
        const char* address;  // null: refused
    };
    // Leading zeros are dropped and the field is read as decimal: "010" comes back as 10, not as
    // octal 8, and "001" as 1. One blank field is enough for a refusal, the same as four.
    for (const Case& c :
         {Case{{"10", "1", "2", "3"}, "10.1.2.3"}, Case{{"010", "001", "0", "255"}, "10.1.0.255"},
          Case{{"10", "", "2", "3"}, nullptr}, Case{{"", "", "", ""}, nullptr}}) {
        messages.clear();
        CRemoteDBParamDlg dlg;
        // A marker value: a refused accept must leave it alone, an accepted one must overwrite it.
        dlg.address = "keep";
        dlg.show();
        for (int i = 0; i < 4; ++i) dlg.AddressCtrl()->Field(i)->setText(c.fields[size_t(i)]);
        dlg.Edit(1573)->setText("shows");
        dlg.Edit(1569)->setText("sa");
        dlg.Edit(1572)->setText("pw");
        dlg.accept();
        if (c.address) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.address, c.address);
            EXPECT_EQ(dlg.databaseName, "shows");
            EXPECT_EQ(dlg.userName, "sa");
            EXPECT_EQ(dlg.password, "pw");
            EXPECT_TRUE(messages.empty());
        } else {
            // A refusal keeps the dialog open so that the user can correct the field.
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_EQ(dlg.address, "keep");
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, "Please specify the IP address again.");
            EXPECT_EQ(messages[0].caption, "Invalid IP address");
            EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
        }
    }
    CRemoteDBParamDlg shown;
    shown.address = "192.168.0.7";
    shown.show();
    EXPECT_EQ(shown.AddressCtrl()->Field(3)->text(), "7");
    EXPECT_EQ(shown.Edit(1572)->echoMode(), QLineEdit::Password);
}

TEST_F(DatabaseDialogs, ChooserGivesTheCheckedNamesInTreeOrderAndCancelNone) {
    CDBTableSelector dlg;
    dlg.names = {"b", "a", "[dbo].[t]"};
    dlg.show();
    ASSERT_EQ(dlg.Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(dlg.Tree()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // The third entry is checked before the first, yet the result lists "b" before "[dbo].[t]".
    // The order comes from the tree, not from the clicks. The same member carries the offered
    // names in and the chosen names out.
    dlg.Tree()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    dlg.Tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    dlg.accept();
    EXPECT_EQ(dlg.names, QStringList({"b", "[dbo].[t]"}));

    CDBTableSelector cancelled;
    cancelled.names = {"b", "a"};
    cancelled.show();
    cancelled.Tree()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    cancelled.reject();
    // Cancelling empties the list even though an entry was checked, so a caller cannot take the
    // offered names for a choice.
    EXPECT_TRUE(cancelled.names.isEmpty());
}

TEST_F(DatabaseDialogs, AddingPreselectsTheFirstProposalAndTheEditorReplacesTheList) {
    CDatabaseTableNewDlg dlg;
    dlg.proposals = {"select * from [a]", "select * from [b]"};
    dlg.proposalNames = {"a", "b"};
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), lt::ui::LoadLangString("IDS_DATABASETABLENEWDLG_TITLE"));
    EXPECT_EQ(dlg.windowTitle(), "Add Database Table");
    EXPECT_EQ(dlg.Statements()->currentText(), "select * from [a]");
    // Showing the dialog already copies the first proposal into the statement member, before any
    // choice is made.
    EXPECT_EQ(dlg.statement, "select * from [a]");
    EXPECT_EQ(dlg.NameEdit()->text(), "a");

    dlg.Statements()->setCurrentIndex(1);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is sent by hand to reach the dialog's handler.
    emit dlg.Statements()->activated(1);
    EXPECT_EQ(dlg.statement, "select * from [b]");
    // The name stays that of the first proposal: choosing another statement does not rename the
    // table.
    EXPECT_EQ(dlg.NameEdit()->text(), "a");

    QString offered;
    // The click below opens a modal editor and returns only when that editor closes. The timer is
    // therefore queued first and fires inside the editor's own event loop, where the editor is the
    // active modal widget.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<CSQLEditDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        offered = editor->Editor()->toPlainText();
        editor->Editor()->setPlainText("select id,\nword from b");
        editor->accept();
    });
    Button(&dlg, 1496)->click();
    EXPECT_EQ(offered, "select * from [b]");
    // The edited text replaces both proposals with one entry, and its line break survives in the
    // combo box.
    ASSERT_EQ(dlg.Statements()->count(), 1);
    EXPECT_EQ(dlg.Statements()->currentText(), "select id,\nword from b");

    dlg.NameEdit()->setText("");
    dlg.accept();
    // An empty name is accepted and handed back as it is.
    EXPECT_EQ(dlg.name, "");
    EXPECT_EQ(dlg.statement, "select id,\nword from b");
}

TEST_F(DatabaseDialogs, EditingShowsTheStatementUnderItsOwnTitle) {
    CDatabaseTableNewDlg dlg;
    // Zero selects editing: the stored name and statement are shown, and the proposals set below
    // are not offered, which the count of one entry confirms later.
    dlg.newTable = 0;
    dlg.name = "b";
    dlg.statement = "select word from b";
    dlg.proposals = {"select * from [a]"};
    dlg.proposalNames = {"a"};
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Edit Database Table");
    EXPECT_EQ(dlg.Statements()->currentText(), "select word from b");
    EXPECT_EQ(dlg.NameEdit()->text(), "b");

    // A cancelled statement editor changes nothing.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    Button(&dlg, 1496)->click();
    EXPECT_EQ(dlg.Statements()->count(), 1);
    EXPECT_EQ(dlg.Statements()->currentText(), "select word from b");
    dlg.accept();
    EXPECT_EQ(dlg.statement, "select word from b");
}

TEST_F(DatabaseDialogs, KindIsTheCheckedRadio) {
    CDatabaseTypeSelDlg dlg;
    dlg.kind = 2;
    dlg.show();
    // Kind 2 corresponds to control 1567 and kind 1 to control 1499; the member is read when the
    // dialog is shown and written back on accept.
    EXPECT_TRUE(dlg.RadioButton(1567)->isChecked());
    dlg.RadioButton(1499)->click();
    dlg.accept();
    EXPECT_EQ(dlg.kind, 1);
}

}  // namespace
