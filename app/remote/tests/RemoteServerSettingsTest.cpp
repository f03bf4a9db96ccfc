// The player settings dialog: a new entry's values, the refusals as typed
// and at OK, and the FTP mode's values from the settings.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "PlayersFixture.h"
#include "ltapp/remote/RemoteServerSettings.h"

namespace lt::remote::test {
namespace {

// The tests reach the dialog's edit fields by these numeric control ids, so they must match the
// ids the dialog gives its controls.
constexpr int kLedName = 1942, kAddress = 1943, kPort = 1944, kUser = 1946, kPassword = 1947;

class RemoteServerSettings : public PlayersTestOn<::testing::Test> {
protected:
    // Builds the dialog on the fixture's settings and shows it without a modal loop, so the test
    // goes on while it is open. A null entry stands for a new player; otherwise the caller's entry
    // must outlive the dialog, which hands that same object back from Entry().
    std::unique_ptr<CRemoteServerSettings> Open(
        CRemoteServerSettings::Mode mode = CRemoteServerSettings::kPlayer, CRemoteConfig* entry = nullptr) {
        auto d = std::make_unique<CRemoteServerSettings>(m_config, mode, entry);
        d->show();
        return d;
    }
    static QLineEdit* Edit(const CRemoteServerSettings& d, int id) { return d.Control<QLineEdit>(id); }
    static QString Text(const CRemoteServerSettings& d, int id) { return Edit(d, id)->text(); }
    // The text goes in as key events, so the field's limits apply to each character as they do for
    // an operator; setText would bypass a validator. An empty text sends no keys and leaves the
    // field cleared.
    static void Retype(const CRemoteServerSettings& d, int id, const QString& text) {
        Edit(d, id)->clear();
        QTest::keyClicks(Edit(d, id), text);
    }
    // OK as the operator presses it: true when the dialog closed with it.
    static bool PressOk(CRemoteServerSettings& d) {
        d.Control<QPushButton>(1)->click();
        // The click is handled before it returns, so the outcome can be read at once. Both halves
        // are needed: a refused OK leaves the dialog visible, and a cancel hides it with another
        // result.
        return !d.isVisible() && d.result() == QDialog::Accepted;
    }
};

TEST_F(RemoteServerSettings, NewEntryShowsTheDefaultsAndTakesThemAtOk) {
    auto d = Open();
    EXPECT_EQ(Text(*d, kLedName), "ledname");
    EXPECT_EQ(Text(*d, kAddress), "127.0.0.1");
    EXPECT_EQ(Text(*d, kPort), "6000");
    EXPECT_EQ(Text(*d, kUser), "Admin");
    EXPECT_EQ(Text(*d, kPassword), "");
    EXPECT_EQ(Edit(*d, kPassword)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d->Control<QRadioButton>(1999)->isChecked());
    EXPECT_EQ(d->Control<QRadioButton>(2001)->text(), "IDD263_RCTRL_QUALITY_HIGH");

    Retype(*d, kPassword, "pw");
    // Button 2001 stands for quality 2, as the entry read back below shows.
    d->Control<QRadioButton>(2001)->click();
    ASSERT_TRUE(PressOk(*d));
    const CRemoteConfig& e = d->Entry();
    EXPECT_EQ(e.GetLedName(), "ledname");
    EXPECT_EQ(e.GetIP(), "127.0.0.1");
    EXPECT_EQ(e.GetPort(), 6000);
    EXPECT_EQ(e.GetUserNameW(), "Admin");
    EXPECT_EQ(e.GetPassword(), "pw");
    EXPECT_EQ(e.GetVncQuality(), 2);
    EXPECT_FALSE(e.GetId().IsNull());
    EXPECT_TRUE(shown.isEmpty());
}

// Each character a file name may not hold, typed into the LED name.
class RefusedNameCharacter : public RemoteServerSettings, public ::testing::WithParamInterface<char> {};

TEST_P(RefusedNameCharacter, IsRefusedAsTypedAndTheNameBeforeIsBack) {
    auto d = Open();
    // Position 3 lies between "led" and "name". The cursor has to stay there through the refusal,
    // which the later X proves by giving "ledXname".
    Edit(*d, kLedName)->setCursorPosition(3);
    QTest::keyClicks(Edit(*d, kLedName), QString(QChar(GetParam())));
    EXPECT_EQ(shown, QStringList{"IDS_FILENAME_FORMAT"});
    EXPECT_EQ(Text(*d, kLedName), "ledname");
    // The name goes on being typed from where it was.
    QTest::keyClicks(Edit(*d, kLedName), "X");
    EXPECT_EQ(Text(*d, kLedName), "ledXname");
}

INSTANTIATE_TEST_SUITE_P(All, RefusedNameCharacter,
                         ::testing::Values('\\', '/', ':', '*', '?', '"', '<', '>', '|'));

TEST_F(RemoteServerSettings, OkRefusesWhatCannotNameAPlayerAndKeepsTheEntry) {
    struct Case {
        int field;
        const char* typed;
        const char* key;
    };
    // A dot is not among the characters refused while typing, so "." and ".." get into the name
    // field and are turned down at OK. Port 0 can be typed in the same way but lies outside the
    // range OK takes.
    const Case cases[] = {
        {kLedName, ".", "IDS_FILENAME_FORMAT"}, {kLedName, "..", "IDS_FILENAME_FORMAT"},
        {kAddress, "", "IDS_IP_NONE"},          {kPort, "", "IDS_PORT_RANGE"},
        {kPort, "0", "IDS_PORT_RANGE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CRemoteConfig entry;
        entry.SetLedName(QStringLiteral("hall"));
        auto d = Open(CRemoteServerSettings::kPlayer, &entry);
        // The user name is a valid change made beside the bad field. The entry still reading
        // "Admin" afterwards shows that OK copies nothing when one field is refused.
        Retype(*d, kUser, "changed");
        Retype(*d, c.field, c.typed);
        // Messages raised by OK itself are the ones that count below.
        shown.clear();
        EXPECT_FALSE(PressOk(*d));
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(shown, QStringList{c.key});
        EXPECT_EQ(entry.GetLedName(), "hall");
        EXPECT_EQ(entry.GetUserNameW(), "Admin");
    }
}

TEST_F(RemoteServerSettings, FieldsStopAtTheirLimits) {
    auto d = Open();
    Retype(*d, kUser, "abcdefghijklmnopq");
    // Seventeen letters are typed and sixteen stay; the q is dropped.
    EXPECT_EQ(Text(*d, kUser), "abcdefghijklmnop");
    // The port takes digits up to 65535 only: "abc" is never a port.
    Retype(*d, kPort, "6a5b5c3d5e");
    EXPECT_EQ(Text(*d, kPort), "65535");
    Retype(*d, kPort, "65536");
    // After 6553 the last 6 would make 65536, one above the limit, so that key is dropped and 6553
    // remains as a valid port for OK.
    EXPECT_EQ(Text(*d, kPort), "6553");
    ASSERT_TRUE(PressOk(*d));
    EXPECT_EQ(d->Entry().GetPort(), 6553);
    EXPECT_EQ(d->Entry().GetUserNameW(), "abcdefghijklmnop");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(RemoteServerSettings, EditShowsTheEntryAndChangesItInPlace) {
    CRemoteConfig entry;
    entry.SetLedName(QStringLiteral("hall"));
    entry.SetIP(QStringLiteral("10.0.0.7"));
    entry.SetPort(7000);
    entry.SetPassword(QStringLiteral("secret"));
    entry.SetVncQuality(1);
    const GUID id = entry.GetId();
    {
        auto d = Open(CRemoteServerSettings::kPlayer, &entry);
        EXPECT_EQ(Text(*d, kAddress), "10.0.0.7");
        EXPECT_EQ(Text(*d, kPassword), "secret");
        EXPECT_TRUE(d->Control<QRadioButton>(2000)->isChecked());
        Retype(*d, kLedName, "stage");
        // Cancel must discard the typed name. The scope destroys this dialog before a second one
        // opens on the same entry.
        d->reject();
    }
    EXPECT_EQ(entry.GetLedName(), "hall");
    auto d = Open(CRemoteServerSettings::kPlayer, &entry);
    Retype(*d, kLedName, "stage");
    Retype(*d, kPort, "7001");
    ASSERT_TRUE(PressOk(*d));
    // Addresses are compared here, not values: OK writes into the caller's entry instead of giving
    // back a copy.
    EXPECT_EQ(&d->Entry(), &entry);
    EXPECT_EQ(entry.GetLedName(), "stage");
    EXPECT_EQ(entry.GetPort(), 7001);
    EXPECT_EQ(entry.GetVncQuality(), 1);
    EXPECT_EQ(entry.GetId(), id);
}

TEST_F(RemoteServerSettings, FtpModeTakesTheServerOfTheSettingsWithoutQuality) {
    m_config.SetFtpServer(QStringLiteral("ftp.example.net"));
    m_config.SetFtpPort(2121);
    m_config.SetFtpLedName(QStringLiteral("lobby"));
    m_config.SetFtpUserName(QStringLiteral("relay"));
    m_config.SetFtpPsw(QStringLiteral("relay-pw"));
    auto d = Open(CRemoteServerSettings::kFtpSite);
    EXPECT_EQ(Text(*d, kLedName), "lobby");
    EXPECT_EQ(Text(*d, kAddress), "ftp.example.net");
    EXPECT_EQ(Text(*d, kPort), "2121");
    EXPECT_EQ(Text(*d, kUser), "relay");
    EXPECT_EQ(Text(*d, kPassword), "relay-pw");
    for (int id : {1999, 2000, 2001}) {
        EXPECT_FALSE(d->Control<QRadioButton>(id)->isVisible());
        EXPECT_FALSE(d->Control<QRadioButton>(id)->isEnabled());
    }
    EXPECT_FALSE(d->Control<QLabel>(1998)->isVisible());
    ASSERT_TRUE(PressOk(*d));
    // No entry was passed in and no field was touched, so Entry() gives back the FTP settings
    // carried through the fields unchanged.
    EXPECT_EQ(d->Entry().GetLedName(), "lobby");
    EXPECT_EQ(d->Entry().GetIP(), "ftp.example.net");
    EXPECT_EQ(d->Entry().GetPort(), 2121);
    EXPECT_EQ(d->Entry().GetUserNameW(), "relay");
    EXPECT_EQ(d->Entry().GetPassword(), "relay-pw");
}

}  // namespace
}  // namespace lt::remote::test
