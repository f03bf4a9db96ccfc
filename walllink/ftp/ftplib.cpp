#include "walllink/ftplib.h"

#include <curl/curl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr long kTimeoutSeconds = 20;
constexpr long kAcceptTimeoutMs = 30000;
constexpr long kSilentReadSeconds = 2;
constexpr size_t kMaxLine = 255;
constexpr size_t kReadAhead = 4 << 20;  // bytes held for the caller before the transfer pauses

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

bool HasControlChars(const char* s) {
    return s && std::strpbrk(s, "\r\n") != nullptr;
}

// A path as the URL's path: libcurl decodes it back, so every byte reaches
// the server as given; a leading '/' must be escaped to stay absolute.
std::string EncodePath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        const bool plain =
            std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || (c == '/' && i > 0);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsReplyLine(const std::string& line, size_t at = 0) {
    return line.size() >= at + 3 && std::isdigit(static_cast<unsigned char>(line[at])) &&
           std::isdigit(static_cast<unsigned char>(line[at + 1])) &&
           std::isdigit(static_cast<unsigned char>(line[at + 2]));
}

}  // namespace

struct FtpCurl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string hostPort;  // as the URL's authority
    std::string user;
    std::string pass;
    bool loggedIn = false;
    bool loginRefused = false;
    std::atomic<bool> interrupted{false};
    std::mutex multiLock;  // Interrupt's wake-up against Connect's new multi handle
    bool busy = false;     // a data connection is open
    ftphandle* active = nullptr;
    curl_socket_t controlSocket = CURL_SOCKET_BAD;  // as the last request left it

    // What the current request sent and heard.
    std::string pendingCmd;
    std::string multiCode;  // the code of a multi-line reply being read
    std::string partial;    // header bytes not yet ending in LF
    struct Reply {
        std::string cmd;
        std::string line;
    };
    std::vector<Reply> replies;
    char error[CURL_ERROR_SIZE] = {};
    // The type libcurl last set on the connection, 0 when unknown.
    char curlType = 0;
};

struct ftphandle {
    int dir = 0;  // 0 control, 1 data read, 2 data write
    ftphandle* ctrl = nullptr;
    ftplib::connmode cmode = ftplib::pasv;
    int idletimeMs = 0;
    ftplib::FtpCallbackXfer xfercb = nullptr;
    ftplib::FtpCallbackIdle idlecb = nullptr;
    ftplib::FtpCallbackLog logcb = nullptr;
    void* cbarg = nullptr;
    int64_t xfered = 0;
    int64_t cbbytes = 0;
    int64_t xfered1 = 0;
    char response[256] = {};
    int64_t offset = 0;
    bool correctpasv = false;

    // Data connections.
    char mode = 'I';
    bool opened = false;  // the transfer command got its preliminary reply
    bool done = false;
    CURLcode result = CURLE_OK;
    bool abort = false;
    bool paused = false;
    std::string in;  // received, not yet read
    size_t inPos = 0;
    const char* out = nullptr;
    size_t outLen = 0;
    bool eof = false;
    bool readCalled = false;
    bool pendingCr = false;  // ASCII writes: a CR ended the last block
    FtpCurl* curl = nullptr;
};

namespace {

void SetResponse(ftphandle* h, const std::string& text) {
    std::snprintf(h->response, sizeof h->response, "%s", text.c_str());
}

void Log(ftphandle* h, const std::string& text, bool received) {
    if (!h->logcb) return;
    std::string copy = text;
    h->logcb(copy.data(), h->cbarg, received);
}

size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* h = static_cast<ftphandle*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        std::string cmd(data, size);
        while (!cmd.empty() && (cmd.back() == '\n' || cmd.back() == '\r')) cmd.pop_back();
        h->curl->pendingCmd = cmd;
        if (cmd.compare(0, 5, "PASS ") == 0) cmd = "PASS ****";
        if (cmd.compare(0, 5, "TYPE ") == 0 && cmd.size() > 5) h->curl->curlType = cmd[5];
        Log(h, cmd, false);
    } else if (type == CURLINFO_HEADER_IN) {
        Log(h, std::string(data, size), true);
    }
    return 0;
}

