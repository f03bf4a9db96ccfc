#include "P2PServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <vector>

#include "walllink/BaseSocket.h"
#include "walllink/PlayerProtocol.h"

namespace {

class CP2PServer;
using PeerState = IP2PServer::PeerState;

// Descriptors kept free at accept time: a connection thread's event loop and
// the daemon's own files must still be made.
constexpr int kDescriptorHeadroom = 32;
// Answers handed to the socket at once; the rest wait in the connection's queue.
constexpr int64_t kSocketBacklog = 1024 * 1024;
// A logon in flight may take this many logon time-outs (the slowed ones wait up to 30 s).
constexpr int kPendingLogonFactor = 6;
// What one queued answer costs beyond its bytes.
constexpr int64_t kQueuedItemCost = 64;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class CThrdServer : public QThread {
public:
    CThrdServer(CP2PServer* server, uint32_t peer, int fd, uint32_t address, const QString& folder,
                const FileReceiverFactory& receivers, const SConnectionLimits& limits)
        : m_server(server),
          m_peer(peer),
          m_fd(fd),
          m_address(address),
          m_folder(folder),
          m_receivers(receivers),
          m_limits(limits) {
        m_context.moveToThread(this);
    }
    ~CThrdServer() override {
        if (m_fd >= 0) ::close(m_fd);
    }
    void Queue(std::vector<uint8_t> payload) {
        const int64_t cost = int64_t(payload.size()) + kQueuedItemCost;
        bool first;
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // A peer that does not read its answers is not kept.
            if (m_queuedCost + cost > m_limits.maxUnsentBytes) {
                m_queue.clear();
                m_queuedCost = 0;
                QMetaObject::invokeMethod(
                    &m_context, [this] { CloseConnection(); }, Qt::QueuedConnection);
                return;
            }
            first = m_queue.empty();
            m_queuedCost += cost;
            m_queue.push_back(std::move(payload));
        }
        if (first)
            QMetaObject::invokeMethod(
                &m_context, [this] { Drain(); }, Qt::QueuedConnection);
    }
    bool QueueEmpty() {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        return m_queue.empty();
    }
    uint32_t Address() const { return m_address; }
    uint32_t Peer() const { return m_peer; }
    PeerState State() const { return m_state.load(); }
    // Any thread.
    void SetState(PeerState state) {
        // The time first: a check that sees the new state sees when it began.
        m_since = NowMs();
        m_state = state;
        QMetaObject::invokeMethod(
            &m_context, [this, state] { ApplyState(state); }, Qt::QueuedConnection);
    }
    void After(int ms, std::function<void()> call) {
        QMetaObject::invokeMethod(
            &m_context,
            [this, ms, call = std::move(call)] { QTimer::singleShot(std::max(ms, 0), &m_context, call); },
            Qt::QueuedConnection);
    }

protected:
    void run() override;

private:
    class CServerSocket : public CBaseSocket {
    public:
        explicit CServerSocket(CThrdServer* owner) : m_owner(owner) {}
        void OnMessage(const uint8_t* payload, int32_t length) override {
            m_owner->Received(payload, length);
        }

        // Every way the connection ends (the peer's close, a reset, a send
        // error, a time-out) comes through here.
        void Close() override {
            if (!IsOpen()) return;
            CBaseSocket::Close();
            m_owner->Closed();
        }

    protected:
        void OnSend(int error) override {
            CBaseSocket::OnSend(error);
            if (IsOpen()) m_owner->Drain();
        }

    private:
        CThrdServer* m_owner;
    };

