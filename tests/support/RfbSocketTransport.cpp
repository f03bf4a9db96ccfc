/*
 * Carries a byte stream over one TCP connection to a loopback port. StartSession connects, Write
 * sends, and Read, Peek and HasData take from the same socket. StopSession only shuts the
 * connection down: the descriptor stays open until destruction, so a blocked Receive wakes up and
 * its number cannot be reused under it.
 */
#include "ltsupport/RfbSocketTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace ltsupport {

RfbSocketTransport::~RfbSocketTransport() {
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

HRESULT RfbSocketTransport::StartSession(const GUID*) {
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_starts;
    // Also true after StopSession, which keeps m_fd, so an object connects successfully at most
    // once.
    if (m_fd >= 0) return 1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return E_FAIL;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return E_FAIL;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    m_fd = fd;
    return 0;
}

HRESULT RfbSocketTransport::StopSession(const GUID*) {
    ++m_stops;
    const int fd = m_fd;
    if (fd < 0) return 1;
    ::shutdown(fd, SHUT_RDWR);
    return 0;
}

// Ends only the sending direction: the peer sees end of stream, while this side can still receive.
void RfbSocketTransport::ShutWrites() {
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_WR);
}

HRESULT RfbSocketTransport::Write(const GUID*, const uint8_t* bytes, int32_t n) {
    const int fd = m_fd;
    if (fd < 0) return E_FAIL;
    for (int32_t at = 0; at < n;) {
        // send may accept only part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer
        // an error instead of a SIGPIPE.
        const ssize_t sent = ::send(fd, bytes + at, size_t(n - at), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return E_FAIL;
        at += int32_t(sent);
    }
    return 0;
}

// Returns the bytes received, possibly fewer than n. No connection, end of stream and a reset by
// the peer all give 0.
HRESULT RfbSocketTransport::Receive(uint8_t* buffer, int32_t n, int flags) {
    const int fd = m_fd;
    if (fd < 0) return 0;
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, size_t(n), flags);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno == ENOTCONN || errno == ECONNRESET ? 0 : E_FAIL;
        return HRESULT(got);
    }
}

HRESULT RfbSocketTransport::Read(const GUID*, uint8_t* buffer, int32_t n) {
    return Receive(buffer, n, 0);
}

HRESULT RfbSocketTransport::Peek(const GUID*, uint8_t* buffer, int32_t n) {
    return Receive(buffer, n, MSG_PEEK);
}

HRESULT RfbSocketTransport::HasData(const GUID*) {
    uint8_t b;
    const int fd = m_fd;
    // End of stream makes recv return 0, so it counts as no data.
    return fd >= 0 && ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0 ? 1 : 0;
}

}  // namespace ltsupport