size_t HeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* h = static_cast<ftphandle*>(user);
    FtpCurl& c = *h->curl;
    c.partial.append(data, size * count);
    size_t nl;
    while ((nl = c.partial.find('\n')) != std::string::npos) {
        std::string line = c.partial.substr(0, nl);
        c.partial.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!c.multiCode.empty()) {
            // A multi-line reply ends at its code followed by a blank.
            if (line.size() >= 4 && line.compare(0, 3, c.multiCode) == 0 && line[3] == ' ') {
                c.multiCode.clear();
                c.replies.push_back({c.pendingCmd, line});
                SetResponse(h, line);
            }
            continue;
        }
        if (!IsReplyLine(line)) continue;  // libcurl's own pseudo headers
        if (line.size() >= 4 && line[3] == '-') {
            c.multiCode = line.substr(0, 3);
            continue;
        }
        c.replies.push_back({c.pendingCmd, line});
        SetResponse(h, line);
        if (line[0] == '1' && c.active) {
            const std::string& cmd = c.pendingCmd;
            for (const char* verb : {"RETR", "STOR", "APPE", "LIST", "NLST"})
                if (cmd.compare(0, 4, verb) == 0) c.active->opened = true;
        }
    }
    return size * count;
}

}  // namespace

namespace {

// The data connection being driven: the write and read callbacks' target.
size_t WriteCallback(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<ftphandle*>(user);
    if (d->abort) return 0;
    if (d->in.size() - d->inPos >= kReadAhead) {
        d->paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (d->inPos > 0 && d->inPos == d->in.size()) {
        d->in.clear();
        d->inPos = 0;
    }
    d->in.append(data, size * count);
    return size * count;
}

size_t ReadCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* d = static_cast<ftphandle*>(user);
    d->readCalled = true;
    if (d->abort) return CURL_READFUNC_ABORT;
    if (d->outLen > 0) {
        const size_t n = std::min(d->outLen, size * count);
        std::memcpy(buffer, d->out, n);
        d->out += n;
        d->outLen -= n;
        return n;
    }
    if (d->eof) return 0;
    d->paused = true;
    return CURL_READFUNC_PAUSE;
}

}  // namespace

ftplib::ftplib() {
    static CurlInit init;
    mp_ftphandle = new ftphandle;
    mp_ftphandle->curl = new FtpCurl;
    mp_ftphandle->curl->multi = curl_multi_init();
    mp_ftphandle->curl->easy = curl_easy_init();
    ClearHandle();
}

ftplib::~ftplib() {
    FtpCurl* c = mp_ftphandle->curl;
    if (c->easy) curl_easy_cleanup(c->easy);
    if (c->multi) curl_multi_cleanup(c->multi);
    delete c;
    delete mp_ftphandle;
}

void ftplib::ClearHandle() {
    ftphandle* h = mp_ftphandle;
    h->dir = 0;
    h->ctrl = nullptr;
    h->cmode = pasv;
    h->idlecb = nullptr;
    h->idletimeMs = 0;
    h->cbarg = nullptr;
    h->xfered = 0;
    h->xfered1 = 0;
    h->cbbytes = 0;
    h->offset = 0;
    h->xfercb = nullptr;
    h->logcb = nullptr;
    h->correctpasv = false;
    h->response[0] = '\0';
}

void ftplib::Interrupt() {
    FtpCurl* c = mp_ftphandle->curl;
    c->interrupted = true;
    std::lock_guard<std::mutex> g(c->multiLock);
    curl_multi_wakeup(c->multi);
}

bool ftplib::LoginRefused() const {
    return mp_ftphandle->curl->loginRefused;
}

namespace {

// Options every request starts from; the easy handle keeps none of a
// previous request's, the multi handle keeps the connection.
void Prepare(ftphandle* h, const std::string& path, bool dirUrl) {
    FtpCurl& c = *h->curl;
    CURL* e = c.easy;
    curl_easy_reset(e);
    std::string url = "ftp://" + c.hostPort + "/";
    if (!path.empty()) {
        url += EncodePath(path);
        if (dirUrl && path.back() != '/') url += '/';
    }
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_USERNAME, c.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, c.pass.c_str());
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, kAcceptTimeoutMs);
    curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, h->correctpasv ? 1L : 0L);
    if (h->cmode == ftplib::port) curl_easy_setopt(e, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, c.error);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, h);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, DebugCallback);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, h);
    // Requests without a body still pass libcurl's pseudo headers as body.
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    c.error[0] = '\0';
    c.replies.clear();
    c.pendingCmd.clear();
    c.multiCode.clear();
    c.partial.clear();
}

