#include "walllink/FTPClient.h"

#include <QUuid>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "FtpxLib.h"

namespace FTPClient {

struct SFileTask {
    QString id;
    QString remotePath;
    QString localPath;
    int64_t size = 0;
    int64_t done = 0;
    uint32_t resume = 0;
};

struct CGroupFile {
    std::vector<SFileTask> files;
    int64_t total = 0;
    int64_t done = 0;
    GUID task;
    IFtpxLib* engine = nullptr;
};

}  // namespace FTPClient

namespace {

QString NewFileId() {
    const QUuid u = QUuid::createUuid();
    GUID g;
    g.Data1 = u.data1;
    g.Data2 = u.data2;
    g.Data3 = u.data3;
    std::copy(std::begin(u.data4), std::end(u.data4), g.Data4);
    return QString::fromStdString(lt::GuidToString(g));
}

// Folder and path with exactly one '/' between them.
QString JoinRemote(QString folder, QString path) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty()) return path;
    const bool a = folder.endsWith(QLatin1Char('/'));
    const bool b = path.startsWith(QLatin1Char('/'));
    if (a && b) return folder + path.mid(1);
    if (a || b) return folder + path;
    return folder + QLatin1Char('/') + path;
}

// The number of a command file's name, 0 when it has none.
int CommandNumber(const SRemoteItem& item) {
    return item.kind == 1 ? CommandFileNumber(item.name) : 0;
}

class CFTPClient final : public IFTPClient, public IFtpxNotify {
public:
    HRESULT Init(const SFTPClientInit* init) override {
        if (init) m_init = *init;
        return S_OK;
    }
    HRESULT Advise(IFTPClientNotify* sink) override {
        m_sink = sink;
        return S_OK;
    }
    HRESULT Release() override {
        delete this;
        return S_OK;
    }
    ~CFTPClient() override {
        std::map<uint32_t, IFtpxLib*> engines;
        {
            std::lock_guard<std::mutex> g(m_lock);
            engines.swap(m_engines);
        }
        for (auto& [handle, engine] : engines) engine->Close();
    }

    HRESULT Connect(const QString& host, uint32_t port, const QString& user, const QString& password,
                    uint32_t* handle) override {
        if (!handle) return lt::E_PARAM;
        IFtpxLib* engine = lt::ftp::CreateFtpxLib();
        uint32_t id;
        {
            std::lock_guard<std::mutex> g(m_lock);
            do {
                id = ++m_next;
            } while (id == 0 || m_engines.count(id));
            m_engines[id] = engine;
        }
        *handle = id;
        engine->Open(SFtpxOpen{id, 0, m_init.workers, m_init.encoding}, this);
        engine->Connect(host, port, user, password);
        return S_OK;
    }

    HRESULT Reconnect(uint32_t handle) override {
        IFtpxLib* engine = Engine(handle);
        return engine ? engine->Reconnect() : E_FAIL;
    }

    HRESULT Close(uint32_t handle) override {
        IFtpxLib* engine = nullptr;
        {
            std::lock_guard<std::mutex> g(m_lock);
            auto it = m_engines.find(handle);
            if (it == m_engines.end()) return S_OK;
            engine = it->second;
            m_engines.erase(it);
        }
        engine->Close();  // waits for the workers, so outside the lock their reports take
        return S_OK;
    }

    HRESULT UploadFiles(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                        const QString& remoteFolder) override {
        return BuildTask(handle, task, files, remoteFolder, 0);
    }
    HRESULT DownloadFiles(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                          const QString& remoteFolder) override {
        return BuildTask(handle, task, files, remoteFolder, 1);
    }

    HRESULT PauseTask(const GUID& task) override {
        for (IFtpxLib* e : EnginesOf(task)) e->PauseTransfer(task);
        return S_OK;
    }
    HRESULT ResumeTask(const GUID& task) override {
        for (IFtpxLib* e : EnginesOf(task)) e->ResumeTransfer(task);
        return S_OK;
    }
    HRESULT CancelTask(const GUID& task) override {
        for (IFtpxLib* e : EnginesOf(task)) e->CancelTransfer(task);
        return S_OK;
    }

