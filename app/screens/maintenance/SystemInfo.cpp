// The collectors of the PC system information dialog.
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <libudev.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <xf86drm.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QStyleHints>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "ltapp/maintenance/SystemTestDlg.h"

// Last: Xlib's macros (None, Bool, Status) would break the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace lt::maintenance {
namespace {

// The top of a 64-bit process's user address range (47-bit address space,
// less the guard page).
constexpr uint64_t kUserTop = 0x00007FFFFFFFEFFFull;

// Reads a whole file below root. The relative path must not begin with a slash, because
// QDir::filePath returns an absolute name unchanged and root would be bypassed. The result is
// empty both for an empty file and for one that cannot be opened; ok tells the two apart.
QByteArray ReadUnder(const QString& root, const QString& relative, bool* ok = nullptr) {
    QFile f(QDir(root).filePath(relative));
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok) *ok = opened;
    return opened ? f.readAll() : QByteArray();
}

// Drops the newline that ends proc and sys entries. A missing file gives an empty string, with no
// way for the caller to notice.
QString Line(const QString& root, const QString& relative) {
    return QString::fromUtf8(ReadUnder(root, relative)).trimmed();
}

// "Key: value" lines of a proc file (the first block only, up to a blank line).
std::map<QString, QString> Fields(const QByteArray& text) {
    std::map<QString, QString> fields;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.trimmed().isEmpty()) {
            // Blank lines before the first field are skipped; the first one after it ends the
            // block. For cpuinfo this means that just the first processor is read.
            if (!fields.empty()) break;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        // The split is at the first colon, so later colons stay in the value. emplace keeps the
        // first of two equal keys.
        fields.emplace(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

// A meminfo or status value in kB, as bytes.
uint64_t KiloField(const std::map<QString, QString>& fields, const char* key) {
    const auto it = fields.find(QString::fromLatin1(key));
    // A missing field reads as 0, the same as a true zero, so callers must cope with zero totals.
    if (it == fields.end()) return 0;
    // Takes the number before the unit: "16384 kB" becomes 16384 * 1024 = 16777216 bytes.
    return it->second.section(QLatin1Char(' '), 0, 0).toULongLong() * 1024;
}

// The lowest address a process may map, used by both the processor and the memory collector. An
// unreadable or non-numeric entry falls back to 65536, while a real 0 is kept.
uint64_t MinimumAddress(const QString& root) {
    bool ok = false;
    const uint64_t v = Line(root, QStringLiteral("proc/sys/vm/mmap_min_addr")).toULongLong(&ok);
    return ok ? v : 0x10000;
}

QString AddressText(uint64_t a) {
    return QString::asprintf("0x%016llX", static_cast<unsigned long long>(a));
}

// A value stored as a list of strings is shown with each one followed by a
// point and two blanks.
QString MultiText(const QString& value) {
    return value.isEmpty() ? QString() : value + QStringLiteral(".  ");
}

QString Ipv4Text(const sockaddr* a) {
    if (!a || a->sa_family != AF_INET) return QStringLiteral("0.0.0.0");
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

// The pattern must hold exactly four integer conversions. A null or non-IPv4 address prints as
// four zeros.
QString DottedBytes(const sockaddr* a, const char* pattern) {
    uint8_t b[4] = {};
    // The address is stored in network order, so copying its bytes gives the octets from left to
    // right on hosts of either byte order.
    if (a && a->sa_family == AF_INET) std::memcpy(b, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, 4);
    return QString::asprintf(pattern, b[0], b[1], b[2], b[3]);
}

// The interface type numbers of the adapter list: Ethernet 6, wireless 71,
// loopback 24, anything else 1.
int AdapterType(const QString& root, const QString& name, int hardwareType, unsigned flags) {
    // Loopback is tested first because NetworkReport leaves out adapters of type 24.
    if ((flags & IFF_LOOPBACK) || hardwareType == 772) return 24;
    // Must come before the Ethernet test: wireless interfaces commonly report hardware type 1 as
    // well and would be listed as 6.
    if (QFileInfo::exists(QDir(root).filePath(QStringLiteral("sys/class/net/%1/wireless").arg(name))))
        return 71;
    return hardwareType == 1 ? 6 : 1;
}

// Finds the interface's default route in the kernel's IPv4 route table. The first matching row
// wins; without one the result is 0.0.0.0.
QString Gateway(const QString& root, const QString& name) {
    const QList<QByteArray> lines = ReadUnder(root, QStringLiteral("proc/net/route")).split('\n');
    // Starts at 1 to pass over the column headings.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        // The columns used are interface, destination and gateway; a destination of all zeros
        // marks the default route. The size test also drops the empty piece after the last
        // newline.
        if (f.size() < 3 || QString::fromLatin1(f[0]) != name || f[1] != "00000000") continue;
        bool ok = false;
        // The kernel prints the raw 32-bit word, so the parsed number goes into s_addr without
        // htonl. On a little-endian host "0101A8C0" is stored as the bytes C0 A8 01 01, which is
        // 192.168.1.1.
        const uint32_t g = f[2].toUInt(&ok, 16);  // in memory order
        if (!ok) continue;
        in_addr a{};
        a.s_addr = g;
        return QString::fromLatin1(inet_ntoa(a));
    }
    return QStringLiteral("0.0.0.0");
}

// The DHCP server of the interface's lease: systemd-networkd's, else the
// last one dhclient wrote for it.
QString DhcpServer(const QString& root, const QString& name, unsigned index) {
    const QByteArray networkd = ReadUnder(root, QStringLiteral("run/systemd/netif/leases/%1").arg(index));
    // networkd names its lease files by interface index, so a match here needs no check of the
    // interface name.
    for (const QByteArray& line : networkd.split('\n'))
        if (line.startsWith("SERVER_ADDRESS=")) return QString::fromLatin1(line.mid(15)).trimmed();
    QString server;
    const QDir leases(QDir(root).filePath(QStringLiteral("var/lib/dhcp")));
    // No break on a match: dhclient appends leases to its file, so the last match is the newest
    // one in it. Across several files the last in name order wins.
    for (const QString& file : leases.entryList({QStringLiteral("*.leases")}, QDir::Files, QDir::Name)) {
        QFile f(leases.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        bool ours = false;
        for (const QByteArray& raw : f.readAll().split('\n')) {
            const QByteArray line = raw.trimmed();
            // Each lease block has to name its own interface again. The interface line must come
            // before the server option, or the option is passed over.
            if (line.startsWith("lease")) ours = false;
            // The quotes are part of the search, so "eth1" does not match a lease for "eth10".
            if (line.startsWith("interface ")) ours = line.contains('"' + name.toUtf8() + '"');
            if (ours && line.startsWith("option dhcp-server-identifier "))
                server = QString::fromLatin1(line.mid(30)).remove(QLatin1Char(';')).trimmed();
        }
    }
    return server;
}

// Null without a GUI application or when Qt runs on a platform other than X11, such as Wayland.
// The connection belongs to Qt, so callers must not close it.
Display* XDisplay() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

QString GigabytesText(uint64_t megabytes) {
    // Cuts after two decimals and does not round: 1535 MB is 1.499023 and shows as "1.49 GB".
    // asprintf ignores the locale, so the point searched for below is there.
    QString text = QString::asprintf("%f", double(megabytes) / 1024.0);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) text.truncate(point + 3);
    return text + QStringLiteral(" GB");
}

QString SoundFormatsText(uint32_t mask) {
    // Bit i of the mask selects line i, so the order is tied to the loop in CTestSoundCard: four
    // lines per rate, and within them bit 0 for stereo and bit 1 for 16 bit. Mask 0x9 gives the
    // 11.025 kHz lines for 8-bit mono and 16-bit stereo.
    static const char* const kLines[] = {
        "11.025Khz,Mono,8bit,11Kb/Ps\r\n",  "11.025Khz,Stereo,8bit,22Kb/Ps\r\n",
        "11.025Khz,Mono,16bit,22Kb/Ps\r\n", "11.025Khz,Stereo,16bit,43Kb/Ps\r\n",
        "22.05Khz,Mono,8bit,22Kb/Ps\r\n",   "22.05Khz,Stereo,8bit,43Kb/Ps\r\n",
        "22.05Khz,Mono,16bit,43Kb/Ps\r\n",  "22.05Khz,Stereo,16bit,86Kb/Ps\r\n",
        "44.1Khz,Mono,8bit,43Kb/Ps\r\n",    "44.1Khz,Stereo,8bit,86Kb/Ps\r\n",
        "44.1Khz,Mono,16bit,86Kb/Ps\r\n",   "44.1Khz,Stereo,16bit,172Kb/Ps\r\n",
    };
    QString text;
    for (int i = 0; i < 12; ++i)
        if (mask & (1u << i)) text += QLatin1String(kLines[i]);
    return text;
}

QString SoundFunctionsText(uint32_t mask) {
    // Again bit i selects line i; the 0x04 passed by CTestSoundCard yields the volume line alone.
    static const char* const kLines[] = {
        "Supports pitch control.\r\n",
        "Supports playback rate control.\r\n",
        "Supports volume control. \r\n",
        "Supports separate left and right volume control.\r\n",
        "The driver is synchronous and will block while playing a buffer.\r\n",
        "Returns sample-accurate position information. \r\n",
    };
    QString text;
    for (int i = 0; i < 6; ++i)
        if (mask & (1u << i)) text += QLatin1String(kLines[i]);
    return text;
}

// ---- processor ----------------------------------------------------------------------

CTestCPU::CTestCPU(const QString& root) {
    // Set before the first return, so that the report has a revision text on each way out.
    revision = QStringLiteral("Unknown");
    bool opened = false;
    const auto fields = Fields(ReadUnder(root, QStringLiteral("proc/cpuinfo"), &opened));
    if (!opened) return;
    const auto mhz = fields.find(QStringLiteral("cpu MHz"));
    // Kernels for several non-x86 processors write no "cpu MHz" line; the object then ends here
    // with just its revision text set.
    if (mhz == fields.end()) return;
    speedMHz = long(mhz->second.toDouble());
    const auto vendorField = fields.find(QStringLiteral("vendor_id"));
    if (vendorField == fields.end()) return;
    vendor = vendorField->second;

    // An absent or non-numeric entry counts as 0, which matches none of the family numbers tested
    // below.
    auto number = [&](const char* key) {
        const auto it = fields.find(QString::fromLatin1(key));
        return it == fields.end() ? 0 : it->second.toInt();
    };
    const int family = number("cpu family");
    // Model goes in the high byte and stepping in the low one: model 4, stepping 3 becomes 0x0403.
    const int rev = (number("model") * 256 + number("stepping")) & 0xFFFF;
    const auto flags = fields.find(QStringLiteral("flags"));
    // Compares whole words after the split, so a flag such as "mmxext" alone does not count as
    // mmx.
    const bool mmx =
        flags != fields.end() && flags->second.split(QLatin1Char(' ')).contains(QStringLiteral("mmx"));

    utsname u{};
    uname(&u);
    const QString machine = QString::fromLatin1(u.machine);
    // Stays 0xFFFF for machines not matched below, such as aarch64, and then gives "Unknown" in
    // both switches.
    int arch = 0xFFFF;
    // "86" covers both i686 and x86_64.
    if (machine.contains(QLatin1String("86")))
        arch = 0;
    else if (machine.startsWith(QLatin1String("mips")))
        arch = 1;
    else if (machine.startsWith(QLatin1String("alpha")))
        arch = 2;
    else if (machine.startsWith(QLatin1String("ppc")) || machine.startsWith(QLatin1String("powerpc")))
        arch = 3;

    int type = 0;
    // x86 families other than 3 and 4 fall into 586, so a family 6 or 23 processor is reported as
    // "Intel Pentium". PowerPC is given no type and ends as "Unknown".
    if (arch == 0) type = family == 3 ? 386 : family == 4 ? 486 : 586;
    if (arch == 1) type = 4000;
    if (arch == 2) type = 21064;
    switch (type) {
        case 386:
            processorType = QStringLiteral("Intel 386");
            break;
        case 486:
            processorType = QStringLiteral("Intel 486");
            break;
        case 586:
            processorType = QStringLiteral("Intel Pentium");
            break;
        case 4000:
            processorType = QStringLiteral("MIPS");
            break;
        case 21064:
            processorType = QStringLiteral("Alpha");
            break;
        default:
            processorType = QStringLiteral("Unknown");
    }
    // Kept when the family has no name below; x86 family 23, for example, has an architecture but
    // no level.
    level = QStringLiteral("Unknown");
    switch (arch) {
        case 0:
            architecture = QStringLiteral("Pentium");
            if (family == 3) level = QStringLiteral("Intel 80386");
            if (family == 4) level = QStringLiteral("Intel 80486");
            if (family == 5) level = mmx ? QStringLiteral("Pentium MMX") : QStringLiteral("Pentium");
            if (family == 6) level = QStringLiteral("Pentium (II/Pro)");
            break;
        case 1:
            architecture = QStringLiteral("MIPS");
            if (family == 4) level = QStringLiteral("MIPS R4000");
            break;
        case 2:
            architecture = QStringLiteral("Alpha");
            level = QStringLiteral("Alpha") + QString::number(family);
            break;
        case 3: {
            architecture = QStringLiteral("PPC");
            static const std::map<int, const char*> kPpc = {{1, "PPC 601"},  {3, "PPC 603"},
                                                            {4, "PPC 604"},  {6, "PPC 603+"},
                                                            {9, "PPC 604+"}, {20, "PPC 620"}};
            // A family outside the table leaves the level at "Unknown".
            if (const auto it = kPpc.find(family); it != kPpc.end()) level = QString::fromLatin1(it->second);
            break;
        }
        default:
            architecture = QStringLiteral("Unknown");
    }
    // Family 5 unpacks rev again, so 0x0403 reads "Model 4, Stepping 3". Families other than 3, 4
    // and 5 keep the "Unknown" from the top.
    if (family == 3 || family == 4)
        revision = QString(QChar(rev >> 8)) + QLatin1Char('A') + QChar(rev);
    else if (family == 5)
        revision = QStringLiteral("Model %1, Stepping %2").arg(rev >> 8).arg(rev & 0xFF);

    // Counts the configured processors, which can be more than are online.
    processors = sysconf(_SC_NPROCESSORS_CONF);
    pageSize = sysconf(_SC_PAGESIZE);
    cpu_set_t set;
    CPU_ZERO(&set);
    // The mask describes the processors this process may run on, not those the machine has. It is
    // an unsigned long, so the loop stops at its width, and processors from 64 up are not shown on
    // a 64-bit build. Allowed processors 0 to 3 give 15.
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < int(sizeof(unsigned long) * 8); ++i)
            if (CPU_ISSET(i, &set)) activeMask |= 1ul << i;
    // Sorted so that the lower address is printed as the minimum even if the configured value were
    // above kUserTop.
    const uint64_t a = MinimumAddress(root), b = kUserTop;
    minimumAddress = AddressText(std::min(a, b));
    maximumAddress = AddressText(std::max(a, b));
}

QString CTestCPU::Report() const {
    // The reports use CR LF line ends; CSystemTestDlg::Show removes the carriage returns before
    // display.
    return QString::asprintf("CPU Speed: %ld MHz\r\n", speedMHz) +
           QString::asprintf("Number Of Processors: %ld\r\n", processors) +
           QStringLiteral("CPU Vendor: %1\r\n").arg(vendor) +
           QStringLiteral("CPU Revision: %1\r\n").arg(revision) +
           QStringLiteral("CPU Level: %1\r\n").arg(level) +
           QStringLiteral("CPU Architecture: %1\r\n").arg(architecture) +
           QStringLiteral("Processor Type: %1\r\n").arg(processorType) +
           QStringLiteral("Minimum Application Address: %1\r\n").arg(minimumAddress) +
           QStringLiteral("Maximum Application Address: %1\r\n").arg(maximumAddress) +
           QString::asprintf("Active Processor Mask: %ld\r\n", long(activeMask)) +
           QString::asprintf("Page Size: %ld\r\n", pageSize);
}

// ---- memory -------------------------------------------------------------------------

CTestMemory::CTestMemory(const QString& root) {
    // Reads meminfo once, so the fields taken from it come from a single reading.
    const auto info = Fields(ReadUnder(root, QStringLiteral("proc/meminfo")));
    totalPhysical = KiloField(info, "MemTotal");
    // Capped at the total so that the unsigned subtraction for the load cannot wrap. MemAvailable
    // includes memory the kernel can reclaim, so it is usually well above the plain free figure.
    freePhysical = std::min(KiloField(info, "MemAvailable"), totalPhysical);
    // The page file figures come from the kernel's commit accounting: the limit is the total, and
    // what is not yet committed is free. They are not the size of the swap space.
    totalPageFile = KiloField(info, "CommitLimit");
    const uint64_t committed = KiloField(info, "Committed_AS");
    // With overcommit the committed amount can exceed the limit; the unsigned difference would
    // wrap, so it is shown as 0.
    freePageFile = totalPageFile > committed ? totalPageFile - committed : 0;
    // The test avoids dividing by zero when meminfo could not be read. With 8 GB in all and 2 GB
    // free this gives 75; fractions are dropped.
    load = totalPhysical ? long((totalPhysical - freePhysical) * 100 / totalPhysical) : 0;
    const uint64_t low = MinimumAddress(root);
    // kUserTop is the last usable address, so one is added to turn the range into a size. A lower
    // bound of 0x10000 gives 0x7FFFFFFEF000 bytes.
    totalVirtual = kUserTop > low ? kUserTop + 1 - low : 0;
    // VmSize is the address space of this program alone, so the free virtual figure says nothing
    // about the rest of the system.
    const uint64_t used = KiloField(Fields(ReadUnder(root, QStringLiteral("proc/self/status"))), "VmSize");
    freeVirtual = totalVirtual > used ? totalVirtual - used : 0;
}

QString CTestMemory::Report() const {
    auto kb = [](uint64_t bytes) { return long(bytes >> 10); };
    return QString::asprintf("%ld percent of memory is in use.\r\n", load) +
           QString::asprintf("Total Physical Memory: %ld KB\r\n", kb(totalPhysical)) +
           QString::asprintf("Free Physical Memory: %ld KB\r\n", kb(freePhysical)) +
           QString::asprintf("Total Page File: %ld KB\r\n", kb(totalPageFile)) +
           QString::asprintf("Free Page File: %ld KB\r\n", kb(freePageFile)) +
           QString::asprintf("Total Virtual Memory: %ld KB\r\n", kb(totalVirtual)) +
           QString::asprintf("Free Virtual Memory: %ld KB\r\n", kb(freeVirtual));
}

// ---- sound --------------------------------------------------------------------------

CTestSoundCard::CTestSoundCard() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    // Without an output device found stays unset, and Report answers with its single "No found
    // device" line.
    if (device.isNull()) return;
    found = true;
    name = device.description();
    channels = device.maximumChannelCount();
    uint32_t mask = 0;
    for (int i = 0; i < 12; ++i) {
        QAudioFormat f;
        f.setSampleRate(i < 4 ? 11025 : i < 8 ? 22050 : 44100);
        f.setChannelCount((i & 1) + 1);
        f.setSampleFormat((i & 2) ? QAudioFormat::Int16 : QAudioFormat::UInt8);
        if (device.isFormatSupported(f)) mask |= 1u << i;
    }
    formats = SoundFormatsText(mask);
    // Volume is the one optional function a Qt output offers.
    functions = SoundFunctionsText(0x04);
}

