// The FTP transfer client of the clients centre and of the daemon's polling:
// one engine per connected site, transfer tasks of many files with a GUID
// each and their summed progress, the synchronous listing and single-file
// transfers, and the numbered command files of a site folder. Not exported
// from WallLink: the centre and the daemon each compile it in.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink/TranFileInfo.h"

// The number of a command file's name: its leading digits before an
// extension "cmd" in any case; 0 for any other name.
int CommandFileNumber(const QString& name);

// One entry of a parsed listing.
struct SRemoteItem {
    QString name;
    int64_t size = 0;
    int32_t kind = 1;  // 1 file, 0 folder
    QString date;      // "yyyy-MM-dd" for UNIX lines, the date column for DOS lines
    QString attributes;
};

// Codes of IFTPClientNotify::OnNotify.
enum : int32_t {
    kFtpConnectText = 0,  // UTF-16 text with its zero; length in bytes
    kFtpConnected = 3,    // before the code 0 text of a success
    kFtpProgress = 5,     // 24 bytes: task GUID, u32 finished, float fraction
    kFtpListResult = 6,   // 4 bytes: a std::vector<SRemoteItem>*
};

class IFTPClientNotify {
public:
    // On a worker's, a control thread's or the caller's thread; data is valid
    // during the call. No lock of the client is held.
    virtual HRESULT OnNotify(uint32_t handle, int32_t code, int32_t length, const void* data) = 0;

protected:
    ~IFTPClientNotify() = default;
};

struct SFTPClientInit {
    uint32_t workers = 1;   // per transfer task
    uint32_t encoding = 0;  // paths to the server: 0 ANSI, 1 UTF-8
};

class IFTPClient {
public:
    virtual HRESULT Init(const SFTPClientInit* init) = 0;
    virtual HRESULT Advise(IFTPClientNotify* sink) = 0;
    // Closes every engine and frees the client. Like Close, not to be called
    // while holding a lock the sink takes: it waits for the workers.
    virtual HRESULT Release() = 0;
    // *handle is a nonzero 32-bit id; the outcome arrives as codes 3 and 0.
    virtual HRESULT Connect(const QString& host, uint32_t port, const QString& user, const QString& password,
                            uint32_t* handle) = 0;
    virtual HRESULT Reconnect(uint32_t handle) = 0;
    virtual HRESULT Close(uint32_t handle) = 0;
    virtual HRESULT UploadFiles(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                                const QString& remoteFolder) = 0;
    virtual HRESULT DownloadFiles(uint32_t handle, const GUID& task, const std::vector<STranFileInfo>& files,
                                  const QString& remoteFolder) = 0;
    virtual HRESULT PauseTask(const GUID& task) = 0;
    virtual HRESULT ResumeTask(const GUID& task) = 0;
    virtual HRESULT CancelTask(const GUID& task) = 0;
    virtual HRESULT List(uint32_t handle, const QString& remoteFolder, std::vector<SRemoteItem>& items) = 0;
    virtual HRESULT PutFile(uint32_t handle, const QString& localPath, const QString& remotePath) = 0;
    virtual HRESULT GetFile(uint32_t handle, const QString& localPath, const QString& remotePath) = 0;
    // Uploads the command file under the folder's next number and keeps at
    // most 32 numbered files there.
    virtual HRESULT PutNumberedCommand(uint32_t handle, const QString& localFile,
                                       const QString& remoteFolder) = 0;
    virtual ~IFTPClient() = default;
};

HRESULT CreateFTPClient(IFTPClient** out);
