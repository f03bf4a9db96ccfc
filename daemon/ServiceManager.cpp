#include "ServiceManager.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "FileReceiver.h"
#include "MainFrame.h"
#include "walllink/BaseSocket.h"
#include "walllink/PlayerProtocol.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/ModuleFolder.h"

using namespace walllink;
namespace blocks = lt::daemon;

namespace {

SRemoteDesktopServer g_desktop;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// An address's failures are forgotten after this long without an attempt.
constexpr int64_t kForgetFailuresMs = 15 * 60 * 1000;
// Addresses remembered at most; beyond it the forgotten ones are dropped.
constexpr size_t kThrottledAddresses = 4096;

}  // namespace

SDaemonLimits DaemonLimitsFromText(const QString& text, SDaemonLimits limits) {
    SConnectionLimits& c = limits.connections;
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const QString name = item.section('=', 0, 0).trimmed();
        bool ok = false;
        const qlonglong v = item.section('=', 1).trimmed().toLongLong(&ok);
        if (!ok || v <= 0 || v > 0x7FFFFFFF) continue;
        const int i = int(v);
        if (name == "connections")
            c.maxConnections = i;
        else if (name == "waiting_per_address")
            c.maxWaitingPerAddress = i;
        else if (name == "logon_timeout_ms")
            c.logonTimeoutMs = i;
        else if (name == "idle_timeout_ms")
            c.idleTimeoutMs = i;
        else if (name == "frame_timeout_ms")
            c.frameTimeoutMs = i;
        else if (name == "frame_limit_before_logon")
            c.frameLimitBeforeLogon = i;
        else if (name == "backlog")
            c.listenBacklog = i;
        else if (name == "unsent_bytes")
            c.maxUnsentBytes = v;
        else if (name == "commands")
            limits.commandQueue = size_t(v);
        else if (name == "desktop_bytes")
            limits.desktopBytes = size_t(v);
        else if (name == "free_logons")
            limits.freeLogons = i;
        else if (name == "logon_step_ms")
            limits.logonStepMs = i;
        else if (name == "logon_cap_ms")
            limits.logonCapMs = i;
    }
    return limits;
}

int CLogonThrottle::Attempt(uint32_t address, int64_t nowMs) {
    if (m_entries.size() >= kThrottledAddresses)
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = nowMs - it->second.last > kForgetFailuresMs ? m_entries.erase(it) : std::next(it);
    SEntry& e = m_entries[address];
    if (nowMs - e.last > kForgetFailuresMs) e.attempts = 0;
    e.last = nowMs;
    const int before = e.attempts++;
    if (before < m_free) return 0;
    return int(std::min<int64_t>(int64_t(before - m_free + 1) * m_step, m_cap));
}

void CLogonThrottle::Succeeded(uint32_t address) {
    m_entries.erase(address);
}

SRemoteDesktopServer SetRemoteDesktopServer(SRemoteDesktopServer server) {
    const SRemoteDesktopServer previous = g_desktop;
    g_desktop = server;
    return previous;
}

void CServiceManager::SDataEvent::Set() {
    std::lock_guard<std::mutex> lock(mutex);
    signalled = true;
    cv.notify_all();
}
void CServiceManager::SDataEvent::Reset() {
    std::lock_guard<std::mutex> lock(mutex);
    signalled = false;
}
void CServiceManager::SDataEvent::Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [this] { return signalled; });
}

CServiceManager::CServiceManager(CCmdTransceiver* queue, IFrameRelay* relay, SDaemonLimits limits)
    : m_queue(queue),
      m_relay(relay),
      m_limits(limits),
      m_throttle(limits.freeLogons, limits.logonStepMs, limits.logonCapMs) {
    if (m_queue) m_queue->SetLimit(m_limits.commandQueue);
}

CServiceManager::~CServiceManager() {
    StopFtpService();
    StopRemoteService();
}

