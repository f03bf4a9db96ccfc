// The mailbox page offscreen over the host's settings file: the recipient
// list's checks and keys, the interval picker, and test mails to a scripted
// aiosmtpd.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include "FlatBackdrop.h"
#include "SmtpPeer.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/KeyGroup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "mail/EmailREdit.h"
#include "mail/EmailSetDlg.h"
#include "monitor/MonitorTables.h"
#include "zk4common/Zk4Config.h"

using namespace lt::screensetup;
using mailtest::SmtpPeer;

namespace {

struct ApplicationFirst {
    ApplicationFirst() {
        lt::screensetup::test::MakeOffscreenApplication("screensetup_mailbox_page_tests");
        lt::testsupport::UseOwnGroupForKeys();
    }
};

void Key(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

void Leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

class MailboxPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        qputenv("LUMENTIDE_HOME", m_host.Folder().toLocal8Bit());
        qputenv("LUMENTIDE_KEY_FILE", (m_host.Folder() + QStringLiteral("/key/machine.key")).toLocal8Bit());
        ErrorTipTable.Clear();
    }
    void TearDown() override {
        delete m_page;
        qunsetenv("LUMENTIDE_HOME");
        qunsetenv("LUMENTIDE_KEY_FILE");
        ErrorTipTable.Clear();
    }
    CEmailSetDlg* Open() {
        m_page = new CEmailSetDlg(&m_window);
        m_page->setGeometry(m_window.rect());
        m_window.show();
        QApplication::processEvents();
        return m_page;
    }
    void Account(const QString& recipients, int port, int replyTimeout = 5) {
        CZk4Config& c = m_host.Config();
        c.SetEmailRecvAdder(recipients);
        c.SetEmailSendAdder(QStringLiteral("a@b.cn"));
        c.SetEmailSendPass(QStringLiteral("pa55word"));
        c.SetEmailSMTP(QStringLiteral("127.0.0.1"));
        ASSERT_EQ(c.Save(), S_OK);
        QDir(m_host.Folder()).mkpath(QStringLiteral("data"));
        QFile ini(m_host.Folder() + QStringLiteral("/data/defaults.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Mail]\nPort=%1\nTimeouts=5,%2\n").arg(port).arg(replyTimeout).toLatin1());
    }
    std::unique_ptr<CZk4Config> Saved() {
        auto c = std::make_unique<CZk4Config>();
        c->LoadCopy(m_host.Config().GetConfigPath());
        return c;
    }

    ApplicationFirst m_application;
    lt::test::CScreenSetupHost m_host;
    lt::screensetup::test::FlatBackdrop m_window{QSize(760, 420), QColor(229, 229, 229)};
    CEmailSetDlg* m_page = nullptr;
};

const QColor kRed(255, 0, 0);

}  // namespace

TEST(RecipientList, AddressPattern) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"x.Y-z_1@ab1.com.cn", true}, {"a@b.cn", true}, {"a@B.cn", false},
        {"a@abc.defgh.cn", false},    {"a@b.c", false}, {"a b@c.cn", false},
        {"a@b.cn.cn.cn", false},      {"@b.cn", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CEmailREdit::IsValidAddress(c.address), c.valid) << c.address;
    EXPECT_FALSE(CEmailREdit::IsValidAddress(QString::fromUtf16(u"张@b.cn")));
    EXPECT_FALSE(CEmailREdit::IsValidAddress(QString::fromUtf16(u"a\u00e9@b.cn")));
}

TEST_F(MailboxPageTest, RecipientListClosesAndColoursTheFirstWrongAddress) {
    const struct {
        QString typed, after;
        int redFrom, redTo;  // -1: nothing red
    } cases[] = {
        {"a@b.cn", "a@b.cn;", -1, -1},
        {"a@b.cn;", "a@b.cn;", -1, -1},
        {"a@b.cn;a@B.cn", "a@b.cn;a@B.cn;", 7, 14},
        {"a@b.cn;;x y@b.cn;c@d.cn;", "a@b.cn;;x y@b.cn;c@d.cn;", 8, 17},
    };
    CEmailSetDlg* page = Open();
    CEmailREdit* list = page->Recipients();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        list->setPlainText(c.typed);
        Leave(list);
        EXPECT_EQ(list->Text(), c.after);
        for (int i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(list->ColourAt(i) == kRed, i >= c.redFrom && i < c.redTo) << i;
        // What the field held when it was left is the stored list.
        EXPECT_EQ(Saved()->GetEmailRecvAdder(), c.after);
    }
}

