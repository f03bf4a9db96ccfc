// Restart and power-off through logind, served by python-dbusmock's logind
// template on a private bus that stands in for the system bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "SystemInhibit.h"

namespace {

constexpr char kMockPython[] = "/usr/bin/python3";

// GoogleTest builds a new fixture object for each test, so the bus, the mock and the log directory
// are static and outlive a single test. A mock started by one test keeps running until the next
// StartMock, StopMock or the suite teardown.
class SystemPower : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these
        // must be static and not locals on the stack.
        static int argc = 1;
        static char name[] = "lt_shell_power_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        s_dir = new QTemporaryDir;
        s_bus = new QProcess;
        s_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address")});
        // An early return leaves s_address empty, which SetUp takes as the sign to skip each test.
        if (!s_bus->waitForStarted(5000) || !s_bus->waitForReadyRead(5000)) return;
        s_address = QString::fromUtf8(s_bus->readLine()).trimmed();
        // Read when the process first reaches the system bus.
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_address.toUtf8());
    }
    // The mock goes first because it is a client of the bus. Clearing the pointers afterwards
    // leaves nothing dangling.
    static void TearDownTestSuite() {
        StopMock();
        if (s_bus) {
            s_bus->kill();
            s_bus->waitForFinished(5000);
        }
        delete s_bus;
        delete s_dir;
        s_bus = nullptr;
        s_dir = nullptr;
    }

    void SetUp() override {
        if (s_address.isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
        if (!QFile::exists(QLatin1String(kMockPython)))
            GTEST_SKIP() << "no /usr/bin/python3 for python3-dbusmock";
    }

    static QString LogPath() { return s_dir->filePath(QStringLiteral("logind.log")); }

    // The logind mock on the bus, its calls written to the log.
    static bool StartMock() {
        // Replaces a mock left by an earlier test, so methods overridden through Refuse don't
        // carry over into the next one.
        StopMock();
        s_mock = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), s_address);
        s_mock->setProcessEnvironment(env);
        // The mock's output goes straight to the test's own, so Python errors show up in the test
        // log.
        s_mock->setProcessChannelMode(QProcess::ForwardedChannels);
        s_mock->start(QLatin1String(kMockPython),
                      {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                       QStringLiteral("logind"), QStringLiteral("-l"), LogPath()});
        if (!s_mock->waitForStarted(5000)) return false;
        // Qt keeps connections by name, so later calls with "probe", as in Refuse, get this same
        // connection back.
        QDBusConnection probe = QDBusConnection::connectToBus(s_address, QStringLiteral("probe"));
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            // waitForStarted only shows that the process runs. Python still has to load the
            // template and claim the name, so this polls every 50 ms for up to 15 s.
            if (probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.login1"))) return true;
            QThread::msleep(50);
        }
        return false;
    }
    static void StopMock() {
        if (!s_mock) return;
        s_mock->kill();
        s_mock->waitForFinished(5000);
        delete s_mock;
        s_mock = nullptr;
    }

    // Gives an empty string when the log can't be opened, so the contains checks fail on it.
    static QString Log() {
        QFile f(LogPath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Makes the mock's method fail as logind does for a caller without the right.
    static bool Refuse(const QString& method) {
        // dbusmock's AddMethod takes interface, name, input signature, output signature and a
        // Python body. It replaces the template's method, and the exception raised in the body
        // reaches the caller as a D-Bus error.
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
        call << QStringLiteral("org.freedesktop.login1.Manager") << method << QStringLiteral("b") << QString()
             << QStringLiteral(
                    "raise dbus.exceptions.DBusException('Access denied', "
                    "name='org.freedesktop.DBus.Error.AccessDenied')");
        // A failed call returns an ErrorMessage, so true means the override is in place. The mock
        // must already be running.
        return QDBusConnection::connectToBus(s_address, QStringLiteral("probe")).call(call).type() ==
               QDBusMessage::ReplyMessage;
    }

    static inline QTemporaryDir* s_dir = nullptr;
    static inline QProcess* s_bus = nullptr;
    static inline QProcess* s_mock = nullptr;
    static inline QString s_address;
};

TEST_F(SystemPower, AsksLogindWithoutInteraction) {
    ASSERT_TRUE(StartMock());
    EXPECT_EQ(lt::shell::RequestSystemPower(true), S_OK);
    EXPECT_EQ(lt::shell::RequestSystemPower(false), S_OK);
    const QString log = Log();
    // The log line holds the method name and its argument: False is logind's interactive flag, so
    // no authorization prompt is requested.
    EXPECT_TRUE(log.contains(QLatin1String("Reboot False"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("PowerOff False"))) << log.toStdString();
    // indexOf gives -1 for absent text, which would also compare as lower, so this order check
    // relies on the contains checks above.
    EXPECT_LT(log.indexOf(QLatin1String("Reboot")), log.indexOf(QLatin1String("PowerOff")));
}

TEST_F(SystemPower, RefusalOrNoLogindIsAFailure) {
    ASSERT_TRUE(StartMock());
    ASSERT_TRUE(Refuse(QStringLiteral("Reboot")));
    EXPECT_EQ(lt::shell::RequestSystemPower(true), E_FAIL);
    EXPECT_EQ(lt::shell::RequestSystemPower(false), S_OK);  // only the one method refuses

    // The bus itself stays up, so this covers a missing login1 service, not an unreachable bus.
    StopMock();
    EXPECT_EQ(lt::shell::RequestSystemPower(false), E_FAIL);
}

}  // namespace
