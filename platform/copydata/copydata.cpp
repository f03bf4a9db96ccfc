/*
 * Carries one request and one reply over each Unix stream connection: the sender connects, writes
 * header and block, then reads an int64. On the receiving side a notifier on the listening socket
 * leads to Accept and then to Read, which gathers the message over as many calls as it takes, runs
 * the handler and answers. The sending side is non-blocking too: when it must wait, it polls this
 * thread's endpoints along with its own socket. Both sides meet in t_endpoints, a per-thread list
 * kept by Open and Close, so an endpoint must be closed on the thread that opened it.
 */
#include "ltplatform/copydata/copydata.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lt::copydata {
namespace {

// Request: magic, operation, sender window, kind, flags (bit 0: a block is
// passed), block size, each u32 little-endian; then the block. Reply: the
// result as int64 little-endian.
constexpr uint32_t kMagic = 0x4443544Cu;  // "LTCD"
constexpr uint32_t kOpData = 1;
constexpr uint32_t kOpQuit = 2;
constexpr size_t kHeaderBytes = 24;
constexpr size_t kReplyBytes = 8;

// Lowest byte first, whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened to uint32_t before the shift; as a promoted int, a top byte of 0x80 or
    // more would not fit after the shift by 24.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Steady clock, so a change of the system time neither shortens nor stretches a deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool SocketAddress(const std::string& name, sockaddr_un* addr, HRESULT* status) {
    std::string folder;
    *status = RuntimeFolder(&folder);
    if (LT_FAILED(*status)) return false;
    // The folder already ends in '/', and a name with a '/' of its own is refused so that the
    // socket stays directly inside it. The size test uses >= because the terminating zero must fit
    // in sun_path as well.
    const std::string path = folder + name;
    if (name.empty() || name.find('/') != std::string::npos || path.size() >= sizeof(addr->sun_path)) {
        *status = E_INVALIDARG;
        return false;
    }
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The ids come from the kernel and not from the message, so a sender cannot choose them. On an
// accepted socket they are the connecting process's, on a connecting socket the listener's.
bool PeerOf(int fd, SPeer* peer) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    peer->pid = cred.pid;
    peer->uid = cred.uid;
    return true;
}

// Connects to the endpoint; -1 with errno when nobody listens.
int ConnectTo(const std::string& name, HRESULT* status) {
    // Callers return status as it is: E_ACCESSDENIED or E_INVALIDARG from the address step, E_FAIL
    // when the socket or the connection cannot be made.
    sockaddr_un addr;
    if (!SocketAddress(name, &addr, status)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *status = E_FAIL;
        return -1;
    }
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 && errno != EINPROGRESS) {
        close(fd);
        *status = E_FAIL;
        return -1;
    }
    *status = S_OK;
    return fd;
}

}  // namespace

// ---------------------------------------------------------------------------
// Endpoints

struct SConnection {
    int fd = -1;
    SPeer peer;
    // The part of the single message received so far; Read never lets it grow beyond the header
    // plus the announced block.
    std::vector<uint8_t> buffer;
    // Null until Accept finds the message still incomplete after its first Read.
    QSocketNotifier* notifier = nullptr;
};

struct CEndpoint::SImpl {
    std::string name;
    std::string path;
    // Negative means closed; IsOpen and Close go by this alone.
    int listenFd = -1;
    Handler handler;
    QSocketNotifier* listenNotifier = nullptr;
    // Keyed by descriptor. An entry lives from Accept until Drop, which Read calls before it runs
    // the handler.
    std::map<int, SConnection> connections;

    void Accept();
    void Read(int fd);
    void Drop(int fd);
};

// The endpoints open on this thread, served while it waits in Send.
thread_local std::vector<CEndpoint::SImpl*> t_endpoints;

// Takes a descriptor that poll reported to the method its notifier would have called, so messages
// are handled alike in the event loop and inside Send.
struct SEndpointAccess {
    static void Serve(CEndpoint::SImpl* impl, int fd) {
        if (fd == impl->listenFd)
            impl->Accept();
        else
            impl->Read(fd);
    }
};

void CEndpoint::SImpl::Accept() {
    // One activation may stand for several waiting connections, so accept until none is left.
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        SPeer peer;
        // A peer of another user is never heard.
        if (!PeerOf(fd, &peer) || peer.uid != geteuid()) {
            close(fd);
            continue;
        }
        SConnection& c = connections[fd];
        c.fd = fd;
        c.peer = peer;
        // A sender writes right after connecting: read at once, and wait for
        // the rest only when it is not all there.
        Read(fd);
        // The handler that Read ran may have closed or even destroyed this endpoint. Only the
        // pointer is compared here, before any member is touched again.
        if (std::find(t_endpoints.begin(), t_endpoints.end(), this) == t_endpoints.end()) return;
        auto it = connections.find(fd);
        // No entry is left when the message was complete. A notifier can exist already: Read
        // closes a quit's socket before its handler runs, so an Accept nested in that handler may
        // have been given the same number for a new connection.
        if (it != connections.end() && !it->second.notifier) {
            it->second.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            QObject::connect(it->second.notifier, &QSocketNotifier::activated, [this, fd] { Read(fd); });
        }
    }
}