// Drives the request on the multi handle until it ends or until ready()
// holds; returns whether it ended.
template <class Ready>
bool Drive(ftphandle* h, ftphandle* d, Ready ready) {
    FtpCurl& c = *h->curl;
    auto idleSince = std::chrono::steady_clock::now();
    while (!d->done) {
        int running = 0;
        curl_multi_perform(c.multi, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(c.multi, &left)) {
            if (m->msg == CURLMSG_DONE && m->easy_handle == c.easy) {
                // Known only while the handle is in the multi handle.
                curl_socket_t fd = CURL_SOCKET_BAD;
                if (curl_easy_getinfo(c.easy, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK) c.controlSocket = fd;
                d->result = m->data.result;
                d->done = true;
            }
        }
        if (d->done) break;
        if (c.interrupted) {
            d->result = CURLE_ABORTED_BY_CALLBACK;
            d->done = true;
            break;
        }
        if (ready()) return false;
        const int wait = h->idlecb && h->idletimeMs > 0 ? h->idletimeMs : 1000;
        int fds = 0;
        curl_multi_poll(c.multi, nullptr, 0, wait, &fds);
        if (fds > 0 || !h->idlecb || h->idletimeMs <= 0) {
            idleSince = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() - idleSince >= std::chrono::milliseconds(h->idletimeMs)) {
            idleSince = std::chrono::steady_clock::now();
            if (!h->idlecb(h->cbarg)) {
                d->result = CURLE_ABORTED_BY_CALLBACK;
                d->done = true;
            }
        }
    }
    curl_multi_remove_handle(c.multi, c.easy);
    return true;
}

// Runs a request to its end; the failure text goes to the response unless a
// server reply already stands there.
CURLcode Run(ftphandle* h) {
    FtpCurl& c = *h->curl;
    if (c.interrupted) {
        SetResponse(h, "interrupted");
        return CURLE_ABORTED_BY_CALLBACK;
    }
    ftphandle req;
    curl_multi_add_handle(c.multi, c.easy);
    Drive(h, &req, [] { return false; });
    if (req.result != CURLE_OK) {
        const bool serverSaid = !c.replies.empty() && c.replies.back().line[0] >= '4';
        if (!serverSaid) SetResponse(h, c.error[0] ? c.error : curl_easy_strerror(req.result));
    }
    return req.result;
}

const FtpCurl::Reply* ReplyTo(const FtpCurl& c, const char* verb) {
    const size_t n = std::strlen(verb);
    for (auto it = c.replies.rbegin(); it != c.replies.rend(); ++it)
        if (it->cmd.compare(0, n, verb) == 0 && (it->cmd.size() == n || it->cmd[n] == ' ')) return &*it;
    return nullptr;
}

}  // namespace

int ftplib::Connect(const char* host) {
    ftphandle* h = mp_ftphandle;
    FtpCurl& c = *h->curl;
    h->dir = 0;
    h->ctrl = nullptr;
    h->xfered = 0;
    h->xfered1 = 0;
    h->offset = 0;
    c.loggedIn = false;
    c.loginRefused = false;
    c.user.clear();
    c.pass.clear();
    if (!host || !*host || HasControlChars(host)) {
        SetResponse(h, "gethostbyname");
        return 0;
    }
    std::string name = host;
    std::string service = "ftp";
    if (const size_t colon = name.find(':'); colon != std::string::npos) {
        service = name.substr(colon + 1);
        name.resize(colon);
    }
    int port = 0;
    if (!service.empty() && std::isdigit(static_cast<unsigned char>(service[0]))) {
        port = std::atoi(service.c_str());
    } else {
        servent se{};
        servent* found = nullptr;
        char buf[1024];
        if (getservbyname_r(service.c_str(), "tcp", &se, buf, sizeof buf, &found) != 0 || !found) {
            SetResponse(h, "getservbyname");
            return 0;
        }
        port = ntohs(static_cast<uint16_t>(found->s_port));
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &res) != 0 || !res) {
        SetResponse(h, "gethostbyname");
        return 0;
    }
    freeaddrinfo(res);
    // A changed site must not reuse the old connection.
    {
        std::lock_guard<std::mutex> g(c.multiLock);
        curl_multi_cleanup(c.multi);
        c.multi = curl_multi_init();
    }
    c.curlType = 0;
    c.hostPort = name + ":" + std::to_string(port);
    return 1;
}

int ftplib::Login(const char* user, const char* pass) {
    ftphandle* h = mp_ftphandle;
    FtpCurl& c = *h->curl;
    c.loginRefused = false;
    if (!user || !pass || std::strlen(user) > 57 || std::strlen(pass) > 57 || HasControlChars(user) ||
        HasControlChars(pass) || c.hostPort.empty() || h->dir != 0) {
        SetResponse(h, "login refused before sending");
        return 0;
    }
    c.user = user;
    c.pass = pass;
    Prepare(h, "", false);
    curl_easy_setopt(c.easy, CURLOPT_NOBODY, 1L);
    const CURLcode rc = Run(h);
    if (const auto* r = ReplyTo(c, "PASS") ? ReplyTo(c, "PASS") : ReplyTo(c, "USER")) SetResponse(h, r->line);
    if (rc != CURLE_OK) {
        c.loginRefused = rc == CURLE_LOGIN_DENIED || ReplyTo(c, "USER") != nullptr;
        c.loggedIn = false;
        return 0;
    }
    c.loggedIn = true;
    return 1;
}