    HRESULT List(uint32_t handle, const QString& remoteFolder, std::vector<SRemoteItem>& items) override {
        IFtpxLib* engine = Engine(handle);
        return engine ? engine->List(remoteFolder, items) : E_FAIL;
    }
    HRESULT PutFile(uint32_t handle, const QString& localPath, const QString& remotePath) override {
        IFtpxLib* engine = Engine(handle);
        return engine ? engine->PutFile(localPath, remotePath) : E_FAIL;
    }
    HRESULT GetFile(uint32_t handle, const QString& localPath, const QString& remotePath) override {
        IFtpxLib* engine = Engine(handle);
        return engine ? engine->GetFile(localPath, remotePath) : E_FAIL;
    }

    HRESULT PutNumberedCommand(uint32_t handle, const QString& localFile,
                               const QString& remoteFolder) override {
        IFtpxLib* engine = Engine(handle);
        if (!engine) return E_FAIL;
        QString folder = remoteFolder;
        if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        HRESULT hr = engine->MakePath(folder);
        if (LT_FAILED(hr)) return hr;
        std::vector<SRemoteItem> items;
        hr = engine->List(folder, items);
        if (LT_FAILED(hr)) return hr;
        std::vector<int> numbers;
        for (const SRemoteItem& item : items)
            if (const int n = CommandNumber(item); n > 0) numbers.push_back(n);
        std::sort(numbers.begin(), numbers.end(), std::greater<>());
        if (!numbers.empty() && numbers.front() == INT32_MAX) {
            // No number follows the highest one there is; a wrapped one would never be read.
            hr = E_FAIL;
        } else {
            const int next = numbers.empty() ? 1 : numbers.front() + 1;
            const QString name = folder + QString::asprintf("%d.cmd", next);
            // Readers fetch every new "n.cmd": it appears only once whole. A failed
            // rename leaves the ".part", which the next upload of that number overwrites.
            const QString part = name + QStringLiteral(".part");
            hr = engine->PutFile(localFile, part);
            if (LT_SUCCEEDED(hr)) hr = engine->RenameFile(part, name);
        }
        while (numbers.size() > 31) {
            engine->DeleteFile(folder + QString::asprintf("%d.cmd", numbers.back()));
            numbers.pop_back();
        }
        return hr;
    }

    // IFtpxNotify
    HRESULT OnConnectState(HRESULT status, uint32_t handle) override {
        if (!m_sink) return status;
        if (LT_SUCCEEDED(status)) m_sink->OnNotify(handle, kFtpConnected, 0, nullptr);
        const std::u16string text = LT_SUCCEEDED(status) ? u"成功建立连接" : u"FTP连接错误";
        m_sink->OnNotify(handle, kFtpConnectText, static_cast<int32_t>((text.size() + 1) * 2), text.c_str());
        return status;
    }
    HRESULT OnListResult(HRESULT status, const QString&, std::vector<SRemoteItem>& items,
                         uint32_t handle) override {
        if (m_sink && LT_SUCCEEDED(status)) m_sink->OnNotify(handle, kFtpListResult, 4, &items);
        return S_OK;
    }
    HRESULT OnProgress(HRESULT status, const STransTask& job, uint32_t handle) override {
        if (!m_sink || LT_FAILED(status)) return S_OK;
        uint8_t report[24];
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_engines.count(handle)) return E_FAIL;
            FTPClient::CGroupFile* group = nullptr;
            FTPClient::SFileTask* file = nullptr;
            for (auto& gr : m_groups) {
                for (auto& f : gr->files)
                    if (f.id.compare(job.id, Qt::CaseInsensitive) == 0) {
                        group = gr.get();
                        file = &f;
                        break;
                    }
                if (file) break;
            }
            if (!file) return S_OK;
            group->done += job.done - file->done;
            file->done = job.done;
            const uint32_t finished = job.state > 3 && group->done >= group->total ? 1 : 0;
            // A task of empty files has no fraction of its own: whole once finished.
            const float fraction = group->total > 0 ? float(double(group->done) / double(group->total))
                                                    : (finished ? 1.0f : 0.0f);
            const auto guid = lt::GuidToBytes(group->task);
            std::copy(guid.begin(), guid.end(), report);
            std::memcpy(report + 16, &finished, 4);
            std::memcpy(report + 20, &fraction, 4);
        }
        m_sink->OnNotify(handle, kFtpProgress, sizeof report, report);
        return S_OK;
    }
    HRESULT OnLog(const QString&, uint32_t) override { return S_OK; }