// Forgets the connection but leaves the descriptor open: Read still needs it for the reply, and
// each caller closes it. The notifier is deleted later because it may be the one whose signal is
// being handled.
void CEndpoint::SImpl::Drop(int fd) {
    auto it = connections.find(fd);
    if (it == connections.end()) return;
    if (it->second.notifier) {
        it->second.notifier->setEnabled(false);
        it->second.notifier->deleteLater();
    }
    connections.erase(it);
}

void CEndpoint::SImpl::Read(int fd) {
    auto it = connections.find(fd);
    // WaitServing may pass a descriptor that a handler in the same round has already finished
    // with.
    if (it == connections.end()) return;
    SConnection& c = it->second;
    uint8_t chunk[65536];
    for (;;) {
        // First only the header is wanted, then the header plus the block size at offset 20: a
        // 3-byte block makes 24, then 27. As recv is never asked for more than is missing, the
        // magic and size are checked at exactly 24 bytes, before the size is used to read on.
        size_t want = kHeaderBytes;
        if (c.buffer.size() >= kHeaderBytes) want += GetU32(c.buffer.data() + 20);
        if (c.buffer.size() >= want) break;
        const ssize_t n = recv(fd, chunk, std::min(sizeof(chunk), want - c.buffer.size()), 0);
        // 0 means the peer hung up before its message was complete, as a liveness probe does; no
        // handler runs and no reply is sent.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Drop(fd);
            close(fd);
            return;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // more later
        }
        c.buffer.insert(c.buffer.end(), chunk, chunk + n);
        if (c.buffer.size() >= kHeaderBytes &&
            (GetU32(c.buffer.data()) != kMagic || GetU32(c.buffer.data() + 20) > kMaxBlockBytes)) {
            Drop(fd);
            close(fd);
            return;
        }
    }
    // Complete: take the message out first, as the handler may reenter.
    std::vector<uint8_t> message = std::move(c.buffer);
    // Copied because Drop erases the entry that c refers to.
    const SPeer peer = c.peer;
    Drop(fd);

    SIncoming in;
    in.peer = peer;
    const uint32_t op = GetU32(message.data() + 4);
    in.wParam = GetU32(message.data() + 8);
    in.kind = GetU32(message.data() + 12);
    in.hasBlock = (GetU32(message.data() + 16) & 1u) != 0;
    in.size = GetU32(message.data() + 20);
    // An empty block gives a null pointer too, so a handler must tell it from no block by
    // hasBlock.
    in.data = in.size ? message.data() + kHeaderBytes : nullptr;
    in.quit = op == kOpQuit;
    int64_t result = 0;
    if (op == kOpQuit) {
        // The quit is posted: the sender waits only for the hand-over.
        uint8_t reply[kReplyBytes] = {};
        (void)send(fd, reply, sizeof(reply), MSG_NOSIGNAL);
        close(fd);
        if (handler) handler(in);
        return;
    }
    // Without a handler, or for an unknown operation, the sender gets 0. The descriptor stays open
    // while the handler runs, so its number cannot pass to another connection before the reply is
    // sent.
    if (op == kOpData && handler) result = handler(in);
    uint8_t reply[kReplyBytes];
    // Shifted as unsigned, so negative results travel in two's complement: -1 is sent as eight FF
    // bytes.
    for (int i = 0; i < 8; ++i) reply[i] = uint8_t(uint64_t(result) >> (8 * i));
    (void)send(fd, reply, sizeof(reply), MSG_NOSIGNAL);
    close(fd);
}

CEndpoint::CEndpoint() : m_impl(std::make_unique<SImpl>()) {}

CEndpoint::~CEndpoint() {
    Close();
}

