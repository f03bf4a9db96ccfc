#include "FtpxLib.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "ThrdTransfer.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/iconv/CodePage.h"
#include "walllink/ftplib.h"

namespace lt::ftp {

std::string ToServer(const QString& text, uint32_t encoding) {
    if (encoding == 1) return text.toUtf8().toStdString();
    if (encoding != 0) return {};
    std::string out;
    lt::codepage::FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()),
                            lt::codepage::AnsiCodePage(), out);
    return out;
}

namespace {

QString FromAnsi(const char* text) {
    std::u16string out;
    lt::codepage::ToUtf16(text, std::strlen(text), lt::codepage::AnsiCodePage(), out);
    return QString::fromStdU16String(out);
}

QString Escape(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    char* e = curl_easy_escape(nullptr, utf8.constData(), static_cast<int>(utf8.size()));
    const QString out = e ? QString::fromLatin1(e) : QString();
    curl_free(e);
    return out;
}

QString UrlPart(CURLU* u, CURLUPart part, unsigned flags, bool* missing = nullptr) {
    char* value = nullptr;
    const CURLUcode rc = curl_url_get(u, part, &value, flags);
    if (missing) *missing = rc != CURLUE_OK;
    const QString out = rc == CURLUE_OK && value ? QString::fromUtf8(value) : QString();
    curl_free(value);
    return out;
}

}  // namespace

QString BuildSiteUrl(const QString& host, uint32_t port, const QString& user, const QString& password) {
    // Built by hand so that an empty password keeps its ':'; concatenated,
    // as the escapes would read as arg() markers.
    return QStringLiteral("ftp://") + Escape(user) + QLatin1Char(':') + Escape(password) + QLatin1Char('@') +
           host + QLatin1Char(':') + QString::number(port);
}

QString CombineUrl(const QString& siteUrl, const QString& path) {
    CURLU* u = curl_url();
    QString out;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/'))) p.prepend(QLatin1Char('/'));
    if (curl_url_set(u, CURLUPART_URL, siteUrl.toUtf8().constData(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_PATH, p.toUtf8().constData(), CURLU_URLENCODE) == CURLUE_OK)
        out = UrlPart(u, CURLUPART_URL, 0);
    curl_url_cleanup(u);
    return out;
}

bool CrackUrl(const QString& url, SCrackedUrl& out) {
    if (!url.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) return false;
    CURLU* u = curl_url();
    bool ok = curl_url_set(u, CURLUPART_URL, url.toUtf8().constData(), 0) == CURLUE_OK &&
              UrlPart(u, CURLUPART_SCHEME, 0) == QLatin1String("ftp");
    if (ok) {
        bool noUser = false;
        bool noPassword = false;
        out.user = UrlPart(u, CURLUPART_USER, CURLU_URLDECODE, &noUser);
        out.password = UrlPart(u, CURLUPART_PASSWORD, CURLU_URLDECODE, &noPassword);
        // Credentials without ':' are none at all.
        if (noPassword) out.user.clear();
        out.host = UrlPart(u, CURLUPART_HOST, 0);
        out.port = UrlPart(u, CURLUPART_PORT, CURLU_DEFAULT_PORT).toUInt();
        bool noPath = false;
        out.path = UrlPart(u, CURLUPART_PATH, CURLU_URLDECODE, &noPath);
        ok = !out.host.isEmpty() && !noPath;
    }
    curl_url_cleanup(u);
    return ok;
}

namespace {

struct Word {
    int start;
    int end;
};

std::vector<Word> Words(const QString& line) {
    std::vector<Word> words;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n) {
        while (i < n && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) ++i;
        if (i >= n) break;
        const int start = i;
        while (i < n && line[i] != QLatin1Char(' ') && line[i] != QLatin1Char('\t')) ++i;
        words.push_back({start, i});
    }
    return words;
}

int64_t LeadingNumber(const QString& word) {
    int64_t v = 0;
    for (const QChar c : word) {
        if (!c.isDigit()) break;
        const int digit = c.digitValue();
        // A server's size of more digits than 64 bits hold stops at the largest.
        if (v > (INT64_MAX - digit) / 10) return INT64_MAX;
        v = v * 10 + digit;
    }
    return v;
}

bool IsDosDate(const QString& word) {
    return QDate::fromString(word, QStringLiteral("MM-dd-yy")).isValid() ||
           QDate::fromString(word, QStringLiteral("MM-dd-yyyy")).isValid() ||
           QLocale().toDate(word, QLocale::ShortFormat).isValid();
}

}  // namespace

