// The FTP engine behind one site connection: a control thread that keeps the
// site's control connection, the synchronous folder and file operations on
// it, listing parsing, and the transfer tasks whose workers open connections
// of their own.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink/FTPClient.h"

// One job of a transfer task.
struct STransTask {
    int32_t direction = 0;  // 0 upload, 1 download
    QString id;
    QString localPath;
    QString url;        // ftp:// with percent-encoded user, password and path
    int32_t state = 1;  // 1 added, 2 waiting, 3 running, 4 finished, 6 failed
    int64_t size = 0;
    int64_t done = 0;
    int32_t priority = 1;
    int32_t attempts = 0;
    QString text;
};

struct SFtpxOpen {
    uint32_t handle = 0;
    uint32_t reserved = 0;
    uint32_t workers = 1;
    uint32_t encoding = 0;  // 0 ANSI, 1 UTF-8, other: every text empty
};

class IFtpxNotify {
public:
    virtual HRESULT OnConnectState(HRESULT status, uint32_t handle) = 0;
    virtual HRESULT OnListResult(HRESULT status, const QString& folder, std::vector<SRemoteItem>& items,
                                 uint32_t handle) = 0;
    virtual HRESULT OnProgress(HRESULT status, const STransTask& job, uint32_t handle) = 0;
    virtual HRESULT OnLog(const QString& text, uint32_t handle) = 0;

protected:
    ~IFtpxNotify() = default;
};

class IFtpxLib {
public:
    virtual HRESULT Open(const SFtpxOpen& parameters, IFtpxNotify* sink) = 0;
    // Aborts the control thread's request in flight, joins it and every
    // worker, and deletes the engine. Not to be called while holding a lock
    // the sink takes.
    virtual HRESULT Close() = 0;
    virtual HRESULT Connect(const QString& host, uint32_t port, const QString& user,
                            const QString& password) = 0;
    virtual HRESULT PostStop() = 0;
    virtual HRESULT Reconnect() = 0;
    virtual HRESULT GetSize(const QString& path, int64_t* size) = 0;
    virtual HRESULT StartUpload(const GUID& task, const std::vector<STransTask>& jobs) = 0;
    virtual HRESULT PauseTransfer(const GUID& task) = 0;
    virtual HRESULT ResumeTransfer(const GUID& task) = 0;
    virtual HRESULT CancelTransfer(const GUID& task) = 0;
    virtual HRESULT StartDownload(const std::vector<STransTask>& jobs) = 0;
    virtual HRESULT GetUrl(QString& url) = 0;
    virtual HRESULT MakePath(const QString& folder) = 0;
    virtual HRESULT List(const QString& folder, std::vector<SRemoteItem>& items) = 0;
    virtual HRESULT PutFile(const QString& localPath, const QString& remotePath) = 0;
    virtual HRESULT GetFile(const QString& localPath, const QString& remotePath) = 0;
    virtual HRESULT DeleteFile(const QString& remotePath) = 0;
    // RNFR and RNTO under the connection lock, both paths from "/".
    virtual HRESULT RenameFile(const QString& from, const QString& to) = 0;
    virtual ~IFtpxLib() = default;
};

namespace lt::ftp {

IFtpxLib* CreateFtpxLib();

// Parses LIST text into items; E_FAIL when it is not UTF-8. today is the
// UTC date that dates without a year are placed before.
HRESULT ParseListing(const QByteArray& text, std::vector<SRemoteItem>& items, const QDate& today);

// Texts for the server by the path encoding.
std::string ToServer(const QString& text, uint32_t encoding);

// "ftp://user:password@host:port" with user and password percent-encoded.
QString BuildSiteUrl(const QString& host, uint32_t port, const QString& user, const QString& password);
// The site URL with a path put in (encoded); empty when that fails.
QString CombineUrl(const QString& siteUrl, const QString& path);
struct SCrackedUrl {
    QString user;
    QString password;
    QString host;
    uint32_t port = 21;
    QString path;  // decoded, from "/"
};
bool CrackUrl(const QString& url, SCrackedUrl& out);

}  // namespace lt::ftp
