// Remote commands on the real program: Lumentide runs with a module folder,
// a lock folder and a runtime folder of the test's own, where an endpoint
// named as the daemon takes its registration, sends it command blocks as
// kind 2 and records the answers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

#include "lt/endian.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/DaemonBlocks.h"

namespace {

const QString kProgram = QStringLiteral(LT_PROGRAM);

constexpr GUID kController = {0x7A7B7C7D, 0x1234, 0x5678, {1, 3, 5, 7, 9, 11, 13, 15}};

struct SAnswer {
    GUID command;
    int32_t result;
};

class RemoteCommandsProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (DISPLAY)";
        static int argc = 0;
        if (!QCoreApplication::instance()) new QCoreApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid() && m_locks.isValid() && m_runtime.isValid());
        ::chmod(QFile::encodeName(m_locks.path()).constData(), 01777);
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        ASSERT_EQ(m_daemon.Open(lt::copydata::kDaemonEndpoint,
                                [this](const lt::copydata::SIncoming& in) -> int64_t { return Take(in); }),
                  S_OK);
    }
    void TearDown() override {
        for (QProcess* p : m_programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
            delete p;
        }
        // A restarted instance is no child of ours.
        for (qint64 pid : m_pids)
            if (pid > 0) ::kill(pid_t(pid), SIGKILL);
        m_daemon.Close();
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    }

    int64_t Take(const lt::copydata::SIncoming& in) {
        if (in.kind == lt::daemon::kText) {
            const QString text = lt::copydata::TextFromBlock(in.data, in.size);
            static const QRegularExpression pid(QStringLiteral("^processid=(\\d+)$"));
            const auto m = pid.match(text);
            if (m.hasMatch() && !m_pids.contains(m.captured(1).toLongLong()))
                m_pids << m.captured(1).toLongLong();
            m_windows[in.peer.pid] = in.wParam;
            return 1;
        }
        if (in.kind == lt::daemon::kStatusAnswer && in.size == lt::daemon::kStatusAnswerBytes) {
            const lt::daemon::SStatusAnswer a = lt::daemon::ReadStatusAnswer(in.data);
            m_answers.push_back({a.command, a.result});
        }
        return 1;
    }

    void Start() {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMENTIDE_HOME"), m_home.path());
        env.insert(QStringLiteral("LUMENTIDE_LOCK_DIR"), m_locks.path() + QStringLiteral("/lumentide"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // The GL driver, unloaded before the leak check, leaves frames no
        // suppression can name.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(m_home.filePath(QStringLiteral("program.log")));
        p->start(kProgram, {});
        m_started.start();
        ASSERT_TRUE(p->waitForStarted(5000));
        m_programs << p;
    }

    // The window of the process that registered with pid.
    uint32_t WindowOf(qint64 pid) const { return m_windows.value(int32_t(pid), 0); }

    // Sends a command block to the program's window; its answer, or none.
    std::optional<int32_t> Command(qint64 pid, const QString& type) {
        const QString document = "<TdnCommand><Type>" + type + "</Type></TdnCommand>";
        const GUID command = {uint32_t(++m_sent), 0x4444, 0x5555, {6, 6, 6, 6, 6, 6, 6, 6}};
        const std::vector<uint8_t> block =
            lt::daemon::WriteCommand(kController, command, reinterpret_cast<const uint8_t*>(document.utf16()),
                                     uint32_t(document.size() * 2));
        const std::string endpoint = lt::copydata::WindowEndpointName(WindowOf(pid));
        if (lt::copydata::Send(endpoint, 0, lt::daemon::kCommand, block.data(), uint32_t(block.size()),
                               true) != S_OK)
            return std::nullopt;
        std::optional<int32_t> result;
        lt::test::WaitFor(
            [&] {
                for (const SAnswer& a : m_answers)
                    if (a.command == command) result = a.result;
                return result.has_value();
            },
            20000);
        return result;
    }

    QTemporaryDir m_home, m_locks, m_runtime;
    QByteArray m_oldRuntime;
    lt::copydata::CEndpoint m_daemon;
    QList<QProcess*> m_programs;
    QList<qint64> m_pids;
    QHash<int32_t, uint32_t> m_windows;
    std::vector<SAnswer> m_answers;
    uint32_t m_sent = 0;
    QElapsedTimer m_started;
};

TEST_F(RemoteCommandsProgram, RestartWaitsTenSecondsThenANewInstanceRegisters) {
    Start();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !m_pids.isEmpty() && WindowOf(m_pids[0]) != 0; }, 30000))
        << "the program never registered";
    const qint64 first = m_pids[0];
    if (m_started.elapsed() > 8000) GTEST_SKIP() << "the program took more than 8 s to register";

    // Inside the first ten seconds: answered, and nothing else happens.
    ASSERT_EQ(Command(first, QStringLiteral("TideCmd_RestartApp")), 0);
    EXPECT_EQ(Command(first, QStringLiteral("tidecmd_play")), 0);
    EXPECT_EQ(Command(first, QStringLiteral("TideCmd_SleepComputer")), E_FAIL);
    ASSERT_LT(m_started.elapsed(), 10000);
    lt::test::Pump(1000);
    EXPECT_EQ(m_pids.size(), 1);
    EXPECT_EQ(m_programs[0]->state(), QProcess::Running);

    // After eleven: the program starts anew and the new instance registers.
    lt::test::Pump(int(std::max<qint64>(0, 11500 - m_started.elapsed())));
    EXPECT_EQ(Command(first, QStringLiteral("TideCmd_RestartApp")), 0);
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_pids.size() >= 2; }, 30000)) << "no new instance registered";
    EXPECT_NE(m_pids[1], first);
    EXPECT_TRUE(m_programs[0]->state() == QProcess::NotRunning || m_programs[0]->waitForFinished(20000))
        << "the old instance ends";
    EXPECT_EQ(m_programs[0]->exitCode(), 0);
}

}  // namespace