    // Hands queued answers to the socket while it keeps up; its send-ready
    // notification asks for more.
    void Drain() {
        while (m_socket && m_socket->IsOpen() && m_socket->UnsentCount() < kSocketBacklog) {
            std::vector<uint8_t> item;
            {
                std::lock_guard<std::mutex> lock(m_queueMutex);
                if (m_queue.empty()) return;
                item = std::move(m_queue.front());
                m_queue.pop_front();
                m_queuedCost -= int64_t(item.size()) + kQueuedItemCost;
            }
            m_socket->SendFrame(item.data(), int32_t(item.size()));
        }
    }
    void ApplyState(PeerState state) {
        if (!m_socket) return;
        m_socket->SetFrameLimit(state == PeerState::Admitted ? CBaseSocket::kMaxFrameLength
                                                             : m_limits.frameLimitBeforeLogon);
    }
    // The time-outs: a connection waiting for its logon too long, or an
    // admitted one that went quiet.
    void Check() {
        const int64_t now = NowMs();
        switch (m_state.load()) {
            case PeerState::Waiting:
                if (now - m_since >= m_limits.logonTimeoutMs) CloseConnection();
                break;
            case PeerState::Admitted:
                if (now - std::max(m_since.load(), m_lastReceived) >= m_limits.idleTimeoutMs &&
                    !PeerAnswers())
                    CloseConnection();
                break;
            case PeerState::LogonPending:
                // A logon no one answers (no main program) does not hold the connection for ever.
                if (now - m_since >= int64_t(m_limits.logonTimeoutMs) * kPendingLogonFactor)
                    CloseConnection();
                break;
        }
    }
    void CloseConnection() {
        if (m_socket) m_socket->Close();
    }
    // A controller sends nothing while it has nothing to ask: its system's
    // answers to the keep-alive probes tell a quiet peer from a vanished one.
    void KeepAlive() {
        const int fd = m_socket->Handle();
        const int on = 1, idle = std::max(1, m_limits.idleTimeoutMs / 4000),
                  interval = std::max(1, m_limits.idleTimeoutMs / 8000), count = 3;
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    }
    bool PeerAnswers() const {
        tcp_info info{};
        socklen_t length = sizeof info;
        return m_socket && ::getsockopt(m_socket->Handle(), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
               int64_t(info.tcpi_last_ack_recv) < m_limits.idleTimeoutMs;
    }
    void Received(const uint8_t* payload, int32_t length);
    void Closed();

    CP2PServer* m_server;
    const uint32_t m_peer;
    int m_fd;
    const uint32_t m_address;
    const QString m_folder;
    FileReceiverFactory m_receivers;
    const SConnectionLimits m_limits;
    QObject m_context;  // lives on this thread: sends are made here
    std::unique_ptr<CServerSocket> m_socket;
    std::unique_ptr<IFileReceiver> m_receiver;
    std::mutex m_queueMutex;
    std::deque<std::vector<uint8_t>> m_queue;
    int64_t m_queuedCost = 0;
    std::atomic<PeerState> m_state{PeerState::Waiting};
    std::atomic<int64_t> m_since{0};  // the last change of state
    int64_t m_lastReceived = 0;       // the last payload (this thread)
    bool m_closed = false;
};

class CThrdListen : public QThread {
public:
    CThrdListen(CP2PServer* server, uint16_t port, int backlog)
        : m_server(server), m_port(port), m_backlog(backlog) {}
    // Settled once the socket listens or could not be made.
    std::future<void> Ready() { return m_ready.get_future(); }

protected:
    void run() override;

private:
    CP2PServer* m_server;
    uint16_t m_port;
    int m_backlog;
    std::promise<void> m_ready;
};

class CP2PServer : public IP2PServer {
public:
    CP2PServer(FileReceiverFactory receivers, const SConnectionLimits& limits)
        : m_receivers(std::move(receivers)), m_limits(limits) {}