HRESULT CServiceManager::StartRemoteService(const SLiveServiceSettings& settings) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_created = true;
    m_port = uint16_t(settings.port);
    m_receiveFolder = settings.receiveFolder;
    m_vncPassword = settings.vncPassword;
    if (g_desktop.password) g_desktop.password(m_vncPassword);
    if (m_server) {
        m_server->SetReceiveFolder(m_receiveFolder);
        return S_FALSE;
    }
    m_server = lt::ComPtr<IP2PServer>::Adopt(CreateP2PServer(
        [this](const SFileReceiverContext& context) -> std::unique_ptr<IFileReceiver> {
            return std::make_unique<CFileReceiver>(
                context, [this](uint32_t peer) { return MayTransfer(peer); }, GetModuleFolder());
        },
        m_limits.connections));
    m_server->SetReceiveFolder(m_receiveFolder);
    const HRESULT hr = m_server->Start(m_port);
    if (LT_FAILED(hr)) {
        m_server = nullptr;  // nothing listens yet: no thread to join under the lock
        return hr;
    }
    m_server->Advise(this);
    if (g_desktop.create) g_desktop.create(this);
    return hr;
}

HRESULT CServiceManager::StopRemoteService() {
    lt::ComPtr<IP2PServer> server;
    std::list<std::unique_ptr<SP2PLiveClient>> gone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_server) return S_FALSE;
        m_sink = nullptr;
        server = std::move(m_server);
        // A waiting read wakes, finds no server and returns E_FAIL.
        for (auto& c : m_controllers) c->event->Set();
        gone.swap(m_controllers);
    }
    // Without the lock: the server joins its threads, which read and write here.
    {
        std::lock_guard<std::mutex> serial(m_sinkSerial);
        if (g_desktop.destroy) g_desktop.destroy();
    }
    // Joined without the lock: a connection thread may be waiting for it.
    server->Stop();
    server = nullptr;
    return S_OK;
}

HRESULT CServiceManager::StartFtpService(const SFtpPollSettings& settings) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_created = true;
    m_ftp = settings;
    if (m_ftpDaemon) return S_FALSE;
    m_ftpDaemon = std::make_unique<CFtpDaemon>(settings, m_queue, m_relay);
    return S_OK;
}

void CServiceManager::StopFtpService() {
    std::unique_ptr<CFtpDaemon> gone;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        gone = std::move(m_ftpDaemon);
    }
    // Joined without the lock: the pollers never take it, but waiting under it
    // would stall every connection thread until the requests in flight end.
    gone.reset();
}

bool CServiceManager::ServiceManagerExists() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_created;
}

bool CServiceManager::ProtocolServerExists() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return bool(m_server);
}

bool CServiceManager::AnyControllerLoggedOn() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return std::any_of(m_controllers.begin(), m_controllers.end(), [](const auto& c) { return c->loggedOn; });
}

bool CServiceManager::LoggedOnFrom(uint32_t address) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_server && std::any_of(m_controllers.begin(), m_controllers.end(),
                                   [&](const auto& c) { return c->loggedOn && c->address == address; });
}

bool CServiceManager::MayTransfer(uint32_t peer) const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const SP2PLiveClient* c = FindPeer(peer);
    if (!m_server || !c) return false;
    if (c->loggedOn) return true;
    return !c->spoke && LoggedOnFrom(c->address);
}

QString CServiceManager::ReceiveFolder() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_receiveFolder;
}

size_t CServiceManager::ControllerCount() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_controllers.size();
}

uint16_t CServiceManager::Port() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_port;
}

CServiceManager::SP2PLiveClient* CServiceManager::FindPeer(uint32_t peer) {
    return const_cast<SP2PLiveClient*>(std::as_const(*this).FindPeer(peer));
}

const CServiceManager::SP2PLiveClient* CServiceManager::FindPeer(uint32_t peer) const {
    for (auto& c : m_controllers)
        if (c->peer == peer) return c.get();
    return nullptr;
}

