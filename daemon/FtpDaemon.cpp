#include "FtpDaemon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "CmdTransceiver.h"
#include "FtpHandOver.h"
#include "FtpNames.h"
#include "Log.h"
#include "ServiceManager.h"
#include "lt/quuid.h"
#include "walllink/FTPClient.h"
#include "zk4common/UploadTask.h"

namespace {

// How long the timed-table poller waits for the frame to say whether a main
// program took the table; without an answer it is sent again next time.
constexpr int kHandOverWaitMs = 10000;

QString LocalRoot(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

bool HasExtension(const QString& name, QLatin1String extension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.mid(dot + 1).compare(extension, Qt::CaseInsensitive) == 0;
}

// Whether a main program took a relayed block, told on the frame's thread.
class CHandOver {
public:
    void Tell(bool taken) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_state = taken ? 1 : 0;
        m_cv.notify_all();
    }
    // False when it was refused, no answer came in time, or stop asked.
    bool Taken(const QThread& waiter) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverWaitMs);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_state < 0 && !waiter.isInterruptionRequested() &&
               std::chrono::steady_clock::now() < deadline)
            m_cv.wait_for(lock, std::chrono::milliseconds(50));
        return m_state == 1;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_state = -1;
};

}  // namespace

// A thread with its own event loop, timer and FTP client. It connects once,
// polls 1 ms after its start and then one interval after each poll ended.
class CFtpPoller : public QThread {
public:
    ~CFtpPoller() override { Stop(); }
    void AskStop() {
        requestInterruption();
        quit();
    }
    void Stop() {
        AskStop();
        wait();
    }

protected:
    CFtpPoller(const SFtpPollSettings& settings, int32_t intervalS)
        : m_settings(settings),
          m_local(LocalRoot(settings.localFolder)),
          // A text that is no number reads as 0: that polls once a second, not without pause.
          m_intervalMs(intervalS > 0 ? int(std::min<int64_t>(int64_t(intervalS) * 1000, INT_MAX)) : 1000) {}

    virtual void Poll() = 0;
    virtual IFTPClientNotify* Sink() { return nullptr; }
    virtual void Ended() {}

    QString Local(const QString& relative) const { return m_local + relative; }
    QString Remote(const QString& relative) const { return m_settings.ledName + QLatin1Char('/') + relative; }

    // The remote file to local through a partial file beside it: a fetch that
    // fails leaves the local file as it was.
    bool Fetch(const QString& remote, const QString& local) {
        const QString part = local + QStringLiteral(".part");
        if (LT_FAILED(m_client->GetFile(m_handle, part, remote))) {
            QFile::remove(part);
            return false;
        }
        QFile::remove(local);
        if (QFile::rename(part, local)) return true;
        QFile::remove(part);
        return false;
    }

    SFtpPollSettings m_settings;
    const QString m_local;
    IFTPClient* m_client = nullptr;
    uint32_t m_handle = 0;

private:
    void run() override {
        IFTPClient* client = nullptr;
        if (LT_SUCCEEDED(CreateFTPClient(&client)) && client) {
            const SFTPClientInit init{1, 0};
            client->Init(&init);
            if (IFTPClientNotify* sink = Sink()) client->Advise(sink);
            client->Connect(m_settings.server, uint32_t(m_settings.port), m_settings.user,
                            m_settings.password, &m_handle);
            m_client = client;
        }
        {
            QTimer timer;
            timer.setSingleShot(true);
            connect(&timer, &QTimer::timeout, &timer, [this, &timer] {
                if (m_client) Poll();
                if (!isInterruptionRequested()) timer.start(m_intervalMs);
            });
            timer.start(1);
            if (!isInterruptionRequested()) exec();
        }
        // Joins the client's workers, whose reports may still come in.
        m_client = nullptr;
        if (client) client->Release();
        Ended();
    }

    const int m_intervalMs;
};

