#include "NetAdapters.h"

// net/if.h before the kernel headers, which then leave its definitions alone.
#include <net/if.h>

#include <linux/ethtool.h>
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <linux/wireless.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "ltplatform/iconv/CodePage.h"
#include "zk4sender/Zk4Sender.h"

namespace {

struct SSystemAdapter {
    SNetCard card;
    int index = 0;
    bool up = true;
};

bool DescriptionNames(const QString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text.contains(QLatin1String(w), Qt::CaseSensitive)) return true;
    return false;
}

QString ReadSmallFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// udev's hardware database names real adapters; it describes the interfaces
// of the namespace sysfs was mounted in, so it is used only when sysfs shows
// this very interface.
QString UdevModel(const QString& name, int index) {
    if (ReadSmallFile(QStringLiteral("/sys/class/net/%1/ifindex").arg(name)) != QString::number(index))
        return {};
    QFile f(QStringLiteral("/run/udev/data/n%1").arg(index));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString vendor, model;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("E:ID_VENDOR_FROM_DATABASE=")) vendor = QString::fromUtf8(line.mid(26)).trimmed();
        if (line.startsWith("E:ID_MODEL_FROM_DATABASE=")) model = QString::fromUtf8(line.mid(25)).trimmed();
    }
    if (model.isEmpty()) return {};
    return vendor.isEmpty() ? model : vendor + QLatin1Char(' ') + model;
}

bool SysfsWireless(const QString& name, int index) {
    if (ReadSmallFile(QStringLiteral("/sys/class/net/%1/ifindex").arg(name)) != QString::number(index))
        return false;
    return QFile::exists(QStringLiteral("/sys/class/net/%1/wireless").arg(name)) ||
           QFile::exists(QStringLiteral("/sys/class/net/%1/phy80211").arg(name));
}

SSystemAdapter Describe(int fd, const char* ifname, int index) {
    SSystemAdapter a;
    a.index = index;
    a.card.name = QString::fromLocal8Bit(ifname);

    ifreq ifr{};
    std::strncpy(ifr.ifr_name, ifname, IFNAMSIZ - 1);
    int hwType = -1;
    if (ioctl(fd, SIOCGIFHWADDR, &ifr) == 0) hwType = ifr.ifr_hwaddr.sa_family;

    QString driver;
    ethtool_drvinfo info{};
    info.cmd = ETHTOOL_GDRVINFO;
    std::memset(&ifr, 0, sizeof ifr);
    std::strncpy(ifr.ifr_name, ifname, IFNAMSIZ - 1);
    ifr.ifr_data = reinterpret_cast<char*>(&info);
    if (ioctl(fd, SIOCETHTOOL, &ifr) == 0)
        driver = QString::fromLatin1(info.driver, int(strnlen(info.driver, sizeof info.driver)));

    iwreq wrq{};
    std::strncpy(wrq.ifr_name, ifname, IFNAMSIZ - 1);
    const bool wireless = ioctl(fd, SIOCGIWNAME, &wrq) == 0 || SysfsWireless(a.card.name, index);

    const char* kind = nullptr;
    if (wireless)
        kind = "Wireless";
    else if (driver == QLatin1String("bnep") || a.card.name.startsWith(QLatin1String("bnep")))
        kind = "Bluetooth";
    else if (driver == QLatin1String("tun") || driver == QLatin1String("wireguard") ||
             hwType == ARPHRD_NONE || hwType == ARPHRD_PPP || hwType == ARPHRD_TUNNEL ||
             hwType == ARPHRD_TUNNEL6 || hwType == ARPHRD_SIT || hwType == ARPHRD_IPGRE)
        kind = "VPN";

    QString model = UdevModel(a.card.name, index);
    if (model.isEmpty())
        model = driver.isEmpty() ? QStringLiteral("Network Adapter")
                                 : driver + QStringLiteral(" Network Adapter");
    if (kind && !model.contains(QLatin1String(kind))) model = QLatin1String(kind) + QLatin1Char(' ') + model;
    a.card.description = model + QStringLiteral(" (") + a.card.name + QLatin1Char(')');
    return a;
}