CServiceManager::SP2PLiveClient* CServiceManager::FindController(const GUID& controller) {
    // The logged-on session first: an unanswered newer logon does not take its replies.
    SP2PLiveClient* any = nullptr;
    for (auto& c : m_controllers) {
        if (!(c->controller == controller)) continue;
        if (c->loggedOn) return c.get();
        if (!any) any = c.get();
    }
    return any;
}

HRESULT CServiceManager::OnP2PNotify(uint32_t peer, int32_t code, int32_t length, const uint8_t* payload) {
    SinkCalls calls;
    HRESULT hr = E_FAIL;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_server) return E_FAIL;
        hr = Notified(peer, code, length, payload, calls);
    }
    return RunSinkCalls(calls, hr);
}

HRESULT CServiceManager::RunSinkCalls(const SinkCalls& calls, HRESULT result) {
    if (calls.empty()) return result;
    std::lock_guard<std::mutex> serial(m_sinkSerial);
    for (const SSinkCall& call : calls) {
        {
            // Stopped meanwhile: the server is gone or going.
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            if (m_sink != call.sink) {
                if (call.open) result = S_FALSE;
                continue;
            }
        }
        if (call.open)
            result = call.sink->SessionOpen(call.controller);
        else
            call.sink->SessionClosed(call.controller);
    }
    return result;
}

HRESULT CServiceManager::Notified(uint32_t peer, int32_t code, int32_t length, const uint8_t* payload,
                                  SinkCalls& calls) {
    switch (code) {
        case kConnected: {
            if (FindPeer(peer)) return S_FALSE;
            auto c = std::make_unique<SP2PLiveClient>();
            c->peer = peer;
            c->address = m_server->RemoteAddress(peer);
            m_controllers.push_back(std::move(c));
            return S_OK;
        }
        case kClosed:
            if (!FindPeer(peer)) return S_FALSE;
            Forget(peer, calls);
            return S_OK;
        case kReceived: {
            SP2PLiveClient* c = FindPeer(peer);
            if (!c || !payload || length <= 0) return E_FAIL;
            return DispatchMessage(*c, payload, length, calls);
        }
        default:
            return E_FAIL;
    }
}

void CServiceManager::Forget(uint32_t peer, SinkCalls& calls) {
    auto it = std::find_if(m_controllers.begin(), m_controllers.end(),
                           [&](const auto& c) { return c->peer == peer; });
    if (it == m_controllers.end()) return;
    std::unique_ptr<SP2PLiveClient> c = std::move(*it);
    m_controllers.erase(it);
    c->event->Set();
    // Only a session ends a session: a connection that never logged on may
    // have sent any GUID.
    if (!c->loggedOn) return;
    if (m_sink) calls.push_back({m_sink, c->controller, false});
    // The frame message carries the GUID itself.
    std::vector<uint8_t> guid(sizeof(GUID));
    std::memcpy(guid.data(), &c->controller, sizeof(GUID));
    if (m_relay) m_relay->Relay(kFrameControllerGone, std::move(guid), false);
}