namespace {

class CThrdTdnCmd final : public CFtpPoller {
public:
    CThrdTdnCmd(const SFtpPollSettings& settings, CCmdTransceiver* queue)
        : CFtpPoller(settings, settings.commandIntervalS),
          m_queue(queue),
          m_remote(settings.ledName + QStringLiteral("/Command/")) {}
    ~CThrdTdnCmd() override { Stop(); }

private:
    void Poll() override {
        std::vector<SRemoteItem> listed;
        if (LT_FAILED(m_client->List(m_handle, m_remote, listed))) return;
        const QString folder = Local(QStringLiteral("Command"));
        for (const SRemoteItem& item : CommandFilesToFetch(listed, folder)) {
            if (isInterruptionRequested()) return;
            const QString path = folder + QString::asprintf("/%d.cmd", CommandFileNumber(item.name));
            if (Fetch(m_remote + item.name, path) && m_queue) QueueFtpCommandFile(*m_queue, path);
        }
    }

    CCmdTransceiver* m_queue;
    const QString m_remote;
};

class CThrdTimingTable final : public CFtpPoller {
public:
    CThrdTimingTable(const SFtpPollSettings& settings, IFrameRelay* relay)
        : CFtpPoller(settings, settings.commandIntervalS), m_relay(relay) {}
    ~CThrdTimingTable() override { Stop(); }

private:
    void Poll() override {
        const QString fetched = Local(QStringLiteral("TimingCmdTalbe.id.temp"));
        const QString kept = Local(QStringLiteral("TimingCmdTalbe.id"));
        if (!Fetch(Remote(QStringLiteral("TimingCmdTalbe.id")), fetched)) return;
        CTimingCmdTableId next, last;
        next.Load(fetched);
        last.Load(kept);
        if (next.GetId().compare(last.GetId(), Qt::CaseInsensitive) == 0) return;
        const QString table = Local(QStringLiteral("TimingCmdTalbe/action_remote.dat"));
        if (!Fetch(Remote(QStringLiteral("TimingCmdTalbe/action_remote.dat")), table)) return;
        // The id is kept only once a main program has the table, so one that
        // starts later still gets it.
        if (!HandedOn(table)) return;
        QFile::remove(kept);
        if (QFile::copy(fetched, kept)) QFile::remove(fetched);
    }

    bool HandedOn(const QString& table) {
        if (!m_relay) return false;
        auto answer = std::make_shared<CHandOver>();
        const HRESULT hr =
            SendTimingTableToPlayer(*m_relay, table, [answer](bool taken) { answer->Tell(taken); });
        // A table that cannot be sent never will be: it is not fetched again.
        if (LT_FAILED(hr)) return true;
        return answer->Taken(*this);
    }

    IFrameRelay* m_relay;
};

class CThrdProject final : public CFtpPoller, public IFTPClientNotify {
public:
    CThrdProject(const SFtpPollSettings& settings, IFrameRelay* relay)
        : CFtpPoller(settings, settings.programIntervalS),
          m_relay(relay),
          m_program(Local(QStringLiteral("Program/"))),
          m_remote(Remote(QStringLiteral("Program/"))) {}
    ~CThrdProject() override { Stop(); }

    // Progress of the download tasks, on the client's workers.
    HRESULT OnNotify(uint32_t, int32_t code, int32_t length, const void* data) override {
        if (code != kFtpProgress || length < 24 || !data) return S_OK;
        const auto* report = static_cast<const uint8_t*>(data);
        uint32_t finished = 0;
        std::memcpy(&finished, report + 16, sizeof finished);
        if (!finished) return S_OK;
        const GUID task = lt::GuidFromBytes(report);
        QString path;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = std::find_if(m_projects.begin(), m_projects.end(),
                                   [&](const auto& p) { return p->task == task; });
            // Opened once, however often the finished task reports.
            if (it == m_projects.end() || (*it)->played) return S_OK;
            (*it)->played = true;
            path = (*it)->programPath;
        }
        if (m_relay) SendProgramPathToPlayer(*m_relay, path);
        return S_OK;
    }

private:
    // One program this run of the poller started to fetch; never fetched again.
    struct SProject {
        QString id;
        GUID task{};
        QString programPath, listPath, remoteList;
        bool played = false;
    };