HRESULT CEndpoint::Open(const std::string& name, Handler handler) {
    // An object holds one endpoint at a time: the old one is gone even if opening the new one
    // fails.
    Close();
    sockaddr_un addr;
    HRESULT status;
    if (!SocketAddress(name, &addr, &status)) return status;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return E_FAIL;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // A socket file left by a process that ended is replaced; one with a
        // listener behind it is not.
        if (errno != EADDRINUSE || IsLive(name)) {
            close(fd);
            return E_FAIL;
        }
        unlink(addr.sun_path);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            close(fd);
            return E_FAIL;
        }
    }
    // A hung owner's pending connections queue up here (the liveness probes
    // among them) until it is killed.
    if (listen(fd, SOMAXCONN) != 0) {
        close(fd);
        unlink(addr.sun_path);
        return E_FAIL;
    }
    m_impl->name = name;
    m_impl->path = addr.sun_path;
    m_impl->listenFd = fd;
    // The handler is in place before the notifier exists, so the first connection already finds
    // it.
    m_impl->handler = std::move(handler);
    m_impl->listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    SImpl* impl = m_impl.get();
    QObject::connect(m_impl->listenNotifier, &QSocketNotifier::activated, [impl] { impl->Accept(); });
    t_endpoints.push_back(impl);
    return S_OK;
}

HRESULT CEndpoint::OpenWindow(uint32_t* handle, Handler handler) {
    if (!handle) return E_POINTER;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 64; ++attempt) {
        // The low bit is forced on, which rules out 0: a draw of 0x12 becomes 0x13.
        const uint32_t candidate = random() | 1u;
        const std::string name = WindowEndpointName(candidate);
        if (IsLive(name)) continue;
        // The handler is passed as a copy, so a further attempt still has it.
        const HRESULT hr = Open(name, handler);
        if (hr == S_OK) {
            *handle = candidate;
            return S_OK;
        }
        // E_FAIL may only mean that another process took the name after the probe, so a new handle
        // is tried. Other statuses concern the folder or the path length, which no other handle
        // would change.
        if (hr != E_FAIL) return hr;
    }
    return E_FAIL;
}

void CEndpoint::Close() {
    SImpl* impl = m_impl.get();
    if (impl->listenFd < 0) return;
    // Leaves the list first: Accept and WaitServing look here to learn whether an endpoint may
    // still be used after a handler ran.
    t_endpoints.erase(std::remove(t_endpoints.begin(), t_endpoints.end(), impl), t_endpoints.end());
    // Close may run from a handler that one of these notifiers emitted.
    impl->listenNotifier->setEnabled(false);
    impl->listenNotifier->deleteLater();
    impl->listenNotifier = nullptr;
    for (auto& [fd, c] : impl->connections) {
        if (c.notifier) {
            c.notifier->setEnabled(false);
            c.notifier->deleteLater();
        }
        close(fd);
    }
    impl->connections.clear();
    // Nobody else can have bound the name while we listened on it.
    unlink(impl->path.c_str());
    // Closed after the unlink: the other way round, another process could find the name dead and
    // bind it in between, and the unlink would remove the new owner's file.
    close(impl->listenFd);
    impl->listenFd = -1;
    impl->handler = nullptr;
}

bool CEndpoint::IsOpen() const {
    return m_impl->listenFd >= 0;
}

const std::string& CEndpoint::Name() const {
    return m_impl->name;
}

// ---------------------------------------------------------------------------
// Sending

namespace {

// Waits until fd is ready for events or the deadline passes, serving this
// thread's endpoints meanwhile. False on time-out or a failed poll.
bool WaitServing(int fd, short events, int64_t deadline) {
    for (;;) {
        const int64_t left = deadline - NowMs();
        if (left <= 0) return false;
        // Rebuilt each round, since handlers may open or close endpoints and connections. fds[0]
        // is the caller's socket, and fds[i] belongs to owners[i - 1].
        std::vector<pollfd> fds{{fd, events, 0}};
        std::vector<std::pair<CEndpoint::SImpl*, int>> owners;
        for (CEndpoint::SImpl* impl : t_endpoints) {
            fds.push_back({impl->listenFd, POLLIN, 0});
            owners.emplace_back(impl, impl->listenFd);
            for (const auto& entry : impl->connections) {
                fds.push_back({entry.first, POLLIN, 0});
                owners.emplace_back(impl, entry.first);
            }
        }
        // Slices of at most a second also keep the value within int; a timeoutMs near its 32-bit
        // maximum would not fit.
        const int n = poll(fds.data(), fds.size(), int(std::min<int64_t>(left, 1000)));
        if (n < 0 && errno != EINTR) return false;
        if (n <= 0) continue;
        // An error or hang-up counts as ready too; the caller's next send or recv then reports it.
        // Endpoints that are ready as well keep their data for the next wait or the event loop.
        if (fds[0].revents) return true;
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            CEndpoint::SImpl* impl = owners[i - 1].first;
            // A handler served earlier in this round may have closed it.
            if (std::find(t_endpoints.begin(), t_endpoints.end(), impl) == t_endpoints.end()) continue;
            SEndpointAccess::Serve(impl, owners[i - 1].second);
        }
    }
}