HRESULT ParseListing(const QByteArray& text, std::vector<SRemoteItem>& items, const QDate& today) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString all = decoder(text);
    if (decoder.hasError()) return E_FAIL;
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    for (QString line : all.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const std::vector<Word> w = Words(line);
        if (w.empty()) continue;
        auto word = [&](size_t i) { return line.mid(w[i].start, w[i].end - w[i].start); };
        const QString first = word(0);
        SRemoteItem item;
        if (first.startsWith(QLatin1Char('d')) || first.startsWith(QLatin1Char('-'))) {
            if (w.size() < 9) continue;
            item.name = line.mid(w[8].start);
            item.size = LeadingNumber(word(4));
            item.kind = first.startsWith(QLatin1Char('d')) ? 0 : 1;
            item.attributes = first;
            int month = 0;
            const QString m = word(5).toLower();
            for (int i = 0; i < 12; ++i)
                if (m == QLatin1String(months[i])) month = i + 1;
            const int day = word(6).toInt();
            int year;
            if (word(7).contains(QLatin1Char(':'))) {
                year = today.year();
                if (today.month() < month || (today.month() == month && today.day() < day)) --year;
            } else {
                year = word(7).toInt();
            }
            item.date = QString::asprintf("%.4d-%.2d-%.2d", year, month, day);
        } else if (IsDosDate(first)) {
            if (w.size() < 4) continue;
            item.name = line.mid(w[3].start);
            item.size = LeadingNumber(word(2));
            item.kind = word(2).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0 ? 0 : 1;
            item.date = first;
        } else {
            continue;  // summaries, links and the like
        }
        items.push_back(std::move(item));
    }
    return S_OK;
}

}  // namespace lt::ftp

using namespace lt::ftp;

namespace {
constexpr int kConnect = 2024;
constexpr int kList = 2025;
constexpr int kStop = 2026;
constexpr int kQuit = -1;
}  // namespace

class CFtpxLib;

// The site's control connection and the thread that connects it on request.
class CThrdControl {
public:
    explicit CThrdControl(CFtpxLib* owner) : m_owner(owner) {}
    ~CThrdControl() { Join(); }

    void Start();
    void Post(int message) {
        {
            std::lock_guard<std::mutex> g(m_queueLock);
            m_queue.push_back(message);
        }
        m_queueCv.notify_one();
    }
    // Aborts what runs on the connection and ends the thread.
    void Join() {
        if (!m_thread.joinable()) return;
        m_ftp.Interrupt();
        Post(kQuit);
        m_thread.join();
    }
    HRESULT Ensure();
    HRESULT ToRoot() { return m_ftp.Chdir("/") ? S_OK : E_FAIL; }

    void SetSite(const QString& host, uint32_t port, const QString& user, const QString& password) {
        std::lock_guard<std::mutex> g(m_siteLock);
        m_host = host;
        m_port = port;
        m_user = user;
        m_password = password;
    }
    QString Url() {
        std::lock_guard<std::mutex> g(m_siteLock);
        return BuildSiteUrl(m_host, m_port, m_user, m_password);
    }

    ftplib m_ftp;
    std::recursive_mutex m_connection;  // every use of m_ftp; nested steps take it again
    QString m_listFolder;

private:
    void Run();

