// A real HTTP server on loopback for tests: Python's http.server serving a
// folder on 127.0.0.1 at a free port, or a server script of the test's
// own. Header-only; the test links Qt Core.
#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>

#include "ltsupport/EndWithTest.h"

namespace lt::testing {

class PyHttpServer {
public:
    ~PyHttpServer() { Stop(); }

    // Serves folder; port 0 takes a free one. False when python3 cannot
    // start or never reports its port within 10 s.
    bool Start(const QString& folder, int port = 0) {
        return Launch({QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                       QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                       folder});
    }
    // A server script of the test's own, which binds 127.0.0.1 and prints
    // "port N" once it listens.
    bool StartScript(const QString& script, const QStringList& args) {
        return Launch(QStringList{script} + args);
    }
    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_port = 0;
    }
    int Port() const { return m_port; }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }

private:
    bool Launch(const QStringList& args) {
        Stop();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        ltsupport::EndWithTest(m_process);
        m_process.start(QStringLiteral("python3"), QStringList{QStringLiteral("-u")} + args);
        if (!m_process.waitForStarted(5000)) return false;
        static const QRegularExpression re(QStringLiteral("port (\\d+)"));
        QByteArray out;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)))) break;
            out += m_process.readAll();
            const auto m = re.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                m_port = m.captured(1).toInt();
                return true;
            }
        }
        Stop();
        return false;
    }

    QProcess m_process;
    int m_port = 0;
};

}  // namespace lt::testing
