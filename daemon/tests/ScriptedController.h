// A controller as a plain loopback socket speaking the player protocol's
// frames, written apart from WallLink's framing, the messages it sends, and
// the digest that what it sent is compared by.
#pragma once

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "lt/guid.h"

namespace scripted {

using namespace std::chrono_literals;

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void PutText(std::vector<uint8_t>& b, size_t at, const std::u16string& t) {
    for (size_t i = 0; i < t.size(); ++i) Put16(b, at + 2 * i, t[i]);
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline void PutGuid(std::vector<uint8_t>& b, size_t at, const GUID& g) {
    const auto bytes = lt::GuidToBytes(g);
    std::memcpy(b.data() + at, bytes.data(), 16);
}

inline const GUID kController{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
inline const GUID kCommand{0xCAFE, 1, 2, {9, 9, 9, 9, 9, 9, 9, 9}};

inline std::vector<uint8_t> Typed(uint16_t type, std::vector<uint8_t> body) {
    std::vector<uint8_t> p(2);
    Put16(p, 0, type);
    p.insert(p.end(), body.begin(), body.end());
    return p;
}

// A logon of the user "admin" for the player named player (commands for a
// named player reach only a main program of that name).
inline std::vector<uint8_t> Logon(const GUID& g, const std::u16string& password, size_t bodySize = 402,
                                  const std::u16string& player = u"wall") {
    std::vector<uint8_t> body(bodySize, 0);
    Put16(body, 0, 1);
    PutGuid(body, 2, g);
    PutText(body, 18, player);
    PutText(body, 146, u"admin");
    if (bodySize >= 402) PutText(body, 274, password);
    return Typed(1005, body);
}

inline std::vector<uint8_t> Command(const std::vector<uint8_t>& doc, uint32_t announced) {
    std::vector<uint8_t> body(22, 0);
    Put16(body, 0, 1);
    PutGuid(body, 2, kCommand);
    Put32(body, 18, announced);
    body.insert(body.end(), doc.begin(), doc.end());
    return Typed(1010, body);
}

// A transfer connection's begin and data messages.
inline std::vector<uint8_t> Begin(const std::u16string& path, int64_t size,
                                  const std::array<uint8_t, 16>& fp) {
    std::vector<uint8_t> body(544, 0);
    PutText(body, 0, path);
    Put32(body, 520, uint32_t(uint64_t(size)));
    Put32(body, 524, uint32_t(uint64_t(size) >> 32));
    std::memcpy(body.data() + 528, fp.data(), 16);
    return Typed(1, body);
}

// announced: the count the header gives, when not the bytes' own.
inline std::vector<uint8_t> Data(int64_t offset, const std::vector<uint8_t>& bytes, uint32_t announced = 0) {
    std::vector<uint8_t> body(12, 0);
    Put32(body, 0, uint32_t(uint64_t(offset)));
    Put32(body, 4, uint32_t(uint64_t(offset) >> 32));
    Put32(body, 8, announced ? announced : uint32_t(bytes.size()));
    body.insert(body.end(), bytes.begin(), bytes.end());
    return Typed(3, body);
}

// The main program's kind 8 for a controller.
inline std::vector<uint8_t> Kind8(const GUID& g, int32_t result) {
    std::vector<uint8_t> b(90, 0);
    Put16(b, 0, 1);
    PutGuid(b, 2, g);
    Put32(b, 18, uint32_t(result));
    Put32(b, 22, 1);
    Put32(b, 26, 1920);
    Put32(b, 30, 1080);
    return b;
}

class Controller {
public:
    // from: the controller's own address on loopback.
    explicit Controller(uint16_t port, const char* from = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        inet_pton(AF_INET, from, &own.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&own), sizeof own);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (!lt::test::WaitFor(
                [&] { return ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0; }, 2000))
            ADD_FAILURE() << "no listener on " << port;
    }
    ~Controller() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Handle() const { return m_fd; }
    void Send(const std::vector<uint8_t>& payload) {
        const auto f = lttest::Frame(payload);
        lttest::WriteAll(m_fd, f.data(), f.size());
    }
    // Bytes as they are, framed or not.
    void Raw(const std::vector<uint8_t>& bytes) { lttest::WriteAll(m_fd, bytes.data(), bytes.size()); }
    // Ends the connection with a reset, as a killed sender's would.
    void Abort() {
        linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(m_fd);
        m_fd = -1;
    }
    // The next frame of the type, skipping none; false on time-out.
    bool Next(std::vector<uint8_t>& payload, int ms = 5000) { return lttest::ReadFrame(m_fd, payload, ms); }
    // Whether the peer ends (or resets) the connection within the time, past what it still sends.
    bool Ended(int ms = 5000) {
        char bytes[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, ms) != 1) return false;
            if (::recv(m_fd, bytes, sizeof bytes, 0) <= 0) return true;
        }
    }
    bool ClosedByPeer(int ms = 5000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) != 1) return false;
        char c;
        return ::recv(m_fd, &c, 1, 0) == 0;
    }

private:
    int m_fd = -1;
};

inline uint16_t FreePort() {
    lttest::Listener l;
    return l.Port();
}

// A file's MD5 in hex, as md5sum prints it; empty when it cannot be read.
inline QByteArray Md5(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Md5);
    h.addData(&f);
    return h.result().toHex();
}

}  // namespace scripted
