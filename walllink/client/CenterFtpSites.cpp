#include "CenterFtpSites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "CenterTasks.h"
#include "P2PClient.h"
#include "lt/quuid.h"
#include "walllink/WallLinkText.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/UploadTask.h"

namespace walllink {

namespace {

constexpr int32_t kFtpClosed = 4;
// Every table upload goes under this one task GUID; its text names the id file.
constexpr GUID kTableTask{0xB11D5444, 0xECAA, 0x43B3, {0x89, 0xB4, 0x11, 0xAA, 0xE3, 0x59, 0x09, 0xD1}};

int64_t FileSize(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}

bool Valid(const SFTPClient* s) {
    return s && !s->guid.IsNull() && !s->host.isEmpty() && s->port != 0 && !s->user.isEmpty();
}

void TakeFields(CFtpSite& to, const SFTPClient& from) {
    to.guid = from.guid;
    to.host = from.host;
    to.port = from.port;
    to.user = from.user;
    to.password = from.password;
    to.playerFolder = from.playerFolder;
}

}  // namespace

CCenterFtpSites::~CCenterFtpSites() {
    Shutdown();
}

void CCenterFtpSites::Shutdown() {
    std::vector<IFTPClient*> release;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        for (auto& s : m_sites) s->dialled = s->connected = s->loggedOn = 0, s->handle = 0;
        if (m_client) {
            m_client->Advise(nullptr);
            release.push_back(std::exchange(m_client, nullptr));
        }
        release.insert(release.end(), m_deferred.begin(), m_deferred.end());
        m_deferred.clear();
    }
    for (IFTPClient* c : release) c->Release();
}

CFtpSite* CCenterFtpSites::Find(const GUID* g) {
    if (!g) return nullptr;
    for (auto& s : m_sites)
        if (s->guid == *g) return s.get();
    return nullptr;
}

void CCenterFtpSites::ReleaseClient(IFTPClient* release) {
    std::vector<IFTPClient*> now;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        if (CCenterPlayers::SNotifyDepth::t_depth > 0) {
            if (release) m_deferred.push_back(release);
            return;
        }
        now.swap(m_deferred);
    }
    if (release) now.push_back(release);
    for (IFTPClient* c : now) c->Release();
}

HRESULT CCenterFtpSites::ConnectStep(CFtpSite& s) {
    if (s.connected) return S_FALSE;
    if (s.dialled && s.handle && m_client) {
        m_client->Reconnect(s.handle);
        return S_FALSE;
    }
    if (!m_client) {
        IFTPClient* c = nullptr;
        if (HRESULT hr = CreateFTPClient(&c); LT_FAILED(hr)) return hr;
        const SFTPClientInit init{1, 0};
        if (HRESULT hr = c->Init(&init); LT_FAILED(hr)) {
            c->Release();
            return hr;
        }
        c->Advise(this);
        m_client = c;
    }
    uint32_t handle = 0;
    const HRESULT hr = m_client->Connect(s.host, s.port, s.user, s.password, &handle);
    s.handle = handle;
    if (LT_SUCCEEDED(hr)) s.dialled = 1;
    return hr;
}

HRESULT CCenterFtpSites::Disconnect(CFtpSite& s, IFTPClient*& release) {
    if (!m_client || !s.handle) return S_FALSE;
    s.loggedOn = s.connected = s.dialled = 0;
    m_client->Close(s.handle);
    s.handle = 0;
    if (std::none_of(m_sites.begin(), m_sites.end(), [](const auto& o) { return o->dialled != 0; })) {
        m_client->Advise(nullptr);
        release = std::exchange(m_client, nullptr);
    }
    return S_OK;
}

HRESULT CCenterFtpSites::AddFtpSite(const SFTPClient* site) {
    if (!Valid(site)) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    if (Find(&site->guid)) return S_FALSE;
    auto s = std::make_unique<CFtpSite>();
    TakeFields(*s, *site);
    m_sites.push_back(std::move(s));
    return S_OK;
}

HRESULT CCenterFtpSites::UpdateFtpSite(const SFTPClient* site) {
    if (!site) return lt::E_PARAM;
    IFTPClient* release = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        CFtpSite* s = Find(&site->guid);
        if (!s) return lt::E_PARAM;
        const bool changed = s->host.compare(site->host, Qt::CaseInsensitive) != 0 || s->port != site->port ||
                             s->user.compare(site->user, Qt::CaseInsensitive) != 0 ||
                             s->password != site->password;
        TakeFields(*s, *site);
        if (changed && s->dialled) {
            Disconnect(*s, release);
            ConnectStep(*s);
        }
    }
    ReleaseClient(release);
    return S_OK;
}

