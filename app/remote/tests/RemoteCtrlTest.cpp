// The function-card dialog without a card: what it shows before any answer,
// its refusals with the engine stopped, and its settings and names.
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "RemoteCtrlFixture.h"

namespace lt::remote::test {
namespace {

class RemoteCtrl : public RemoteCtrlTestOn<::testing::Test> {
protected:
    void SetUp() override {
        RemoteCtrlTestOn<::testing::Test>::SetUp();
        Zk4SenderStop();
    }
    // Answers the rename dialog that the button opens with a typed name.
    void RenameTo(int renameButton, const QString& typed, bool ok = true) {
        QTimer::singleShot(0, [typed, ok] {
            auto* dialog = dynamic_cast<CRenameDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->NewName(), typed);
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
        Button(renameButton)->click();
    }
};

TEST_F(RemoteCtrl, OpensNotFoundWithTheSettings) {
    m_config.SetAirName(QStringLiteral("Chiller"));
    m_config.SetIsAirCondition(1);
    m_config.SetAirConditonVal(35);
    m_config.SetFuncVal(300);
    m_config.SetDelayTime(3);
    m_config.SetNoSignalCloseTigger(1);

    EXPECT_EQ(Dialog().windowTitle(), "IDS_FUNC_NOTFOUND");
    EXPECT_EQ(Enabled(), std::vector<bool>(6, false));
    EXPECT_EQ(Bitmaps(), std::vector<int>(7, 285));
    EXPECT_EQ(Title(1301), "Chiller");
    EXPECT_EQ(Title(1304), "IDS_FAN");
    EXPECT_EQ(Title(1302), "IDS_VOICE");
    EXPECT_EQ(Dialog().Control<QComboBox>(1926)->currentIndex(), 2);
    EXPECT_TRUE(Dialog().Control<QCheckBox>(1880)->isChecked());
    // The air conditioner runs on its own: its switches are off, its
    // temperature open; the fan the other way round.
    EXPECT_TRUE(Dialog().Control<QCheckBox>(1009)->isChecked());
    EXPECT_FALSE(Dialog().Control<QRadioButton>(1031)->isEnabled());
    EXPECT_TRUE(Dialog().Control<QLineEdit>(1003)->isEnabled());
    EXPECT_EQ(Text(1003), "35");
    EXPECT_TRUE(Dialog().Control<QRadioButton>(1035)->isEnabled());
    EXPECT_FALSE(Dialog().Control<QLineEdit>(1004)->isEnabled());
    // A stored temperature the card's byte cannot hold is shown at its top.
    EXPECT_EQ(Text(1004), "255");
    // The dialog takes the engine's answers until it goes.
    EXPECT_EQ(output::SenderNotifyWindow(), &Dialog());
    m_dialog.reset();
    EXPECT_EQ(output::SenderNotifyWindow(), &m_main);
}

TEST_F(RemoteCtrl, EveryCommandNeedsTheEngine) {
    const fc::Block before = output::FunCardConfig();
    for (int g = 0; g < 4; ++g) Dialog().OnExecute(CRemoteCtrl::Group(g));
    Dialog().OnExecuteAll();
    Dialog().OnWrite();
    EXPECT_EQ(shown, QStringList(6, QStringLiteral("IDS_VezodedOr4_Commen_SenderRunFail")));
    EXPECT_EQ(output::FunCardConfig(), before);
    EXPECT_FALSE(Dialog().IsBusy());
}

TEST_F(RemoteCtrl, ControlsKeepTheirSettings) {
    auto* air = Dialog().Control<QCheckBox>(1009);
    air->setChecked(true);
    EXPECT_FALSE(Dialog().Control<QRadioButton>(1032)->isEnabled());
    EXPECT_TRUE(Dialog().Control<QLineEdit>(1003)->isEnabled());
    // Not found: the Execute button stays off whatever the mode.
    air->setChecked(false);
    EXPECT_FALSE(Button(4)->isEnabled());

    // The temperatures are one byte on the card.
    auto* fanTemperature = Dialog().Control<QLineEdit>(1004);
    Dialog().Control<QCheckBox>(1010)->setChecked(true);
    fanTemperature->clear();
    QTest::keyClicks(fanTemperature, QStringLiteral("300"));
    EXPECT_EQ(fanTemperature->text(), "30");
    fanTemperature->setText(QStringLiteral("42"));
    Button(8)->click();
    EXPECT_TRUE(m_config.IsFunc());
    EXPECT_EQ(m_config.GetFuncVal(), 42);
    EXPECT_FALSE(m_config.IsAirCondition());

    Dialog().Control<QCheckBox>(1880)->setChecked(true);
    EXPECT_EQ(output::FunCardConfig()[fc::kNoSignalOpen], 1);
    EXPECT_TRUE(m_config.IsNoSignalCloseTigger());
    Dialog().Control<QCheckBox>(1880)->setChecked(false);
    EXPECT_EQ(output::FunCardConfig()[fc::kNoSignalOpen], 0);

    Dialog().Control<QComboBox>(1926)->setCurrentIndex(4);
    EXPECT_EQ(m_config.GetDelayTime(), 5);
}

TEST_F(RemoteCtrl, RenameAndDefaultNames) {
    RenameTo(2106, QStringLiteral("Chiller"));
    EXPECT_EQ(Title(1301), "Chiller");
    EXPECT_EQ(m_config.GetAirName(), "Chiller");

    // An empty name keeps the old one; so does Cancel.
    RenameTo(2106, QString());
    EXPECT_EQ(shown, QStringList{"IDS_NAME_EMPTY"});
    EXPECT_EQ(Title(1301), "Chiller");
    RenameTo(2106, QStringLiteral("Other"), false);
    EXPECT_EQ(Title(1301), "Chiller");

    // The 32nd character cannot be typed.
    RenameTo(2110, QString(40, QLatin1Char('x')));
    EXPECT_EQ(Title(1302), QString(31, QLatin1Char('x')));
    EXPECT_EQ(m_config.GetVoiceName(), QString(31, QLatin1Char('x')));

    RenameTo(2108, QStringLiteral("Blower"));
    EXPECT_EQ(m_config.GetFanName(), "Blower");
    Button(2109)->click();
    EXPECT_EQ(Title(1304), "IDS_FAN");
    EXPECT_EQ(m_config.GetFanName(), "IDS_FAN");
    Button(2107)->click();
    EXPECT_EQ(Title(1301), "IDS_AIR");
    EXPECT_EQ(m_config.GetAirName(), "IDS_AIR");
}

}  // namespace
}  // namespace lt::remote::test