int ftplib::FtpSendCmd(const char* cmd, char expresp, ftphandle* control) {
    FtpCurl& c = *control->curl;
    if (control->dir != 0 || !c.loggedIn || c.busy) {
        SetResponse(control, "error: no anwser from server\n");
        return 0;
    }
    if (!cmd || HasControlChars(cmd) || std::strlen(cmd) > kMaxLine) {
        SetResponse(control, "command refused");
        return 0;
    }
    Prepare(control, "", false);
    curl_easy_setopt(c.easy, CURLOPT_NOBODY, 1L);
    // "*" lets the reply through whatever its code: the caller judges it.
    const std::string quoted = std::string("*") + cmd;
    curl_slist* list = curl_slist_append(nullptr, quoted.c_str());
    curl_easy_setopt(c.easy, CURLOPT_QUOTE, list);
    Run(control);
    curl_slist_free_all(list);
    const FtpCurl::Reply* r = nullptr;
    for (auto it = c.replies.rbegin(); it != c.replies.rend(); ++it)
        if (it->cmd == cmd) {
            r = &*it;
            break;
        }
    if (!r) return 0;
    SetResponse(control, r->line);
    return r->line[0] == expresp;
}

namespace {
bool FitsCommand(const char* verb, const char* arg, size_t maxArg) {
    return arg && !HasControlChars(arg) && std::strlen(arg) <= maxArg &&
           std::strlen(verb) + 1 + std::strlen(arg) <= 255;
}
}  // namespace

int ftplib::Quit() {
    ftphandle* h = mp_ftphandle;
    FtpCurl& c = *h->curl;
    if (h->dir != 0) return 0;
    if (!c.loggedIn) {
        SetResponse(h, "error: no anwser from server\n");
        return 0;
    }
    // libcurl sends QUIT when it closes the connection after this request.
    Prepare(h, "", false);
    curl_easy_setopt(c.easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.easy, CURLOPT_FORBID_REUSE, 1L);
    Run(h);
    c.loggedIn = false;
    c.curlType = 0;
    const FtpCurl::Reply* r = ReplyTo(c, "QUIT");
    if (!r) return 0;
    SetResponse(h, r->line);
    return r->line[0] == '2';
}

int ftplib::Site(const char* cmd) {
    if (!FitsCommand("SITE", cmd, 249)) return 0;
    return FtpSendCmd(("SITE " + std::string(cmd)).c_str(), '2', mp_ftphandle);
}

int ftplib::Raw(const char* cmd) {
    if (!cmd || std::strlen(cmd) > kMaxLine) return 0;
    // Transfer state is libcurl's: a raw line must not change it behind its back.
    std::string verb(cmd, std::strcspn(cmd, " "));
    for (auto& ch : verb) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const char* v : {"TYPE", "REST", "PASV", "EPSV", "PORT", "EPRT", "RETR", "STOR", "APPE", "LIST",
                          "NLST", "USER", "PASS", "QUIT", "STOU", "ABOR", "MODE", "STRU"})
        if (verb == v) {
            SetResponse(mp_ftphandle, "command not allowed as a raw line");
            return 0;
        }
    return FtpSendCmd(cmd, '2', mp_ftphandle);
}

int ftplib::SysType(char* buf, int max) {
    if (!FtpSendCmd("SYST", '2', mp_ftphandle) || max <= 0) return 0;
    const char* s = mp_ftphandle->response + 4;
    int i = 0;
    for (; i < max - 1 && s[i] && s[i] != ' '; ++i) buf[i] = s[i];
    buf[i] = '\0';
    return 1;
}

int ftplib::Mkdir(const char* path) {
    if (!FitsCommand("MKD", path, 250)) return 0;
    return FtpSendCmd(("MKD " + std::string(path)).c_str(), '2', mp_ftphandle);
}

int ftplib::Chdir(const char* path) {
    if (!FitsCommand("CWD", path, 250)) return 0;
    return FtpSendCmd(("CWD " + std::string(path)).c_str(), '2', mp_ftphandle);
}

int ftplib::Cdup() {
    return FtpSendCmd("CDUP", '2', mp_ftphandle);
}

int ftplib::Rmdir(const char* path) {
    if (!FitsCommand("RMD", path, 250)) return 0;
    return FtpSendCmd(("RMD " + std::string(path)).c_str(), '2', mp_ftphandle);
}

int ftplib::Pwd(char* path, int max) {
    if (!FtpSendCmd("PWD", '2', mp_ftphandle) || max <= 0) return 0;
    const char* s = std::strchr(mp_ftphandle->response, '"');
    int i = 0;
    if (s) {
        ++s;
        for (; i < max - 1 && s[i] && s[i] != '"'; ++i) path[i] = s[i];
    }
    path[i] = '\0';
    return 1;
}

