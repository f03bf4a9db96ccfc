#include "P2PClient.h"

#include <QObject>
#include <QThread>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "lt/endian.h"
#include "walllink/BaseSocket.h"

namespace {

std::atomic<TransferTaskFactory> g_taskFactory{&CreateThrdTask};

class CP2PClient;

// One player connection: its thread owns the socket and runs the event loop
// that the socket's notifications and the queued dial and send calls reach.
class CThrdClient final : public QThread, public IClientSocketOwner {
public:
    CThrdClient(CP2PClient* client, uint32_t handle, QString host, uint16_t port)
        : m_client(client), m_handle(handle), m_host(std::move(host)), m_port(port), m_context(new QObject) {
        m_context->moveToThread(this);
    }
    ~CThrdClient() override {
        quit();
        wait();
    }

    const QString& Host() const { return m_host; }
    uint16_t Port() const { return m_port; }

    // One posted send takes every frame queued by then.
    void Enqueue(std::vector<uint8_t> payload) {
        bool first;
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            first = m_queue.empty();
            m_queue.push_back(std::move(payload));
        }
        if (first) Post([this] { SendQueued(); });
    }
    void PostDial() {
        Post([this] { Dial(); });
    }

protected:
    void run() override {
        Dial();
        exec();
        m_socket.reset();
        {
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_queue.clear();
        }
        delete m_context;
        m_context = nullptr;
    }

    void OnConnected(int error) override;
    void OnMessage(const uint8_t* payload, int32_t length) override;
    void OnClosed() override;

private:
    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
    }
    void Dial();
    void SendQueued();
    void Report(int32_t code, int32_t length = 0, const void* data = nullptr);
    void ReportText(const QString& text);

    CP2PClient* m_client;
    const uint32_t m_handle;
    const QString m_host;
    const uint16_t m_port;
    QObject* m_context;  // lives on this thread; the target of every queued call
    std::mutex m_queueLock;
    std::deque<std::vector<uint8_t>> m_queue;
    std::unique_ptr<CClientSocket> m_socket;
};

class CP2PClient final : public IP2PClient, public ITransferTaskHost {
public:
    ~CP2PClient() override {
        std::map<uint32_t, std::unique_ptr<CThrdClient>> connections;
        std::vector<std::unique_ptr<CThrdClient>> closed;
        std::vector<Task> tasks;
        std::vector<std::unique_ptr<CTransferTask>> ended;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            connections.swap(m_connections);
            closed.swap(m_closed);
            tasks.swap(m_tasks);
            ended.swap(m_endedTasks);
        }
        for (Task& t : tasks) t.task->Quit();
        for (Task& t : tasks) t.task->Wait();
        for (auto& t : ended) t->Wait();
        connections.clear();
        closed.clear();
    }

    HRESULT Init(const void*) override { return S_OK; }
    HRESULT Advise(IP2PClientNotify* sink) override {
        m_sink.store(sink);
        return S_OK;
    }
    HRESULT Release() override {
        delete this;
        return S_OK;
    }

    HRESULT Connect(const QString& host, uint32_t port, uint32_t* handle) override {
        if (!handle) return lt::E_PARAM;
        std::lock_guard<std::mutex> hold(m_lock);
        ReapClosed();
        uint32_t h = m_nextHandle;
        while (h == 0 || m_connections.count(h)) ++h;
        m_nextHandle = h + 1;
        auto thread = std::make_unique<CThrdClient>(this, h, host, uint16_t(port));
        thread->start();
        m_connections.emplace(h, std::move(thread));
        *handle = h;
        return S_OK;
    }

    HRESULT Reconnect(uint32_t handle) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_connections.find(handle);
        if (it == m_connections.end()) return E_FAIL;
        it->second->PostDial();
        return S_OK;
    }

    HRESULT Close(uint32_t handle) override {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if (it->handle != handle) {
                ++it;
                continue;
            }
            it->task->Quit();
            m_endedTasks.push_back(std::move(it->task));
            it = m_tasks.erase(it);
        }
        auto it = m_connections.find(handle);
        if (it != m_connections.end()) {
            it->second->quit();
            m_closed.push_back(std::move(it->second));
            m_connections.erase(it);
        }
        return S_OK;
    }

    HRESULT SetOption(const QString&) override { return S_OK; }

    HRESULT Send(uint32_t handle, int32_t length, const void* payload, int32_t) override {
        if (length < 0 || (length > 0 && !payload)) return lt::E_PARAM;
        std::vector<uint8_t> copy;
        try {
            copy.assign(static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + length);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_connections.find(handle);
        if (it == m_connections.end()) return E_FAIL;
        it->second->Enqueue(std::move(copy));
        return S_OK;
    }

    HRESULT SendFiles(uint32_t handle, const GUID& task, const QStringList& files,
                      const QString& target) override {
        STransferTaskStart s;
        s.kind = 1;
        s.files = files;
        s.target = target;
        return StartTask(handle, task, std::move(s));
    }
    HRESULT SendDirectory(uint32_t handle, const GUID& task, const QString& source,
                          const QString& target) override {
        STransferTaskStart s;
        s.kind = 2;
        s.source = source;
        s.target = target;
        return StartTask(handle, task, std::move(s));
    }
    HRESULT SendPackedFiles(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                            const QString& target) override {
        STransferTaskStart s;
        s.kind = 3;
        s.packed = files;
        s.target = target;
        return StartTask(handle, task, std::move(s));
    }

    HRESULT PauseTask(const GUID& task) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (CTransferTask* t = FindTask(task)) t->Pause();
        return S_OK;
    }
    HRESULT ResumeTask(const GUID& task) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (CTransferTask* t = FindTask(task)) t->Resume();
        return S_OK;
    }
    HRESULT CancelTask(const GUID& task) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (CTransferTask* t = FindTask(task)) t->Cancel();
        return S_OK;
    }

    void ReportProgress(uint32_t handle, const GUID& task, uint32_t finished, float fraction) override {
        const auto record = WriteProgressRecord({task, finished, fraction});
        Notify(handle, kP2PProgress, int32_t(record.size()), record.data());
    }
    void TaskCancelled(const GUID& task) override {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it->task->TaskGuid() == task) {
                it->task->Quit();
                m_endedTasks.push_back(std::move(it->task));
                m_tasks.erase(it);
                return;
            }
        }
    }

    void Notify(uint32_t handle, int32_t code, int32_t length, const void* data) {
        if (IP2PClientNotify* sink = m_sink.load()) sink->OnNotify(handle, code, length, data);
    }