    HRESULT SetReceiveFolder(const QString& folder) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folder = folder;
        return S_OK;
    }
    HRESULT Advise(IP2PServerNotify* sink) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sink = sink;
        return S_OK;
    }
    HRESULT Release() override {
        Stop();
        std::vector<std::unique_ptr<CThrdServer>> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& [peer, t] : m_threads) threads.push_back(std::move(t));
            m_threads.clear();
            for (auto& t : m_ended) threads.push_back(std::move(t));
            m_ended.clear();
            m_sink = nullptr;
        }
        for (auto& t : threads) {
            t->quit();
            t->wait();
        }
        delete this;
        return S_OK;
    }
    HRESULT Start(uint16_t port) override {
        Stop();
        m_port = port;
        m_listen = std::make_unique<CThrdListen>(this, port, m_limits.listenBacklog);
        std::future<void> ready = m_listen->Ready();
        m_listen->start();
        // A controller may dial as soon as Start returns.
        ready.wait();
        return S_OK;
    }
    HRESULT Stop() override {
        if (m_listen) {
            m_listen->quit();
            m_listen->wait();
            m_listen.reset();
        }
        return S_OK;
    }
    HRESULT ClosePeer(uint32_t peer) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        if (it == m_threads.end()) return S_OK;
        it->second->quit();
        m_ended.push_back(std::move(it->second));
        m_threads.erase(it);
        return S_OK;
    }
    HRESULT Send(uint32_t peer, int32_t length, const void* payload, int32_t) override {
        if (length < 0 || (length > 0 && !payload)) return E_FAIL;
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        if (it == m_threads.end()) return E_FAIL;
        const auto* p = static_cast<const uint8_t*>(payload);
        it->second->Queue(std::vector<uint8_t>(p, p + length));
        return S_OK;
    }
    uint32_t RemoteAddress(uint32_t peer) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        return it == m_threads.end() ? 0 : it->second->Address();
    }
    HRESULT SetPeerState(uint32_t peer, PeerState state) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        if (it == m_threads.end()) return E_FAIL;
        it->second->SetState(state);
        return S_OK;
    }
    HRESULT After(uint32_t peer, int ms, std::function<void()> call) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        if (it == m_threads.end()) return E_FAIL;
        it->second->After(ms, std::move(call));
        return S_OK;
    }

    // Listen thread: a new connection; false when it is refused (the caller closes it).
    bool Accepted(int fd, uint32_t address) {
        IP2PServerNotify* sink;
        uint32_t peer;
        CThrdServer* thread;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ReapEnded();
            if (int(m_threads.size()) >= m_limits.maxConnections) return false;
            const auto waiting = std::count_if(m_threads.begin(), m_threads.end(), [&](const auto& t) {
                return t.second->Address() == address && t.second->State() != PeerState::Admitted;
            });
            if (waiting >= m_limits.maxWaitingPerAddress) return false;
            peer = m_nextPeer++;
            auto t = std::make_unique<CThrdServer>(this, peer, fd, address, m_folder, m_receivers, m_limits);
            thread = t.get();
            m_threads[peer] = std::move(t);
            sink = m_sink;
        }
        // The sink hears of the connection before its first payload.
        if (sink) sink->OnP2PNotify(peer, IP2PServerNotify::kConnected, 0, nullptr);
        thread->start();
        return true;
    }
    const SConnectionLimits& Limits() const { return m_limits; }
    IP2PServerNotify* Sink() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sink;
    }
    // Connection thread: its connection closed; the thread ends.
    void Ended(uint32_t peer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_threads.find(peer);
        if (it == m_threads.end()) return;
        it->second->quit();
        m_ended.push_back(std::move(it->second));
        m_threads.erase(it);
    }

private:
    ~CP2PServer() override = default;
    // Under m_mutex: frees threads that have finished.
    void ReapEnded() {
        for (auto it = m_ended.begin(); it != m_ended.end();) {
            if ((*it)->isFinished()) {
                (*it)->wait();
                it = m_ended.erase(it);
            } else {
                ++it;
            }
        }
    }

    FileReceiverFactory m_receivers;
    const SConnectionLimits m_limits;
    mutable std::mutex m_mutex;
    QString m_folder;
    uint16_t m_port = 0;
    IP2PServerNotify* m_sink = nullptr;
    std::unique_ptr<CThrdListen> m_listen;
    std::map<uint32_t, std::unique_ptr<CThrdServer>> m_threads;
    std::vector<std::unique_ptr<CThrdServer>> m_ended;  // quit, joined on release or reaped
    uint32_t m_nextPeer = 1;
};