QString CTestSoundCard::Report() const {
    // The device and manufacturer numbers and the version printed below are not set by the
    // constructor; they keep their initial values.
    if (!found) return QStringLiteral("No found device");
    return QStringLiteral("Device Name: %1\r\n").arg(name) +
           QString::asprintf("Device ID: %d\r\n", productId) +
           QString::asprintf("Manufacturer ID For The Device Driver: %d\r\n", manufacturerId) +
           QStringLiteral("Version: %1\r\n").arg(version) +
           QString::asprintf("Output Sound Channel: %d\r\n", channels) +
           QStringLiteral("Device Supported Formats List: \n%1\n").arg(formats) +
           QStringLiteral("Device Supported Optional Functionality List: \n%1\n").arg(functions);
}

// ---- display and BIOS ---------------------------------------------------------------

CTestDisplayCard::CTestDisplayCard(const QString& root) {
    const QDir dri(QDir(root).filePath(QStringLiteral("dev/dri")));
    // Device nodes are not regular files, so QDir::System is needed to see them. QDir::Files also
    // admits plain files, as a root other than "/" may hold.
    const QStringList cards =
        dri.entryList({QStringLiteral("card*")}, QDir::System | QDir::Files, QDir::Name);
    if (cards.isEmpty()) return;
    // Just the first card in name order is described, even on a machine with several.
    const QByteArray path = QFile::encodeName(dri.filePath(cards.first()));
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // Failing to open the node, for instance for lack of permission, leaves both texts empty.
    if (fd < 0) return;
    // What appears as the video BIOS date and version is really that of the card's kernel DRM
    // driver. Version 1.6.0 becomes "1.6.0.  " through MultiText.
    if (drmVersionPtr v = drmGetVersion(fd)) {
        biosDate = QString::fromLatin1(v->date, v->date_len);
        biosVersion = MultiText(QStringLiteral("%1.%2.%3")
                                    .arg(v->version_major)
                                    .arg(v->version_minor)
                                    .arg(v->version_patchlevel));
        // drmGetVersion allocates the structure, so it is released here, after its texts have been
        // copied into QStrings.
        drmFreeVersion(v);
    }
    ::close(fd);
}

