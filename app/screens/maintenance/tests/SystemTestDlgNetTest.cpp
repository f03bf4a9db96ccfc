/*
 * Checks the network report and the drive list against real kernel objects combined with fixture
 * files. The network suite gives a veth end an address and writes the matching route and lease
 * files. The drive suite mounts small file systems below the fixture root, describes block devices
 * in a fake sys tree, and ties the two together through a fake mountinfo. That file has to be
 * written before the dialog is constructed, because the tests read the rows straight afterwards.
 */
#include <sched.h>
#include <sys/mount.h>

#include <QLabel>
#include <QTreeWidget>

#include "SystemInfoFixture.h"
#include "ltsupport/NetnsVeth.h"

namespace lt::maintenance::test {
namespace {

// The test thread in a network namespace of its own with a veth pair.
class SystemInfoNet : public SystemInfoOn<lt::test::NetnsTest> {};

TEST_F(SystemInfoNet, NetworkReportShowsTheAdapterAndItsFullMask) {
    // A /30 leaves two host bits, so "brd +" sets the broadcast address to 10.1.2.3.
    ASSERT_TRUE(m_netns->Ip("addr add 10.1.2.1/30 brd + dev lteng0"));
    // The routing table as the kernel writes it: the gateway in memory order.
    Put(QStringLiteral("proc/net/route"),
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "lteng0\t00000000\t0202010A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "lteng0\t0002010A\t00000000\t0001\t0\t0\t0\tFCFFFFFF\t0\t0\t0\n");
    // The lease is for ltcard0 only, so lteng0 has to report DHCP as N/A.
    Put(QStringLiteral("var/lib/dhcp/dhclient.leases"),
        "lease {\n  interface \"ltcard0\";\n  option dhcp-server-identifier 10.9.9.9;\n}\n");
    // Without the carriage returns the expected lines can end in a plain newline.
    const QString report = NetworkReport(Root()).remove(QLatin1Char('\r'));
    const qsizetype engine = report.indexOf(QLatin1String("adapter name: lteng0\n"));
    ASSERT_GE(engine, 0) << report.toStdString();
    // Cuts out the part from this adapter's heading to the next one, so that a line of another
    // adapter cannot satisfy the checks below.
    const QString adapter =
        report.mid(engine, report.indexOf(QLatin1String("adapter name: "), engine + 1) - engine);
    // The route's gateway 0202010A, read from its lowest byte up, is 0A 01 02 02, that is
    // 10.1.2.2.
    for (const char* line : {"ip address bound to this adapter: 10.1.2.1\n", "subnet mask: 255.255.255.252\n",
                             "gateway: 10.1.2.2\n", "PrimaryWinsServer: N/A\n", "DHCP N/A\n"})
        EXPECT_TRUE(adapter.contains(QLatin1String(line))) << line << "\n" << adapter.toStdString();
    // The other end's lease names its server.
    EXPECT_TRUE(report.contains(QLatin1String("DHCP in use: 10.9.9.9\n"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QLatin1String("adapter name: lo\n")));
    // The count takes in the loopback as well as both veth ends, although the adapter list leaves
    // the loopback out.
    EXPECT_TRUE(report.contains(QLatin1String("have 3 network interfaces \n")));
    EXPECT_TRUE(report.contains(QLatin1String("IP Address: 10 . 1 . 2 . 1 --it is bound to interface: ")));
    EXPECT_TRUE(report.contains(
        QLatin1String("it's net mask: 255.255.255.252 --and broadcast address: 10.1.2.3 \n")));
}

// The drives of a fixture block tree, mounted as tmpfs of chosen sizes in a
// mount namespace of the test thread's own.
class SystemInfoDrives : public SystemInfoOn<::testing::Test> {
protected:
    // Needs root, and moves the thread into its own mount namespace the first time it gets that
    // far.
    void SetUp() override {
        SystemInfoOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        if (geteuid() != 0) GTEST_SKIP() << "needs root for tmpfs mounts";
        // The thread stays in the new namespace for later tests, so this is done once per process.
        // The flag is set only after both calls succeeded.
        static bool unshared = false;
        if (!unshared) {
            ASSERT_EQ(unshare(CLONE_NEWNS), 0) << strerror(errno);
            // Makes every mount private, so that the tmpfs mounts below do not propagate back to
            // the namespace the thread came from.
            ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << strerror(errno);
            unshared = true;
        }
    }
    // Unmounts before the temporary folders are deleted with the fixture. A skipped test has an
    // empty list.
    void TearDown() override {
        for (const QByteArray& m : m_mounts) umount2(m.constData(), MNT_DETACH);
        SystemInfoOn<::testing::Test>::TearDown();
    }
    // Returns the folder for use in the fake mountinfo. A failed mount is reported with EXPECT
    // because a function with a return value cannot use ASSERT.
    QString Mount(const char* name, const char* size) {
        const QString dir = QDir(Root()).filePath(QStringLiteral("mnt/") + QLatin1String(name));
        QDir().mkpath(dir);
        const QByteArray path = QFile::encodeName(dir);
        const QByteArray options = QByteArray("size=") + size;
        EXPECT_EQ(mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()), 0) << strerror(errno);
        m_mounts << path;
        return dir;
    }
    // Type 5 is expected to give a CD drive; with type 0 the removable flag decides between fixed
    // and removable.
    void Disk(const char* name, const char* dev, bool removable, int type) {
        const QString base = QStringLiteral("sys/block/") + QLatin1String(name);
        Put(base + QStringLiteral("/dev"), QByteArray(dev) + '\n');
        Put(base + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        Put(base + QStringLiteral("/device/type"), QByteArray::number(type) + '\n');
    }
    QList<QByteArray> m_mounts;
};

TEST_F(SystemInfoDrives, FixedDrivesAndACdRomGiveTheirRows) {
    const QString big = Mount("big", "953876m");
    const QString small = Mount("small", "2048m");
    const QString cd = Mount("cd", "600m");
    Disk("sda", "8:0", false, 0);
    // Only the partition 8:1 is mounted, so sda gets its sizes through sda1, while sdb is mounted
    // as a whole disk.
    Put(QStringLiteral("sys/block/sda/sda1/dev"), "8:1\n");
    Disk("sdb", "8:16", false, 0);
    Disk("sr0", "11:0", true, 5);
    // loop0 has no device folder and is mounted below, yet it must not add a fourth row.
    Put(QStringLiteral("sys/block/loop0/dev"), "7:0\n");
    // A mount point with a blank, as mountinfo escapes it.
    Put(QStringLiteral("proc/self/mountinfo"),
        "20 1 8:1 / " + QFile::encodeName(big) + " rw - tmpfs tmpfs rw\n" + "21 1 8:16 / " +
            QFile::encodeName(small) + " rw - tmpfs tmpfs rw\n" + "22 1 11:0 / " + QFile::encodeName(cd) +
            " rw - tmpfs tmpfs rw\n" + "23 1 7:0 / /snap\\040x rw - squashfs x ro\n");
    CSystemTestDlg dlg({}, nullptr, Root());
    QTreeWidget* list = dlg.Drives();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    auto row = [&](int i) {
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << list->topLevelItem(i)->text(c);
        return cells;
    };
    // 953876 / 1024 is 931.519, cut to 931.51. The fresh tmpfs counts as empty.
    EXPECT_EQ(row(0), (QStringList{QStringLiteral("Fixed:") + big, QStringLiteral("931.51 GB"),
                                   QStringLiteral("0.00 GB"), QStringLiteral("931.51 GB"),
                                   QStringLiteral("0%"), QStringLiteral("100%")}));
    EXPECT_EQ(row(1).mid(0, 2), (QStringList{QStringLiteral("Fixed:") + small, QStringLiteral("2.00 GB")}));
    EXPECT_EQ(row(2).mid(0, 2), (QStringList{QStringLiteral("CD:") + cd, QStringLiteral("0.58 GB")}));
    EXPECT_EQ(dlg.Line(1436)->text(), u"Fixed 2 drives,CD 1 drives,Removable 0 drives");
    // (953,876 + 2,048) MB, the CD-ROM left out.
    EXPECT_EQ(dlg.Line(1437)->text(), u"Capacity 933GB,Used 0GB, Free 933GB");
}

// A card reader without a card: listed by its node, no sizes.
TEST_F(SystemInfoDrives, AnUnmountedDriveGetsEmptySizeCells) {
    Disk("sdc", "8:32", true, 0);
    // The only mount belongs to 8:1, which matches no disk in this tree.
    Put(QStringLiteral("proc/self/mountinfo"), "20 1 8:1 / /x rw - tmpfs tmpfs rw\n");
    CSystemTestDlg dlg({}, nullptr, Root());
    ASSERT_EQ(dlg.Drives()->topLevelItemCount(), 1);
    QTreeWidgetItem* item = dlg.Drives()->topLevelItem(0);
    EXPECT_EQ(item->text(0), u"Removable:/dev/sdc");
    for (int c = 1; c < 6; ++c) EXPECT_TRUE(item->text(c).isEmpty()) << c;
    EXPECT_EQ(dlg.Line(1436)->text(), u"Fixed 0 drives,CD 0 drives,Removable 1 drives");
}

}  // namespace
}  // namespace lt::maintenance::test