int ftplib::Nlst(const char* outputfile, const char* path) {
    mp_ftphandle->offset = 0;
    return FtpXfer(outputfile, path, mp_ftphandle, dir, ascii);
}

int ftplib::Dir(const char* outputfile, const char* path) {
    mp_ftphandle->offset = 0;
    return FtpXfer(outputfile, path, mp_ftphandle, dirverbose, ascii);
}

int ftplib::Size(const char* path, int64_t* size, transfermode mode) {
    ftphandle* h = mp_ftphandle;
    FtpCurl& c = *h->curl;
    if (!size || !FitsCommand("SIZE", path, 249) || !*path || h->dir != 0 || !c.loggedIn || c.busy) return 0;
    // libcurl asks TYPE and SIZE itself for a request without body.
    Prepare(h, path, false);
    curl_easy_setopt(c.easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c.easy, CURLOPT_TRANSFERTEXT, mode == ascii ? 1L : 0L);
    Run(h);
    const FtpCurl::Reply* r = ReplyTo(c, "SIZE");
    if (!r) return 0;
    SetResponse(h, r->line);
    int code = 0;
    long long value = 0;
    if (r->line[0] != '2' || std::sscanf(r->line.c_str(), "%d %lld", &code, &value) != 2) return 0;
    *size = value;
    return 1;
}

int ftplib::ModDate(const char* path, char* dt, int max) {
    if (!FitsCommand("MDTM", path, 249)) return 0;
    if (!FtpSendCmd(("MDTM " + std::string(path)).c_str(), '2', mp_ftphandle) || max <= 0) return 0;
    std::snprintf(dt, static_cast<size_t>(max), "%s", mp_ftphandle->response + 4);
    return 1;
}

int ftplib::Get(const char* outputfile, const char* path, transfermode mode, int64_t offset) {
    mp_ftphandle->offset = offset;
    return FtpXfer(outputfile, path, mp_ftphandle, offset ? filereadappend : fileread, mode);
}

int ftplib::Put(const char* inputfile, const char* path, transfermode mode, int64_t offset) {
    mp_ftphandle->offset = offset;
    return FtpXfer(inputfile, path, mp_ftphandle, offset ? filewriteappend : filewrite, mode);
}

int ftplib::Rename(const char* src, const char* dst) {
    if (!FitsCommand("RNFR", src, 249) || !FitsCommand("RNTO", dst, 249)) return 0;
    // Two requests: on a kept connection libcurl sends nothing between them.
    if (!FtpSendCmd(("RNFR " + std::string(src)).c_str(), '3', mp_ftphandle)) return 0;
    return FtpSendCmd(("RNTO " + std::string(dst)).c_str(), '2', mp_ftphandle);
}

int ftplib::Delete(const char* path) {
    if (!FitsCommand("DELE", path, 249)) return 0;
    return FtpSendCmd(("DELE " + std::string(path)).c_str(), '2', mp_ftphandle);
}

int ftplib::FtpAccess(const char* path, accesstype type, transfermode mode, ftphandle* control,
                      ftphandle** handle) {
    *handle = nullptr;
    FtpCurl& c = *control->curl;
    if (type >= fileread && type <= filewriteappend && (!path || !*path)) {
        SetResponse(control, "Missing path argument for file transfer\n");
        return 0;
    }
    if (type < dir || type > filewriteappend) {
        SetResponse(control, "Invalid open type " + std::to_string(type) + "\n");
        return 0;
    }
    if (mode != ascii && mode != image) {
        SetResponse(control, std::string("Invalid mode ") + static_cast<char>(mode) + "\n");
        return 0;
    }
    const std::string p = path ? path : "";
    if (HasControlChars(p.c_str()) || p.size() + 5 > kMaxLine) {
        SetResponse(control, "path refused");
        return 0;
    }
    if (control->dir != 0 || !c.loggedIn || c.busy) {
        SetResponse(control, "error: no anwser from server\n");
        return 0;
    }
    const bool write = type == filewrite || type == filewriteappend;
    const bool listing = type == dir || type == dirverbose;
    auto* d = new ftphandle;
    d->dir = write ? 2 : 1;
    d->ctrl = control;
    d->curl = &c;
    d->mode = static_cast<char>(mode);
    d->idletimeMs = control->idletimeMs;
    d->cbarg = control->cbarg;
    d->cbbytes = control->cbbytes;
    if (d->idletimeMs) d->idlecb = control->idlecb;
    if (d->cbbytes) d->xfercb = control->xfercb;

    Prepare(control, p, listing);
    CURL* e = c.easy;
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, mode == ascii ? 1L : 0L);
    if (type == dir) curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 1L);
    if (write) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadCallback);
        curl_easy_setopt(e, CURLOPT_READDATA, d);
        // APPE continues at the server's end; a REST before it is refused by some servers.
        if (control->offset != 0) curl_easy_setopt(e, CURLOPT_APPEND, 1L);
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024);
    } else {
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, d);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
        if (!listing && control->offset != 0)
            curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, curl_off_t(control->offset));
        // A data connection that brings nothing for two seconds is at its end.
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kSilentReadSeconds);
    }
    curl_multi_add_handle(c.multi, e);
    c.busy = true;
    auto open = [d] { return d->opened || d->readCalled || d->in.size() > d->inPos; };
    c.active = d;
    Drive(control, d, open);
    const bool ok = open() || (d->done && d->result == CURLE_OK);
    if (!ok) {
        c.active = nullptr;
        if (d->done) {
            const bool serverSaid = !c.replies.empty() && c.replies.back().line[0] >= '4';
            if (!serverSaid) SetResponse(control, c.error[0] ? c.error : curl_easy_strerror(d->result));
        } else {
            d->abort = true;
            Drive(control, d, [] { return false; });
        }
        c.busy = false;
        delete d;
        return 0;
    }
    *handle = d;
    return 1;
}

