#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "LoginDialogs.h"
#include "ShellTestEnv.h"
#include "lt/endian.h"
#include "ltplatform/controlkit/GridCtrl.h"

namespace lt::shell::test {
namespace {

user_info Record(const QString& name, const QString& password, uint8_t kind) {
    user_info u;
    u.SetName(name);
    u.SetKind(kind);
    EXPECT_TRUE(u.SetPassword(password));
    return u;
}

class Login : public ShellTest {
protected:
    void Users(bool required, const QList<user_info>& users) {
        UserFileContent c;
        c.loginRequired = required;
        c.users = users;
        ASSERT_EQ(WriteUserFile(c), S_OK);
    }
    void TearDown() override {
        DropCurrentUser();
        SetLoginActive(false);
        ShellTest::TearDown();
    }
};

TEST_F(Login, WrongPasswordStaysRightOneAcceptsTheChosenUser) {
    Users(true, {Record(QStringLiteral("Admin"), QStringLiteral("a1"), 0),
                 Record(QStringLiteral("lim"), QStringLiteral("l1"), 2)});
    CLogin dlg;
    ASSERT_EQ(dlg.Users()->count(), 2);
    dlg.Users()->setCurrentIndex(1);
    dlg.Password()->setText(QStringLiteral("a1"));
    dlg.OnOK();
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEY_WRONG")});
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.Password()->setText(QStringLiteral("l1"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Chosen().Name(), u"lim");
    EXPECT_TRUE(dlg.Password()->text().isEmpty()) << "the typed password is not kept";
    auto user = MakeLoginUser(dlg.Chosen());
    EXPECT_EQ(user->rights, 0x04u);
}

TEST_F(Login, RequiredLoginWithoutUsersLetsNobodyIn) {
    WriteFile(QStringLiteral("data/lang.dat"), QByteArray(8, '\x01'));
    CLogin dlg;
    EXPECT_EQ(dlg.Users()->count(), 0);
    dlg.Password()->setText(QString());
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_KEY_WRONG")});
}

TEST_F(Login, StartupGateWithoutFileOrWithMarker) {
    // A folder where the file should be: the shipped copy beside the
    // program is not read either.
    QDir(Home(QString())).mkpath(QStringLiteral("data/lang.dat"));
    EXPECT_FALSE(CheckLoginAtStartup());
    QDir(Home(QStringLiteral("data"))).rmdir(QStringLiteral("lang.dat"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_USERINFO_LOST")});
    QByteArray marker(8, '\0');
    lt::WriteLE32(reinterpret_cast<uint8_t*>(marker.data()), kNoLoginMarker[0]);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(marker.data()) + 4, kNoLoginMarker[1]);
    WriteFile(QStringLiteral("data/lang.dat"), marker);
    EXPECT_TRUE(CheckLoginAtStartup());
    EXPECT_EQ(GetCurrentUser(), nullptr);
    EXPECT_TRUE(HasRight(kRightEdit)) << "no login: every right";
    EXPECT_FALSE(IsLoginActive());
}

TEST_F(Login, ManagementKeepsFirstAndSelectedAdminButDeletesLowerCaseAdmin) {
    Users(true, {Record(QStringLiteral("root"), QStringLiteral("r"), 0),
                 Record(QStringLiteral("Admin"), QStringLiteral("a"), 0),
                 Record(QStringLiteral("admin"), QStringLiteral("b"), 1)});
    CLoginAdmin dlg;
    CGridCtrl* grid = dlg.Grid();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_TRUE(dlg.LoginBox()->isChecked());
    EXPECT_EQ(grid->GetItemText(3, 1), LoadLangString(QStringLiteral("IDD261_USER")));

    grid->SelectRow(1);
    dlg.OnDelete();
    EXPECT_EQ(shown.back(), u"IDS_CANNOT_DELETE_DEFAULT");
    grid->SelectRow(2);
    EXPECT_FALSE(dlg.DeleteButton()->isEnabled()) << "\"Admin\" selected";
    dlg.OnDelete();
    EXPECT_EQ(dlg.Users().size(), 3);
    grid->SelectRow(3);
    EXPECT_TRUE(dlg.DeleteButton()->isEnabled());
    dlg.OnDelete();
    ASSERT_EQ(dlg.Users().size(), 2);
    EXPECT_EQ(grid->GetRowCount(), 3);
    EXPECT_EQ(dlg.Users()[1].Name(), u"Admin");
}

TEST_F(Login, AddRefusesAnotherCaseOfAnExistingNameAndEmptyListSavesNoLogin) {
    Users(true, {Record(QStringLiteral("Admin"), QStringLiteral("a"), 0)});
    user_info next = Record(QStringLiteral("ADMIN"), QStringLiteral("x"), 1);
    CLoginAdmin dlg(nullptr, [&](user_info& r, bool) {
        r = next;
        return true;
    });
    dlg.OnAdd();
    EXPECT_EQ(shown.back(), u"Lumentide_LoginAdmin_UserExist");
    EXPECT_EQ(dlg.Users().size(), 1);
    next = Record(QStringLiteral("eve"), QStringLiteral("x"), 2);
    dlg.OnAdd();
    ASSERT_EQ(dlg.Users().size(), 2);
    EXPECT_EQ(dlg.Grid()->GetItemText(2, 0), u"eve");

    // Modify without a selected row.
    dlg.Grid()->clearSelection();
    dlg.OnModify();
    EXPECT_EQ(shown.back(), u"IDS_SELECT_USER_FIRST");

    dlg.WriteFile();
    UserFileContent c;
    ASSERT_EQ(ReadUserFile(c), S_OK);
    EXPECT_TRUE(c.loginRequired);
    EXPECT_EQ(c.users.size(), 2);
}

TEST_F(Login, SavingAnEmptyListWritesTheNoLoginMarker) {
    WriteFile(QStringLiteral("data/lang.dat"), QByteArray(8, '\x01'));
    CLoginAdmin dlg;
    EXPECT_TRUE(dlg.LoginBox()->isChecked());
    dlg.WriteFile();
    EXPECT_EQ(shown.back(), u"IDS_USERINFO_NONE");
    EXPECT_FALSE(IsLoginRequired());
}

TEST_F(Login, UserEditorCutsAt14ChecksConfirmationAndKeepsAnUntouchedPassword) {
    user_info existing = Record(QStringLiteral("Admin"), QStringLiteral("old"), 0);
    CUserDialog dlg(existing, true);
    EXPECT_FALSE(dlg.NameEdit()->isEnabled()) << "\"Admin\" keeps its name";
    EXPECT_FALSE(dlg.KindCombo()->isEnabled());
    dlg.PasswordEdit()->setText(QString(20, u'p'));
    EXPECT_EQ(dlg.PasswordEdit()->text().size(), 14);
    EXPECT_EQ(shown.back(), u"IDS_MAX14");
    dlg.ConfirmEdit()->setText(QStringLiteral("other"));
    dlg.OnOK();
    EXPECT_EQ(shown.back(), u"Lumentide_UserSettings_PasswordError");
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.PasswordEdit()->clear();
    dlg.ConfirmEdit()->clear();
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.Record().PasswordMatches(QStringLiteral("old")));

    CUserDialog fresh(user_info{}, false);
    EXPECT_EQ(fresh.KindCombo()->currentIndex(), 0) << "a new record starts as Admin";
    fresh.KindCombo()->setCurrentIndex(2);
    EXPECT_EQ(fresh.Description()->text(), LoadLangString(QStringLiteral("IDD375_USERLIMITED_DESC")));
    fresh.NameEdit()->setText(QStringLiteral("new"));
    fresh.OnOK();
    ASSERT_EQ(fresh.result(), QDialog::Accepted);
    EXPECT_TRUE(fresh.Record().PasswordMatches(QString())) << "an empty password is valid for a new user";
    EXPECT_EQ(fresh.Record().Kind(), 2);
}

}  // namespace
}  // namespace lt::shell::test
