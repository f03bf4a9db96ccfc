// SMTP sessions against a scripted aiosmtpd: the message as it arrives, the
// result text of every failing step, STARTTLS and the stop flag.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <thread>

#include "SmtpPeer.h"
#include "mail/EmailSMTPSend.h"

using lt::screensetup::CEmailSMTPSend;
namespace mr = lt::screensetup::mailresult;
using mailtest::Gb;
using mailtest::SmtpPeer;

namespace {

CEmailSMTPSend Session(int port) {
    CEmailSMTPSend s;
    s.Server = "127.0.0.1";
    s.Port = port;
    s.SenderAddress = "a@b.cn";
    s.Password = "pa55word";
    s.Recipient = "x@y.cn";
    s.Body = Gb(QString::fromUtf16(u"屏幕故障"));
    s.Transport.connectTimeoutS = 5;
    s.Transport.replyTimeoutS = 5;
    return s;
}

// A loopback port nobody listens on.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

TEST(SmtpSession, FullSessionDeliversTheMessageAsBuilt) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok"));
    CEmailSMTPSend s = Session(peer.Port());
    // A line of a single "." must arrive as written, not end the data.
    s.Body = Gb(QString::fromUtf16(u"第一行\n.\n最后"));
    QString result;
    ASSERT_TRUE(s.SendMail(result)) << result.toStdString();
    EXPECT_EQ(result, mr::kLoggedIn);

    const QByteArray log = peer.Log();
    EXPECT_TRUE(log.contains("AUTH user=a@b.cn password=pa55word tls=0\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("MAIL from=a@b.cn to=x@y.cn\n")) << log.toStdString();
    EXPECT_TRUE(log.endsWith("QUIT\n")) << log.toStdString();

    const QByteArray expected = "From:<a@b.cn>\r\nSubject:" + Gb(QString::fromUtf16(u"错误报告")) +
                                "\r\nMIME-Version:1.0\r\nX-Mailer:Smtp Client By Sparkmail\r\n"
                                "Content-type:multipart/mixed;Boundary=AlarmMailBoundary\r\n\r\n"
                                "--AlarmMailBoundary\r\nContent-type:text/plain;Charset=gb2312\r\n"
                                "Content-Transfer-Encoding:8bit\r\n\r\n" +
                                Gb(QString::fromUtf16(u"第一行\r\n.\r\n最后")) +
                                "\r\n\r\n--AlarmMailBoundary--\r\n";
    EXPECT_EQ(peer.Mail(1), expected);
}

TEST(SmtpSession, EachFailingStepHasItsText) {
    struct Case {
        const char* name;
        QString mode;
        QStringList extra;
        QString text;
        const char* log;  // what the server must have seen, "" for nothing
    };
    const Case cases[] = {
        {"password refused", "pass-535", {}, mr::kConnectFailed, "AUTH user=a@b.cn"},
        {"smtp disabled", "pass-454", {}, mr::kSmtpDisabled, "AUTH user=a@b.cn"},
        {"no 334 to the user", "user-refused", {}, mr::kSenderRefused, ""},
        {"closed after the password", "pass-close", {}, mr::kConnectFailed, "AUTH user=a@b.cn"},
        {"recipient refused", "ok", {"--refuse", "x@y.cn"}, mr::kNoRecipient, "QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpPeer peer;
        ASSERT_TRUE(peer.Start(c.mode, c.extra));
        CEmailSMTPSend s = Session(peer.Port());
        QString result;
        EXPECT_FALSE(s.SendMail(result));
        EXPECT_EQ(result, c.text) << result.toStdString();
        EXPECT_TRUE(peer.Log().contains(c.log)) << peer.Log().toStdString();
        EXPECT_FALSE(peer.Log().contains("MAIL from")) << peer.Log().toStdString();
    }

    CEmailSMTPSend s = Session(ClosedPort());
    QString result;
    EXPECT_FALSE(s.SendMail(result));
    EXPECT_EQ(result, mr::kConnectFailed);
}

TEST(SmtpSession, StartTlsCarriesThePasswordAndAnUnverifiedCertificateEndsTheSession) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.MakeCertificate());
    ASSERT_TRUE(peer.Start("ok", {"--tls", peer.CertPath(), peer.KeyPath()}));

    CEmailSMTPSend trusted = Session(peer.Port());
    trusted.Transport.caFile = peer.CertPath();
    QString result;
    ASSERT_TRUE(trusted.SendMail(result)) << result.toStdString();
    EXPECT_TRUE(peer.Log().contains("AUTH user=a@b.cn password=pa55word tls=1\n"))
        << peer.Log().toStdString();
    EXPECT_FALSE(peer.Log().contains("tls=0"));

    QFile::remove(peer.LogPath());
    CEmailSMTPSend unknown = Session(peer.Port());
    unknown.Transport.caFile = peer.KeyPath();  // no authority that signed it
    EXPECT_FALSE(unknown.SendMail(result));
    EXPECT_EQ(result, mr::kConnectFailed);
    EXPECT_FALSE(peer.Log().contains("AUTH")) << peer.Log().toStdString();
}

TEST(SmtpSession, LongUserLogsInAndLineBreaksNeverReachTheServer) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("ok"));
    // 57 bytes: one more than a single 76-character Base64 line holds.
    const QByteArray user = QByteArray(52, 'u') + "@b.cn";
    ASSERT_EQ(user.size(), 57);
    CEmailSMTPSend s = Session(peer.Port());
    s.SenderAddress = user;
    QString result;
    ASSERT_TRUE(s.SendMail(result)) << result.toStdString();
    EXPECT_TRUE(peer.Log().contains("AUTH user=" + user + " password=")) << peer.Log().toStdString();

    QFile::remove(peer.LogPath());
    const struct {
        const char* name;
        QByteArray CEmailSMTPSend::*member;
        QByteArray value;
    } injections[] = {
        {"server", &CEmailSMTPSend::Server, "127.0.0.1\r\nRSET"},
        {"sender", &CEmailSMTPSend::SenderAddress, "a@b.cn>\r\nRCPT TO:<z@y.cn"},
        {"name", &CEmailSMTPSend::SenderName, "x\nBcc:z@y.cn"},
        {"recipient", &CEmailSMTPSend::Recipient, "x@y.cn>\rRCPT TO:<z@y.cn"},
    };
    for (const auto& i : injections) {
        SCOPED_TRACE(i.name);
        CEmailSMTPSend bad = Session(peer.Port());
        bad.*(i.member) = i.value;
        EXPECT_FALSE(bad.SendMail(result));
        EXPECT_EQ(result, mr::kConnectFailed);
    }
    EXPECT_EQ(peer.Log(), QByteArray());
}

TEST(SmtpSession, StopFlagEndsASilentServersSession) {
    SmtpPeer peer;
    ASSERT_TRUE(peer.Start("silent"));
    CEmailSMTPSend s = Session(peer.Port());
    s.Transport.replyTimeoutS = 60;
    std::atomic<bool> stop{false};
    s.Stop = &stop;
    std::thread raise([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    QElapsedTimer t;
    t.start();
    QString result;
    EXPECT_FALSE(s.SendMail(result));
    raise.join();
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_EQ(result, mr::kConnectFailed);
}
