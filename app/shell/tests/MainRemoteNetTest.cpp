// The main window's own agent connection against a test agent listening on
// 127.0.0.1:7071 in a network namespace of the test's own: connected at
// start-up by the setting, followed on 1324, and its messages carried out.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "LibraryEntries.h"
#include "MainDialog.h"
#include "ShellTestEnv.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/remote/PlayerDialogs.h"
#include "ltapp/remote/RemoteCtrl.h"
#include "ltsupport/NetnsVeth.h"
#include "ltsupport/WaitFor.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "zk4common/LQdClient.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

// Runs the main window inside a network namespace with its own loopback, so port 7071 is free for
// the test's listener. Setup has to be listening before Open builds the window, because the window
// dials while it starts. From there a test either takes the link from the listener with Accepted,
// or dispatches a command id through the window's table and inspects the modal dialog it opens.
// Message boxes are answered by a sink that records their keys.
class MainRemoteNet : public lt::test::NetnsTest {
protected:
    void SetUp() override {
        NetnsTest::SetUp();
        // A skip or failed assertion in the base only returns from the base's function, so it has
        // to be looked at here before m_netns is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(m_netns->Ip("link set lo up"));
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        App();
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        lt::ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        lt::ui::SetMessageSink([this](const lt::ui::ShellMessage& m) {
            shown << m.key;
            return QMessageBox::Yes;
        });
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        // This pointer is shared by the whole process, so TearDown sets it back for the tests that
        // follow.
        ScreenSetupEntryPoint() = nullptr;
        ASSERT_TRUE(m_agent.listen(QHostAddress::LocalHost, 7071)) << m_agent.errorString().toStdString();
    }
    void TearDown() override {
        // The window goes first, while its settings, the agent and the message sink are still
        // there for it to use.
        m_main.reset();
        ScreenSetupEntryPoint() = &GetZk4ScreenSetup;
        lt::ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
        NetnsTest::TearDown();
    }
    void Open(bool agentAllowed) {
        m_config.SetCanControlByQd(agentAllowed);
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
    }
    // The main window's connection as the agent takes it.
    QTcpSocket* Accepted(int ms) {
        // Running out of time gives null, so the same call also proves that no connection came.
        // The socket returned belongs to m_agent.
        if (!lt::test::WaitFor([&] { return m_agent.hasPendingConnections(); }, ms)) return nullptr;
        return m_agent.nextPendingConnection();
    }
    void NetworkSettingsChanged(bool agentAllowed) {
        // The setting is written before the message is sent: 1324 carries only zeros, so the
        // window has to find the new value in the settings.
        m_config.SetCanControlByQd(agentAllowed);
        MessageBus::Send(m_main.get(), 1324, 0, 0);
    }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QTcpServer m_agent;
    std::unique_ptr<CMainDialog> m_main;
    QStringList shown;
};

TEST_F(MainRemoteNet, TheSettingConnectsAtStartUpAnd1324FollowsIt) {
    Open(false);
    EXPECT_EQ(Accepted(500), nullptr);
    NetworkSettingsChanged(true);
    QTcpSocket* link = Accepted(3000);
    ASSERT_NE(link, nullptr);
    // Unchanged: the connection stays as it is.
    NetworkSettingsChanged(true);
    // A dropped and redialled link would show up here as a second pending connection.
    EXPECT_EQ(Accepted(300), nullptr);
    NetworkSettingsChanged(false);
    EXPECT_TRUE(lt::test::WaitFor([&] { return link->state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_EQ(Accepted(300), nullptr);
    // Open builds the new window before its assignment destroys the old one, so without this reset
    // both would exist at once.
    m_main.reset();

    Open(true);
    EXPECT_NE(Accepted(3000), nullptr);
}

TEST_F(MainRemoteNet, AnAgentCloseEndsTheProgramAsItsCloseBox) {
    Open(true);
    // The window is shown first, since the wait for it to become invisible would otherwise succeed
    // at once.
    m_main->show();
    QTcpSocket* link = Accepted(3000);
    ASSERT_NE(link, nullptr);
    // Two messages in one segment: an unknown type, then the close.
    const QByteArray bytes = CLQdBase::MakeMessage(1, 77, "ignored") + CLQdBase::MakeMessage(1, 4, {});
    link->write(bytes);
    link->flush();
    EXPECT_TRUE(lt::test::WaitFor([&] { return !m_main->isVisible(); }, 5000));
}

TEST_F(MainRemoteNet, Command33106OpensTheFunctionCardDialog) {
    Open(false);
    QString title;
    // Dispatch stays inside the dialog's modal loop, so the checks are queued beforehand and run
    // from that loop. The reject at their end lets Dispatch return.
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<lt::remote::CRemoteCtrl*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(output::SenderNotifyWindow(), dialog);
        title = dialog->windowTitle();
        dialog->reject();
    });
    m_main->Tables().commands.Dispatch(33106);
    // The title is set only inside the queued call, so this also proves that the call ran.
    EXPECT_FALSE(title.isEmpty());
    // The main window has the engine's answers back.
    EXPECT_EQ(output::SenderNotifyWindow(), m_main.get());
}

TEST_F(MainRemoteNet, Commands33139And33313OpenThePlayerDialogsOverTheWindowsCentre) {
    Open(false);
    ASSERT_NE(m_main->ClientsCenter(), nullptr);
    for (int32_t command : {33139, 33313}) {
        SCOPED_TRACE(command);
        IClientsCenter* given = nullptr;
        bool ftp = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<lt::remote::CPlayersDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            given = dialog->Centre();
            // The first cast accepts both dialogs, as CFtpTransDlg is a kind of CPlayersDlg; this
            // one tells 33313 from 33139.
            ftp = dynamic_cast<lt::remote::CFtpTransDlg*>(dialog) != nullptr;
            dialog->reject();
        });
        m_main->Tables().commands.Dispatch(command);
        EXPECT_EQ(given, m_main->ClientsCenter());
        EXPECT_EQ(ftp, command == 33313);
    }
}

}  // namespace
}  // namespace lt::shell::test
