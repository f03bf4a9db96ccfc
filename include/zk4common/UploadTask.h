// The three small documents a controller leaves beside an upload on the
// store-and-forward server: the identity of a timed command table (".id"),
// the list of program files to fetch (".lst") and the upload task with its
// play-after-download switch (".sts").
//
// Save writes the document atomically and returns the first failure of
// building it or the status of writing. Load reads the children into the
// object: a missing child leaves its field as it was (status 1); a file that
// cannot be loaded changes nothing and answers E_POINTER. Callers test for a
// negative status.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "lt/hresult.h"
#include "zk4common_export.h"

class ZK4COMMON_EXPORT CTimingCmdTableId {
public:
    QString GetId() const { return m_id; }
    // A new GUID in the upper-case 8-4-4-4-12 form; returns 0.
    HRESULT CreateNew();
    HRESULT Save(const QString& path) const;
    HRESULT Load(const QString& path);

private:
    QString m_id;
};

class ZK4COMMON_EXPORT CUploadProgramTask {
public:
    virtual ~CUploadProgramTask() = default;
    QString GetId() const { return m_id; }
    HRESULT CreateNew();
    int32_t IsPlayAfterDownload() const { return m_playAfterDownload; }
    void SetPlayAfterDownload(int32_t play) { m_playAfterDownload = play; }
    HRESULT Save(const QString& path) const;
    HRESULT Load(const QString& path);

private:
    QString m_id;
    int32_t m_playAfterDownload = 0;
};

struct SUploadFtpProgFile {
    QString md5Name;     // the name under which the file lies on the server
    QString originName;  // the name it had on the controller
    int64_t size = 0;
};

class ZK4COMMON_EXPORT CUploadFtpProgFileList {
public:
    CUploadFtpProgFileList() = default;
    CUploadFtpProgFileList(const CUploadFtpProgFileList&) = delete;
    CUploadFtpProgFileList& operator=(const CUploadFtpProgFileList&) = delete;
    ~CUploadFtpProgFileList();

    // Takes ownership of a record allocated with new and adds its size to the total.
    void Add(SUploadFtpProgFile* file);
    // The low 32 bits of the total size.
    int32_t GetTotalSize() const { return int32_t(uint32_t(uint64_t(m_totalSize))); }
    int32_t GetFileCount() const { return int32_t(m_files.size()); }
    // Null for an index outside the list.
    const SUploadFtpProgFile* GetFile(int32_t index) const;

    HRESULT Save(const QString& path) const;
    // Appends the files read (the list is not emptied first) and keeps the
    // total as the document states it.
    HRESULT Load(const QString& path);

private:
    int64_t m_totalSize = 0;
    std::vector<std::unique_ptr<SUploadFtpProgFile>> m_files;
};
