// One alarm e-mail to one recipient over SMTP (libcurl): EHLO (HELO as a
// fall-back) naming the server, STARTTLS whenever the server offers it,
// AUTH LOGIN, the envelope, a multipart message with one GB2312 text part,
// QUIT. The result text says which step failed.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

namespace lt::screensetup {

// Transport settings of the "Mail" section of data/defaults.ini.
struct SMailTransport {
    int32_t port = 25;
    int32_t connectTimeoutS = 30;
    int32_t replyTimeoutS = 60;
    // Certificate authorities a STARTTLS server is checked against; empty:
    // the system's.
    QString caFile;
};
SMailTransport LoadMailTransport();

// The GB2312 (code page 936) bytes the session's fields hold.
QByteArray ToGb2312(const QString& text);

// The fixed result texts of a session.
namespace mailresult {
inline const QString kLoggedIn = QString::fromUtf16(u"身份验证通过");
inline const QString kSenderRefused = QString::fromUtf16(u"发送方邮箱地址错误或未开通SMTP服务");
inline const QString kLoginUnanswered = QString::fromUtf16(u"发送方邮箱或者密码错误");
inline const QString kSmtpDisabled = QString::fromUtf16(u"请先开通SMTP服务");
inline const QString kConnectFailed = QString::fromUtf16(u"(连接服务器失败)");
inline const QString kNoRecipient = QString::fromUtf16(u"接收方邮箱不存在");
}  // namespace mailresult

class CEmailSMTPSend {
public:
    static constexpr const char* kBoundary = "AlarmMailBoundary";

    CEmailSMTPSend();
    virtual ~CEmailSMTPSend();

    // The whole session for Recipient; true when the server took the mail.
    bool SendMail(QString& result);
    // The message as it goes after DATA (libcurl adds the final ".").
    QByteArray Message() const;

    // GB2312 bytes, filled by the caller.
    QByteArray Server;
    int32_t Port = 25;
    QByteArray SenderAddress;
    QByteArray SenderName;
    QByteArray Password;
    QByteArray Subject;
    QByteArray Recipient;
    QByteArray Body;

    SMailTransport Transport;
    // Raised from another thread: the running session ends within a second.
    const std::atomic<bool>* Stop = nullptr;
};

}  // namespace lt::screensetup