HRESULT CServiceManager::DispatchMessage(SP2PLiveClient& client, const uint8_t* payload, int32_t length,
                                         SinkCalls& calls) {
    client.spoke = true;
    SPayload m;
    if (!ReadPayload(payload, length, m)) return E_FAIL;
    if (!client.loggedOn && m.type != kMsgLogon) return S_FALSE;
    switch (m.type) {
        case kMsgLogon: {
            auto logon = std::make_shared<SLogon>();
            if (!ReadLogon(m.body, m.length, *logon)) return E_FAIL;
            // The FTP poller's id is the daemon's own: a controller under it
            // would pass for the poller, whose commands the queue's bound spares.
            if (logon->entry == kFtpSenderId) {
                SLogonReply refused;
                refused.result = E_FAIL;
                const std::vector<uint8_t> body = WriteLogonReply(refused);
                SendToController(client.peer, kMsgLogonReply, body.data(), int32_t(body.size()), 20);
                return E_FAIL;
            }
            return OnLogon(client, std::move(logon));
        }
        case kMsgCommand: {
            SCommand command;
            if (!ReadCommand(m.body, m.length, command)) return E_FAIL;
            const HRESULT hr = m_queue->PushIncoming(client.controller, command.command, client.playerName,
                                                     command.data, int32_t(command.count));
            if (hr == CCmdTransceiver::kQueueFull) {
                // Busy: the command's status record with E_FAIL, as the main program would fail it.
                const std::vector<uint8_t> status = WriteStatusRecord({command.command, uint32_t(E_FAIL)});
                SendToController(client.peer, kMsgStatusRecord, status.data(), int32_t(status.size()), 20);
            }
            return hr;
        }
        case kMsgStartDesktop:
            // A second open ends the first: two sessions would share one stream.
            if (client.desktopOpen) {
                RenewEvent(client);
                if (m_sink) calls.push_back({m_sink, client.controller, false});
            }
            client.desktopOpen = true;
            client.desktopClosed = false;
            if (!m_sink) return S_FALSE;
            calls.push_back({m_sink, client.controller, true});
            return S_OK;
        case kMsgStopDesktop:
            client.queue.clear();
            client.desktopQueued = 0;
            RenewEvent(client);
            client.desktopOpen = false;
            client.desktopClosed = true;
            if (!m_sink) return S_FALSE;
            calls.push_back({m_sink, client.controller, false});
            return S_OK;
        case kMsgDesktopData: {
            const int32_t n = m.length;
            if (n <= 0) return E_FAIL;
            if (!m_sink) {
                // No remote-desktop server to read them: nothing is kept.
                if (!client.desktopWarned)
                    qWarning(
                        "TideMonitor: remote-desktop data from a controller and no remote-desktop "
                        "server; dropped");
                client.desktopWarned = true;
                return S_FALSE;
            }
            if (client.desktopQueued + size_t(n) > m_limits.desktopBytes) {
                // The server does not keep up with this controller: it goes.
                const uint32_t peer = client.peer;
                m_server->ClosePeer(peer);
                Forget(peer, calls);
                return E_FAIL;
            }
            client.queue.push_back({std::vector<uint8_t>(m.body, m.body + n), 0});
            client.desktopQueued += size_t(n);
            client.event->Set();
            return S_OK;
        }
        case kMsgNamesRequest: {
            if (!m_relay) return E_FAIL;
            const uint32_t peer = client.peer;
            m_relay->CollectPlayerNames([this, peer](const QString& names) {
                const std::vector<uint8_t> text = WriteNames(names);
                std::lock_guard<std::recursive_mutex> lock(m_lock);
                SendToController(peer, kMsgNames, text.data(), int32_t(text.size()), 20);
            });
            return S_OK;
        }
        case kMsgFile:
        case kMsgBlock:
        case kMsgThirdBlock: {
            SCompressed c;
            if (!ReadCompressed(m.body, m.length, c)) return E_FAIL;
            if (m_relay)
                m_relay->Relay(m.type == kMsgFile    ? kFrameRelayCompressedFile
                               : m.type == kMsgBlock ? kFrameRelayCompressedBlock
                                                     : kFrameRelayThirdBlock,
                               blocks::WriteCompressed(client.controller, c.compressed, c.original, c.stream),
                               false);
            return S_OK;
        }
        case kMsgPlay: {
            QString path;
            if (!ReadPlay(m.body, m.length, path)) return E_FAIL;
            path.replace('\\', '/');
            const bool absolute = path.startsWith('/') || (path.size() >= 2 && path[1] == ':');
            const QString full = absolute ? path : QDir::cleanPath(m_receiveFolder + '/' + path);
            if (m_relay) m_relay->Relay(kFrameRelayPlayPath, blocks::WritePlayPath(full), false);
            return S_OK;
        }
        default:
            return S_FALSE;
    }
}

