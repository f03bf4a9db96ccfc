#include "EmailSendThrd.h"

#include <QStringList>
#include <memory>

#include "EmailSMTPSend.h"
#include "Zk4ScreenSetup.h"
#include "ltplatform/clock/SettableClock.h"
#include "monitor/MonitorTables.h"
#include "zk4common/Zk4Config.h"

namespace lt::screensetup {

namespace {

int64_t Now() {
    return lt::WallSeconds();
}

}  // namespace

QStringList SplitRecipients(const QString& list) {
    return list.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

CEmailSendThrd::CEmailSendThrd(IEmailSendPage* page) : m_page(page) {}

CEmailSendThrd::~CEmailSendThrd() {
    End();
}

void CEmailSendThrd::End() {
    m_stop = true;
    CUserThread::End();
    m_stop = false;
}

uint32_t CEmailSendThrd::ThreadProc() {
    Run();
    m_page->ClearTestSend();
    return 0;
}

void CEmailSendThrd::Run() {
    // A copy of its own: the window thread keeps using the shared object.
    CZk4Config config;
    config.LoadCopy(m_page->SettingsPath());
    const QString recipients = config.GetEmailRecvAdder();
    const QString sender = config.GetEmailSendAdder();
    const QString password = config.GetEmailSendPass();
    const QString name = config.GetEMailSendName();
    const QString server = config.GetEmailSMTP();
    const bool test = m_page->TestSend();

    if (!recipients.isEmpty()) {
        ErrorTipTable.Write(CErrorTipTable::kMailSending, 0, QString(), Now());
    } else if (test) {
        m_page->ShowNoRecipients();
        return;
    } else {
        ErrorTipTable.Write(CErrorTipTable::kMailSending, 0,
                            GetLangString(QStringLiteral("IDS_PleaseRcvEmail")), Now());
    }
    if (recipients.isEmpty() || sender.isEmpty() || password.isEmpty() || server.isEmpty()) return;

    CEmailSMTPSend smtp;
    smtp.Server = ToGb2312(server);
    smtp.SenderAddress = ToGb2312(sender);
    smtp.Password = ToGb2312(password);
    smtp.SenderName = ToGb2312(name);
    smtp.Body = ToGb2312(m_page->MailText());
    smtp.Transport = LoadMailTransport();
    smtp.Port = smtp.Transport.port;
    smtp.Stop = &m_stop;

    const QStringList list = SplitRecipients(recipients);
    for (int k = 0; k < list.size() && !m_stop; ++k) {
        smtp.Recipient = ToGb2312(list[k]);
        QString result;
        if (smtp.SendMail(result)) {
            if (test)
                m_page->ShowResult(GetLangString(QStringLiteral("IDS_EmailSucceed")));
            else
                ErrorTipTable.Write(CErrorTipTable::kMailResult, 1, QString(), Now());
        } else if (!m_stop) {
            if (test)
                m_page->ShowResult(GetLangString(QStringLiteral("IDS_EmailFailed")) +
                                   QString::fromUtf16(u"(第%1个邮箱)").arg(k + 1) + QStringLiteral("\n(") +
                                   result + QLatin1Char(')'));
            else
                ErrorTipTable.Write(CErrorTipTable::kMailResult, 1,
                                    GetLangString(QStringLiteral("IDS_SendEmailFailed")), Now());
        }
    }
}

}  // namespace lt::screensetup