private:
    struct Task {
        std::unique_ptr<CTransferTask> task;
        uint32_t handle;
    };

    HRESULT StartTask(uint32_t handle, const GUID& task, STransferTaskStart s) {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_connections.find(handle);
        if (it == m_connections.end()) return E_FAIL;
        TransferTaskFactory factory = g_taskFactory.load();
        if (!factory) return lt::E_NOIMPLEMENT;
        s.handle = handle;
        s.host = it->second->Host();
        s.port = it->second->Port();
        s.task = task;
        std::unique_ptr<CTransferTask> t = factory(s, this);
        if (!t) return E_FAIL;
        m_tasks.push_back({std::move(t), handle});
        return S_OK;
    }

    CTransferTask* FindTask(const GUID& task) {
        for (Task& t : m_tasks)
            if (t.task->TaskGuid() == task) return t.task.get();
        return nullptr;
    }

    // Connection threads closed earlier that have ended by now.
    void ReapClosed() {
        for (auto it = m_closed.begin(); it != m_closed.end();)
            it = (*it)->isFinished() ? m_closed.erase(it) : it + 1;
    }

    std::atomic<IP2PClientNotify*> m_sink{nullptr};
    std::mutex m_lock;  // after the centre's lock, before a connection's queue lock
    std::map<uint32_t, std::unique_ptr<CThrdClient>> m_connections;
    std::vector<std::unique_ptr<CThrdClient>> m_closed;  // told to end, joined at release
    std::vector<Task> m_tasks;
    std::vector<std::unique_ptr<CTransferTask>> m_endedTasks;
    uint32_t m_nextHandle = 1;
};

void CThrdClient::Report(int32_t code, int32_t length, const void* data) {
    m_client->Notify(m_handle, code, length, data);
}

void CThrdClient::ReportText(const QString& text) {
    Report(kP2PStatusText, int32_t(text.size()) * 2 + 2, text.utf16());
}

void CThrdClient::Dial() {
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        m_queue.clear();
    }
    m_socket.reset();
    Report(kP2PClosed);
    m_socket = std::make_unique<CClientSocket>(this);
    m_socket->Connect(m_host, m_port);
}

void CThrdClient::SendQueued() {
    std::deque<std::vector<uint8_t>> frames;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        frames.swap(m_queue);
    }
    // A closed socket waits for the next dial, which starts an empty queue.
    if (!m_socket || !m_socket->IsOpen()) return;
    for (const auto& frame : frames) m_socket->SendFrame(frame.data(), int32_t(frame.size()));
}

void CThrdClient::OnConnected(int error) {
    if (error) {
        ReportText(QStringLiteral("网络连接错误:%1").arg(error));
        return;
    }
    Report(kP2PConnected);
    ReportText(QStringLiteral("成功建立连接"));
}

void CThrdClient::OnMessage(const uint8_t* payload, int32_t length) {
    Report(kP2PMessage, length, payload);
}

void CThrdClient::OnClosed() {
    Report(kP2PClosed);
    ReportText(QStringLiteral("网络连接断开"));
}

}  // namespace

namespace {
constexpr int kProgressFinished = 16, kProgressFraction = 20;
}  // namespace

std::array<uint8_t, kProgressRecordBytes> WriteProgressRecord(const SP2PProgress& progress) {
    std::array<uint8_t, kProgressRecordBytes> record{};
    std::memcpy(record.data(), lt::GuidToBytes(progress.task).data(), 16);
    lt::WriteLE32(record.data() + kProgressFinished, progress.finished);
    lt::WriteLEFloat(record.data() + kProgressFraction, progress.fraction);
    return record;
}

SP2PProgress ReadProgressRecord(const uint8_t* record) {
    return {lt::GuidFromBytes(record), lt::ReadLE32(record + kProgressFinished),
            lt::ReadLEFloat(record + kProgressFraction)};
}

HRESULT CreateP2PClient(IP2PClient** out) {
    if (!out) return lt::E_PARAM;
    *out = new (std::nothrow) CP2PClient;
    return *out ? S_OK : E_OUTOFMEMORY;
}

TransferTaskFactory SetTransferTaskFactory(TransferTaskFactory factory) {
    return g_taskFactory.exchange(factory);
}
