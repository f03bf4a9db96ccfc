// The sending thread over a settings file of its own and a scripted aiosmtpd:
// what a test mail shows, what an automatic mail leaves in the tip table.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <mutex>
#include <thread>

#include "SmtpPeer.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/KeyGroup.h"
#include "ltsupport/WaitFor.h"
#include "mail/EmailSMTPSend.h"
#include "mail/EmailSendThrd.h"
#include "monitor/MonitorTables.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;
using mailtest::SmtpPeer;

namespace {

// The page side the thread reports to, as the window thread would see it.
class RecordingPage final : public IEmailSendPage {
public:
    QString path;
    QString text = QStringLiteral("alarm");
    std::atomic<bool> test{false};
    std::atomic<bool> done{false};  // the thread's body has ended

    QString SettingsPath() const override { return path; }
    QString MailText() const override { return text; }
    bool TestSend() const override { return test; }
    void ClearTestSend() override {
        test = false;
        done = true;
    }
    void ShowResult(const QString& t) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_results << t;
    }
    void ShowNoRecipients() override {
        std::lock_guard<std::mutex> g(m_lock);
        m_results << QStringLiteral("<no recipients>");
    }
    QStringList Results() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_results;
    }

private:
    std::mutex m_lock;
    QStringList m_results;
};

class SendThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("key/machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        m_page.path = m_dir.filePath("LUMENTIDE.cfg");
        qputenv("LUMENTIDE_HOME", m_dir.path().toLocal8Bit());
        ErrorTipTable.Clear();
    }
    void TearDown() override {
        qunsetenv("LUMENTIDE_KEY_FILE");
        qunsetenv("LUMENTIDE_HOME");
        ErrorTipTable.Clear();
    }
    void Account(const QString& recipients, int port, const QString& password = QStringLiteral("pa55word")) {
        CZk4Config c;
        c.Init(m_page.path);
        c.SetEmailRecvAdder(recipients);
        c.SetEmailSendAdder(QStringLiteral("a@b.cn"));
        c.SetEmailSendPass(password);
        c.SetEmailSMTP(QStringLiteral("127.0.0.1"));
        ASSERT_EQ(c.Save(), S_OK);
        QDir().mkpath(m_dir.filePath("data"));
        QFile ini(m_dir.filePath("data/defaults.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Mail]\nPort=%1\nTimeouts=5,5\n").arg(port).toLatin1());
    }
    // Runs one send to its end.
    void Send(bool test) {
        m_page.test = test;
        m_page.done = false;
        CEmailSendThrd thread(&m_page);
        ASSERT_EQ(thread.Begin(0), S_OK);
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_page.done.load(); }, 60000));
        thread.End();
    }
    QTemporaryDir m_dir;
    RecordingPage m_page;
};

}  // namespace

TEST_F(SendThreadTest, TestMailNamesTheFailingRecipient) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok", {"--refuse", "r2@y.cn"}));
    Account(QStringLiteral("r1@y.cn;;r2@y.cn"), peer.Port());
    Send(true);
    const QString failed = GetLangString(QStringLiteral("IDS_EmailFailed")) +
                           QString::fromUtf16(u"(第2个邮箱)") + QStringLiteral("\n(") +
                           mailresult::kNoRecipient + QLatin1Char(')');
    EXPECT_EQ(m_page.Results(), (QStringList{GetLangString(QStringLiteral("IDS_EmailSucceed")), failed}));
    EXPECT_FALSE(m_page.test);
    EXPECT_TRUE(peer.Log().contains("MAIL from=a@b.cn to=r1@y.cn\n")) << peer.Log().toStdString();
    EXPECT_EQ(peer.Mail(1).contains("alarm"), true);
    // A test mail leaves the tip of the automatic mails alone.
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailResult).text, QString());
}

TEST_F(SendThreadTest, NoRecipientsAndIncompleteAccounts) {
    Account(QString(), 1);
    Send(true);
    EXPECT_EQ(m_page.Results(), QStringList{"<no recipients>"});
    EXPECT_EQ(ErrorTipTable.Count(), 0);

    Send(false);
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailSending).text, GetLangString("IDS_PleaseRcvEmail"));

    // Recipients but no password: slot 0 emptied, nothing sent, slot 1 kept.
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok"));
    ErrorTipTable.Write(CErrorTipTable::kMailResult, 1, QStringLiteral("earlier"), 1);
    Account(QStringLiteral("x@y.cn"), peer.Port(), QString());
    Send(false);
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailSending).text, QString());
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailResult).text, QStringLiteral("earlier"));
    EXPECT_EQ(peer.Log(), QByteArray());
}

TEST_F(SendThreadTest, AutomaticMailResultGoesToTheTipTable) {
    SmtpPeer refusing;
    ASSERT_TRUE(refusing.Start("pass-535"));
    Account(QStringLiteral("x@y.cn"), refusing.Port());
    Send(false);
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailResult).text, GetLangString("IDS_SendEmailFailed"));
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailResult).kind, 1);

    SmtpPeer accepting;
    ASSERT_TRUE(accepting.Start("ok"));
    Account(QStringLiteral("x@y.cn"), accepting.Port());
    Send(false);
    EXPECT_EQ(ErrorTipTable.Read(CErrorTipTable::kMailResult).text, QString());
    EXPECT_TRUE(accepting.Log().contains("MAIL from=a@b.cn to=x@y.cn")) << accepting.Log().toStdString();
    EXPECT_TRUE(m_page.Results().isEmpty());
}

TEST_F(SendThreadTest, OlderBase64PasswordLogsInAndIsNeverSavedInClear) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok"));
    Account(QStringLiteral("x@y.cn"), peer.Port(), QStringLiteral("old-pass"));
    QByteArray file = mailtest::ReadAll(m_page.path);
    EXPECT_FALSE(file.contains("old-pass"));
    EXPECT_FALSE(file.contains(QByteArray("old-pass").toBase64()));
    // An older file: the Base64 of the plain password.
    const qsizetype at = file.indexOf("<sendPassword>") + 14;
    file.replace(at, file.indexOf("</sendPassword>") - at, QByteArray("old-pass").toBase64());
    QFile f(m_page.path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    Send(false);
    EXPECT_TRUE(peer.Log().contains("AUTH user=a@b.cn password=old-pass tls=0")) << peer.Log().toStdString();
}

TEST_F(SendThreadTest, EndStopsASilentServersSession) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("silent"));
    Account(QStringLiteral("x@y.cn"), peer.Port());
    QFile ini(m_dir.filePath("data/defaults.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Mail]\nPort=%1\nTimeouts=30,60\n").arg(peer.Port()).toLatin1());
    ini.close();
    m_page.test = true;
    CEmailSendThrd thread(&m_page);
    ASSERT_EQ(thread.Begin(0), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QElapsedTimer t;
    t.start();
    thread.End();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(m_page.test);
    EXPECT_TRUE(m_page.Results().isEmpty());
}