CTestBIOS::CTestBIOS(const QString& root) {
    systemDate = Line(root, QStringLiteral("sys/class/dmi/id/bios_date"));
    systemVersion = MultiText(Line(root, QStringLiteral("sys/class/dmi/id/bios_version")));
    // Takes the video half from the same collector as the dialog's Video Adapter page, so the two
    // agree.
    const CTestDisplayCard video(root);
    videoDate = video.biosDate;
    videoVersion = video.biosVersion;
}

QString CTestBIOS::Report() const {
    return QStringLiteral("System BIOS Date: %1\r\n").arg(systemDate) +
           QStringLiteral("System BIOS Version: %1\r\n").arg(systemVersion) +
           QStringLiteral("Video BIOS Date: %1\r\n").arg(videoDate) +
           QStringLiteral("Video BIOS Version: %1\r\n").arg(videoVersion);
}

// ---- keyboard and mouse -------------------------------------------------------------

CTestKeyboard::CTestKeyboard() {
    Display* dpy = XDisplay();
    // Not running on X11 leaves the fields at their initial values, and Report still prints all
    // its lines.
    if (!dpy) return;
    // major and minor go in as the version this program was built with and come back as the
    // server's, hence their starting values.
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    if (!XkbQueryExtension(dpy, &opcode, &event, &error, &major, &minor)) return;
    XkbDescPtr xkb = XkbAllocKeyboard();
    if (!xkb) return;
    // The queries below ask about the device named in the description, so it must be set before
    // them.
    xkb->device_spec = XkbUseCoreKbd;
    // A keyboard of the X server is an enhanced one: 101 or 102 keys, 12
    // function keys.
    type = 4;
    functionKeys = 12;
    // Each query fills its own part of xkb. The part is checked for null as well as the status,
    // and a failure here does not stop the name query.
    if (XkbGetControls(dpy, XkbRepeatKeysMask, xkb) == Success && xkb->ctrls) {
        repeatDelay = long(xkb->ctrls->repeat_delay);
        repeatSpeed = long(xkb->ctrls->repeat_interval);
    }
    if (XkbGetNames(dpy, XkbSymbolsNameMask, xkb) == Success && xkb->names && xkb->names->symbols != None) {
        // The layout shown is the name of the server's symbols component. Xlib allocates the
        // string, so it is freed with XFree once copied.
        if (char* symbols = XGetAtomName(dpy, xkb->names->symbols)) {
            layout = QString::fromLatin1(symbols);
            XFree(symbols);
        }
    }
    // True frees the whole description, including the controls and names read above, so this has
    // to stay after their last use.
    XkbFreeKeyboard(xkb, 0, True);
    // The preference is true exactly when a layout name was obtained.
    preference = !layout.isEmpty();
}

