#include "walllink/ClientsCenter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

#include "P2PClient.h"
#include "PlayerMessages.h"
#include "ViewerSeam.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "lt/unknown.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "walllink/BaseSocket.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"

using namespace walllink;

namespace {

struct CPlayer : SLiveClient {
    std::list<STranTask> tasks;
    QStringList names;  // from 1031; the logon carries the first
};

int64_t FileSize(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}

int64_t TreeSize(const QString& folder) {
    int64_t total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

class CClientsCenter final : public IClientsCenter, public IP2PClientNotify {
public:
    ~CClientsCenter() = default;

    // Everything the centre holds goes; the TCP client's threads are joined
    // without the lock, because they take it to report.
    void Shutdown() {
        lt::ComPtr<IP2PClient> release;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            for (auto& p : m_players) Disconnect(*p, release);
            m_players.clear();
            m_watchers.clear();
            if (release) m_deferred.push_back(std::move(release));
        }
        ReleaseClients(nullptr);
    }

    HRESULT AddClient(const SLiveClient* c) override {
        if (!c || c->guid.IsNull() || c->host.isEmpty() || c->port == 0 || c->user.isEmpty())
            return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (Find(&c->guid)) return S_FALSE;
        auto p = std::make_unique<CPlayer>();
        p->guid = c->guid;
        p->host = c->host;
        p->port = c->port;
        p->user = c->user;
        p->password = c->password;
        m_players.push_back(std::move(p));
        return S_OK;
    }

    HRESULT UpdateClient(const SLiveClient* c) override {
        if (!c) return lt::E_PARAM;
        lt::ComPtr<IP2PClient> release;
        HRESULT hr = S_OK;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            CPlayer* p = Find(&c->guid);
            if (!p) return lt::E_PARAM;
            const bool changed = p->host.compare(c->host, Qt::CaseInsensitive) != 0 || p->port != c->port ||
                                 p->user.compare(c->user, Qt::CaseInsensitive) != 0 ||
                                 p->password != c->password;
            p->host = c->host;
            p->port = c->port;
            p->user = c->user;
            p->password = c->password;
            if (changed && p->dialled) {
                Disconnect(*p, release);
                hr = ConnectStep(*p);
            }
        }
        ReleaseClients(std::move(release));
        return hr;
    }