    CFtpxLib* m_owner;
    std::thread m_thread;
    std::mutex m_queueLock;
    std::condition_variable m_queueCv;
    std::deque<int> m_queue;
    bool m_started = false;
    std::mutex m_siteLock;
    QString m_host;
    uint32_t m_port = 21;
    QString m_user;
    QString m_password;
};

class CFtpxLib final : public IFtpxLib {
public:
    HRESULT Open(const SFtpxOpen& parameters, IFtpxNotify* sink) override {
        m_params = parameters;
        m_sink = sink;
        m_control = std::make_unique<CThrdControl>(this);
        m_control->m_ftp.SetCallbackArg(this);
        m_control->m_ftp.SetCallbackLogFunction(&CFtpxLib::LogLine);
        m_control->m_ftp.SetCorrectPasv(true);
        m_control->Start();
        return S_OK;
    }

    HRESULT Close() override {
        m_closing = true;
        if (m_control) m_control->Join();
        std::vector<std::unique_ptr<CThrdTransfer>> tasks;
        {
            std::lock_guard<std::mutex> g(m_tasksLock);
            tasks.swap(m_tasks);
            for (auto& t : m_cancelled) tasks.push_back(std::move(t));
            m_cancelled.clear();
        }
        for (auto& t : tasks) t->Close();
        tasks.clear();
        delete this;
        return S_OK;
    }

    HRESULT Connect(const QString& host, uint32_t port, const QString& user,
                    const QString& password) override {
        if (!m_control) return E_FAIL;
        m_control->SetSite(host, port, user, password);
        m_control->Post(kConnect);
        return S_OK;
    }
    HRESULT PostStop() override {
        if (!m_control) return E_FAIL;
        m_control->Post(kStop);
        return S_OK;
    }
    HRESULT Reconnect() override {
        if (!m_control) return E_FAIL;
        m_control->Post(kConnect);
        return S_OK;
    }

    HRESULT GetSize(const QString& path, int64_t* size) override {
        if (!m_control || !size) return E_FAIL;
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        if (const HRESULT hr = ReadyAtRoot(); LT_FAILED(hr)) return hr;
        // Image mode: an ASCII size may count converted line ends, and some servers refuse it.
        return m_control->m_ftp.Size(Server(path).c_str(), size, ftplib::image) ? S_OK : E_FAIL;
    }

    HRESULT StartUpload(const GUID& task, const std::vector<STransTask>& jobs) override {
        return Start(task, jobs);
    }
    HRESULT StartDownload(const std::vector<STransTask>& jobs) override { return Start(GUID{}, jobs); }

    HRESULT PauseTransfer(const GUID& task) override {
        ForTasks(task, [](CThrdTransfer& t) { t.Pause(); });
        return S_OK;
    }
    HRESULT ResumeTransfer(const GUID& task) override {
        ForTasks(task, [](CThrdTransfer& t) { t.Resume(); });
        return S_OK;
    }
    HRESULT CancelTransfer(const GUID& task) override {
        std::lock_guard<std::mutex> g(m_tasksLock);
        // Every task of the GUID: the first in the map may be a finished one.
        for (auto it = m_tasks.begin(); it != m_tasks.end();) {
            if ((*it)->Task() == task) {
                (*it)->Cancel();
                m_cancelled.push_back(std::move(*it));
                it = m_tasks.erase(it);
            } else {
                ++it;
            }
        }
        return S_OK;
    }

    HRESULT GetUrl(QString& url) override {
        if (!m_control) return E_FAIL;
        url = m_control->Url();
        return S_OK;
    }

    HRESULT MakePath(const QString& folder) override {
        if (!m_control) return E_FAIL;
        const QString path = Slashed(folder);
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        const HRESULT hr = m_control->Ensure();
        if (LT_FAILED(hr)) return hr;
        MakePrefixes(path);
        return m_control->m_ftp.Chdir(Server(path).c_str()) ? S_OK : E_FAIL;
    }