void CServiceManager::RenewEvent(SP2PLiveClient& client) {
    // A read waiting on the old event wakes and fails; the fresh one is
    // signalled by the next session's bytes.
    client.event->Set();
    client.event = std::make_shared<SDataEvent>();
    if (!client.queue.empty()) client.event->Set();
}

HRESULT CServiceManager::OnLogon(SP2PLiveClient& client, std::shared_ptr<const SLogon> logon) {
    // A logon in flight holds off the connection's logon time-out.
    if (!client.loggedOn) m_server->SetPeerState(client.peer, IP2PServer::PeerState::LogonPending);
    const int wait = m_throttle.Attempt(client.address, NowMs());
    if (wait <= 0) return RelayLogon(client, *logon);
    // Slowed on the connection's own thread: no other connection waits.
    const uint32_t peer = client.peer;
    return m_server->After(peer, wait, [this, peer, logon] {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (SP2PLiveClient* c = m_server ? FindPeer(peer) : nullptr) RelayLogon(*c, *logon);
    });
}

HRESULT CServiceManager::RelayLogon(SP2PLiveClient& client, const SLogon& logon) {
    client.controller = logon.entry;
    client.playerName = logon.name;
    // An older session of this GUID is replaced only once this logon is accepted.
    client.awaitingLogon = true;
    if (m_relay)
        m_relay->Relay(kFrameRelayLogon, blocks::WriteLogon(logon.entry, logon.user, logon.password), false);
    return S_OK;
}

void CServiceManager::RemoveOthersOf(const SP2PLiveClient& kept) {
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        if ((*it)->peer != kept.peer && (*it)->controller == kept.controller) {
            m_server->ClosePeer((*it)->peer);
            (*it)->event->Set();
            it = m_controllers.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT CServiceManager::SendToController(uint32_t peer, uint16_t type, const void* body, int32_t n,
                                          int32_t queueValue) {
    if (!m_server) return E_FAIL;
    if (!peer || !body || n <= 0) return lt::E_PARAM;
    const std::vector<uint8_t> payload = WritePayload(type, static_cast<const uint8_t*>(body), size_t(n));
    return m_server->Send(peer, int32_t(payload.size()), payload.data(), queueValue);
}

void CServiceManager::OnPlayerAnswer(uint32_t kind, const uint8_t* block, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_server || !DaemonBlockHolds(kind, block, bytes)) return;
    const GUID controller = blocks::BlockGuid(block);
    std::vector<uint8_t> body;
    if (kind == blocks::kLogonAnswer) {
        // The newest connection of that GUID that awaits its answer.
        SP2PLiveClient* c = nullptr;
        for (auto& r : m_controllers)
            if (r->controller == controller && r->awaitingLogon) c = r.get();
        if (!c) return;
        c->awaitingLogon = false;
        const blocks::SLogonAnswer answer = blocks::ReadLogonAnswer(block);
        if (answer.result >= 0) {
            c->loggedOn = true;
            m_throttle.Succeeded(c->address);
            RemoveOthersOf(*c);
        }
        // Set before the answer is queued: the controller's next frames are read as its state allows.
        if (answer.result >= 0 || !c->loggedOn)
            m_server->SetPeerState(
                c->peer, c->loggedOn ? IP2PServer::PeerState::Admitted : IP2PServer::PeerState::Waiting);
        SLogonReply reply;
        reply.screenCount = answer.screenCount;
        std::memcpy(reply.screens, answer.screens, sizeof reply.screens);
        reply.result = answer.result;
        body = WriteLogonReply(reply);
        SendToController(c->peer, kMsgLogonReply, body.data(), int32_t(body.size()), 20);
        return;
    }
    SP2PLiveClient* c = FindController(controller);
    if (!c) return;
    if (!c->loggedOn && kind != blocks::kValuesAnswer) return;
    uint16_t type = 0;
    switch (kind) {
        case blocks::kStatusAnswer: {
            const blocks::SStatusAnswer answer = blocks::ReadStatusAnswer(block);
            type = kMsgStatusRecord;
            body = WriteStatusRecord({answer.command, uint32_t(answer.result)});
            break;
        }
        case blocks::kFileAnswer:
        case blocks::kBlockAnswer:
            type = kind == blocks::kFileAnswer ? kMsgFileResult : kMsgBlockResult;
            body = WriteResult(blocks::ReadResultAnswer(block));
            break;
        case blocks::kDataAnswer: {
            const blocks::SDataAnswer a = blocks::ReadDataAnswer(block);
            type = kMsgDataBlock;
            body = WriteDataBlock({a.result, a.command, a.count, a.original, a.data});
            break;
        }
        case blocks::kValuesAnswer: {
            const blocks::SValuesAnswer a = blocks::ReadValuesAnswer(block);
            type = kMsgPlayerValues;
            body = WritePlayerValues({a.first, a.second});
            break;
        }
        default:
            return;
    }
    SendToController(c->peer, type, body.data(), int32_t(body.size()), 20);
}

HRESULT CServiceManager::SetSink(IVNCNetServerSink* sink) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_sink = sink;
    return S_OK;
}

