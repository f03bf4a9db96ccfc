// A scripted aiosmtpd on loopback for the mail tests: started with its mode,
// it prints its port; its log and the mails it took lie in a scratch folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "mail/EmailSMTPSend.h"

namespace mailtest {

inline QByteArray Gb(const QString& text) {
    return lt::screensetup::ToGb2312(text);
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SmtpPeer {
public:
    ~SmtpPeer() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // extra: "--refuse ADDR", "--tls CERT KEY".
    bool Start(const QString& mode, const QStringList& extra = {}) {
        if (!m_dir.isValid()) return false;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral(LT_SCRIPTED_SMTPD), QStringLiteral("--mode"), mode,
                                    QStringLiteral("--log"), LogPath()} +
                            extra);
        if (!m_process.waitForStarted(10000)) return false;
        while (m_process.waitForReadyRead(20000)) {
            if (!m_process.canReadLine()) continue;
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("port ")) {
                m_port = line.mid(5).toInt();
                return m_port > 0;
            }
        }
        return false;
    }
    int Port() const { return m_port; }
    QString Folder() const { return m_dir.path(); }
    QString LogPath() const { return m_dir.filePath(QStringLiteral("events.log")); }
    QByteArray Log() const { return ReadAll(LogPath()); }
    QByteArray Mail(int n) const { return ReadAll(m_dir.filePath(QStringLiteral("mail-%1.eml").arg(n))); }

    // A certificate for 127.0.0.1 made for this run; false without openssl.
    bool MakeCertificate() {
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), KeyPath(),
                 QStringLiteral("-out"), CertPath(), QStringLiteral("-days"), QStringLiteral("1"),
                 QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1")});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }
    QString CertPath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString KeyPath() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

}  // namespace mailtest