namespace {

void CountAndNotify(ftphandle* d, int n, bool& stop) {
    d->xfered += n;
    if (d->xfercb && d->cbbytes) {
        d->xfered1 += n;
        if (d->xfered1 > d->cbbytes) {
            if (d->xfercb(d->xfered, d->cbarg) == 0) stop = true;
            d->xfered1 = 0;
        }
    }
}

void Unpause(ftphandle* d) {
    if (d->paused && !d->done) {
        d->paused = false;
        curl_easy_pause(d->curl->easy, CURLPAUSE_CONT);
    }
}

}  // namespace

int ftplib::FtpRead(void* buf, int max, ftphandle* d) {
    if (!d || d->dir != 1 || max <= 0) return 0;
    auto available = [d] { return d->in.size() - d->inPos; };
    auto want = [&] {
        if (d->mode != ascii) return available() > 0;
        return d->in.find('\n', d->inPos) != std::string::npos || available() >= static_cast<size_t>(max - 1);
    };
    if (!want() && !d->done) {
        Unpause(d);
        Drive(d->ctrl, d, want);
    }
    int n = 0;
    char* out = static_cast<char*>(buf);
    if (d->mode == ascii) {
        // One line, its CR LF turned into LF.
        const size_t lf = d->in.find('\n', d->inPos);
        size_t take = lf == std::string::npos ? available() : lf - d->inPos + 1;
        take = std::min(take, static_cast<size_t>(max - 1));
        std::memcpy(out, d->in.data() + d->inPos, take);
        d->inPos += take;
        n = static_cast<int>(take);
        if (n >= 2 && out[n - 1] == '\n' && out[n - 2] == '\r') {
            out[n - 2] = '\n';
            --n;
        }
        out[n] = '\0';
    } else {
        const size_t take = std::min(available(), static_cast<size_t>(max));
        std::memcpy(out, d->in.data() + d->inPos, take);
        d->inPos += take;
        n = static_cast<int>(take);
    }
    if (n == 0) return 0;
    bool stop = false;
    CountAndNotify(d, n, stop);
    return stop ? 0 : n;
}

int ftplib::FtpWrite(const void* buf, int len, ftphandle* d) {
    if (!d || d->dir != 2 || len < 0) return 0;
    if (len == 0) return 0;
    std::string converted;
    const char* p = static_cast<const char*>(buf);
    size_t size = static_cast<size_t>(len);
    if (d->mode == ascii) {
        // Bare LF goes out as CR LF.
        converted.reserve(size + size / 8);
        for (size_t i = 0; i < size; ++i) {
            const bool afterCr = i > 0 ? p[i - 1] == '\r' : d->pendingCr;
            if (p[i] == '\n' && !afterCr) converted += '\r';
            converted += p[i];
        }
        d->pendingCr = p[size - 1] == '\r';
        p = converted.data();
        size = converted.size();
    }
    d->out = p;
    d->outLen = size;
    Unpause(d);
    Drive(d->ctrl, d, [d] { return d->outLen == 0; });
    const bool all = d->outLen == 0;
    d->out = nullptr;
    d->outLen = 0;
    if (!all) return 0;
    bool stop = false;
    CountAndNotify(d, len, stop);
    return stop ? 0 : len;
}