HRESULT CCenterFtpSites::RemoveFtpSite(const GUID* site) {
    IFTPClient* release = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        auto it = std::find_if(m_sites.begin(), m_sites.end(),
                               [&](const auto& s) { return site && s->guid == *site; });
        if (it == m_sites.end()) return S_FALSE;
        if ((*it)->dialled) Disconnect(**it, release);
        m_sites.erase(it);
    }
    ReleaseClient(release);
    return S_OK;
}

HRESULT CCenterFtpSites::ConnectFtpSite(const GUID* site) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    return s ? ConnectStep(*s) : E_FAIL;
}

HRESULT CCenterFtpSites::ResetAllFtpSites() {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    if (!m_client) return S_FALSE;
    for (auto& s : m_sites)
        if (s->handle) m_client->Reconnect(s->handle);
    return S_OK;
}

HRESULT CCenterFtpSites::DisconnectFtpSite(const GUID* site) {
    IFTPClient* release = nullptr;
    HRESULT hr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        CFtpSite* s = Find(site);
        if (!s) return E_FAIL;
        hr = Disconnect(*s, release);
    }
    ReleaseClient(release);
    return hr;
}

HRESULT CCenterFtpSites::ReconnectIdleFtpSites() {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    if (!m_client) return S_FALSE;
    for (auto& s : m_sites)
        if (s->handle && !s->connected) m_client->Reconnect(s->handle);
    return S_OK;
}

HRESULT CCenterFtpSites::DisconnectAllFtpSites() {
    IFTPClient* release = nullptr;
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        if (!m_client) return S_FALSE;
        for (auto& s : m_sites) Disconnect(*s, release);
    }
    ReleaseClient(release);
    return S_OK;
}

HRESULT CCenterFtpSites::GetFtpSiteState(const GUID* site, int32_t* state) {
    if (!state) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return E_FAIL;
    *state = s->connected ? 2 : s->dialled ? 1 : 0;
    return S_OK;
}

HRESULT CCenterFtpSites::GetFtpSiteValue(const GUID* site, int32_t* value) {
    if (!value) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!m_client || !s) return E_FAIL;
    *value = s->value;
    return S_OK;
}

HRESULT CCenterFtpSites::SendCommandsByFtp(const GUID* site, const GUID*, const QString& file) {
    HRESULT hr;
    {
        // The upload is synchronous; the box below waits for the user, so it
        // shows only once the lock is given up, or every notification stalls.
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        CFtpSite* s = Find(site);
        if (!s) return S_FALSE;
        if (!m_client || !s->loggedOn) return E_FAIL;
        hr = m_client->PutNumberedCommand(s->handle, file, s->playerFolder + QStringLiteral("\\Command"));
    }
    if (IHostPrompter* host = GetHostPrompter())
        host->ShowMessage(LanguageText(LT_SUCCEEDED(hr)
                                           ? QStringLiteral("IDS_Send_Immediate_Orders_Success")
                                           : QStringLiteral("IDS_Send_Immediate_Orders_Failed")));
    return hr;
}

HRESULT CCenterFtpSites::SendTimingTableByFtp(const GUID* site, const QString& file) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return S_FALSE;
    if (!m_client || !s->loggedOn) return E_FAIL;
    m_client->CancelTask(kTableTask);
    s->tails.erase(std::remove_if(s->tails.begin(), s->tails.end(),
                                  [](const SFtpTail& t) { return t.task == kTableTask; }),
                   s->tails.end());
    CTimingCmdTableId id;
    if (HRESULT hr = id.CreateNew(); LT_FAILED(hr)) return hr;
    const QString folder = GetModuleFolder() + QStringLiteral("Temp/");
    if (!QDir().mkpath(folder)) return lt::E_CREATEFILE;
    const QString idFile =
        folder + QString::fromStdString(lt::GuidToString(kTableTask)) + QStringLiteral(".id");
    if (HRESULT hr = id.Save(idFile); LT_FAILED(hr)) return hr;

    STranFileInfo table;
    table.localPath = file;
    table.targetPath = QStringLiteral("\\TimingCmdTalbe\\action_remote.dat");
    table.size = FileSize(file);
    SFtpTail tail;
    tail.task = kTableTask;
    tail.file.localPath = idFile;
    tail.file.targetPath = QStringLiteral("\\TimingCmdTalbe.id");
    tail.file.size = FileSize(idFile);
    tail.base = s->playerFolder;
    tail.head = table.size;

    STranTask t;
    t.text = QStringLiteral("发送定时指令表");
    t.source = file;
    t.target = s->playerFolder;
    return StartHeld(*s, std::move(t), {table}, std::move(tail));
}