private:
    IFtpxLib* Engine(uint32_t handle) {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_engines.find(handle);
        return it == m_engines.end() ? nullptr : it->second;
    }

    // The engines in the map that run a task of the GUID, each once.
    std::vector<IFtpxLib*> EnginesOf(const GUID& task) {
        std::lock_guard<std::mutex> g(m_lock);
        std::set<IFtpxLib*> live;
        for (auto& [h, e] : m_engines) live.insert(e);
        std::vector<IFtpxLib*> out;
        for (auto& gr : m_groups)
            if (gr->task == task && live.count(gr->engine) &&
                std::find(out.begin(), out.end(), gr->engine) == out.end())
                out.push_back(gr->engine);
        return out;
    }

    HRESULT BuildTask(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                      const QString& remoteFolder, int32_t direction) {
        if (files.empty()) return S_OK;
        IFtpxLib* engine = Engine(handle);
        if (!engine) return E_FAIL;
        QString site;
        engine->GetUrl(site);
        auto group = std::make_unique<FTPClient::CGroupFile>();
        std::vector<STransTask> jobs;
        for (const STranFileInfo& record : files) {
            FTPClient::SFileTask f;
            f.id = NewFileId();
            f.remotePath = JoinRemote(remoteFolder, record.targetPath);
            f.localPath = record.localPath;
            f.size = record.size;
            f.resume = record.resume;
            group->total += f.size;
            STransTask job;
            job.direction = direction;
            job.id = f.id;
            job.localPath = f.localPath;
            job.url = lt::ftp::CombineUrl(site, f.remotePath);
            job.size = f.size;
            job.priority = 1;
            if (direction == 0 && f.resume) {
                int64_t remote = 0;
                job.done = LT_SUCCEEDED(engine->GetSize(f.remotePath, &remote)) ? remote : 0;
                f.done = job.done;
                group->done += job.done;
            }
            group->files.push_back(f);
            jobs.push_back(job);
        }
        group->task = task;
        group->engine = engine;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_groups.push_back(std::move(group));
        }
        return direction == 0 ? engine->StartUpload(task, jobs) : engine->StartDownload(jobs);
    }

    IFTPClientNotify* m_sink = nullptr;
    SFTPClientInit m_init;
    // The map and the groups: the owner changes them while workers report.
    std::mutex m_lock;
    std::map<uint32_t, IFtpxLib*> m_engines;
    std::vector<std::unique_ptr<FTPClient::CGroupFile>> m_groups;
    uint32_t m_next = 0;
};

}  // namespace

HRESULT CreateFTPClient(IFTPClient** out) {
    if (!out) return lt::E_PARAM;
    *out = new (std::nothrow) CFTPClient;
    return S_OK;
}

int CommandFileNumber(const QString& name) {
    const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
    if (dot <= 0 || name.mid(dot + 1).compare(QLatin1String("cmd"), Qt::CaseInsensitive) != 0) return 0;
    int64_t n = 0;
    for (const QChar c : name.left(dot)) {
        if (!c.isDigit()) break;
        n = n * 10 + c.digitValue();
        if (n > INT32_MAX) return 0;
    }
    return static_cast<int>(n);
}
