// What the shell's tests of the main window on a veth pair share: the
// application, a module folder of their own with the English texts (and the
// language lines a test gives), the messages shown, and settings of one
// screen on Ethernet through the pair's engine end, without a sending card.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>

#include "ShellTestEnv.h"
#include "ltsupport/CardLinkTest.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {

class ShellNetTest : public lt::test::CardLinkTest {
protected:
    // After CardLinkTest::SetUp. offscreen: the platform when the
    // environment names none; languageLines: the [String] lines of the
    // module folder's language file, none without.
    void SetUpShell(const QByteArray& languageLines = {}, bool offscreen = true) {
        if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        App();
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        if (!languageLines.isEmpty()) {
            QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
            ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
            lang.write("[String]\n" + languageLines);
            lang.close();
        }
        lt::ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            shown << m.key;
            texts << m.text;
            return answer;
        });
    }
    // One screen of width x height.
    void InitConfig(int width, int height) {
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetUseNetCard(1);
        m_config.SetNicName(QString::fromStdString(m_netns->EngineEnd()));
        m_config.SetScreenRect(0, RECT{0, 0, width, height});
    }
    // Before CardLinkTest::TearDown.
    void TearDownShell() {
        lt::ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
    }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QStringList shown, texts;
    // What every message box answers.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

}  // namespace lt::shell::test