HRESULT CServiceManager::Write(const GUID& controller, const void* bytes, int32_t n) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_server) return E_FAIL;
    SP2PLiveClient* c = FindController(controller);
    if (!c) return E_FAIL;
    if (!c->loggedOn) return lt::E_NOTLOGGEDON;
    if (n <= 0 || !bytes) return lt::E_PARAM;
    // A write above the largest frame goes as several desktop-data frames.
    constexpr int32_t kChunk = CBaseSocket::kMaxFrameLength - kTypeBytes;
    const auto* p = static_cast<const uint8_t*>(bytes);
    HRESULT hr = S_OK;
    for (int32_t at = 0; at < n && LT_SUCCEEDED(hr); at += kChunk)
        hr = SendToController(c->peer, kMsgDesktopData, p + at, std::min(kChunk, n - at), 10);
    return hr;
}

HRESULT CServiceManager::HasData(const GUID& controller) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_server) return 0;
    SP2PLiveClient* c = FindController(controller);
    return c && c->loggedOn && !c->queue.empty() ? 1 : 0;
}

HRESULT CServiceManager::Peek(const GUID& controller, void* buffer, int32_t n) {
    return Take(controller, buffer, n, false);
}

HRESULT CServiceManager::Read(const GUID& controller, void* buffer, int32_t n) {
    return Take(controller, buffer, n, true);
}

HRESULT CServiceManager::Take(const GUID& controller, void* buffer, int32_t n, bool advance) {
    std::shared_ptr<SDataEvent> event;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        if (!m_server) return E_FAIL;
        SP2PLiveClient* c = FindController(controller);
        if (!c || c->desktopClosed) return E_FAIL;
        event = c->event;
    }
    event->Wait();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_server) return E_FAIL;
    SP2PLiveClient* c = FindController(controller);
    if (!c || c->event != event) return E_FAIL;
    if (c->queue.empty() || n <= 0 || !buffer) return 0;
    VNCNetPack& pack = c->queue.front();
    const size_t count = std::min(size_t(n), pack.bytes.size() - pack.read);
    std::memcpy(buffer, pack.bytes.data() + pack.read, count);
    if (advance) {
        pack.read += count;
        c->desktopQueued -= std::min(c->desktopQueued, count);
        if (pack.read >= pack.bytes.size()) c->queue.pop_front();
        if (c->queue.empty()) c->event->Reset();
    }
    return HRESULT(count);
}
