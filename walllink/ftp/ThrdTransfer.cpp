#include "ThrdTransfer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>

#include "showmodel/ShowModel.h"
#include "walllink/ftplib.h"

namespace {

constexpr int kChunk = 8192;
constexpr int kMaxIdleAttempts = 30;  // the 31st attempt without progress fails the job
constexpr int kDigest = 16;

// The digest a remote name carries: its name without extension read as GUID text.
QByteArray Md5OfName(const QString& path) {
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) name.truncate(dot);
    GUID g;
    if (!lt::GuidFromString(name.toStdString(), g)) return {};
    const auto bytes = lt::GuidToBytes(g);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), kDigest);
}

QString DigestText(const QByteArray& md5) {
    return QString::fromStdString(
        lt::GuidToString(lt::GuidFromBytes(reinterpret_cast<const uint8_t*>(md5.data()))));
}

bool FileHasDigest(const QString& path, const QByteArray& md5) {
    QString text;
    return GetFileMD5(path, text) && text.compare(DigestText(md5), Qt::CaseInsensitive) == 0;
}

}  // namespace

CThrdTransfer::CThrdTransfer(IFtpxNotify* sink, uint32_t handle, uint32_t encoding, uint32_t workers,
                             const GUID& task)
    : m_sink(sink), m_handle(handle), m_encoding(encoding), m_workerCount(workers), m_task(task) {}

CThrdTransfer::~CThrdTransfer() {
    Close();
}

void CThrdTransfer::Start(const std::vector<STransTask>& jobs) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_workers.resize(m_workerCount);
    }
    for (const STransTask& job : jobs)
        if (AddJob(job)) StartJob(job.id);
    std::lock_guard<std::mutex> g(m_lock);
    for (uint32_t i = 0; i < m_workerCount; ++i)
        m_workers[i].thread = std::thread([this, i] { WorkerLoop(int(i)); });
}

bool CThrdTransfer::AddJob(const STransTask& record) {
    std::lock_guard<std::mutex> g(m_lock);
    for (const STransTask& j : m_jobs)
        if (j.id == record.id) return false;
    STransTask job = record;
    if (job.direction == 0) {
        const QFileInfo info(job.localPath);
        if (job.localPath.isEmpty() || !info.isFile()) return false;
        QFile f(job.localPath);
        if (!f.open(QIODevice::ReadOnly)) return false;
        job.size = f.size();
    } else {
        if (job.done > 0 && (job.localPath.isEmpty() || !QFileInfo(job.localPath).isFile())) return false;
        job.size = 0;
    }
    job.state = 1;
    job.attempts = 0;
    m_jobs.push_back(job);
    return true;
}

HRESULT CThrdTransfer::StartJob(const QString& id) {
    std::unique_lock<std::mutex> g(m_lock);
    for (STransTask& j : m_jobs) {
        if (j.id != id) continue;
        if (j.state != 2 && j.state != 3) {
            j.state = 2;
            j.attempts = 0;
            const STransTask copy = j;
            Report(S_OK, copy);
        }
        for (Worker& w : m_workers) w.wake = true;
        g.unlock();
        m_cv.notify_all();
        return S_OK;
    }
    return E_FAIL;
}

void CThrdTransfer::Pause() {
    std::lock_guard<std::mutex> g(m_lock);
    m_paused = true;
}

void CThrdTransfer::Resume() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_paused = false;
    }
    m_cv.notify_all();
}

void CThrdTransfer::Cancel() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_paused = false;
        m_stop = true;
    }
    m_cv.notify_all();
}

void CThrdTransfer::Close() {
    Cancel();
    for (Worker& w : m_workers)
        if (w.thread.joinable()) w.thread.join();
}

bool CThrdTransfer::Settled() {
    std::lock_guard<std::mutex> g(m_lock);
    for (const STransTask& j : m_jobs)
        if (j.state != 4 && j.state != 6) return false;
    return true;
}

bool CThrdTransfer::Stopped() {
    std::unique_lock<std::mutex> g(m_lock);
    m_cv.wait(g, [this] { return !m_paused || m_stop; });
    return m_stop;
}

