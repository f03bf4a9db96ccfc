// The player dialogs without a clients centre: the rows of the settings'
// entries, adding, editing and deleting them, and the buttons that need a
// centre doing nothing.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "PlayersFixture.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/TdnCommand.h"

namespace lt::remote::test {
namespace {

constexpr int kConnect = 1379, kAdd = 1374, kDelete = 1375, kEdit = 1376;

class PlayerDialogs : public PlayersTestOn<::testing::Test> {
protected:
    void SetUp() override {
        PlayersTestOn<::testing::Test>::SetUp();
        m_config.DeleteAllRemoteConfig();
        m_config.DeleteAllFtpTransRemoteConfig();
    }
    CRemoteConfig* Player(const QString& name, int quality = 0) {
        auto* e = new CRemoteConfig;
        e->SetLedName(name);
        e->SetVncQuality(quality);
        return e;
    }
    static QStringList Column(const CPlayersDlg& d, int c) {
        QStringList out;
        for (int r = 0; r < d.List()->rowCount(); ++r) out << d.RowTexts(r).value(c);
        return out;
    }
    QStringList Names() {
        QStringList out;
        for (int i = 0; i < m_config.GetRemoteCount(); ++i) out << m_config.GetRemoteConfig(i)->GetLedName();
        return out;
    }
};

TEST_F(PlayerDialogs, RowsShowTheEntriesWithTheirQuality) {
    CRemoteConfig* e = Player(QStringLiteral("hall"), 1);
    e->SetIP(QStringLiteral("10.0.0.9"));
    e->SetPort(6001);
    e->SetUserName(QStringLiteral("ops"));
    m_config.AddRemoteConfig(e);
    for (int q : {0, 2, 5}) m_config.AddRemoteConfig(Player(QStringLiteral("q%1").arg(q), q));
    CRemoteOp d(m_config, nullptr);
    EXPECT_EQ(d.RowTexts(0), (QStringList{"1", "hall", "256*256", "10.0.0.9 : 6001", "", "", "ops",
                                          "IDD263_RCTRL_QUALITY_MIDDLE"}));
    EXPECT_EQ(Column(d, 7), (QStringList{"IDD263_RCTRL_QUALITY_MIDDLE", "IDD263_RCTRL_QUALITY_LOW",
                                         "IDD263_RCTRL_QUALITY_HIGH", "IDD263_RCTRL_QUALITY_LOW"}));
    EXPECT_EQ(d.List()->currentRow(), 0);
    EXPECT_EQ(d.Button(kConnect)->text(), "IDD263_1379");
}

TEST_F(PlayerDialogs, AddEditAndDeleteChangeTheSettingsWithoutACentre) {
    CRemoteOp d(m_config, nullptr);
    ASSERT_EQ(d.List()->rowCount(), 0);
    AnswerSettings(QStringLiteral("first"));
    d.Button(kAdd)->click();
    AnswerSettings(QStringLiteral("second"));
    d.Button(kAdd)->click();
    EXPECT_EQ(Column(d, 1), (QStringList{"first", "second"}));
    EXPECT_EQ(Reloaded()->GetRemoteCount(), 2);

    d.List()->selectRow(1);
    AnswerSettings(QStringLiteral("renamed"));
    d.Button(kEdit)->click();
    EXPECT_EQ(Column(d, 1), (QStringList{"first", "renamed"}));
    EXPECT_EQ(Names(), (QStringList{"first", "renamed"}));

    d.List()->selectRow(0);
    d.Button(kDelete)->click();
    EXPECT_EQ(Column(d, 0), QStringList{"1"});
    EXPECT_EQ(Reloaded()->GetRemoteCount(), 1);
    EXPECT_EQ(Reloaded()->GetRemoteConfig(0)->GetLedName(), "renamed");
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(PlayerDialogs, DeletingSeveralRowsGoesFromTheHighestDown) {
    for (const char* n : {"a", "b", "c", "d", "e"}) m_config.AddRemoteConfig(Player(QString::fromLatin1(n)));
    CRemoteOp d(m_config, nullptr);
    d.List()->clearSelection();
    for (int row : {1, 3})
        d.List()->selectionModel()->select(d.List()->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    d.Button(kDelete)->click();
    EXPECT_EQ(Column(d, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(d, 1), (QStringList{"a", "c", "e"}));
    EXPECT_EQ(Names(), (QStringList{"a", "c", "e"}));
    QStringList reloaded;
    auto again = Reloaded();
    for (int i = 0; i < again->GetRemoteCount(); ++i) reloaded << again->GetRemoteConfig(i)->GetLedName();
    EXPECT_EQ(reloaded, (QStringList{"a", "c", "e"}));
}

TEST_F(PlayerDialogs, SeveralSelectedRowsTurnTheSingleEntryButtonsOff) {
    for (const char* n : {"a", "b", "c"}) m_config.AddRemoteConfig(Player(QString::fromLatin1(n)));
    CRemoteOp d(m_config, nullptr);
    const int single[] = {1379, 1376, 1979, 1982, 1045, 1980, 1983, 1981, 1046};
    auto enabled = [&] {
        std::vector<bool> out;
        for (int id : single) out.push_back(d.Button(id)->isEnabled());
        return out;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(9, true));
    d.List()->selectionModel()->select(d.List()->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(enabled(), std::vector<bool>(9, false));
    EXPECT_TRUE(d.Button(kAdd)->isEnabled());
    EXPECT_TRUE(d.Button(kDelete)->isEnabled());
    d.List()->selectRow(1);
    EXPECT_EQ(enabled(), std::vector<bool>(9, true));
}

TEST_F(PlayerDialogs, WithoutASelectionOrACentreTheButtonsDoNothing) {
    m_config.AddRemoteConfig(Player(QStringLiteral("a")));
    CRemoteOp d(m_config, nullptr);
    // A centre-less dialog sends nothing, asks nothing and opens no chooser
    // or task list.
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    for (int id : {kConnect, 1979, 1982, 1045, 1980, 1983, 1981, 1046}) d.Button(id)->click();
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    d.SendChosenCommand(CTdnCommand(QStringLiteral("TideCmd_Stop")));
    d.SendChosenFiles({QStringLiteral("/etc/hostname")}, QString());
    EXPECT_TRUE(shown.isEmpty());
    d.List()->clearSelection();
    for (int id : {kConnect, kEdit, 1979, kDelete}) d.Button(id)->click();
    EXPECT_EQ(shown,
              (QStringList{"IDD263_SEL_FIRST", "IDD263_SEL_FIRST", "IDD263_SEL_FIRST", "IDD263_SEL_FIRST"}));
    EXPECT_EQ(m_config.GetRemoteCount(), 1);
}

TEST_F(PlayerDialogs, ScreenSizesShowTheFirstEightScreens) {
    int32_t sizes[20];
    for (int i = 0; i < 20; ++i) sizes[i] = 100 + i;
    EXPECT_EQ(CRemoteOp::ScreenSizeText(10, sizes),
              "(100,101) (102,103) (104,105) (106,107) (108,109) (110,111) (112,113) (114,115) ");
    EXPECT_EQ(CRemoteOp::ScreenSizeText(1, sizes), "(100,101) ");
    EXPECT_EQ(CRemoteOp::ScreenSizeText(0, sizes), "");
    EXPECT_EQ(CRemoteOp::ScreenSizeText(-3, sizes), "");
}

TEST_F(PlayerDialogs, FtpSitesHaveTheirOwnListAndNoDesktopOrFileButtons) {
    m_config.AddRemoteConfig(Player(QStringLiteral("direct")));
    CRemoteConfig* site = Player(QStringLiteral("relay"));
    site->SetIP(QStringLiteral("ftp.example.net"));
    site->SetPort(21);
    m_config.AddFtpTransRemoteConfig(site);
    CFtpTransDlg d(m_config, nullptr);
    EXPECT_EQ(d.RowTexts(0), (QStringList{"1", "relay", "256*256", "ftp.example.net : 21", ""}));
    for (int id : {1979, 1980, 1983}) EXPECT_EQ(d.Button(id), nullptr);
    EXPECT_EQ(d.Button(kConnect)->text(), "IDD263_1379");

    AnswerSettings(QStringLiteral("second"));
    d.Button(kAdd)->click();
    EXPECT_EQ(m_config.GetFtpTransRemoteCount(), 2);
    EXPECT_EQ(m_config.GetRemoteCount(), 1);
    d.List()->clearSelection();
    d.Button(kDelete)->click();
    EXPECT_EQ(shown, QStringList{"IDD1570_SEL_FIRST"});
    d.List()->selectRow(0);
    d.Button(kDelete)->click();
    EXPECT_EQ(Reloaded()->GetFtpTransRemoteCount(), 1);
    EXPECT_EQ(Reloaded()->GetFtpTransRemoteConfig(0)->GetLedName(), "second");
    EXPECT_EQ(Reloaded()->GetRemoteCount(), 1);
}

}  // namespace
}  // namespace lt::remote::test