    HRESULT RemoveClient(const GUID* player) override {
        lt::ComPtr<IP2PClient> release;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            auto it = FindIt(player);
            if (it == m_players.end()) return S_FALSE;
            if ((*it)->dialled) Disconnect(**it, release);
            m_players.erase(it);
        }
        ReleaseClients(std::move(release));
        return S_OK;
    }

    HRESULT ConnectClient(const GUID* player) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        return p ? ConnectStep(*p) : E_FAIL;
    }

    HRESULT DisconnectClient(const GUID* player) override {
        lt::ComPtr<IP2PClient> release;
        HRESULT hr;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            CPlayer* p = Find(player);
            if (!p) return E_FAIL;
            hr = Disconnect(*p, release);
        }
        ReleaseClients(std::move(release));
        return hr;
    }

    // The remote-desktop transport comes with the viewer.
    HRESULT OpenRemoteDesktop(const GUID*, int32_t) override { return lt::E_NOIMPLEMENT; }
    HRESULT CloseRemoteDesktop(const GUID*) override { return lt::E_NOIMPLEMENT; }

    HRESULT ResetAllClients() override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_client) return S_FALSE;
        for (auto& p : m_players) {
            p->sessionOpen = 0;
            if (p->dialled && p->handle) m_client->Reconnect(p->handle);
        }
        return S_OK;
    }

    HRESULT ReconnectIdleClients() override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (!m_client) return S_FALSE;
        for (auto& p : m_players)
            if (p->handle && !p->connected) m_client->Reconnect(p->handle);
        return S_OK;
    }

    HRESULT DisconnectAllClients() override {
        lt::ComPtr<IP2PClient> release;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            if (!m_client) return S_FALSE;
            for (auto& p : m_players) Disconnect(*p, release);
        }
        ReleaseClients(std::move(release));
        return S_OK;
    }

    HRESULT GetClientState(const GUID* player, int32_t* state) override {
        if (!state) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        if (!p) return E_FAIL;
        *state = p->loggedOn ? 3 : p->connected ? 2 : p->dialled ? 1 : 0;
        return S_OK;
    }

    HRESULT GetClientValue(const GUID* player, int32_t* value) override {
        if (!value) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        if (!m_client || !p) return E_FAIL;
        *value = p->value;
        return S_OK;
    }

    HRESULT SendCommand(const GUID* player, const GUID* command, const uint8_t* data, int32_t n) override {
        if (!data || n <= 0 || !command) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = nullptr;
        if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
        if (int64_t(n) + 24 > int64_t(CBaseSocket::kMaxFrameLength)) return E_FAIL;
        const std::vector<uint8_t> body = BuildCommand(*command, data, n);
        return SendTo(*p, kMsgCommand, body.data(), int32_t(body.size()));
    }

    HRESULT SendFileCompressed(const GUID* player, const QString& path) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = nullptr;
        if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > int64_t(kMaxCompressedFile)) return E_FAIL;
        const QByteArray bytes = f.read(kMaxCompressedFile + 1);
        if (bytes.size() != f.size()) return E_FAIL;
        std::vector<uint8_t> body;
        if (!BuildCompressed(reinterpret_cast<const uint8_t*>(bytes.constData()), uint64_t(bytes.size()),
                             body))
            return E_FAIL;
        return SendTo(*p, kMsgFile, body.data(), int32_t(body.size()));
    }

    HRESULT SendBufferCompressed(const GUID* player, const uint8_t* data, int32_t n) override {
        if ((!data && n > 0) || n < 0) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = nullptr;
        if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
        std::vector<uint8_t> body;
        if (!BuildCompressed(data, uint64_t(n), body)) return E_FAIL;
        return SendTo(*p, kMsgBlock, body.data(), int32_t(body.size()));
    }

    HRESULT SendCalibrationData(const GUID* player, const GUID* task, const QString& path) override {
        if (!QFileInfo(path).isFile()) return lt::E_FILENOTEXIST;
        STranTask t = NewTask(task, 5, QStringLiteral("发送校正系数"), QStringLiteral("CalibratinData"),
                              QStringLiteral("$InstallerPath$"), FileSize(path));
        return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
            return c.SendFiles(h, g, QStringList{path}, QStringLiteral("$InstallerPath$"));
        });
    }

    HRESULT SendFiles(const GUID* player, const GUID* task, const QStringList& files,
                      const QString& target) override {
        QString source;
        int64_t total = 0;
        for (const QString& f : files) {
            source += QLatin1Char('"') + f + QLatin1Char('"');
            total += FileSize(f);
        }
        STranTask t = NewTask(task, 1, QStringLiteral("发送文件"), source, target, total);
        return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
            return c.SendFiles(h, g, files, target);
        });
    }

    HRESULT SendDirectory(const GUID* player, const GUID* task, const QString& source,
                          const QString& target) override {
        STranTask t = NewTask(task, 2, QStringLiteral("发送目录"), source, target, TreeSize(source));
        return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
            return c.SendDirectory(h, g, source, target);
        });
    }

    HRESULT SendProgram(const GUID* player, const GUID* task, const QString& project, const QString& target,
                        int32_t play) override {
        const GUID named = task ? *task : GUID_NULL;
        std::vector<STranFileInfo> files;
        int64_t total = 0;
        if (HRESULT hr = Pack(project, named, files, total); LT_FAILED(hr)) return hr;
        STranTask t = NewTask(task, 3, QStringLiteral("发送节目"), project, target, total);
        t.play = play ? 1 : 0;
        return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
            return c.SendPackedFiles(h, g, files, target);
        });
    }

    HRESULT GetTasks(const GUID* player, std::vector<STranTask*>& list) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        if (!p) return S_FALSE;
        for (STranTask* t : list) delete t;
        list.clear();
        for (const STranTask& t : p->tasks) list.push_back(new STranTask(t));
        return S_OK;
    }

    HRESULT PauseTask(const GUID* player, const GUID* task) override {
        return TaskStep(
            player, task, [](IP2PClient& c, const GUID& g) { return c.PauseTask(g); }, 1);
    }
    HRESULT ResumeTask(const GUID* player, const GUID* task) override {
        return TaskStep(
            player, task, [](IP2PClient& c, const GUID& g) { return c.ResumeTask(g); }, 0);
    }
    HRESULT CancelTask(const GUID* player, const GUID* task) override {
        return TaskStep(
            player, task, [](IP2PClient& c, const GUID& g) { return c.CancelTask(g); }, -1);
    }

    HRESULT GetTask(const GUID* player, const GUID* task, STranTask* out) override {
        if (!out || !task) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = Find(player);
        if (!p) return S_FALSE;
        if (!p->loggedOn) return E_FAIL;
        for (const STranTask& t : p->tasks)
            if (t.task == *task) {
                *out = t;
                return S_OK;
            }
        return E_FAIL;
    }

    // FTP sites come with the FTP client.
    HRESULT AddFtpSite(const SFTPClient*) override { return lt::E_NOIMPLEMENT; }
    HRESULT UpdateFtpSite(const SFTPClient*) override { return lt::E_NOIMPLEMENT; }
    HRESULT RemoveFtpSite(const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT ConnectFtpSite(const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT ResetAllFtpSites() override { return lt::E_NOIMPLEMENT; }
    HRESULT DisconnectFtpSite(const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT ReconnectIdleFtpSites() override { return lt::E_NOIMPLEMENT; }
    HRESULT DisconnectAllFtpSites() override { return lt::E_NOIMPLEMENT; }
    HRESULT GetFtpSiteState(const GUID*, int32_t*) override { return lt::E_NOIMPLEMENT; }
    HRESULT GetFtpSiteValue(const GUID*, int32_t*) override { return lt::E_NOIMPLEMENT; }
    HRESULT SendCommandsByFtp(const GUID*, const GUID*, const QString&) override { return lt::E_NOIMPLEMENT; }
    HRESULT SendTimingTableByFtp(const GUID*, const QString&) override { return lt::E_NOIMPLEMENT; }
    HRESULT SendProgramByFtp(const GUID*, const GUID*, const QString&, const QString&, int32_t) override {
        return lt::E_NOIMPLEMENT;
    }
    HRESULT GetFtpTasks(const GUID*, std::vector<STranTask*>&) override { return lt::E_NOIMPLEMENT; }
    HRESULT PauseFtpTask(const GUID*, const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT ResumeFtpTask(const GUID*, const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT CancelFtpTask(const GUID*, const GUID*) override { return lt::E_NOIMPLEMENT; }
    HRESULT GetFtpTask(const GUID*, const GUID*, STranTask*) override { return lt::E_NOIMPLEMENT; }

    HRESULT AddWatcher(IClientsCenterWatcher* w) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        if (w && std::find(m_watchers.begin(), m_watchers.end(), w) == m_watchers.end())
            m_watchers.push_back(w);
        return S_OK;
    }
    HRESULT RemoveWatcher(IClientsCenterWatcher* w) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), w), m_watchers.end());
        return S_OK;
    }

    HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) override {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        const NotifyDepth depth;
        CPlayer* p = nullptr;
        for (auto& q : m_players)
            if (handle && q->handle == handle) p = q.get();
        if (!m_client || !p) return E_FAIL;
        switch (code) {
            case kP2PMessage:
                return Dispatch(*p, static_cast<const uint8_t*>(data), length);
            case kP2PConnected:
                p->connected = 1;
                Tell([&](IClientsCenterWatcher* w) { w->OnConnectionChanged(&p->guid); });
                return SendLogon(*p);
            case kP2PClosed:
                p->loggedOn = 0;
                p->connected = 0;
                Tell([&](IClientsCenterWatcher* w) { w->OnConnectionChanged(&p->guid); });
                p->sessionOpen = 0;
                return S_OK;
            case kP2PProgress:
                if (length < 24 || !data) return E_FAIL;
                return Progress(*p, static_cast<const uint8_t*>(data));
            default:
                return S_OK;
        }
    }