    HRESULT List(const QString& folder, std::vector<SRemoteItem>& items) override {
        if (!m_control) return E_FAIL;
        QByteArray text;
        {
            std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
            if (const HRESULT hr = ReadyAtRoot(); LT_FAILED(hr)) return hr;
            const QString path = Slashed(folder);
            ftplib& ftp = m_control->m_ftp;
            ftphandle* data = ftp.RawOpenEx(Server(path).c_str(), ftplib::dirverbose, ftplib::ascii, 0);
            if (!data) return lt::E_FTPLISTCONNECT;
            char piece[1024];
            int n;
            // The closing engine ends the reading; callers' events are not run here.
            while (!m_closing && (n = ftp.RawRead(piece, sizeof piece, data)) > 0) text.append(piece, n);
            // Without the server's completion the listing may be cut short:
            // its numbers and names are not all there are.
            if (!ftp.RawClose(data)) return lt::E_FTPLISTCONNECT;
        }
        return ParseListing(text, items, QDateTime::fromSecsSinceEpoch(lt::WallSeconds(), Qt::UTC).date());
    }

    HRESULT PutFile(const QString& localPath, const QString& remotePath) override {
        if (!m_control) return E_FAIL;
        const QString remote = Slashed(remotePath);
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        HRESULT hr = m_control->Ensure();
        if (LT_FAILED(hr)) return hr;
        MakePrefixes(remote);
        if (LT_FAILED(hr = m_control->ToRoot())) return hr;
        return m_control->m_ftp.Put(QFile::encodeName(localPath).constData(), Server(remote).c_str(),
                                    ftplib::image, 0)
                   ? S_OK
                   : E_FAIL;
    }

    HRESULT GetFile(const QString& localPath, const QString& remotePath) override {
        if (!m_control) return E_FAIL;
        const QString remote = Slashed(remotePath);
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        if (const HRESULT hr = ReadyAtRoot(); LT_FAILED(hr)) return hr;
        QDir().mkpath(QFileInfo(localPath).absolutePath());
        return m_control->m_ftp.Get(QFile::encodeName(localPath).constData(), Server(remote).c_str(),
                                    ftplib::image, 0)
                   ? S_OK
                   : E_FAIL;
    }

    HRESULT DeleteFile(const QString& remotePath) override {
        if (!m_control) return E_FAIL;
        // Callers give remote paths with either separator; servers know '/' only.
        const QString remote = Slashed(remotePath);
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        if (const HRESULT hr = ReadyAtRoot(); LT_FAILED(hr)) return hr;
        return m_control->m_ftp.Delete(Server(remote).c_str()) ? S_OK : E_FAIL;
    }

    HRESULT RenameFile(const QString& from, const QString& to) override {
        if (!m_control) return E_FAIL;
        const QString a = Slashed(from);
        const QString b = Slashed(to);
        std::lock_guard<std::recursive_mutex> g(m_control->m_connection);
        if (const HRESULT hr = ReadyAtRoot(); LT_FAILED(hr)) return hr;
        return m_control->m_ftp.Rename(Server(a).c_str(), Server(b).c_str()) ? S_OK : E_FAIL;
    }

    // Reports of the control thread, never once the engine is closing.
    void ConnectDone(HRESULT status) {
        if (!m_closing && m_sink) m_sink->OnConnectState(status, m_params.handle);
    }
    void ListDone(HRESULT status, const QString& folder, std::vector<SRemoteItem>& items) {
        if (!m_closing && m_sink) m_sink->OnListResult(status, folder, items, m_params.handle);
    }
    std::string Server(const QString& text) const { return ToServer(text, m_params.encoding); }
    const SFtpxOpen& Params() const { return m_params; }

private:
    ~CFtpxLib() override = default;

    static void LogLine(char* text, void* arg, bool) {
        auto* self = static_cast<CFtpxLib*>(arg);
        if (self->m_sink && !self->m_closing) self->m_sink->OnLog(FromAnsi(text), self->m_params.handle);
    }

