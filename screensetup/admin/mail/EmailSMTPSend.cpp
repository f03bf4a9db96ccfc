#include "EmailSMTPSend.h"

#include <curl/curl.h>

#include <QStringList>
#include <cstring>
#include <memory>
#include <string>

#include "ltplatform/iconv/CodePage.h"
#include "ltplatform/profile/profile.h"
#include "zk4common/ModuleFolder.h"

namespace lt::screensetup {

namespace {

bool HasLineBreak(const QByteArray& v) {
    return v.contains('\r') || v.contains('\n');
}

// Lone LF and lone CR become CR LF: SMTP data lines end in CR LF.
QByteArray CrLf(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// What the session sent last and the code of the replies, as libcurl's debug
// callback sees them pass. Nothing else of the traffic is kept.
struct SSessionTrace {
    enum Step {
        kNone,
        kGreeting,
        kStartTls,
        kAuth,
        kAuthUser,
        kAuthPassword,
        kMailFrom,
        kRcpt,
        kData,
        kBody,
        kQuit
    };
    Step last = kNone;
    int replyTo[kQuit + 1] = {};  // 0: no reply seen
    bool replied[kQuit + 1] = {};

    void Sent(const char* data, size_t size) {
        static const struct {
            const char* word;
            Step step;
        } commands[] = {{"EHLO", kGreeting}, {"HELO", kGreeting},      {"STARTTLS", kStartTls},
                        {"AUTH ", kAuth},    {"MAIL FROM", kMailFrom}, {"RCPT TO", kRcpt},
                        {"DATA", kData},     {"QUIT", kQuit}};
        const std::string line(data, size);
        for (const auto& c : commands) {
            if (strncasecmp(line.c_str(), c.word, std::strlen(c.word)) == 0) {
                last = c.step;
                return;
            }
        }
        // AUTH LOGIN's two answers carry no command word.
        if (last == kAuth)
            last = kAuthUser;
        else if (last == kAuthUser)
            last = kAuthPassword;
    }
    void Received(const char* data, size_t size) {
        if (size < 3) return;
        int code = 0;
        for (int i = 0; i < 3; ++i) {
            if (data[i] < '0' || data[i] > '9') return;
            code = code * 10 + (data[i] - '0');
        }
        // The last line of a multi-line reply carries the code that counts.
        replyTo[last] = code;
        replied[last] = true;
    }
};

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* trace = static_cast<SSessionTrace*>(user);
    if (type == CURLINFO_HEADER_OUT)
        trace->Sent(data, size);
    else if (type == CURLINFO_HEADER_IN)
        trace->Received(data, size);
    else if (type == CURLINFO_DATA_OUT && trace->last == SSessionTrace::kData)
        trace->last = SSessionTrace::kBody;
    return 0;
}

struct SReader {
    QByteArray data;
    qsizetype at = 0;
};

size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* r = static_cast<SReader*>(user);
    const size_t n = std::min(size * count, size_t(r->data.size() - r->at));
    std::memcpy(buffer, r->data.constData() + r->at, n);
    r->at += qsizetype(n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* stop = static_cast<const std::atomic<bool>*>(user);
    return stop && stop->load() ? 1 : 0;
}

// The result text of a failed session from the step it reached.
QString FailureText(const SSessionTrace& t, CURLcode code) {
    using S = SSessionTrace;
    if (t.replied[S::kRcpt] && t.replyTo[S::kRcpt] != 250) return mailresult::kNoRecipient;
    if (t.replied[S::kAuthPassword]) {
        switch (t.replyTo[S::kAuthPassword]) {
            case 235:
                return mailresult::kLoggedIn;
            case 454:
                return mailresult::kSmtpDisabled;
            default:
                return mailresult::kConnectFailed;
        }
    }
    // The password went and no reply came: a silent server, or one that hung up.
    if (t.last == S::kAuthPassword)
        return code == CURLE_OPERATION_TIMEDOUT ? mailresult::kLoginUnanswered : mailresult::kConnectFailed;
    if (t.last == S::kAuthUser) return mailresult::kSenderRefused;
    return mailresult::kConnectFailed;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

QByteArray ToGb2312(const QString& text) {
    std::string out;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()), 936, out);
    return QByteArray(out.data(), qsizetype(out.size()));
}

SMailTransport LoadMailTransport() {
    SMailTransport t;
    const QString file = FindShippedFile(QStringLiteral("data/defaults.ini"));
    const QStringList times = lt::profile::GetString(QStringLiteral("Mail"), QStringLiteral("Timeouts"),
                                                     QStringLiteral("30,60"), 64, file)
                                  .split(QLatin1Char(','));
    bool ok = false;
    if (times.size() == 2) {
        const int connect = times[0].trimmed().toInt(&ok);
        if (ok && connect > 0) t.connectTimeoutS = connect;
        const int reply = times[1].trimmed().toInt(&ok);
        if (ok && reply > 0) t.replyTimeoutS = reply;
    }
    const int port =
        lt::profile::GetString(QStringLiteral("Mail"), QStringLiteral("Port"), QStringLiteral("25"), 16, file)
            .toInt(&ok);
    if (ok && port > 0 && port <= 65535) t.port = port;
    t.caFile =
        lt::profile::GetString(QStringLiteral("Mail"), QStringLiteral("CaFile"), QString(), 1024, file);
    return t;
}

CEmailSMTPSend::CEmailSMTPSend() : Subject(ToGb2312(QString::fromUtf16(u"错误报告"))) {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

CEmailSMTPSend::~CEmailSMTPSend() = default;

QByteArray CEmailSMTPSend::Message() const {
    QByteArray m;
    m += "From:" + SenderName + "<" + SenderAddress + ">\r\n";
    m += "Subject:" + Subject + "\r\n";
    m += "MIME-Version:1.0\r\n";
    m += "X-Mailer:Smtp Client By Sparkmail\r\n";
    m += QByteArray("Content-type:multipart/mixed;Boundary=") + kBoundary + "\r\n\r\n";
    m += QByteArray("--") + kBoundary + "\r\n";
    m += "Content-type:text/plain;Charset=gb2312\r\n";
    m += "Content-Transfer-Encoding:8bit\r\n\r\n";
    m += CrLf(Body) + "\r\n\r\n";
    m += QByteArray("--") + kBoundary + "--\r\n";
    return m;
}

bool CEmailSMTPSend::SendMail(QString& result) {
    result = mailresult::kConnectFailed;
    // A line break in any of these would carry commands of its own.
    if (Server.isEmpty() || HasLineBreak(Server) || HasLineBreak(SenderAddress) || HasLineBreak(SenderName) ||
        HasLineBreak(Recipient) || HasLineBreak(Subject) || Port <= 0 || Port > 65535)
        return false;

    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!url || !curl) return false;
    // The host checked as a host, the EHLO name as the path: neither can
    // reach another part of the address.
    const QByteArray port = QByteArray::number(Port);
    if (curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_HOST, Server.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PORT, port.constData(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, ("/" + Server).constData(), CURLU_URLENCODE) != CURLUE_OK)
        return false;

    const QByteArray from = "<" + SenderAddress + ">";
    const QByteArray to = "<" + Recipient + ">";
    std::unique_ptr<curl_slist, ListDeleter> rcpt(curl_slist_append(nullptr, to.constData()));
    SReader reader{Message()};
    SSessionTrace trace;
    const QByteArray caFile = Transport.caFile.toLocal8Bit();

    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_USERNAME, SenderAddress.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, Password.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, Read);
    curl_easy_setopt(c, CURLOPT_READDATA, &reader);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(reader.data.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(Transport.connectTimeoutS));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(Transport.replyTimeoutS));
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &trace);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, Stop);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // One session per mail: the connection closes (QUIT) before perform returns.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        result = trace.replied[SSessionTrace::kAuthPassword] ? mailresult::kLoggedIn : QString();
        return true;
    }
    result = FailureText(trace, code);
    return false;
}

}  // namespace lt::screensetup
