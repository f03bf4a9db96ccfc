// The daemon's frame in the test process, fake main programs in processes of
// their own, each with its own LUMENTIDE_HOME, all in one runtime folder of
// the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <functional>
#include <memory>

#include "MainFrame.h"

// Local time for the schedules: fixed, or running on from a start in real time.
class CTestClock : public IDaemonClock {
public:
    QTime LocalTime() const override { return m_running ? m_base.addMSecs(int(m_since.elapsed())) : m_base; }
    void Set(const QTime& t) {
        m_base = t;
        m_running = false;
    }
    void RunFrom(const QTime& t) {
        m_base = t;
        m_running = true;
        m_since.start();
    }

private:
    QTime m_base{12, 0, 0};
    bool m_running = false;
    QElapsedTimer m_since;
};

// Records the seam's calls, one text each.
class CRecordingServices : public IDaemonServices {
public:
    HRESULT StartRemoteService(const SLiveServiceSettings& s) override;
    HRESULT StopRemoteService() override;
    HRESULT StartFtpService(const SFtpPollSettings& s) override;
    void StopFtpService() override;
    bool ServiceManagerExists() const override { return m_manager; }
    bool ProtocolServerExists() const override { return m_live; }
    bool AnyControllerLoggedOn() const override { return false; }
    void OnPlayerAnswer(uint32_t kind, const uint8_t*, uint32_t bytes) override;
    QStringList calls;

private:
    bool m_manager = false;
    bool m_live = false;
};

struct SFakeSettings {
    bool enLive = false;
    bool enFtp = false;
    int livePort = 6000;
    QString cmdUpdateTime = "60";
    bool monitorStart = false, monitorEnd = false;
    QTime startTime = {};
    QTime endTime = {};
};

class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes LUMENTIDE.cfg into a program folder.
    void WriteSettings(const QString& folder, const SFakeSettings& s);
    // Starts a fake main program with its own LUMENTIDE_HOME; its pid.
    qint64 StartFakeMain(const QString& home, const QStringList& env = {});
    // Waits until the fake's record holds its pid and a live window.
    _tagAppMonitored* WaitRegistered(qint64 pid);
    void Order(qint64 pid, const QString& order);
    // The log lines of the fake main programs ("<pid> <event> ...").
    QStringList Log() const;
    QStringList LogOf(qint64 pid, const QString& event) const;
    // The pids that logged "start", in order.
    QList<qint64> Started() const;
    // Spins the event loop until done() or the time-out.
    bool Until(const std::function<bool()>& done, int timeoutMs = 10000);
    void Spin(int ms);

    QTemporaryDir m_root;
    QString m_daemonHome, m_runtime, m_control, m_log;
    CTestClock m_clock;
    CRecordingServices m_services;
    CCmdTransceiver m_queue;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

bool ProcessRuns(qint64 pid);
