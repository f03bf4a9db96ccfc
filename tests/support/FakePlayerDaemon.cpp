/*
 * Runs a TCP server on the loopback address that records the frames clients send and lets a test
 * send frames back. One thread owns the connections; test calls only change state under m_lock and
 * wake that thread through an eventfd. On the wire a frame is a 4-byte little-endian length and
 * then the payload, which starts with a 2-byte type in the frames built here. Received frames pile
 * up in m_frames, and m_changed tells waiting tests about new ones.
 */
#include "ltsupport/FakePlayerDaemon.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>

#include <utility>

namespace ltsupport {

namespace {

// Low byte first: 1006 (0x03EE) becomes EE 03.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutGuid(std::vector<uint8_t>& b, const GUID& g) {
    const auto bytes = lt::GuidToBytes(g);
    b.insert(b.end(), bytes.begin(), bytes.end());
}

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return; without it SIGPIPE could end the test process.
        const ssize_t k = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (k <= 0) return false;
        done += size_t(k);
    }
    return true;
}

}  // namespace

// One accepted client. The number counts accepted connections from 1, and the buffer holds bytes
// that do not yet make a whole frame.
struct FakePlayerDaemon::Connection {
    int fd;
    int number;
    std::vector<uint8_t> buffer;
};

FakePlayerDaemon::FakePlayerDaemon() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 8);
    // The bind used port 0, so the system picked a free port, which has to be read back. The
    // socket listens before the thread starts, so clients can connect once the constructor
    // returns.
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Run(); });
}

FakePlayerDaemon::~FakePlayerDaemon() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    Wake();
    // The thread uses the descriptors until it ends, so they are closed only after the join.
    m_thread.join();
    for (auto& c : m_connections) ::close(c->fd);
    ::close(m_listen);
    ::close(m_wake);
}

void FakePlayerDaemon::Wake() {
    // An eventfd adds up writes until it is read, so a wake sent while the thread is busy still
    // ends its next poll.
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void FakePlayerDaemon::Run() {
    int accepted = 0;
    for (;;) {
        // Slots 0 and 1 are fixed; connection k sits in slot k + 2.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
        for (auto& c : m_connections) fds.push_back({c->fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 1000);
        std::deque<std::vector<uint8_t>> out;
        bool closeAll;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_stop) return;
            // Taking the orders in one step under the lock lets the socket work below run without
            // it, so a slow client does not block test calls.
            out.swap(m_outbox);
            closeAll = std::exchange(m_closeAll, false);
        }
        // Reading resets the counter; otherwise every later poll would return at once.
        if (fds[1].revents & POLLIN) {
            uint64_t v;
            (void)!::read(m_wake, &v, sizeof v);
        }
        // Queued frames go to the newest connection only, and are dropped if none is open. They
        // are sent before a requested close is carried out.
        if (!m_connections.empty())
            for (auto& bytes : out) SendAll(m_connections.back()->fd, bytes);
        // The sockets' events, for the connections polled this round.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            // The index holds because the list keeps its size during this loop. Closed connections
            // are only marked with fd -1 here and removed afterwards, and new ones are accepted
            // last.
            Connection& c = *m_connections[i - 2];
            uint8_t chunk[65536];
            const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ::close(c.fd);
                c.fd = -1;
                continue;
            }
            Received(c, chunk, size_t(n));
        }
        if (closeAll)
            for (auto& c : m_connections)
                if (c->fd >= 0) {
                    ::shutdown(c->fd, SHUT_RDWR);
                    ::close(c->fd);
                    c->fd = -1;
                }
        std::erase_if(m_connections, [](auto& c) { return c->fd < 0; });
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0)
                m_connections.push_back(std::make_unique<Connection>(Connection{fd, ++accepted, {}}));
        }
        std::lock_guard<std::mutex> hold(m_lock);
        // Published at the end of the round, when closed connections are gone and a new one is
        // counted, so waiters see a settled number.
        m_open = int(m_connections.size());
        m_changed.notify_all();
    }
}

void FakePlayerDaemon::Received(Connection& c, const uint8_t* data, size_t n) {
    c.buffer.insert(c.buffer.end(), data, data + n);
    for (;;) {
        // One recv can bring part of a frame or several, so the loop takes out whole frames and
        // leaves the rest for the next call. A length of 6 needs 10 buffered bytes.
        if (c.buffer.size() < 4) return;
        const uint32_t length = uint32_t(c.buffer[0]) | uint32_t(c.buffer[1]) << 8 |
                                uint32_t(c.buffer[2]) << 16 | uint32_t(c.buffer[3]) << 24;
        if (c.buffer.size() < 4 + size_t(length)) return;
        DaemonFrame f{c.number, std::vector<uint8_t>(c.buffer.begin() + 4, c.buffer.begin() + 4 + length)};
        c.buffer.erase(c.buffer.begin(), c.buffer.begin() + 4 + length);
        // A logon of the full size is answered at once, as the main program would.
        const bool logon = f.Type() == 1005 && f.payload.size() >= 404;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // The move empties f, which is why the logon test comes before it.
            m_frames.push_back(std::move(f));
            m_changed.notify_all();
        }
        // LogonReply takes m_lock itself, so calling it inside the block above would deadlock.
        if (logon) SendAll(c.fd, LogonReply());
    }
}

