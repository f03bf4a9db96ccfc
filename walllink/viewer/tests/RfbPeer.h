// A scripted RFB server for the session's tests: it listens on loopback,
// takes one connection and runs the test's script on a thread of its own,
// byte for byte, so each case's wire bytes sit beside its checks.
#pragma once

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rfbtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

inline void PutText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

inline uint32_t Get32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A rectangle header of a framebuffer update.
inline void PutRect(Bytes& b, int x, int y, int w, int h, int32_t encoding) {
    Put16(b, uint32_t(x));
    Put16(b, uint32_t(y));
    Put16(b, uint32_t(w));
    Put16(b, uint32_t(h));
    Put32(b, uint32_t(encoding));
}

inline Bytes UpdateHead(int rects) {
    Bytes b{0, 0};
    Put16(b, uint32_t(rects));
    return b;
}

// The little-endian 32-bit pixel of the format ServerInit announces.
inline void PutPixel(Bytes& b, uint32_t rgb) {
    b.push_back(uint8_t(rgb));
    b.push_back(uint8_t(rgb >> 8));
    b.push_back(uint8_t(rgb >> 16));
    b.push_back(0);
}

// One zlib stream across the messages of a session, as a server keeps it.
class Deflater {
public:
    explicit Deflater(int level = 6) { deflateInit(&m_z, level); }
    ~Deflater() { deflateEnd(&m_z); }
    // flushes > 1 cuts the input into that many sync-flushed pieces, so the
    // output grows past the input.
    Bytes Compress(const Bytes& in, int flushes = 1) {
        Bytes out;
        const size_t piece = (in.size() + size_t(flushes) - 1) / size_t(flushes);
        for (size_t at = 0; at < in.size() || (in.empty() && out.empty()); at += piece) {
            const size_t n = std::min(piece, in.size() - at);
            m_z.next_in = const_cast<Bytef*>(in.data() + at);
            m_z.avail_in = uInt(n);
            do {
                uint8_t chunk[4096];
                m_z.next_out = chunk;
                m_z.avail_out = sizeof chunk;
                deflate(&m_z, flushes > 1 ? Z_FULL_FLUSH : Z_SYNC_FLUSH);
                out.insert(out.end(), chunk, chunk + (sizeof chunk - m_z.avail_out));
            } while (m_z.avail_out == 0);
            if (in.empty()) break;
        }
        return out;
    }

private:
    z_stream m_z{};
};

inline void PutCompactLength(Bytes& b, size_t n) {
    b.push_back(uint8_t((n & 0x7F) | (n > 0x7F ? 0x80 : 0)));
    if (n > 0x7F) {
        b.push_back(uint8_t(((n >> 7) & 0x7F) | (n > 0x3FFF ? 0x80 : 0)));
        if (n > 0x3FFF) b.push_back(uint8_t(n >> 14));
    }
}

class Peer {
public:
    explicit Peer(int fd) : m_fd(fd) {}
    void Send(const Bytes& b) { SendRaw(b.data(), b.size()); }
    void Send(const std::string& s) { SendRaw(s.data(), s.size()); }
    // n bytes, or fewer when the viewer closes or stays silent for ms.
    Bytes Recv(size_t n, int ms = 5000) {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) break;
            const ssize_t r = ::recv(m_fd, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }
    // The next byte; -1 after ms of silence, -2 once the viewer has closed.
    int NextByte(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return -1;
        uint8_t b = 0;
        return ::recv(m_fd, &b, 1, 0) == 1 ? b : -2;
    }
    // True when nothing arrives for ms.
    bool Silent(int ms) {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }
    // True when the viewer ends the connection within ms.
    bool Closed(int ms) {
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0) return false;
            uint8_t b[256];
            if (::recv(m_fd, b, sizeof b, 0) <= 0) return true;
        }
    }
    void Close() { ::shutdown(m_fd, SHUT_RDWR); }

private:
    void SendRaw(const void* p, size_t n) {
        if (::send(m_fd, p, n, MSG_NOSIGNAL) != ssize_t(n)) ADD_FAILURE() << "scripted server: send failed";
    }
    int m_fd;
};

class ScriptedServer {
public:
    explicit ScriptedServer(std::function<void(Peer&)> script) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "scripted server: no listening socket";
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) {
                m_done = true;
                return;
            }
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Peer peer(fd);
            script(peer);
            m_done = true;
            // The viewer may still be reading: the socket stays open until it goes.
            while (!m_stop && !peer.Closed(50)) {
            }
            ::close(fd);
        });
    }
    ~ScriptedServer() {
        m_stop = true;
        Join();
        ::close(m_listen);
    }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    uint16_t Port() const { return m_port; }
    bool Done() const { return m_done; }

private:
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace rfbtest
