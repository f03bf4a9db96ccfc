/*
 * Runs the dialog on a fixture tree with known numbers and compares its summary lines, detail
 * reports, CPU usage display and key messages with values worked out by hand. Most tests change
 * one file, build a dialog and press a button through Report, which returns the detail text. The
 * device and sound reports also draw on the running system: udev, and a pulseaudio server that the
 * test starts and stops itself.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <thread>

#include "SystemInfoFixture.h"
#include "ltsupport/WaitFor.h"

// Handed to the spawned sound server, so that it sees the variables set just before.
extern char** environ;

namespace lt::maintenance::test {
namespace {

// The second processor has another vendor, so a report that read past the first entry would show
// "Other". The runs of blanks in the model name are there to be removed.
const QByteArray kCpuInfo =
    "processor\t: 0\nvendor_id\t: GenuineTest\ncpu family\t: 5\nmodel\t\t: 2\nmodel name\t: Test   CPU   X\n"
    "stepping\t: 12\ncpu MHz\t\t: 2400.512\nflags\t\t: fpu mmx sse\n\n"
    "processor\t: 1\nvendor_id\t: Other\n";

class SystemInfo : public SystemInfoOn<::testing::Test> {
protected:
    // Writes a complete default tree; a test overwrites or removes single files before it builds
    // its dialog.
    void SetUp() override {
        SystemInfoOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        Put(QStringLiteral("proc/cpuinfo"), kCpuInfo);
        // MemFree and MemAvailable differ widely, so the expected figures show that free memory is
        // taken from MemAvailable.
        Put(QStringLiteral("proc/meminfo"),
            "MemTotal:        4096000 kB\nMemFree:          100 kB\nMemAvailable:    1024000 kB\n"
            "CommitLimit:     3000000 kB\nCommitted_AS:    1000000 kB\n");
        Put(QStringLiteral("proc/self/status"), "Name:\ttest\nVmSize:\t  204800 kB\n");
        Put(QStringLiteral("proc/sys/vm/mmap_min_addr"), "65536\n");
        Put(QStringLiteral("etc/os-release"),
            "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        Put(QStringLiteral("proc/sys/kernel/osrelease"), "6.1.0-test\n");
        Put(QStringLiteral("sys/class/dmi/id/bios_date"), "01/02/2023\n");
        Put(QStringLiteral("sys/class/dmi/id/bios_version"), "1.2.3\n");
    }
    // Enables the button first, since click() does nothing on a disabled one. The text is read
    // right after the click, so a report whose data arrives later needs repeated calls.
    QString Report(CSystemTestDlg& dlg, int button) {
        dlg.Button(button)->setEnabled(true);
        dlg.Button(button)->click();
        return dlg.Detail()->toPlainText();
    }
};

// 1535 / 1024 is 1.499 and must give 1.49, not 1.50; 10 MB is 0.0097 GB and gives 0.00.
TEST(SystemInfoText, SizesAreCutNotRounded) {
    const std::pair<uint64_t, const char*> cases[] = {
        {953876, "931.51 GB"}, {1024, "1.00 GB"}, {1535, "1.49 GB"}, {0, "0.00 GB"}, {10, "0.00 GB"},
    };
    for (const auto& [mb, text] : cases) EXPECT_EQ(GigabytesText(mb), QLatin1String(text)) << mb;
}

// Each set bit adds one line, lowest bit first: 0x801 has bits 0 and 11 and gives two lines, and
// the twelve bits of 0xFFF give twelve.
TEST(SystemInfoText, FormatsAndFunctionsFollowTheirBits) {
    EXPECT_EQ(SoundFormatsText(0x800), u"44.1Khz,Stereo,16bit,172Kb/Ps\r\n");
    EXPECT_EQ(SoundFormatsText(0x801), u"11.025Khz,Mono,8bit,11Kb/Ps\r\n44.1Khz,Stereo,16bit,172Kb/Ps\r\n");
    EXPECT_EQ(SoundFormatsText(0xFFF).count(QStringLiteral("\r\n")), 12);
    EXPECT_TRUE(SoundFormatsText(0).isEmpty());
    EXPECT_EQ(SoundFunctionsText(0x04), u"Supports volume control. \r\n");
}

TEST_F(SystemInfo, SummaryLinesReadTheTree) {
    CSystemTestDlg dlg({}, nullptr, Root());
    EXPECT_EQ(dlg.Line(1431)->text(), u"OS:Debian GNU/Linux 12 (bookworm)  6.1.0-test");
    EXPECT_EQ(dlg.Line(1432)->text(), u"CPU:TestCPUX");
    // 4,096,000 kB total, 1,024,000 kB free; the user address range less VmSize.
    const uint64_t virtualMB = ((0x00007FFFFFFFEFFFull + 1 - 65536) - 204800ull * 1024) >> 20;
    // 4,096,000 / 1024 is 4000 and 1,024,000 / 1024 is 1000. In the virtual figure the + 1 counts
    // the last address of the range, 65536 is the fixture's mmap_min_addr, and the shift by 20
    // turns bytes into MB.
    EXPECT_EQ(dlg.Line(1433)->text(),
              QStringLiteral("Total 4000 MB,Free 1000 MB,Virtual %1 MB").arg(virtualMB));
    // No block devices in the tree.
    EXPECT_EQ(dlg.Drives()->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.Line(1436)->text(), u"Fixed 0 drives,CD 0 drives,Removable 0 drives");
    EXPECT_EQ(dlg.Line(1437)->text(), u"Capacity 0GB,Used 0GB, Free 0GB");
    EXPECT_EQ(dlg.Drives()->headerItem()->columnCount(), 6);
}

TEST_F(SystemInfo, ProcessorLineTellsWhatCouldNotBeRead) {
    struct Case {
        QByteArray cpuinfo;
        bool present;
        const char* line;
    };
    // In order: a name whose blanks are dropped, a readable file without a model name, and no file
    // at all.
    const Case cases[] = {
        {"model name\t: A   B\n", true, "CPU:AB"},
        {"vendor_id\t: X\n", true, "Query error"},
        {{}, false, "Open error"},
    };
    for (const Case& c : cases) {
        if (c.present)
            Put(QStringLiteral("proc/cpuinfo"), c.cpuinfo);
        else
            QFile::remove(QDir(Root()).filePath(QStringLiteral("proc/cpuinfo")));
        // A new dialog for each case, built after the file was changed.
        CSystemTestDlg dlg({}, nullptr, Root());
        EXPECT_EQ(dlg.Line(1432)->text(), QLatin1String(c.line)) << c.line;
    }
    // The OS line keeps its template without os-release.
    QFile::remove(QDir(Root()).filePath(QStringLiteral("etc/os-release")));
    CSystemTestDlg dlg({}, nullptr, Root());
    // The kernel release is still in the tree, so its absence shows that the line is not filled in
    // part.
    EXPECT_FALSE(dlg.Line(1431)->text().contains(QLatin1String("6.1.0")));
}

TEST_F(SystemInfo, DetailReports) {
    // The video report prints these three probe values instead of asking a graphics driver.
    CSystemTestDlg dlg({QSize(4096, 2048), true, HRESULT(0x80040200)}, nullptr, Root());
    const QString cpu = Report(dlg, 1418);
    EXPECT_EQ(dlg.DetailBox()->title(), u"CPU");
    // Family 5 with the mmx flag gives Pentium MMX, 2400.512 MHz is cut to 2400, and mmap_min_addr
    // 65536 is 0x10000.
    for (const char* line :
         {"CPU Speed: 2400 MHz\n", "CPU Vendor: GenuineTest\n", "CPU Level: Pentium MMX\n",
          "CPU Revision: Model 2, Stepping 12\n", "CPU Architecture: Pentium\n",
          "Processor Type: Intel Pentium\n", "Minimum Application Address: 0x0000000000010000\n",
          "Maximum Application Address: 0x00007FFFFFFFEFFF\n"})
        EXPECT_TRUE(cpu.contains(QLatin1String(line))) << line << "\n" << cpu.toStdString();

    const QString memory = Report(dlg, 1419);
    // (4096000 - 1024000) / 4096000 is 75 percent in use. The free page file is CommitLimit less
    // Committed_AS, 3000000 - 1000000.
    for (const char* line : {"75 percent of memory is in use.\n", "Total Physical Memory: 4096000 KB\n",
                             "Free Physical Memory: 1024000 KB\n", "Total Page File: 3000000 KB\n",
                             "Free Page File: 2000000 KB\n"})
        EXPECT_TRUE(memory.contains(QLatin1String(line))) << line << "\n" << memory.toStdString();

    const QString video = Report(dlg, 1425);
    for (const char* line :
         {"maxlen=4096\n", "maxsize=4096*2048=8388608\n", "Pow2=1\n", "vmr9=0 code=0x80040200\n"})
        EXPECT_TRUE(video.contains(QLatin1String(line))) << line << "\n" << video.toStdString();

    const QString bios = Report(dlg, 1420);
    EXPECT_EQ(dlg.DetailBox()->title(), u"BIOS");
    EXPECT_TRUE(bios.contains(QLatin1String("System BIOS Date: 01/02/2023\n")));
    EXPECT_TRUE(bios.contains(QLatin1String("System BIOS Version: 1.2.3.  \n")));
    // The tree has no video BIOS entry, so the line ends after its label.
    EXPECT_TRUE(bios.contains(QLatin1String("Video BIOS Version: \n")));

    // udev knows the loopback interface by its name.
    const QString devices = Report(dlg, 1415);
    EXPECT_EQ(dlg.DetailBox()->title(), u"All Device");
    // Compares whole lines, as "lo" could also occur inside a longer device name.
    EXPECT_TRUE(devices.split(QLatin1Char('\n')).contains(QStringLiteral("lo")))
        << devices.left(500).toStdString();

    // No X server in this tier: no mouse, every value 0.
    const QString mouse = Report(dlg, 1422);
    EXPECT_TRUE(mouse.startsWith(QLatin1String("Is Installed: false\n"))) << mouse.toStdString();
    EXPECT_TRUE(mouse.contains(QLatin1String("Number Of Mouse Buttons: 0\n")));
}

// The value written is 0xFFFFFFFFFFFFFFF0, above the end of the user address range, so the two
// lines must change places.
TEST_F(SystemInfo, AddressLinesShowTheSmallerFirst) {
    Put(QStringLiteral("proc/sys/vm/mmap_min_addr"), "18446744073709551600\n");
    CSystemTestDlg dlg({}, nullptr, Root());
    const QString cpu = Report(dlg, 1418);
    EXPECT_TRUE(cpu.contains(QLatin1String("Minimum Application Address: 0x00007FFFFFFFEFFF\n")))
        << cpu.toStdString();
    EXPECT_TRUE(cpu.contains(QLatin1String("Maximum Application Address: 0xFFFFFFFFFFFFFFF0\n")));
}

TEST_F(SystemInfo, CpuUsageRunsFromStartToStopAndEndsWithTheDialog) {
    // 200 busy and 800 idle ticks. The later file has 400 and 1600, so the difference is 200 busy
    // out of 1000, or 20%. The cpu0 line must not be counted.
    Put(QStringLiteral("proc/stat"), "cpu  100 0 100 800 0 0 0 0 0 0\ncpu0 1 2 3 4\n");
    // Held by pointer so that the test can destroy it while the measurement runs.
    auto dlg = std::make_unique<CSystemTestDlg>(SVideoProbes{}, nullptr, Root());
    EXPECT_EQ(CSystemTestDlg::Current(), dlg.get());
    QLabel* usage = dlg->Line(1429);
    dlg->Button(1427)->setEnabled(true);
    dlg->Button(1427)->click();
    // 200 of the next 1000 ticks busy.
    Put(QStringLiteral("proc/stat"), "cpu  200 0 200 1600 0 0 0 0 0 0\n");
    ASSERT_TRUE(lt::test::WaitFor([&] { return !usage->text().isEmpty(); }, 3000));
    EXPECT_EQ(usage->text(), u"CPU Usage:  20%");
    dlg->Button(1428)->setEnabled(true);
    dlg->Button(1428)->click();
    EXPECT_FALSE(dlg->CpuUsageRunning());
    // Measured against the last sample this would be 100%, so an unchanged label shows that no
    // sample was taken after the stop.
    Put(QStringLiteral("proc/stat"), "cpu  1200 0 200 1600 0 0 0 0 0 0\n");
    lt::test::Pump(1300);
    EXPECT_EQ(usage->text(), u"CPU Usage:  20%");

    dlg->Button(1427)->click();
    EXPECT_TRUE(dlg->CpuUsageRunning());
    dlg.reset();
    EXPECT_EQ(CSystemTestDlg::Current(), nullptr);
    // Runs the event loop on, so that a timer outliving the dialog would fire here.
    lt::test::Pump(1200);
}

TEST_F(SystemInfo, KeyPressNamesItsKey) {
    CSystemTestDlg dlg({}, nullptr, Root());
    QTest::keyClick(&dlg, Qt::Key_F5);
    QTest::keyClick(&dlg, Qt::Key_A);
    QTest::keyClick(&dlg, Qt::Key_Return);
    // Return adds no entry, although it was pressed too.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("F5"), QStringLiteral("A")}));
}

// The test's own sound server with one null sink as the default output.
TEST_F(SystemInfo, SoundReportNamesTheDefaultOutput) {
    QTemporaryDir runtime;
    const std::string socket = runtime.path().toStdString() + "/native";
    const std::string native = "module-native-protocol-unix socket=" + socket + " auth-anonymous=1";
    const char* argv[] = {"pulseaudio",
                          "-n",
                          "--daemonize=no",
                          "--exit-idle-time=-1",
                          "--disable-shm=yes",
                          "-L",
                          native.c_str(),
                          "-L",
                          "module-null-sink sink_name=lt sink_properties=device.description=LtNullSink",
                          nullptr};
    // The server finds its folders through these; put back afterwards.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR"), savedHome = qgetenv("HOME");
    // A null value means that the variable was not set before, so it is removed again instead of
    // being set to an empty string.
    auto restore = [&] {
        for (const auto& [name, value] :
             {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, std::pair{"HOME", savedHome}})
            value.isNull() ? qunsetenv(name) : qputenv(name, value);
    };
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("HOME", runtime.path().toUtf8());
    pid_t pid = -1;
    // A nonzero result means no process was started, so there is nothing to stop before skipping.
    if (posix_spawnp(&pid, "pulseaudio", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        restore();
        GTEST_SKIP() << "pulseaudio is missing";
    }
    bool up = false;
    // Waits up to 100 times 50 ms, five seconds, for the socket file to appear.
    for (int i = 0; i < 100 && !up; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        up = access(socket.c_str(), F_OK) == 0;
    }
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    QString report;
    if (up) {
        CSystemTestDlg dlg({}, nullptr, Root());
        // The device list arrives from the server a moment after start.
        lt::test::WaitFor(
            [&] {
                // Presses the button again on each poll, because the text is only as new as the
                // last click.
                report = Report(dlg, 1423);
                return report.contains(QLatin1String("LtNullSink"));
            },
            10000);
    }
    // All cleanup comes before the ASSERT below, which would leave the function and keep the
    // server and the changed variables alive. The dialog is already gone, and waitpid lets the
    // server end before its folder is deleted.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    unsetenv("PULSE_SERVER");
    restore();
    ASSERT_TRUE(up) << "pulseaudio did not start";
    EXPECT_TRUE(report.contains(QLatin1String("Device Name: LtNullSink\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("Supports volume control. \n")));
    EXPECT_TRUE(report.contains(QLatin1String("Output Sound Channel: ")));
}

}  // namespace
}  // namespace lt::maintenance::test