QString CTestKeyboard::Report() const {
    static const char* const kTypes[] = {
        "Unknown",
        "1 -- IBM PC/XT or compatible (83-key)",
        "2 -- Olivetti \"ICO\" (102-key)",
        "3 -- IBM PC/AT (84-key) or similar",
        "4 -- IBM enhanced (101- or 102-key)",
        "5 -- Nokia 1050 and similar",
        "6 -- Nokia 9140 and similar",
        "7 -- Japanese",
    };
    // Keeps a type outside 1 to 7 from indexing past the table; it reads as "Unknown".
    const char* typeText = type >= 1 && type <= 7 ? kTypes[type] : kTypes[0];
    return QStringLiteral("Type: %1\r\n").arg(QLatin1String(typeText)) +
           QString::asprintf("Sub-Type: %d\r\n", subType) +
           QString::asprintf("Number of Function Keys: %d\r\n", functionKeys) +
           QString::asprintf("Keyboard Repeat Speed: %ld seconds\r\n", repeatSpeed) +
           QString::asprintf("Keyboard Repeat Delay Time: %ld seconds\r\n", repeatDelay) +
           QStringLiteral("Keyboard Layout ID: %1\r\n").arg(layout) +
           (preference ? QStringLiteral("Keyboard Preference: true\r\n")
                       : QStringLiteral("Keyboard Preference: false\r\n"));
}