bool CThrdTransfer::SleepUnlessStopped(int ms) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_cv.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void CThrdTransfer::Report(HRESULT status, const STransTask& job) {
    if (m_sink) m_sink->OnProgress(status, job, m_handle);
}

void CThrdTransfer::WorkerLoop(int index) {
    std::unique_lock<std::mutex> g(m_lock);
    m_workers[size_t(index)].wake = true;
    for (;;) {
        m_cv.wait(g, [&] { return m_stop || m_workers[size_t(index)].wake; });
        if (m_stop) break;
        m_workers[size_t(index)].wake = false;
        // The highest priority among the waiting jobs, the earliest on a tie.
        size_t pick = m_jobs.size();
        for (size_t i = 0; i < m_jobs.size(); ++i)
            if (m_jobs[i].state == 2 && (pick == m_jobs.size() || m_jobs[i].priority > m_jobs[pick].priority))
                pick = i;
        if (pick < m_jobs.size()) {
            m_jobs[pick].state = 3;
            g.unlock();
            RunJob(pick);
            g.lock();
        }
        if (m_stop) break;
        bool waiting = false;
        for (const STransTask& j : m_jobs) waiting = waiting || j.state == 2;
        if (waiting) {
            g.unlock();
            const bool stop = SleepUnlessStopped(1000);
            g.lock();
            if (stop) break;
            m_workers[size_t(index)].wake = true;
        }
    }
}

void CThrdTransfer::RunJob(size_t index) {
    STransTask job;
    {
        std::lock_guard<std::mutex> g(m_lock);
        job = m_jobs[index];
    }
    const int64_t startDone = job.done;
    const QString fullUrl = job.url;
    HRESULT status = S_OK;
    bool progressed = true;  // false: bytes moved, but not to a whole file
    ftplib ftp;
    ftp.SetCorrectPasv(true);
    bool connected = false;

    const QByteArray md5 = job.direction == 1 ? Md5OfName(job.url) : QByteArray();
    if (job.direction == 1 && !md5.isEmpty() && FileHasDigest(job.localPath, md5)) {
        job.size = job.done = QFileInfo(job.localPath).size();
        job.state = 4;
    } else {
        lt::ftp::SCrackedUrl url;
        if (lt::ftp::CrackUrl(job.url, url) && !Stopped()) {
            const QByteArray target = QStringLiteral("%1:%2").arg(url.host).arg(url.port).toLocal8Bit();
            if (ftp.Connect(target.constData()) && !Stopped()) {
                connected = true;
                const QString user = url.user.isEmpty() ? QStringLiteral("Anonymous") : url.user;
                if (!ftp.Login(lt::ftp::ToServer(user, m_encoding).c_str(),
                               lt::ftp::ToServer(url.password, m_encoding).c_str())) {
                    if (ftp.LoginRefused()) status = lt::E_FTPLOGIN;
                } else {
                    job.url = url.path;  // the object path for the attempt
                    bool verified = true;
                    {
                        std::lock_guard<std::mutex> g(m_lock);
                        m_jobs[index].state = 3;
                    }
                    status = job.direction == 0 ? Upload(job, ftp) : Download(job, ftp, md5, verified);
                    progressed = verified;
                    job.url = fullUrl;
                }
            }
        }
    }

    const bool grew = job.done > startDone && progressed;
    STransTask final;
    {
        std::lock_guard<std::mutex> g(m_lock);
        STransTask& j = m_jobs[index];
        j.size = job.size;
        j.done = job.done;
        if (job.state == 4) j.state = 4;
        j.attempts = grew ? 0 : j.attempts + 1;
        if (j.state != 4) {
            if (LT_FAILED(status) || j.attempts > kMaxIdleAttempts)
                j.state = 6;
            else if (j.state == 3)
                j.state = 2;
        }
        final = j;
    }
    if (!Stopped()) Report(status, final);
    if (connected) ftp.Quit();
}

