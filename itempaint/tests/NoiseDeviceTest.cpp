/*
 * Checks that CNoiseDevice opens a serial port once for all subscribers of a name and closes it
 * with the last one. A simulated meter sits on the far side of a socat pair; SetUp links the host
 * side as tty2 and sets LUMENTIDE_COM_DEVICE so that COM3 leads there. Texts arrive at
 * SRecorder::Receive on the port's reader thread, and the tests wait for them on a condition
 * variable. The registry is one instance that outlives each test, so a test must unsubscribe its
 * recorders before they go out of scope.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "NoiseDevice.h"
#include "NoiseMeterSimulator.h"
#include "SocatPtyPair.h"
#include "ltplatform/serial/NormalSerialPort.h"

using namespace std::chrono;

namespace {

// A subscriber that keeps every text it is handed.
struct SRecorder {
    // Guards texts, which the reader thread fills while the test looks at them.
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<QString> texts;

    // Static because the registry takes a plain function and a pointer, which comes back as self.
    // It answers 0 for a text holding "dB " and -1 for one without.
    static int32_t Receive(void* self, const void*, const QString& text, int32_t bytes) {
        auto* r = static_cast<SRecorder*>(self);
        EXPECT_EQ(bytes, text.size());
        std::lock_guard guard(r->lock);
        r->texts.push_back(text);
        r->arrived.notify_all();
        return text.contains(QLatin1String("dB ")) ? 0 : -1;
    }
    // Waits for a text holding what.
    bool WaitFor(const QString& what, milliseconds timeout = milliseconds(3000)) {
        // The search covers the texts from the first one on, so a text that arrived before the
        // call ends the wait at once. After the timeout the answer is false.
        std::unique_lock guard(lock);
        return arrived.wait_for(guard, timeout, [&] {
            for (const QString& t : texts)
                if (t.contains(what)) return true;
            return false;
        });
    }
    size_t Count() {
        std::lock_guard guard(lock);
        return texts.size();
    }
};

// Linux lists each thread of the process as a folder in /proc/self/task. The entries "." and ".."
// are left out by their first character, and an unreadable folder gives 0.
int ThreadCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// COM3 is the host side of a socat pair (through a link in the test's own
// folder), with the meter on the far side.
class NoiseDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        ASSERT_TRUE(m_dir.isValid());
        // COM names count from 1 and the tty numbers from 0, so COM3 is looked up as tty2.
        ASSERT_EQ(symlink(m_pair.HostPath().c_str(), (m_dir.path() + "/tty2").toLocal8Bit().constData()), 0);
        setenv("LUMENTIDE_COM_DEVICE", (m_dir.path() + "/tty%d").toLocal8Bit().constData(), 1);
        ASSERT_TRUE(m_meter.Start(m_pair.CardPath()));
        m_meter.SetReading("72.4", "more");
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, so Stop can meet a meter that was never
        // started.
        m_meter.Stop();
        unsetenv("LUMENTIDE_COM_DEVICE");
        EXPECT_EQ(Registry().OpenPortCount(), 0);
    }
    static CNoiseDevice& Registry() { return CNoiseDevice::Instance(); }
    // True when the host side can be opened again: nobody holds the port.
    bool PortFree() {
        lt::serial::CNormalSerialPort probe;
        // A nonzero answer means the port was opened. The host path is used directly, so neither
        // the COM setting nor the registry takes part.
        return probe.OpenPath(m_pair.HostPath(), 9600, lt::serial::kParityNone, 8, lt::serial::kStopOne,
                              lt::serial::kFlowNone) != 0;
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CNoiseMeterSimulator m_meter;
    QTemporaryDir m_dir;
};

const QString kCom3 = QStringLiteral("COM3");

TEST_F(NoiseDevice, TwoSubscribersShareOnePortUntilTheLastLeaves) {
    SRecorder a, b;
    // Taken before the first subscription: the port may add one thread, however many subscribe to
    // it.
    const int threads = ThreadCount();
    Registry().Subscribe(&SRecorder::Receive, &a, kCom3);
    Registry().Subscribe(&SRecorder::Receive, &b, kCom3);
    EXPECT_EQ(Registry().OpenPortCount(), 1);
    EXPECT_EQ(Registry().SubscriberCount(kCom3), 2);
    EXPECT_EQ(ThreadCount(), threads + 1);
    EXPECT_FALSE(PortFree());
    EXPECT_TRUE(a.WaitFor(QStringLiteral("AWAA 72.4dB ")));
    EXPECT_TRUE(b.WaitFor(QStringLiteral("AWAA 72.4dB ")));

    // Unsubscribing someone who never subscribed changes nothing, nor does an
    // empty name.
    SRecorder stranger;
    Registry().Unsubscribe(&stranger, kCom3);
    Registry().Subscribe(&SRecorder::Receive, &stranger, QString());
    EXPECT_EQ(Registry().SubscriberCount(kCom3), 2);
    EXPECT_EQ(Registry().OpenPortCount(), 1);

    Registry().Unsubscribe(&a, kCom3);
    EXPECT_EQ(Registry().SubscriberCount(kCom3), 1);
    const size_t before = b.Count();
    // Long enough for the meter to report again. The count of b must grow although a has left.
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_GT(b.Count(), before);
    // One start command for two subscribers, and no stop command when the first of them left.
    EXPECT_EQ(m_meter.Commands(), std::vector<std::string>{"AWAA"});

    Registry().Unsubscribe(&b, kCom3);
    // These checks do not wait, so the last Unsubscribe must have closed the port and ended the
    // thread by the time it returns.
    EXPECT_EQ(Registry().OpenPortCount(), 0);
    EXPECT_TRUE(PortFree());
    EXPECT_EQ(ThreadCount(), threads);
    // The stop command may still be on its way through the pair, hence the wait before the
    // commands are compared.
    ASSERT_TRUE(m_meter.WaitForCommands(2, milliseconds(2000)));
    EXPECT_EQ(m_meter.Commands(), (std::vector<std::string>{"AWAA", "AWAa"}));
    EXPECT_FALSE(m_meter.Reporting());

    // A later subscription opens the port anew.
    Registry().Subscribe(&SRecorder::Receive, &a, kCom3);
    EXPECT_EQ(Registry().OpenPortCount(), 1);
    Registry().Unsubscribe(&a, kCom3);
}

TEST_F(NoiseDevice, TheLastUnsubscribeEndsInTimeDuringAFlood) {
    SRecorder a;
    m_meter.SetFlood(true);
    Registry().Subscribe(&SRecorder::Receive, &a, kCom3);
    ASSERT_TRUE(a.WaitFor(QStringLiteral("AWAA 72.4dB ")));
    // Lets data pile up first, so that the reader is busy when the unsubscribe comes.
    std::this_thread::sleep_for(milliseconds(200));
    const auto start = steady_clock::now();
    Registry().Unsubscribe(&a, kCom3);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
    EXPECT_TRUE(PortFree());
    ASSERT_TRUE(m_meter.WaitForCommands(2, milliseconds(3000)));
    EXPECT_EQ(m_meter.Commands().back(), "AWAa");
}

TEST_F(NoiseDevice, AReadingSplitOverTwoWritesArrivesWhole) {
    SRecorder a;
    // The second half comes 80 ms after the first, and the period of 200 ms leaves room for that
    // gap.
    m_meter.SetSplit(true, milliseconds(80));
    m_meter.SetPeriod(milliseconds(200));
    Registry().Subscribe(&SRecorder::Receive, &a, kCom3);
    EXPECT_TRUE(a.WaitFor(QStringLiteral("AWAA 72.4dB ")));
    Registry().Unsubscribe(&a, kCom3);
    std::lock_guard guard(a.lock);
    for (const QString& t : a.texts)
        EXPECT_FALSE(t.startsWith(QLatin1String("AWAA 7")) && !t.contains(QLatin1String("dB ")))
            << t.toStdString();
}

TEST_F(NoiseDevice, NamesInAnotherCaseAreAnotherEntryWhoseOpenFails) {
    SRecorder upper, lower;
    Registry().Subscribe(&SRecorder::Receive, &upper, kCom3);
    Registry().Subscribe(&SRecorder::Receive, &lower, QStringLiteral("com3"));
    EXPECT_EQ(Registry().OpenPortCount(), 1);
    // A failed open leaves no subscriber behind, and the later Unsubscribe for this name must cope
    // with that.
    EXPECT_EQ(Registry().SubscriberCount(QStringLiteral("com3")), 0);
    EXPECT_TRUE(upper.WaitFor(QStringLiteral("dB ")));
    EXPECT_EQ(lower.Count(), 0u);
    // Zero means that nothing was sent, as the name has no open port.
    EXPECT_EQ(Registry().SendCommand(QStringLiteral("com3"), QStringLiteral("AWAA")), 0);
    Registry().Unsubscribe(&lower, QStringLiteral("com3"));
    Registry().Unsubscribe(&upper, kCom3);
}

TEST_F(NoiseDevice, OnlySerialDevicesAreOpened) {
    const QString file = m_dir.path() + "/notaport";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Size and times before the attempts, to show afterwards that none of them wrote to the file
    // or cut it short.
    struct stat before {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &before), 0);
    // Opening a FIFO can block until its other end is opened, so this case would also show as a
    // hanging test.
    ASSERT_EQ(mkfifo((m_dir.path() + "/fifo").toLocal8Bit().constData(), 0600), 0);
    SRecorder a;
    // A regular file named directly, through the COM setting, a FIFO, a
    // folder, and a name that is neither a COM name nor a path.
    ASSERT_EQ(symlink(file.toLocal8Bit().constData(), (m_dir.path() + "/tty4").toLocal8Bit().constData()), 0);
    for (const QString& name :
         {file, QStringLiteral("COM5"), m_dir.path() + "/fifo", m_dir.path(), QStringLiteral("printer")}) {
        Registry().Subscribe(&SRecorder::Receive, &a, name);
        EXPECT_EQ(Registry().OpenPortCount(), 0) << name.toStdString();
        EXPECT_EQ(Registry().SendCommand(name, QStringLiteral("AWAA")), 0);
    }
    struct stat after {};
    ASSERT_EQ(stat(file.toLocal8Bit().constData(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    // The nanoseconds are compared too, since a write within the same second would leave tv_sec
    // unchanged.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // A name that maps to no device gives an empty path. The Windows device prefix before a COM
    // name is accepted and dropped, so both forms of COM3 lead to tty2.
    EXPECT_EQ(CNoiseDevice::DevicePath(QStringLiteral("printer")), std::string());
    EXPECT_EQ(CNoiseDevice::DevicePath(QStringLiteral("\\\\.\\COM3")),
              (m_dir.path() + "/tty2").toStdString());
}

}  // namespace