CTestMouse::CTestMouse() {
    Display* dpy = XDisplay();
    if (!dpy) return;
    unsigned char map[256] = {};
    // Returns the number of pointer buttons; map[i] is the logical button that physical button i +
    // 1 produces.
    const int count = XGetPointerMapping(dpy, map, int(sizeof map));
    if (count <= 0) return;
    present = true;
    buttons = count;
    // Swapped means that the first physical button acts as button 3. With fewer than three buttons
    // it is reported as not swapped.
    swapped = count >= 3 && map[0] == 3;
    int numerator = 0, denominator = 1, threshold = 0;
    XGetPointerControl(dpy, &numerator, &denominator, &threshold);
    // Whole-number acceleration: 5/2 becomes 2, and 1/2 becomes 0.
    speed = denominator > 0 ? numerator / denominator : 0;
    // X has a single threshold, so it serves both axes.
    thresholdX = thresholdY = threshold;
    if (const QStyleHints* hints = QGuiApplication::styleHints()) {
        doubleClickMs = hints->mouseDoubleClickInterval();
        // Qt gives the distance allowed in one direction from the press; the rectangle extends to
        // both sides, so a distance of 5 makes 10.
        doubleClickWidth = doubleClickHeight = 2 * hints->mouseDoubleClickDistance();
        dragWidth = dragHeight = 2 * hints->startDragDistance();
    }
}

