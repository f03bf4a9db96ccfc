// The real daemon TideMonitor as a process of its own, with a fake main
// program beside it that registers, enables the live service on a free
// loopback port and checks logons against its users. Everything lives in a
// temporary folder: the daemon's program folder, the main program's folder
// (with its LUMENTIDE.cfg and receive folder "PrgData/") and the runtime
// folder both share. The destructor stops the daemon through the main
// program's "close=TRUE"; a daemon that crashed, exited with an error or did
// not end in time fails the running test with its output.
//
// In place of the fake, the real main program may run beside the daemon
// (TideMonitorOptions::mainProgram): it checks logons against a user file
// made of the users, keeps its locks in the temporary folder and needs the X
// display; it is closed as by its close box, which sends the "close=TRUE".
// The fake's orders (Order, CloseConnections, Reconfigure, MainLog) have no
// real counterpart.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <memory>

#include "ltsupport/FakePlayerDaemon.h"

namespace ltsupport {

struct TideMonitorOptions {
    // "name:password" of each user the main program lets control it remotely.
    QStringList users{QStringLiteral("Admin:secret")};
    // When set, the main program answers every command with kind 3 and this result.
    QString commandResult;
    // The daemon's LUMENTIDE_DAEMON_LIMITS ("name=value,..."); empty: its defaults.
    QString limits;
    // The remote-desktop sessions' password ("VncPsw").
    QString vncPassword = QStringLiteral("804279");
    // "NAME=value" entries added to the daemon's environment.
    QStringList environment;
    // Runs the daemon with this soft limit of open descriptors; 0: inherited.
    int fileLimit = 0;
    // FTP polling ("EnFtpManager") of this server and site folder; the
    // intervals are the settings' texts, so a test may give one that is no number.
    bool ftp = false;
    QString ftpServer = QStringLiteral("127.0.0.1");
    int ftpPort = 21;
    QString ftpUser, ftpPassword, ftpLedName;
    QString ftpCommandInterval = QStringLiteral("1"), ftpProgramInterval = QStringLiteral("1");
    // The real main program's executable; empty: the fake one.
    QString mainProgram;
};

class TideMonitorProcess : public DaemonPeer {
public:
    explicit TideMonitorProcess(TideMonitorOptions options = {});
    ~TideMonitorProcess() override;

    // False when the daemon did not come up listening; Failure() says why.
    bool Running() const { return m_running; }
    QString Failure() const { return m_failure; }

    uint16_t Port() const override { return m_port; }
    // Turns the live service off and on again through the main program's
    // settings reload, so the daemon ends every connection itself.
    void CloseConnections() override;
    // Changes the options the main program's settings are written from and
    // has it tell the daemon to read them again; false when that did not happen.
    bool Reconfigure(const std::function<void(TideMonitorOptions&)>& change);
    // Connections the daemon holds open on its port.
    int Connections() const override;
    // The daemon's open descriptors and resident memory (kB); -1 when unknown.
    int Descriptors() const;
    long ResidentKb() const;
    qint64 Pid() const { return m_daemon.processId(); }
    bool MainRunning() const { return m_main.state() != QProcess::NotRunning; }

    // The daemon's program folder ("$InstallerPath$"), the receive folder.
    QString ProgramFolder() const { return m_daemonHome + '/'; }
    QString ReceiveFolder() const { return m_mainHome + "/PrgData/"; }
    // The main program's log lines of an event, without the pid ("logon ...").
    QStringList MainLog(const QString& event) const;
    // An order for the main program (see FakeMainProgram.cpp).
    void Order(const QString& order);
    // Waits (pumping this thread's events) until done() or the time is up.
    static bool Until(const std::function<bool()>& done, int ms = 10000);
    // What the daemon wrote so far.
    QString Output();
    // What the real main program wrote so far (its diagnostics).
    QString MainOutput() const;

private:
    bool Start();
    bool WriteSettings(bool live);
    bool Listening() const;
    bool StartMain(const QProcessEnvironment& common);
    bool WriteUserFile() const;
    void Stop();
    bool RealMain() const { return !m_options.mainProgram.isEmpty(); }

    TideMonitorOptions m_options;
    QTemporaryDir m_root;
    QString m_daemonHome, m_mainHome, m_runtime, m_log, m_control, m_locks;
    uint16_t m_port = 0;
    QProcess m_daemon, m_main;
    QString m_output;
    bool m_running = false;
    QString m_failure;
};

}  // namespace ltsupport