HRESULT CCenterFtpSites::SendProgramByFtp(const GUID* site, const GUID* task, const QString& project,
                                          const QString& target, int32_t play) {
    {
        std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
        if (!Find(site)) return S_FALSE;
    }
    const GUID named = task && !task->IsNull() ? *task : lt::NewRandomGuid();
    std::vector<SPackFileInfo> pack;
    if (HRESULT hr = PackProject(project, named, pack); LT_FAILED(hr)) return hr;
    const QString base =
        GetModuleFolder() + QStringLiteral("Temp/") + QString::fromStdString(lt::GuidToString(named));

    CUploadProgramTask status;
    if (HRESULT hr = status.CreateNew(); LT_FAILED(hr)) return hr;
    status.SetPlayAfterDownload(play ? 1 : 0);
    if (HRESULT hr = status.Save(base + QStringLiteral(".sts")); LT_FAILED(hr)) return hr;

    // Each media file lies on the server under its fingerprint, in its own
    // folder; the list tells the player the name to store it under.
    CUploadFtpProgFileList list;
    std::vector<STranFileInfo> files;
    int64_t total = 0;
    for (const SPackFileInfo& f : pack) {
        const QString dest = f.DestPath.mid(1);
        const qsizetype name =
            std::max(dest.lastIndexOf(QLatin1Char('\\')), dest.lastIndexOf(QLatin1Char('/'))) + 1;
        const qsizetype dot = dest.lastIndexOf(QLatin1Char('.'));
        const QString stored = dest.left(name) + f.MD5 + (dot >= name ? dest.mid(dot) : QString());
        list.Add(new SUploadFtpProgFile{stored, dest, f.FileSize});
        STranFileInfo info;
        info.fingerprint = f.MD5;
        info.localPath = f.SrcPath;
        info.targetPath = stored;
        info.size = f.FileSize;
        info.resume = 1;
        total += f.FileSize;
        files.push_back(std::move(info));
    }
    if (HRESULT hr = list.Save(base + QStringLiteral(".lst")); LT_FAILED(hr)) return hr;
    const QString remote = QStringLiteral("\\~") + QFileInfo(project).fileName();
    STranFileInfo listed;
    listed.localPath = base + QStringLiteral(".lst");
    listed.targetPath = remote + QStringLiteral(".lst");
    listed.size = FileSize(listed.localPath);
    total += listed.size;
    files.push_back(std::move(listed));
    SFtpTail tail;
    tail.task = named;
    tail.file.localPath = base + QStringLiteral(".sts");
    tail.file.targetPath = remote + QStringLiteral(".sts");
    tail.file.size = FileSize(tail.file.localPath);
    tail.head = total;

    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return S_FALSE;
    if (!m_client || !s->loggedOn) return E_FAIL;
    STranTask t;
    t.text = QStringLiteral("发送节目");
    t.source = project;
    t.target = target;
    t.play = play ? 1 : 0;
    tail.base = s->playerFolder + QStringLiteral("\\Program");
    return StartHeld(*s, std::move(t), files, std::move(tail));
}

HRESULT CCenterFtpSites::StartHeld(CFtpSite& s, STranTask t, const std::vector<STranFileInfo>& head,
                                   SFtpTail tail) {
    t.task = tail.task;
    t.kind = 3;
    t.owner = s.guid;
    t.totalSize = tail.head + tail.file.size;
    const HRESULT hr = m_client->UploadFiles(s.handle, tail.task, head, tail.base);
    if (LT_FAILED(hr)) return hr;
    s.tasks.push_back(std::move(t));
    s.tails.push_back(std::move(tail));
    return hr;
}