int ftplib::FtpClose(ftphandle* d) {
    if (!d || d->dir == 0) return 0;
    if (d->dir == 2) {
        d->eof = true;
    } else if (!d->done) {
        d->abort = true;  // the caller leaves before the end: libcurl drops the data connection
    }
    Unpause(d);
    Drive(d->ctrl, d, [] { return false; });
    // Only a 2xx completion reply makes the transfer whole.
    const bool ok = d->result == CURLE_OK && !d->abort;
    if (!ok) {
        FtpCurl& c = *d->curl;
        const bool serverSaid = !c.replies.empty() && c.replies.back().line[0] >= '4';
        if (!serverSaid) SetResponse(d->ctrl, c.error[0] ? c.error : curl_easy_strerror(d->result));
    }
    d->curl->busy = false;
    d->curl->active = nullptr;
    delete d;
    return ok ? 1 : 0;
}

int ftplib::FtpXfer(const char* localfile, const char* path, ftphandle* control, accesstype type,
                    transfermode mode) {
    const bool upload = type == filewrite || type == filewriteappend;
    std::FILE* local = nullptr;
    if (localfile) {
        std::string how = type == filereadappend ? "a" : upload ? "r" : "w";
        if (mode == image) how += 'b';
        local = std::fopen(localfile, how.c_str());
        if (!local) {
            SetResponse(control, std::strerror(errno));
            return 0;
        }
        if (type == filewriteappend && fseeko(local, control->offset, SEEK_SET) != 0) {
            SetResponse(control, std::strerror(errno));
            std::fclose(local);
            return 0;
        }
    } else {
        local = upload ? stdin : stdout;
    }
    ftphandle* d = nullptr;
    if (!FtpAccess(path, type, mode, control, &d)) {
        if (localfile) std::fclose(local);
        return 0;
    }
    char buf[1024];
    if (upload) {
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, local)) > 0)
            if (FtpWrite(buf, static_cast<int>(n), d) != static_cast<int>(n)) break;
    } else {
        int n;
        while ((n = FtpRead(buf, sizeof buf, d)) > 0)
            if (std::fwrite(buf, 1, static_cast<size_t>(n), local) != static_cast<size_t>(n)) break;
    }
    if (localfile) {
        std::fclose(local);
    } else {
        std::fflush(local);
    }
    return FtpClose(d);
}

ftphandle* ftplib::RawOpen(const char* path, accesstype type, transfermode mode) {
    ftphandle* d = nullptr;
    FtpAccess(path, type, mode, mp_ftphandle, &d);
    return d;
}

ftphandle* ftplib::RawOpenEx(const char* path, accesstype type, transfermode mode, int64_t offset) {
    mp_ftphandle->offset = offset;
    return RawOpen(path, type, mode);
}

int ftplib::RawRead(void* buf, int max, ftphandle* handle) {
    return FtpRead(buf, max, handle);
}

int ftplib::RawWrite(const void* buf, int len, ftphandle* handle) {
    return FtpWrite(buf, len, handle);
}

int ftplib::RawClose(ftphandle* handle) {
    return FtpClose(handle);
}

namespace {

curl_socket_t ControlSocket(FtpCurl& c) {
    if (!c.loggedIn || c.busy || c.controlSocket == CURL_SOCKET_BAD) return CURL_SOCKET_BAD;
    // A socket libcurl closed since is not ours to read.
    pollfd p{c.controlSocket, 0, 0};
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLNVAL)) return CURL_SOCKET_BAD;
    return c.controlSocket;
}

// A reply read from the control socket itself, for the exchanges libcurl has
// no request for; the result is its final line, empty on failure.
std::string RawReply(ftphandle* h, curl_socket_t fd) {
    std::string line;
    std::string code;
    for (;;) {
        line.clear();
        char ch;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(kTimeoutSeconds * 1000)) <= 0) return {};
            if (::recv(fd, &ch, 1, 0) != 1) return {};
            if (ch == '\n') break;
            line += ch;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Log(h, line + "\r\n", true);
        if (code.empty()) {
            if (!IsReplyLine(line)) continue;
            if (line.size() >= 4 && line[3] == '-') {
                code = line.substr(0, 3);
                continue;
            }
            break;
        }
        if (line.size() >= 4 && line.compare(0, 3, code) == 0 && line[3] == ' ') break;
    }
    SetResponse(h, line);
    return line;
}

bool RawCmd(ftphandle* h, curl_socket_t fd, const std::string& cmd, char expect) {
    const std::string wire = cmd + "\r\n";
    if (::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(wire.size())) {
        SetResponse(h, "write");
        return false;
    }
    Log(h, cmd, false);
    const std::string reply = RawReply(h, fd);
    return !reply.empty() && reply[0] == expect;
}

}  // namespace

int ftplib::ReadCmdLine(char* buf, int max) {
    FtpCurl& c = *mp_ftphandle->curl;
    const curl_socket_t fd = ControlSocket(c);
    if (fd == CURL_SOCKET_BAD || max <= 0) return -1;
    for (int i = 0; i < 4; ++i) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 1000);
        if (r < 0) return -1;
        if (r == 0) continue;
        const ssize_t n = ::recv(fd, buf, static_cast<size_t>(max), 0);
        if (n < 0) return -1;
        if (n > 0) Log(mp_ftphandle, std::string(buf, static_cast<size_t>(n)), true);
        return static_cast<int>(n);
    }
    return 0;
}