void CThrdServer::run() {
    m_socket = std::make_unique<CServerSocket>(this);
    if (LT_FAILED(m_socket->Attach(m_fd))) {
        ::close(m_fd);
        m_fd = -1;
        Closed();
    } else {
        m_fd = -1;
        m_lastReceived = NowMs();
        m_since = m_lastReceived;
        ApplyState(m_state.load());
        m_socket->SetFrameDeadline(m_limits.frameTimeoutMs);
        KeepAlive();
        if (m_receivers) {
            SFileReceiverContext context;
            context.receiveFolder = m_folder;
            context.peer = m_peer;
            context.remoteAddress = m_address;
            context.send = [this](uint16_t type, const void* body, int32_t length) {
                // The receiver answers on this connection's thread: straight to
                // the socket while nothing waits before it and the peer reads,
                // else through the bounded queue.
                if (QThread::currentThread() == this && m_socket && m_socket->IsOpen() &&
                    m_socket->UnsentCount() < kSocketBacklog && QueueEmpty()) {
                    m_socket->SendTyped(type, body, length);
                    return;
                }
                Queue(walllink::WritePayload(type, static_cast<const uint8_t*>(body),
                                             size_t(std::max(length, 0))));
            };
            context.admitted = [this] {
                if (m_state.load() == PeerState::Admitted) return;
                m_since = NowMs();
                m_state = PeerState::Admitted;
                ApplyState(PeerState::Admitted);
            };
            m_receiver = m_receivers(context);
        }
        QTimer check;
        const int shortest = std::min(m_limits.logonTimeoutMs, m_limits.idleTimeoutMs);
        QObject::connect(&check, &QTimer::timeout, &m_context, [this] { Check(); });
        check.start(std::clamp(shortest / 8, 1, 250));
        if (!m_closed) exec();
    }
    if (m_receiver) m_receiver->OnConnectionClosed();
    m_receiver.reset();
    m_socket.reset();
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.clear();
    m_queuedCost = 0;
}

void CThrdServer::Received(const uint8_t* payload, int32_t length) {
    m_lastReceived = NowMs();
    if (m_receiver && m_receiver->OnFileMessage(payload, length)) return;
    if (IP2PServerNotify* sink = m_server->Sink())
        sink->OnP2PNotify(m_peer, IP2PServerNotify::kReceived, length, payload);
}

void CThrdServer::Closed() {
    if (m_closed) return;
    m_closed = true;
    if (m_receiver) m_receiver->OnConnectionClosed();
    if (IP2PServerNotify* sink = m_server->Sink())
        sink->OnP2PNotify(m_peer, IP2PServerNotify::kClosed, 0, nullptr);
    m_server->Ended(m_peer);
    quit();
}

void CThrdListen::run() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_ready.set_value();
        return;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(m_port);
    // A port that cannot be bound leaves the thread idle until it is stopped.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, m_backlog) != 0) {
        m_ready.set_value();
        exec();
        ::close(fd);
        return;
    }
    m_ready.set_value();
    rlimit files{};
    const rlim_t limit = ::getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
    QSocketNotifier notifier(fd, QSocketNotifier::Read);
    QTimer resume;
    resume.setSingleShot(true);
    QObject::connect(&resume, &QTimer::timeout, &notifier, [&notifier] { notifier.setEnabled(true); });
    QObject::connect(&notifier, &QSocketNotifier::activated, [this, fd, limit, &notifier, &resume] {
        const int on = 1;
        for (;;) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const int c = ::accept4(fd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
            if (c < 0) {
                // Out of descriptors or memory: the pending connection stays in
                // the backlog; listening resumes after a pause instead of spinning.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    notifier.setEnabled(false);
                    resume.start(100);
                }
                return;
            }
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Refused: past the cap, or too near the descriptor limit.
            if (rlim_t(c) + kDescriptorHeadroom >= limit ||
                !m_server->Accepted(c, ntohl(from.sin_addr.s_addr)))
                ::close(c);
        }
    });
    exec();
    ::close(fd);
}

}  // namespace

IP2PServer* CreateP2PServer(FileReceiverFactory receivers, SConnectionLimits limits) {
    return new CP2PServer(std::move(receivers), limits);
}