// Uses up one scripted result per logon and falls back to 0 when none is left. There are eight
// size pairs whatever the screen count says, with zeros for missing ones.
std::vector<uint8_t> FakePlayerDaemon::LogonReply() {
    std::lock_guard<std::mutex> hold(m_lock);
    int32_t result = 0;
    if (!m_results.empty()) {
        result = m_results.front();
        m_results.pop_front();
    }
    std::vector<uint8_t> body;
    Put16(body, 1);
    Put32(body, m_screenCount);
    for (size_t i = 0; i < 8; ++i) {
        const auto s = i < m_sizes.size() ? m_sizes[i] : std::pair<int32_t, int32_t>{0, 0};
        Put32(body, uint32_t(s.first));
        Put32(body, uint32_t(s.second));
    }
    Put32(body, uint32_t(result));
    std::vector<uint8_t> frame;
    // The length covers the type too: the body has 2 + 4 + 64 + 4 = 74 bytes, so the length is 76
    // and the whole frame 80.
    Put32(frame, uint32_t(body.size() + 2));
    Put16(frame, 1006);
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void FakePlayerDaemon::CloseConnections() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_closeAll = true;
    }
    Wake();
    std::unique_lock<std::mutex> hold(m_lock);
    // Both conditions count: m_closeAll turns false when the thread takes the order, but m_open
    // drops only at the end of that round. After 5 seconds the wait gives up without reporting it.
    m_changed.wait_for(hold, std::chrono::seconds(5), [&] { return !m_closeAll && m_open == 0; });
}

int FakePlayerDaemon::Connections() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_open;
}

void FakePlayerDaemon::ScriptLogonResults(std::deque<int32_t> results) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_results = std::move(results);
}

void FakePlayerDaemon::ScriptScreens(uint32_t count, const std::vector<std::pair<int32_t, int32_t>>& sizes) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_screenCount = count;
    m_sizes = sizes;
}

std::vector<DaemonFrame> FakePlayerDaemon::Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}

std::vector<DaemonFrame> FakePlayerDaemon::FramesOfType(uint16_t type) const {
    std::vector<DaemonFrame> out;
    // Frames() locks and returns a copy, so this method must not hold the lock itself.
    for (auto& f : Frames())
        if (f.Type() == type) out.push_back(f);
    return out;
}

// The condition runs with m_lock held, so it must not call methods that lock, such as Frames(). It
// is tested before waiting, so earlier frames count; false means the time ran out.
bool FakePlayerDaemon::WaitFor(const std::function<bool(const std::vector<DaemonFrame>&)>& done,
                               int ms) const {
    std::unique_lock<std::mutex> hold(m_lock);
    return m_changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return done(m_frames); });
}

bool FakePlayerDaemon::WaitForType(uint16_t type, size_t n, int ms) const {
    return WaitFor(
        [&](const std::vector<DaemonFrame>& frames) {
            size_t k = 0;
            for (auto& f : frames) k += f.Type() == type;
            return k >= n;
        },
        ms);
}

// Only queues the frame and returns; the server thread sends it later.
void FakePlayerDaemon::SendPayload(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> frame;
    Put32(frame, uint32_t(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_outbox.push_back(std::move(frame));
    }
    Wake();
}

void FakePlayerDaemon::SendTyped(uint16_t type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> payload;
    Put16(payload, type);
    payload.insert(payload.end(), body.begin(), body.end());
    SendPayload(payload);
}

// Sends UTF-16 units low byte first with a closing zero: "AB" gives the body 41 00 42 00 00 00.
void FakePlayerDaemon::SendNames(const std::u16string& text) {
    std::vector<uint8_t> body;
    for (char16_t c : text) Put16(body, uint16_t(c));
    Put16(body, 0);
    SendTyped(1031, body);
}

void FakePlayerDaemon::SendStatusRecord(const GUID& record, uint32_t value) {
    std::vector<uint8_t> body;
    Put16(body, 1);
    PutGuid(body, record);
    Put32(body, value);
    SendTyped(1011, body);
}

void FakePlayerDaemon::SendFileResult(int32_t result) {
    std::vector<uint8_t> body;
    // A negative result travels as two's complement: -1 becomes FF FF FF FF.
    Put32(body, uint32_t(result));
    SendTyped(1036, body);
}

void FakePlayerDaemon::SendBlockResult(int32_t result) {
    std::vector<uint8_t> body;
    Put32(body, uint32_t(result));
    SendTyped(1046, body);
}

void FakePlayerDaemon::SendDataBlock(int32_t first, const GUID& record, uint32_t value,
                                     const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> body;
    Put32(body, uint32_t(first));
    PutGuid(body, record);
    // The byte count precedes the value, unlike the parameter order.
    Put32(body, uint32_t(bytes.size()));
    Put32(body, value);
    body.insert(body.end(), bytes.begin(), bytes.end());
    SendTyped(1056, body);
}

void FakePlayerDaemon::SendPlayerValues(uint32_t first, uint32_t second) {
    std::vector<uint8_t> body;
    Put16(body, 1);
    Put32(body, first);
    Put32(body, second);
    SendTyped(1060, body);
}

}  // namespace ltsupport