    IFTPClientNotify* Sink() override { return this; }

    void Poll() override {
        std::vector<SRemoteItem> listed;
        if (LT_FAILED(m_client->List(m_handle, m_remote, listed))) return;
        std::vector<SProject*> fresh;
        for (const SRemoteItem& item : listed) {
            if (isInterruptionRequested()) return;
            const QString& name = item.name;
            if (item.kind != 1 || !HasExtension(name, QLatin1String("sts")) || !PlainListedName(name))
                continue;
            const QString local = m_program + name;
            if (!Fetch(m_remote + name, local)) continue;
            CUploadProgramTask status;
            // One still being written, or not a status at all: looked at again next time.
            if (LT_FAILED(status.Load(local)) || status.GetId().isEmpty()) continue;
            std::lock_guard<std::mutex> lock(m_lock);
            if (std::any_of(m_projects.begin(), m_projects.end(), [&](const auto& p) {
                    return p->id.compare(status.GetId(), Qt::CaseInsensitive) == 0;
                }))
                continue;
            auto p = std::make_unique<SProject>();
            p->id = status.GetId();
            p->task = lt::NewRandomGuid();
            const QString base = name.left(name.size() - 4);
            p->programPath = m_program + (name.size() > 5 ? name.mid(1, name.size() - 5) : QString());
            p->listPath = m_program + base + QStringLiteral(".lst");
            p->remoteList = m_remote + base + QStringLiteral(".lst");
            fresh.push_back(p.get());
            m_projects.push_back(std::move(p));
        }
        for (const SProject* p : fresh) {
            if (isInterruptionRequested()) return;
            if (Fetch(p->remoteList, p->listPath)) StartDownload(*p);
        }
    }

    void StartDownload(const SProject& p) {
        CUploadFtpProgFileList list;
        if (LT_FAILED(list.Load(p.listPath))) return;
        std::vector<STranFileInfo> files;
        if (!ProgramDownloads(list, m_local, m_settings.ledName, files)) {
            qCWarning(lcDaemon).noquote() << "TideMonitor: the file list" << p.listPath
                                          << "names a file outside the program folder; not downloaded";
            return;
        }
        for (const STranFileInfo& f : files) QDir().mkpath(QFileInfo(f.localPath).absolutePath());
        m_client->DownloadFiles(m_handle, p.task, files, QString());
    }

    void Ended() override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_projects.clear();
    }

    IFrameRelay* m_relay;
    const QString m_program, m_remote;
    std::mutex m_lock;  // the records: the poll adds, the workers' reports read
    std::vector<std::unique_ptr<SProject>> m_projects;
};

}  // namespace

CFtpDaemon::CFtpDaemon(const SFtpPollSettings& settings, CCmdTransceiver* queue, IFrameRelay* relay)
    : m_settings(settings),
      m_commands(std::make_unique<CThrdTdnCmd>(settings, queue)),
      m_table(std::make_unique<CThrdTimingTable>(settings, relay)),
      m_programs(std::make_unique<CThrdProject>(settings, relay)) {
    for (CFtpPoller* p : {m_commands.get(), m_table.get(), m_programs.get()}) p->start();
}

CFtpDaemon::~CFtpDaemon() {
    // All asked first, so they end together; then joined in the same order.
    for (CFtpPoller* p : {m_commands.get(), m_table.get(), m_programs.get()}) p->AskStop();
    for (CFtpPoller* p : {m_commands.get(), m_table.get(), m_programs.get()}) p->wait();
}