    static QString Slashed(QString path) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return path;
    }

    // Ensures the connection and changes to "/"; the caller holds the connection lock.
    HRESULT ReadyAtRoot() {
        const HRESULT hr = m_control->Ensure();
        return LT_FAILED(hr) ? hr : m_control->ToRoot();
    }

    // MKD of every prefix up to a '/', but "/" and "./"; results are not looked at.
    void MakePrefixes(const QString& path) {
        for (int i = 0; i < path.size(); ++i) {
            if (path[i] != QLatin1Char('/')) continue;
            const QString prefix = path.left(i + 1);
            if (prefix == QLatin1String("/") || prefix == QLatin1String("./")) continue;
            m_control->m_ftp.Mkdir(Server(prefix).c_str());
        }
    }

    HRESULT Start(const GUID& task, const std::vector<STransTask>& jobs) {
        auto t = std::make_unique<CThrdTransfer>(m_sink, m_params.handle, m_params.encoding,
                                                 std::max<uint32_t>(m_params.workers, 1), task);
        CThrdTransfer* raw = t.get();
        {
            std::lock_guard<std::mutex> g(m_tasksLock);
            m_tasks.push_back(std::move(t));
        }
        raw->Start(jobs);
        return S_OK;
    }

    template <class F>
    void ForTasks(const GUID& task, F f) {
        std::lock_guard<std::mutex> g(m_tasksLock);
        for (auto& t : m_tasks)
            if (t->Task() == task) f(*t);
    }

    SFtpxOpen m_params;
    IFtpxNotify* m_sink = nullptr;
    std::unique_ptr<CThrdControl> m_control;
    std::atomic<bool> m_closing{false};
    std::mutex m_tasksLock;
    std::vector<std::unique_ptr<CThrdTransfer>> m_tasks;
    std::vector<std::unique_ptr<CThrdTransfer>> m_cancelled;  // ending on their own; joined at the close
};

void CThrdControl::Start() {
    m_thread = std::thread([this] { Run(); });
    std::unique_lock<std::mutex> g(m_queueLock);
    m_queueCv.wait(g, [this] { return m_started; });
}

HRESULT CThrdControl::Ensure() {
    std::lock_guard<std::recursive_mutex> g(m_connection);
    char pwd[256];
    if (m_ftp.Pwd(pwd, sizeof pwd)) return S_OK;
    QString host, user, password;
    uint32_t port;
    {
        std::lock_guard<std::mutex> s(m_siteLock);
        host = m_host;
        port = m_port;
        user = m_user;
        password = m_password;
    }
    const QByteArray target = QStringLiteral("%1:%2").arg(host).arg(port).toLocal8Bit();
    if (!m_ftp.Connect(target.constData())) return lt::E_FTPCONNECT;
    if (!m_ftp.Login(m_owner->Server(user).c_str(), m_owner->Server(password).c_str()))
        return m_ftp.LoginRefused() ? lt::E_FTPLOGIN : lt::E_FTPCONNECT;
    return S_OK;
}

void CThrdControl::Run() {
    {
        std::lock_guard<std::mutex> g(m_queueLock);
        m_started = true;
    }
    m_queueCv.notify_all();
    for (;;) {
        int message;
        {
            std::unique_lock<std::mutex> g(m_queueLock);
            m_queueCv.wait(g, [this] { return !m_queue.empty(); });
            message = m_queue.front();
            m_queue.pop_front();
        }
        if (message == kQuit) break;
        if (message == kConnect) {
            HRESULT hr;
            {
                std::lock_guard<std::recursive_mutex> g(m_connection);
                m_ftp.Quit();
                hr = Ensure();
            }
            m_owner->ConnectDone(hr);
        } else if (message == kList) {
            std::vector<SRemoteItem> items;
            const HRESULT hr = m_owner->List(m_listFolder, items);
            m_owner->ListDone(hr, m_listFolder, items);
        }
        // kStop has no handler.
    }
    std::lock_guard<std::recursive_mutex> g(m_connection);
    m_ftp.Quit();
}

namespace lt::ftp {
IFtpxLib* CreateFtpxLib() {
    return new CFtpxLib;
}
}  // namespace lt::ftp