TEST_F(MailboxPageTest, RecipientListKeys) {
    CEmailREdit* list = Open()->Recipients();
    const auto caretAt = [&](int p) {
        QTextCursor c = list->textCursor();
        c.setPosition(p);
        list->setTextCursor(c);
    };
    list->setPlainText("a@b.cn");
    caretAt(6);
    Key(list, Qt::Key_Semicolon, ";");
    EXPECT_EQ(list->Text(), "a@b.cn;");
    EXPECT_EQ(list->textCursor().position(), 7);
    Key(list, Qt::Key_Comma, ",");
    EXPECT_EQ(list->Text(), "a@b.cn;");

    // Backspace selects the address before the caret, a second one deletes it.
    list->setPlainText("x@y.cn;a@b.cn;");
    caretAt(14);
    Key(list, Qt::Key_Backspace);
    EXPECT_EQ(list->textCursor().selectedText(), "a@b.cn;");
    Key(list, Qt::Key_Backspace);
    EXPECT_EQ(list->Text(), "x@y.cn;");

    // Tab walks the addresses and keeps the focus.
    list->setPlainText("x@y.cn;a@b.cn;");
    list->setFocus();
    Key(list, Qt::Key_Tab);
    EXPECT_EQ(list->textCursor().selectedText(), "x@y.cn;");
    Key(list, Qt::Key_Tab);
    EXPECT_EQ(list->textCursor().selectedText(), "a@b.cn;");
    Key(list, Qt::Key_Tab);
    EXPECT_EQ(list->textCursor().selectedText(), "x@y.cn;");
    EXPECT_EQ(list->Text(), "x@y.cn;a@b.cn;");
}

TEST_F(MailboxPageTest, IntervalPicker) {
    m_host.Config().SetReportTimeSpace(0);
    m_host.Config().Save();
    CEmailSetDlg* page = Open();
    EXPECT_FALSE(page->Interval()->isVisibleTo(page));
    page->Interval()->setTime(QTime(0, 0, 0));
    page->AtInterval()->click();
    EXPECT_TRUE(page->Interval()->isVisibleTo(page));
    EXPECT_EQ(page->Interval()->time(), QTime(1, 0, 0));
    EXPECT_EQ(Saved()->GetReportTimeSpace(), 0u);
    EXPECT_EQ(Saved()->GetReportStyleTime(), 1);
    page->Interval()->setTime(QTime(0, 30, 0));
    Leave(page->Interval());
    EXPECT_EQ(Saved()->GetReportTimeSpace(), 1800u);

    delete m_page;
    m_host.Config().SetReportTimeSpace(90000);
    m_host.Config().Save();
    page = Open();
    EXPECT_EQ(page->Interval()->time(), QTime(23, 59, 59));
    Leave(page->Interval());
    EXPECT_EQ(Saved()->GetReportTimeSpace(), 90000u);
    page->Interval()->setTime(QTime(2, 0, 0));
    Leave(page->Interval());
    EXPECT_EQ(Saved()->GetReportTimeSpace(), 7200u);
}

TEST_F(MailboxPageTest, TestMailShowsItsResult) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok", {"--refuse", "r2@y.cn"}));
    Account(QStringLiteral("r1@y.cn;r2@y.cn"), peer.Port());
    CEmailSetDlg* page = Open();
    page->TestMail()->click();
    const QString failed = GetLangString(QStringLiteral("IDS_EmailFailed")) +
                           QString::fromUtf16(u"(第2个邮箱)") + QStringLiteral("\n(") +
                           mailresult::kNoRecipient + QLatin1Char(')');
    EXPECT_TRUE(lt::test::WaitFor(
        [&] {
            QApplication::processEvents();
            return page->Result()->text() == failed;
        },
        30000))
        << page->Result()->text().toStdString();

    Account(QStringLiteral("r1@y.cn"), peer.Port());
    page->TestMail()->click();
    EXPECT_TRUE(lt::test::WaitFor(
        [&] {
            QApplication::processEvents();
            return page->Result()->text() == GetLangString(QStringLiteral("IDS_EmailSucceed"));
        },
        30000))
        << page->Result()->text().toStdString();
}

TEST_F(MailboxPageTest, NoRecipientsAsksThroughThePrompter) {
    lt::test::CScriptedPrompter prompter;
    Account(QString(), 1);
    CEmailSetDlg* page = Open();
    page->TestMail()->click();
    EXPECT_TRUE(lt::test::WaitFor(
        [&] {
            QApplication::processEvents();
            return !prompter.Messages().isEmpty();
        },
        10000));
    EXPECT_EQ(prompter.Messages(), QStringList{GetLangString(QStringLiteral("IDS_PleaseRcvEmail"))});
}

TEST_F(MailboxPageTest, ASilentServerNeitherHoldsANewSendNorTheClosingPage) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("silent"));
    Account(QStringLiteral("x@y.cn"), peer.Port(), 60);
    CEmailSetDlg* page = Open();
    page->StartSend(QStringLiteral("first"));
    const CEmailSendThrd* first = page->Sender();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QElapsedTimer t;
    t.start();
    page->StartSend(QStringLiteral("second"));
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_NE(page->Sender(), nullptr);
    EXPECT_TRUE(page->Sender()->IsRunning());
    (void)first;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    t.restart();
    delete m_page;
    m_page = nullptr;
    EXPECT_LT(t.elapsed(), 2000);
}