private:
    // Marks a thread inside a notification: a client it gives up cannot be
    // released there, since its release would wait for this very thread.
    struct NotifyDepth {
        NotifyDepth() { ++t_depth; }
        ~NotifyDepth() { --t_depth; }
        static inline thread_local int t_depth = 0;
    };

    // Releases what the caller gave up and what notifications left behind,
    // without the lock; inside a notification they wait for the next caller.
    void ReleaseClients(lt::ComPtr<IP2PClient> release) {
        std::vector<lt::ComPtr<IP2PClient>> now;
        {
            std::lock_guard<std::recursive_mutex> hold(m_lock);
            if (release) m_deferred.push_back(std::move(release));
            if (NotifyDepth::t_depth > 0) return;
            now.swap(m_deferred);
        }
        now.clear();  // the releases, outside the lock
    }

    CPlayer* Find(const GUID* g) {
        auto it = FindIt(g);
        return it == m_players.end() ? nullptr : it->get();
    }
    std::vector<std::unique_ptr<CPlayer>>::iterator FindIt(const GUID* g) {
        if (!g) return m_players.end();
        return std::find_if(m_players.begin(), m_players.end(), [&](auto& p) { return p->guid == *g; });
    }

    // 1 unknown, E_FAIL without client or logon; else S_OK and p set.
    HRESULT LoggedOn(const GUID* player, CPlayer*& p) {
        p = Find(player);
        if (!p) return S_FALSE;
        if (!m_client || !p->loggedOn) return E_FAIL;
        return S_OK;
    }

    template <class F>
    void Tell(F f) {
        // A watcher may add or remove watchers while it is told.
        const std::vector<IClientsCenterWatcher*> watchers = m_watchers;
        for (IClientsCenterWatcher* w : watchers) f(w);
    }

    HRESULT ConnectStep(CPlayer& p) {
        if (p.connected) return S_FALSE;
        if (p.dialled && p.handle) {
            if (m_client) m_client->Reconnect(p.handle);
            return S_FALSE;
        }
        if (!m_client) {
            lt::ComPtr<IP2PClient> c;
            if (HRESULT hr = CreateP2PClient(c.Put()); LT_FAILED(hr)) return hr;
            m_client = std::move(c);
            m_client->Advise(this);
        }
        uint32_t handle = 0;
        const HRESULT hr = m_client->Connect(p.host, p.port, &handle);
        if (LT_SUCCEEDED(hr)) {
            p.handle = handle;
            p.dialled = 1;
            InitVncViewer(static_cast<IClientsCenter*>(this));
        }
        return hr;
    }

    // The disconnect step; the TCP client, when no player keeps it, is handed
    // out to be released once the lock is given up.
    HRESULT Disconnect(CPlayer& p, lt::ComPtr<IP2PClient>& release) {
        if (!m_client || !p.handle) return S_FALSE;
        p.sessionOpen = 0;
        p.loggedOn = 0;
        p.connected = 0;
        p.dialled = 0;
        m_client->Close(p.handle);
        p.handle = 0;
        if (std::none_of(m_players.begin(), m_players.end(), [](auto& q) { return q->dialled != 0; })) {
            ReleaseVncViewer();
            m_client->Advise(nullptr);
            release = std::move(m_client);
        }
        return S_OK;
    }

    HRESULT SendTo(CPlayer& p, uint16_t type, const uint8_t* body, int32_t n) {
        if (n < 0 || (body && n == 0) || !p.handle) return lt::E_PARAM;
        if (!m_client) return E_FAIL;
        std::vector<uint8_t> payload(2 + size_t(n));
        lt::WriteLE16(payload.data(), type);
        if (n) std::memcpy(payload.data() + 2, body, size_t(n));
        return m_client->Send(p.handle, int32_t(payload.size()), payload.data(), 20);
    }

    HRESULT SendLogon(CPlayer& p) {
        const QString name = p.names.isEmpty() ? QString() : p.names.first();
        const std::vector<uint8_t> body = BuildLogon(p.guid, name, p.user, p.password);
        return SendTo(p, kMsgLogon, body.data(), int32_t(body.size()));
    }

    HRESULT Dispatch(CPlayer& p, const uint8_t* payload, int32_t length) {
        SPlayerMessage m;
        if (!DecodePlayerMessage(payload, length, m) || !m.valid) return E_FAIL;
        switch (m.type) {
            case kMsgLogonReply:
                if (m.result < 0) {
                    p.loggedOn = 0;
                    return S_OK;
                }
                p.loggedOn = 1;
                p.screenCount = int32_t(m.screenCount);
                std::memcpy(p.screens, m.screens, sizeof p.screens);
                Tell([&](IClientsCenterWatcher* w) {
                    w->OnLoggedOn(&p.guid, p.screenCount, &p.screens[0][0]);
                });
                for (const STranTask& t : p.tasks)
                    if (t.state == 0 && m_client) m_client->ResumeTask(t.task);
                return S_OK;
            case kMsgNames:
                p.names.clear();
                if (m.hasName) p.names.append(m.firstName);
                return SendLogon(p);
            case kMsgStatusRecord:
                Tell([&](IClientsCenterWatcher* w) { w->OnStatusRecord(&p.guid, &m.record, m.value); });
                return S_OK;
            case kMsgFileResult:
                Tell([&](IClientsCenterWatcher* w) { w->OnFileResult(&p.guid, m.result); });
                return S_OK;
            case kMsgBlockResult:
                Tell([&](IClientsCenterWatcher* w) { w->OnBlockResult(&p.guid, m.result); });
                return S_OK;
            case kMsgDataBlock:
                Tell([&](IClientsCenterWatcher* w) { w->OnDataBlock(&p.guid, m.body); });
                return S_OK;
            case kMsgPlayerValues:
                Tell([&](IClientsCenterWatcher* w) { w->OnPlayerValues(&p.guid, m.first, m.second); });
                return S_OK;
            default:
                // 1025 waits for the remote-desktop transport; other types are not ours.
                return S_FALSE;
        }
    }

    HRESULT Progress(CPlayer& p, const uint8_t* record) {
        const GUID task = lt::GuidFromBytes(record);
        for (STranTask& t : p.tasks) {
            if (t.task != task) continue;
            const bool wasFinished = t.state == 3;
            t.finished = lt::ReadLE32(record + 16);
            t.fraction = lt::ReadLEFloat(record + 20);
            if (!t.finished) return S_OK;
            t.state = 3;
            // A task reported finished again (resumed with nothing left) plays nothing twice.
            if (t.play && !wasFinished) {
                const std::vector<uint8_t> body = BuildPlay(t.target, t.source);
                return SendTo(p, kMsgPlay, body.data(), int32_t(body.size()));
            }
            return S_OK;
        }
        return E_FAIL;
    }

    static STranTask NewTask(const GUID* task, uint32_t kind, const QString& text, const QString& source,
                             const QString& target, int64_t total) {
        STranTask t;
        t.task = task && !task->IsNull() ? *task : lt::NewRandomGuid();
        t.kind = kind;
        t.text = text;
        t.source = source;
        t.target = target;
        t.totalSize = total;
        return t;
    }

    template <class Start>
    HRESULT StartTask(const GUID* player, STranTask t, Start start) {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = nullptr;
        if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
        t.owner = p->guid;
        const HRESULT hr = start(*m_client, p->handle, t.task);
        if (LT_SUCCEEDED(hr)) p->tasks.push_back(std::move(t));
        return hr;
    }

    template <class Step>
    HRESULT TaskStep(const GUID* player, const GUID* task, Step step, int newState) {
        if (!task) return lt::E_PARAM;
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CPlayer* p = nullptr;
        if (HRESULT hr = LoggedOn(player, p); hr != S_OK) return hr;
        auto it = std::find_if(p->tasks.begin(), p->tasks.end(),
                               [&](const STranTask& t) { return t.task == *task; });
        if (it == p->tasks.end()) return E_FAIL;
        const HRESULT hr = step(*m_client, *task);
        if (LT_FAILED(hr)) return hr;
        if (newState < 0)
            p->tasks.erase(it);
        else
            it->state = uint32_t(newState);
        return hr;
    }

    // Packs the project into Temp/<task GUID>.tdn of the program folder and
    // lists the files the player needs; before the lock, it may take long.
    static HRESULT Pack(const QString& project, const GUID& named, std::vector<STranFileInfo>& files,
                        int64_t& total) {
        lt::ComPtr<IProject> prj;
        if (HRESULT hr = Prj_CreateProject(prj.Put()); LT_FAILED(hr)) return hr;
        if (HRESULT hr = LoadProject(prj.Get(), project); LT_FAILED(hr)) return hr;
        const QString folder = GetModuleFolder() + QStringLiteral("Temp/");
        if (!QDir().mkpath(folder)) return lt::E_CREATEFILE;
        const QString packed =
            folder + QString::fromStdString(lt::GuidToString(named)) + QStringLiteral(".tdn");
        // The host shows the packing's progress (its checking stage) if it
        // has a display for it on this thread.
        IHostPrompter* host = GetHostPrompter();
        IProgressWatcher* watcher = host ? host->OpenProgress(1) : nullptr;
        std::vector<SPackFileInfo> pack;
        int32_t cancel = 0;
        const HRESULT hr =
            Prj_DoSimulatePack(prj.Get(), QFileInfo(project).fileName(), pack, packed, watcher, &cancel);
        if (watcher) host->CloseProgress(watcher);
        if (LT_FAILED(hr)) return hr;
        total = 0;
        for (const SPackFileInfo& f : pack) {
            STranFileInfo info;
            info.localPath = f.SrcPath;
            info.targetPath = f.DestPath;
            info.size = f.FileSize;
            total += f.FileSize;
            files.push_back(std::move(info));
        }
        return S_OK;
    }

    // Recursive: the watchers are told under it and may call the centre back
    // (a disconnect then waits through NotifyDepth). Before the TCP client's locks.
    std::recursive_mutex m_lock;
    std::vector<std::unique_ptr<CPlayer>> m_players;
    std::vector<IClientsCenterWatcher*> m_watchers;
    lt::ComPtr<IP2PClient> m_client;
    std::vector<lt::ComPtr<IP2PClient>> m_deferred;  // given up inside a notification
};

std::mutex g_centreLock;
CClientsCenter* g_centre = nullptr;

}  // namespace

IClientsCenter* CreateClientsCenter() {
    std::lock_guard<std::mutex> hold(g_centreLock);
    if (!g_centre) g_centre = new (std::nothrow) CClientsCenter;
    return g_centre;
}

HRESULT DestoryClientsCenter() {
    CClientsCenter* centre;
    {
        std::lock_guard<std::mutex> hold(g_centreLock);
        centre = std::exchange(g_centre, nullptr);
    }
    if (centre) {
        centre->Shutdown();
        delete centre;
    }
    return S_OK;
}