HRESULT Exchange(const std::string& endpoint, uint32_t op, uint32_t wParam, uint32_t kind, const void* data,
                 uint32_t size, bool hasBlock, int64_t* result, uint32_t timeoutMs) {
    if (size > kMaxBlockBytes || (size && !data)) return E_INVALIDARG;
    HRESULT status;
    const int fd = ConnectTo(endpoint, &status);
    if (fd < 0) return status;
    // One deadline covers sending and waiting for the reply: of 5000 ms, 3000 spent on sending
    // leave 2000 for the answer.
    const int64_t deadline = NowMs() + timeoutMs;
    std::vector<uint8_t> message(kHeaderBytes + size);
    PutU32(message.data(), kMagic);
    PutU32(message.data() + 4, op);
    PutU32(message.data() + 8, wParam);
    PutU32(message.data() + 12, kind);
    PutU32(message.data() + 16, hasBlock ? 1u : 0u);
    PutU32(message.data() + 20, size);
    if (size) std::memcpy(message.data() + kHeaderBytes, data, size);
    size_t sent = 0;
    while (sent < message.size()) {
        // MSG_NOSIGNAL turns a hung-up peer into an error here; a SIGPIPE would by default end the
        // process.
        const ssize_t n = send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!WaitServing(fd, POLLOUT, deadline)) {
                close(fd);
                return E_ABORT;
            }
        } else {
            close(fd);
            return E_ABORT;
        }
    }
    uint8_t reply[kReplyBytes];
    size_t got = 0;
    while (got < sizeof(reply)) {
        const ssize_t n = recv(fd, reply + got, sizeof(reply) - got, 0);
        if (n > 0) {
            got += size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!WaitServing(fd, POLLIN, deadline)) {
                close(fd);
                return E_ABORT;
            }
        } else {
            // The receiver closed without a full reply, for instance because it refused this user
            // or the header.
            close(fd);
            return E_ABORT;
        }
    }
    close(fd);
    if (result) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(reply[i]) << (8 * i);
        *result = int64_t(v);
    }
    return S_OK;
}

}  // namespace

HRESULT Send(const std::string& endpoint, uint32_t wParam, uint32_t kind, const void* data, uint32_t size,
             bool hasBlock, int64_t* result, uint32_t timeoutMs) {
    // An empty block is allowed, but bytes without a block contradict each other.
    if (!hasBlock && size) return E_INVALIDARG;
    return Exchange(endpoint, kOpData, wParam, kind, data, size, hasBlock, result, timeoutMs);
}

HRESULT SendQuit(const std::string& endpoint, uint32_t timeoutMs) {
    return Exchange(endpoint, kOpQuit, 0, 0, nullptr, 0, false, nullptr, timeoutMs);
}

// Connecting is the whole probe, nothing is sent. The kernel completes the connection from the
// listen queue, so the owner need not be responding; it later reads an end of stream and drops it.
bool IsLive(const std::string& endpoint, SPeer* owner) {
    HRESULT status;
    const int fd = ConnectTo(endpoint, &status);
    if (fd < 0) return false;
    SPeer peer;
    const bool known = PeerOf(fd, &peer);
    close(fd);
    if (owner) *owner = peer;
    return known;
}

// ---------------------------------------------------------------------------
// Folder and processes

HRESULT RuntimeFolder(std::string* folder) {
    if (!folder) return E_POINTER;
    std::string base;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        base = std::string(runtime) + "/lumentide";
    else
        base = "/tmp/lumentide-" + std::to_string(geteuid());
    // An existing folder is fine at this point; it must pass the same checks below as a new one.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return E_FAIL;
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link shows up as a link and fails the folder
    // test.
    if (lstat(base.c_str(), &st) != 0) return E_FAIL;
    // Ours alone: a folder (no link to elsewhere), owned by us, closed to all others.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) return E_ACCESSDENIED;
    *folder = base + "/";
    return S_OK;
}

QString TextFromBlock(const uint8_t* data, uint32_t size) {
    QString text;
    if (!data) return text;
    for (uint32_t i = 0; i < size / 2; ++i) {
        // Put together from bytes, so the block needs no alignment: 41 00 gives 'A'. An odd last
        // byte is ignored, as size 5 yields two characters.
        const char16_t c = char16_t(data[2 * i] | data[2 * i + 1] << 8);
        if (c == 0) break;
        text.append(QChar(c));
    }
    return text;
}

std::string WindowEndpointName(uint32_t handle) {
    // Four characters, eight digits and the zero take 13 bytes; 0x1F gives "wnd-0000001f".
    char name[16];
    std::snprintf(name, sizeof(name), "wnd-%08x", handle);
    return name;
}

std::string ExecutableOf(int32_t pid) {
    if (pid <= 0) return {};
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/%d/exe", pid);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof(target) - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length comes from its result.
    return std::string(target, size_t(n));
}

}  // namespace lt::copydata