HRESULT CThrdTransfer::Upload(STransTask& job, ftplib& ftp) {
    const QString path = job.url;
    QString last;
    for (int i = 0; i < path.size(); ++i) {
        if (path[i] != QLatin1Char('/')) continue;
        const QString prefix = path.left(i + 1);
        if (prefix == QLatin1String("/") || prefix == QLatin1String("./")) continue;
        ftp.Mkdir(lt::ftp::ToServer(prefix, m_encoding).c_str());
        last = prefix;
    }
    // Stored from any other folder, the file would land in the wrong place
    // and still count as sent; the attempt fails like a refused STOR.
    if (!last.isEmpty() && !ftp.Chdir(lt::ftp::ToServer(last, m_encoding).c_str())) return S_OK;
    const std::string name = lt::ftp::ToServer(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), m_encoding);
    if (job.done != 0) {
        int64_t remote = 0;
        job.done = ftp.Size(name.c_str(), &remote, ftplib::image) ? remote : 0;
    } else {
        ftp.Delete(name.c_str());
    }
    QFile local(job.localPath);
    if (!local.exists()) return S_OK;
    if (!local.open(QIODevice::ReadOnly)) return lt::E_FTPLOCALFILE;
    job.size = local.size();
    Report(S_OK, job);
    ftphandle* data = ftp.RawOpenEx(name.c_str(), ftplib::filewrite, ftplib::image, job.done);
    if (!data) return S_OK;
    bool whole = false;
    QByteArray buf(kChunk, '\0');
    while (!Stopped()) {
        if (job.done >= job.size) {
            whole = true;
            break;
        }
        if (!local.seek(job.done)) break;
        const qint64 n = local.read(buf.data(), kChunk);
        if (n <= 0) break;
        const int written = ftp.RawWrite(buf.constData(), int(n), data);
        if (written <= 0) break;
        job.done += written;
        if (Stopped()) break;
        Report(S_OK, job);
    }
    // Finished only when the server confirms the whole file.
    if (ftp.RawClose(data) && whole) job.state = 4;
    return S_OK;
}

HRESULT CThrdTransfer::Download(STransTask& job, ftplib& ftp, const QByteArray& md5, bool& verified) {
    const QString path = job.url;
    for (int i = 0; i < path.size(); ++i) {
        if (path[i] != QLatin1Char('/')) continue;
        const QString prefix = path.left(i + 1);
        if (prefix == QLatin1String("/") || prefix == QLatin1String("./")) continue;
        if (!ftp.Chdir(lt::ftp::ToServer(prefix, m_encoding).c_str())) break;
    }
    const std::string name = lt::ftp::ToServer(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), m_encoding);
    int64_t remote = 0;
    // Image mode: an ASCII size may count converted line ends.
    if (!ftp.Size(name.c_str(), &remote, ftplib::image) || remote <= 0) return S_OK;

    const QString partPath = job.localPath + QStringLiteral(".tmp");
    QFile part(partPath);
    int64_t offset = 0;
    if (part.open(QIODevice::ReadOnly)) {
        const int64_t length = part.size();
        if (md5.isEmpty()) {
            offset = length;
        } else if (length > kDigest && part.seek(length - kDigest) && part.read(kDigest) == md5) {
            offset = length - kDigest;
        }
        part.close();
    }
    QDir().mkdir(QFileInfo(partPath).absolutePath());
    if (!part.open(offset > 0 ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Truncate))
        return lt::E_FTPLOCALFILE;
    job.size = remote;
    job.done = offset;
    Report(S_OK, job);
    ftphandle* data = ftp.RawOpenEx(name.c_str(), ftplib::fileread, ftplib::image, job.done);
    if (!data) return S_OK;
    QByteArray buf(kChunk, '\0');
    while (!Stopped()) {
        if (job.done >= job.size) {
            part.resize(job.size);  // the trailer goes
            part.close();
            // A file still being written on the server would pass as whole: its digest decides.
            if (!md5.isEmpty() && !FileHasDigest(partPath, md5)) {
                QFile::remove(partPath);
                verified = false;
                break;
            }
            QFile::remove(job.localPath);
            if (QFile::rename(partPath, job.localPath)) job.state = 4;
            break;
        }
        const int n = ftp.RawRead(buf.data(), kChunk, data);
        if (n <= 0) break;
        if (!part.seek(job.done) || part.write(buf.constData(), n) != n) break;
        if (!md5.isEmpty() && part.write(md5) != kDigest) break;
        part.flush();
        job.done += n;
        if (Stopped()) break;
        Report(S_OK, job);
    }
    part.close();
    ftp.RawClose(data);
    return S_OK;
}