int ftplib::Fxp(ftplib* src, ftplib* dst, const char* pathSrc, const char* pathDst, transfermode mode,
                fxpmethod method) {
    if (!src || !dst || !FitsCommand("RETR", pathSrc, 250) || !FitsCommand("STOR", pathDst, 250)) return -1;
    ftphandle* hs = src->mp_ftphandle;
    ftphandle* hd = dst->mp_ftphandle;
    const curl_socket_t fs = ControlSocket(*hs->curl);
    const curl_socket_t fdst = ControlSocket(*hd->curl);
    if (fs == CURL_SOCKET_BAD || fdst == CURL_SOCKET_BAD || hs->curl->busy || hd->curl->busy) return -1;
    // libcurl keeps the type it last set; what is sent here is put back after.
    struct Restore {
        ftphandle* h;
        curl_socket_t fd;
        char mode;
        ~Restore() {
            if (h->curl->curlType && h->curl->curlType != mode)
                RawCmd(h, fd, std::string("TYPE ") + h->curl->curlType, '2');
        }
    } restoreSrc{hs, fs, static_cast<char>(mode)}, restoreDst{hd, fdst, static_cast<char>(mode)};
    const std::string type = std::string("TYPE ") + static_cast<char>(mode);
    if (!RawCmd(hs, fs, type, '2') || !RawCmd(hd, fdst, type, '2')) return -1;
    ftphandle* listener = method == defaultfxp ? hd : hs;
    ftphandle* other = method == defaultfxp ? hs : hd;
    const curl_socket_t fl = method == defaultfxp ? fdst : fs;
    const curl_socket_t fo = method == defaultfxp ? fs : fdst;
    if (!RawCmd(listener, fl, "PASV", '2')) return -1;
    const char* open = std::strchr(listener->response, '(');
    int v[6];
    if (!open || std::sscanf(open + 1, "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return -1;
    if (listener->correctpasv) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (::getpeername(fl, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return -1;
        const auto* a = reinterpret_cast<const unsigned char*>(&peer.sin_addr);
        for (int i = 0; i < 4; ++i) v[i] = a[i];
    }
    char portCmd[64];
    std::snprintf(portCmd, sizeof portCmd, "PORT %d,%d,%d,%d,%d,%d", v[0], v[1], v[2], v[3], v[4], v[5]);
    if (!RawCmd(other, fo, portCmd, '2')) return -1;
    const std::string retr = std::string("RETR ") + pathSrc;
    const std::string stor = std::string("STOR ") + pathDst;
    ftphandle* first = method == defaultfxp ? hd : hs;
    ftphandle* second = method == defaultfxp ? hs : hd;
    const curl_socket_t f1 = method == defaultfxp ? fdst : fs;
    const curl_socket_t f2 = method == defaultfxp ? fs : fdst;
    if (!RawCmd(first, f1, method == defaultfxp ? stor : retr, '1')) return 0;
    if (!RawCmd(second, f2, method == defaultfxp ? retr : stor, '1')) {
        RawCmd(second, f2, "PASV", '2');
        RawReply(first, f1);
        return 0;
    }
    const std::string r1 = RawReply(first, f1);
    const std::string r2 = RawReply(second, f2);
    return (!r1.empty() && r1[0] == '2') && (!r2.empty() && r2[0] == '2') ? 1 : 0;
}

char* ftplib::GetResp() {
    return mp_ftphandle->response;
}

char* ftplib::LastResponse() {
    return mp_ftphandle->dir == 0 ? mp_ftphandle->response : nullptr;
}

void ftplib::SetCallbackIdleFunction(FtpCallbackIdle fn) {
    mp_ftphandle->idlecb = fn;
}
void ftplib::SetCallbackXferFunction(FtpCallbackXfer fn) {
    mp_ftphandle->xfercb = fn;
}
void ftplib::SetCallbackLogFunction(FtpCallbackLog fn) {
    mp_ftphandle->logcb = fn;
}
void ftplib::SetCallbackArg(void* arg) {
    mp_ftphandle->cbarg = arg;
}
void ftplib::SetCallbackBytes(int64_t bytes) {
    mp_ftphandle->cbbytes = bytes;
}
void ftplib::SetCallbackIdletime(int ms) {
    mp_ftphandle->idletimeMs = ms;
}
void ftplib::SetConnmode(connmode mode) {
    mp_ftphandle->cmode = mode;
}
void ftplib::SetCorrectPasv(bool on) {
    mp_ftphandle->correctpasv = on;
}