std::vector<SSystemAdapter> SystemAdapters() {
    std::vector<SSystemAdapter> out;
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return out;
    if (struct if_nameindex* list = if_nameindex()) {
        for (struct if_nameindex* i = list; i->if_index != 0 && i->if_name; ++i) {
            ifreq ifr{};
            std::strncpy(ifr.ifr_name, i->if_name, IFNAMSIZ - 1);
            if (ioctl(fd, SIOCGIFFLAGS, &ifr) != 0) continue;
            if (ifr.ifr_flags & IFF_LOOPBACK) continue;
            SSystemAdapter a = Describe(fd, i->if_name, int(i->if_index));
            a.up = (ifr.ifr_flags & IFF_UP) != 0;
            out.push_back(std::move(a));
        }
        if_freenameindex(list);
    }
    close(fd);
    return out;
}

bool SetLinkUp(int index) {
    int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_NEWLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    request.header.nlmsg_seq = 1;
    request.info.ifi_family = AF_UNSPEC;
    request.info.ifi_index = index;
    request.info.ifi_flags = IFF_UP;
    request.info.ifi_change = IFF_UP;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool ok = false;
    if (sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) >= 0) {
        alignas(nlmsghdr) char reply[1024];
        ssize_t n = recv(fd, reply, sizeof reply, 0);
        if (n >= ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr)))) {
            auto* h = reinterpret_cast<nlmsghdr*>(reply);
            if (h->nlmsg_type == NLMSG_ERROR) ok = reinterpret_cast<nlmsgerr*>(NLMSG_DATA(h))->error == 0;
        }
    }
    close(fd);
    return ok;
}

std::mutex g_listLock;
std::vector<SNetCard> g_list;

}  // namespace

std::vector<SNetCard> FilterAndSortAdapters(std::vector<SNetCard> systemOrder) {
    std::vector<SNetCard> list;
    for (SNetCard& card : systemOrder) {
        const qsizetype cut = card.description.indexOf(QLatin1String(" - "));
        if (cut >= 1) card.description.truncate(cut);
        if (DescriptionNames(card.description, {"Bluetooth", "VPN", "WiFi", "wifi", "Wireless"})) continue;
        list.push_back(std::move(card));
    }
    // The list's own order (not a stable sort): each later record smaller than
    // the one now at i is exchanged with it at once.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (QString::compare(list[j].description, list[i].description, Qt::CaseSensitive) < 0)
                std::swap(list[i], list[j]);
    return list;
}

std::vector<SNetCard> EnumerateSystemAdapters() {
    std::vector<SNetCard> out;
    for (SSystemAdapter& a : SystemAdapters()) out.push_back(std::move(a.card));
    return out;
}

void SwitchOnWiredConnections() {
    for (const SSystemAdapter& a : SystemAdapters()) {
        if (DescriptionNames(a.card.description, {"Bluetooth", "VPN", "WiFi", "wifi", " USB ", "Wireless"}))
            continue;
        if (!a.up) SetLinkUp(a.index);
    }
}

HRESULT RebuildAdapterList(int* count) {
    std::vector<SNetCard> list = FilterAndSortAdapters(EnumerateSystemAdapters());
    std::lock_guard<std::mutex> guard(g_listLock);
    g_list = std::move(list);
    if (count) *count = int(g_list.size());
    return S_OK;
}

void CopyAdapterText(const QString& text, char* out) {
    std::memset(out, 0, ZK4_ADAPTER_TEXT_BYTES);
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const uint32_t codePage = lt::codepage::AnsiCodePage();
    std::string bytes;
    // The longest whole-character prefix that leaves room for the terminator:
    // a double-byte or UTF-8 character is never cut in two.
    // Every character takes at least one byte: longer prefixes never fit.
    for (size_t n = std::min<size_t>(size_t(text.size()), ZK4_ADAPTER_TEXT_BYTES - 1);; --n) {
        if (n > 0 && n < size_t(text.size()) && QChar::isLowSurrogate(units[n])) continue;
        bytes.clear();
        if (n == 0 || !lt::codepage::FromUtf16(units, n, codePage, bytes)) return;
        if (bytes.size() < ZK4_ADAPTER_TEXT_BYTES) break;
    }
    std::memcpy(out, bytes.data(), bytes.size());
}

HRESULT GetAdapterInfo(int index, char* name, char* description) {
    std::lock_guard<std::mutex> guard(g_listLock);
    if (index < 0 || size_t(index) >= g_list.size()) return lt::E_ADAPTERNOTEXIST;
    if (!name || !description) return lt::E_PARAM;
    CopyAdapterText(g_list[size_t(index)].name, name);
    CopyAdapterText(g_list[size_t(index)].description, description);
    return S_OK;
}