QString CTestMouse::Report() const {
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("Is Installed: %1\r\n").arg(flag(present)) +
           QStringLiteral("Mouse Button functions swapped: %1\r\n").arg(flag(swapped)) +
           QString::asprintf("Number Of Mouse Buttons: %ld\r\n", buttons) +
           QString::asprintf("Threshold X: %d\r\n", thresholdX) +
           QString::asprintf("Threshold Y: %d\r\n", thresholdY) + QString::asprintf("Speed: %ld\r\n", speed) +
           QString::asprintf("The Current Double-click Delay Time: %d milliseconds\r\n", doubleClickMs) +
           QString::asprintf("Double Click Rectangle Width: %d\r\n", doubleClickWidth) +
           QString::asprintf("Double Click Rectangle Height: %d\r\n", doubleClickHeight) +
           QString::asprintf("Drag Tolerance Rectangle Width: %d\r\n", dragWidth) +
           QString::asprintf("Drag Tolerance Rectangle Height: %d\r\n", dragHeight);
}

// ---- network and devices ------------------------------------------------------------

QString NetworkReport(const QString& root) {
    // getifaddrs returns one entry per address, so the entries are first gathered into one record
    // per interface and then written out in three sections: adapters, interfaces and addresses.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return QStringLiteral("net adapters information:\r\n");
    // The adapters and rows below keep raw pointers into this list, so it must live until the
    // report is complete.
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> hold(list, freeifaddrs);
    struct SAdapter {
        unsigned index = 0;
        QString name;
        std::vector<uint8_t> mac;
        int hardwareType = 0;
        unsigned flags = 0;
        std::vector<const ifaddrs*> v4;
    };
    // Keyed by interface index, which both merges the entries of one interface and sets the order
    // of the first two sections.
    std::map<unsigned, SAdapter> adapters;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        const unsigned index = if_nametoindex(a->ifa_name);
        SAdapter& s = adapters[index];
        s.index = index;
        s.name = QString::fromLocal8Bit(a->ifa_name);
        s.flags |= a->ifa_flags;
        // An interface may have an entry without an address; its name and flags are recorded
        // above, so it is still listed.
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            // sll_addr holds 8 bytes, and the length is limited to that before copying.
            s.mac.assign(ll->sll_addr, ll->sll_addr + std::min<int>(ll->sll_halen, 8));
            s.hardwareType = ll->sll_hatype;
        } else if (a->ifa_addr->sa_family == AF_INET) {
            s.v4.push_back(a);
        }
    }
    QString r = QStringLiteral("net adapters information:\r\n");
    for (const auto& [index, s] : adapters) {
        const int type = AdapterType(root, s.name, s.hardwareType, s.flags);
        if (type == 24) continue;  // the adapter list leaves the loopback out
        r += QStringLiteral("adapter name: %1\r\n").arg(s.name);
        r += QStringLiteral("adapter description: %1\r\n").arg(s.name);
        r += QString::asprintf("type: %d\r\n", type);
        r += QString::asprintf("hardware address length: %d\r\n", int(s.mac.size()));
        uint8_t mac[6] = {};
        // The printed address has six places: shorter ones are padded with zeros and longer ones
        // cut. The length line above gives the number of bytes stored.
        std::copy_n(s.mac.begin(), std::min<size_t>(6, s.mac.size()), mac);
        r += QStringLiteral("hardware address (MAC address): ") +
             QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                               mac[5]) +
             QStringLiteral("\r\n");
        QStringList bound;
        for (const ifaddrs* a : s.v4) bound << Ipv4Text(a->ifa_addr);
        if (bound.isEmpty()) bound << QStringLiteral("0.0.0.0");
        r += QStringLiteral("ip address bound to this adapter: ") + bound.join(QLatin1Char(' ')) +
             QStringLiteral("\r\n");
        // Several addresses may be bound, but the mask shown belongs to the first one.
        r += QStringLiteral("subnet mask: %1\r\n")
                 .arg(s.v4.empty() ? QStringLiteral("0.0.0.0") : Ipv4Text(s.v4.front()->ifa_netmask));
        r += QStringLiteral("gateway: %1\r\n").arg(Gateway(root, s.name));
        r += QStringLiteral("PrimaryWinsServer: N/A\r\n");
        const QString dhcp = DhcpServer(root, s.name, index);
        r +=
            dhcp.isEmpty() ? QStringLiteral("DHCP N/A\r\n") : QStringLiteral("DHCP in use: %1\r\n").arg(dhcp);
    }
    r += QStringLiteral("\r\n");
    r += QStringLiteral("network interfaces information: ");
    // Unlike the adapter section, this count and the list after it include the loopback interface.
    r += QString::asprintf("have %d network interfaces \r\n", int(adapters.size()));
    for (const auto& [index, s] : adapters)
        r += QStringLiteral("Adapter index: %1 and name: %2 \r\n").arg(index).arg(s.name);
    r += QStringLiteral("ip information: \r\n");
    std::vector<std::pair<uint32_t, const ifaddrs*>> rows;
    for (const auto& [index, s] : adapters)
        for (const ifaddrs* a : s.v4)
            rows.emplace_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr), a);
    std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [address, a] : rows) {
        r += DottedBytes(a->ifa_addr, "IP Address: %d . %d . %d . %d --");
        r += QString::asprintf("it is bound to interface: %d \r\n", int(if_nametoindex(a->ifa_name)));
        r += DottedBytes(a->ifa_netmask, "it's net mask: %d.%d.%d.%d --");
        r += DottedBytes((a->ifa_flags & IFF_BROADCAST) ? a->ifa_broadaddr : nullptr,
                         "and broadcast address: %d.%d.%d.%d \r\n");
        r += QStringLiteral("it's reassembly size: 65535 \r\n");
    }
    return r;
}

QString AllDevicesReport() {
    QString r;
    udev* u = udev_new();
    if (!u) return r;
    udev_enumerate* e = udev_enumerate_new(u);
    // No filter is added before the scan, so it takes in devices of all subsystems.
    if (e && udev_enumerate_scan_devices(e) >= 0) {
        for (udev_list_entry* entry = udev_enumerate_get_list_entry(e); entry;
             entry = udev_list_entry_get_next(entry)) {
            // A device may have gone since the scan; it is then skipped.
            udev_device* d = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
            if (!d) continue;
            // Prefers the hardware database's name, then the model the device reports, then its
            // kernel name, which is the one virtual devices usually end up with.
            const char* text = udev_device_get_property_value(d, "ID_MODEL_FROM_DATABASE");
            if (!text) text = udev_device_get_property_value(d, "ID_MODEL");
            if (!text) text = udev_device_get_sysname(d);
            if (text) r += QString::fromUtf8(text) + QStringLiteral("\r\n");
            udev_device_unref(d);
        }
    }
    // The list entries belong to the enumeration, so it is released after the loop, and the
    // context after it.
    if (e) udev_enumerate_unref(e);
    udev_unref(u);
    return r;
}

}  // namespace lt::maintenance
