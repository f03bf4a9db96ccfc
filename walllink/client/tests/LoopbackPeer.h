// A plain blocking TCP end on 127.0.0.1 for the tests of the socket framing
// and the connection client, written apart from the code under test.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "lt/quuid.h"
#include "ltsupport/WaitFor.h"
#include "walllink/ClientsCenter.h"

namespace lttest {

inline QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "walllink_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
}

// The tests' one wait, with the application made first.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    App();
    return lt::test::WaitFor(done, ms);
}

// Threads of this process now; an ended thread's entry may linger a moment.
inline int ThreadCount() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

// A player on a loopback port, as the tests list it.
inline SLiveClient LoopbackPlayer(uint32_t port) {
    SLiveClient player;
    player.guid = lt::NewRandomGuid();
    player.host = "127.0.0.1";
    player.port = port;
    player.user = "Admin";
    player.password = "secret";
    return player;
}

inline void Pump(int ms) {
    App();
    lt::test::Pump(ms);
}

class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    uint16_t Port() const { return m_port; }
    // A connected end, or -1 when none arrives in time.
    int Accept(int ms = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return -1;
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }

private:
    int m_fd;
    uint16_t m_port = 0;
};

inline void WriteAll(int fd, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) return;
        p += k;
        n -= size_t(k);
    }
}

inline std::vector<uint8_t> Frame(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(4 + payload.size());
    const uint32_t n = uint32_t(payload.size());
    for (int i = 0; i < 4; ++i) f[i] = uint8_t(n >> (8 * i));
    std::memcpy(f.data() + 4, payload.data(), payload.size());
    return f;
}

// Reads exactly n bytes within the time; false on a timeout or a close.
inline bool ReadExactly(int fd, uint8_t* out, size_t n, int ms = 10000) {
    while (n > 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        const ssize_t k = ::recv(fd, out, n, 0);
        if (k <= 0) return false;
        out += k;
        n -= size_t(k);
    }
    return true;
}

// One frame's payload, or false.
inline bool ReadFrame(int fd, std::vector<uint8_t>& payload, int ms = 10000) {
    uint8_t head[4];
    if (!ReadExactly(fd, head, 4, ms)) return false;
    const uint32_t n =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    payload.assign(n, 0);
    return ReadExactly(fd, payload.data(), n, ms);
}

}  // namespace lttest
