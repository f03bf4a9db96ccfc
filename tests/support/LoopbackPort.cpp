#include "ltsupport/LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

namespace ltsupport {

namespace {

bool Bindable(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

// The number is handed out before its server binds it. A port of the kernel's
// ephemeral range can meanwhile become the local end of any connection on the
// machine (parallel suites make thousands), so the pick is a random port outside
// that range, where only other servers given a number this way can meet it.
uint16_t FreeLoopbackPort() {
    unsigned low = 32768, high = 60999;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range >> low >> high;
    unsigned first = 10000, last = low - 1;
    if (low <= 11000) first = high + 1, last = 65535;
    if (first + 1000 > last) return 0;
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<unsigned> any(first, last);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = uint16_t(any(pick));
        if (Bindable(port)) return port;
    }
    return 0;
}

}  // namespace ltsupport