HRESULT CCenterFtpSites::GetFtpTasks(const GUID* site, std::vector<STranTask*>& list) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return S_FALSE;
    for (STranTask* t : list) delete t;
    list.clear();
    for (const STranTask& t : s->tasks) list.push_back(new STranTask(t));
    return S_OK;
}

template <class Step>
HRESULT CCenterFtpSites::TaskStep(const GUID* site, const GUID* task, Step step, int newState) {
    if (!task) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return S_FALSE;
    if (!m_client || !s->connected) return E_FAIL;
    auto it =
        std::find_if(s->tasks.begin(), s->tasks.end(), [&](const STranTask& t) { return t.task == *task; });
    if (it == s->tasks.end()) return E_FAIL;
    const HRESULT hr = step(*m_client, *task);
    if (LT_FAILED(hr)) return hr;
    if (newState < 0)
        s->tasks.erase(it);
    else
        it->state = static_cast<uint32_t>(newState);
    return hr;
}

HRESULT CCenterFtpSites::PauseFtpTask(const GUID* site, const GUID* task) {
    return TaskStep(
        site, task, [](IFTPClient& c, const GUID& g) { return c.PauseTask(g); }, 1);
}

HRESULT CCenterFtpSites::ResumeFtpTask(const GUID* site, const GUID* task) {
    return TaskStep(
        site, task, [](IFTPClient& c, const GUID& g) { return c.ResumeTask(g); }, 0);
}

HRESULT CCenterFtpSites::CancelFtpTask(const GUID* site, const GUID* task) {
    return TaskStep(
        site, task, [](IFTPClient& c, const GUID& g) { return c.CancelTask(g); }, -1);
}

HRESULT CCenterFtpSites::GetFtpTask(const GUID* site, const GUID* task, STranTask* out) {
    if (!out || !task) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CFtpSite* s = Find(site);
    if (!s) return S_FALSE;
    for (const STranTask& t : s->tasks)
        if (t.task == *task) {
            *out = t;
            return S_OK;
        }
    return E_FAIL;
}

HRESULT CCenterFtpSites::OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    const CCenterPlayers::SNotifyDepth depth;
    CFtpSite* s = nullptr;
    for (auto& o : m_sites)
        if (handle && o->handle == handle) s = o.get();
    if (!m_client || !s) return E_FAIL;
    const GUID site = s->guid;
    switch (code) {
        case kFtpConnected:
            s->connected = s->loggedOn = 1;
            m_players.Tell([&](IClientsCenterWatcher* w) { w->OnFtpConnectionChanged(&site); });
            return S_OK;
        case kFtpClosed:
            s->connected = s->loggedOn = 0;
            m_players.Tell([&](IClientsCenterWatcher* w) { w->OnFtpConnectionChanged(&site); });
            return S_OK;
        case kFtpProgress:
            if (length < kProgressRecordBytes || !data) return E_FAIL;
            OnProgress(*s, static_cast<const uint8_t*>(data));
            return S_OK;
        default:
            return S_OK;
    }
}

void CCenterFtpSites::OnProgress(CFtpSite& s, const uint8_t* record) {
    SP2PProgress p = ReadProgressRecord(record);
    // The newest record of a GUID is the live one: a table upload keeps its
    // cancelled forerunners under the same GUID.
    auto rec =
        std::find_if(s.tasks.rbegin(), s.tasks.rend(), [&](const STranTask& t) { return t.task == p.task; });
    if (rec == s.tasks.rend()) return;
    auto tail =
        std::find_if(s.tails.begin(), s.tails.end(), [&](const SFtpTail& t) { return t.task == p.task; });
    if (tail != s.tails.end()) {
        const double total = double(std::max<int64_t>(rec->totalSize, 1));
        if (!tail->started) {
            // Only a head whose every file arrived lets the tail go.
            p.fraction = float(p.fraction * double(tail->head) / total);
            if (p.finished) {
                tail->started = true;
                p.finished = 0;
                if (LT_FAILED(m_client->UploadFiles(s.handle, tail->task, {tail->file}, tail->base)))
                    s.tails.erase(tail);
            }
        } else {
            p.fraction = float((double(tail->head) + p.fraction * double(tail->file.size)) / total);
            if (p.finished) s.tails.erase(tail);
        }
    }
    rec->finished = p.finished;
    rec->fraction = p.fraction;
    if (p.finished) rec->state = 3;
}

}  // namespace walllink
