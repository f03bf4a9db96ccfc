// Replaces a file's content as one step: a crash or a full disk in the middle
// leaves the previous file as it was. An existing file keeps its permissions.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "lt/hresult.h"

namespace lt {

// S_OK, or E_ACCESSDENIED when the temporary file cannot be created or the
// path names something other than a regular file (a folder, device, pipe or
// dangling link, left as it is), and E_FAIL when writing, syncing or renaming
// fails (the old file then stands). A link is written through to its target.
// createFolder makes the missing folders of the path first. The temporary,
// "<name>.lt-save-XXXXXX" beside the file, is locked while it is written; one
// left by a writer that died is removed by the next save of the same file.
HRESULT WriteFileAtomically(const QString& path, const QByteArray& content, bool createFolder = false);

// The last step of every replacement, for a file already written in the
// folder open as dir: syncs the file fd, renames from over to (both names in
// that folder, no path resolved) and syncs the folder. S_OK, or E_FAIL when
// the sync or the rename failed (nothing is renamed then).
HRESULT CommitFileAt(int dir, int fd, const char* from, const char* to);

// The same replacement for content written as it is made: Open, Write as often
// as needed, Commit. Until Commit succeeds the file stays as it was; a writer
// destroyed uncommitted removes its temporary. One thread at a time.
class CAtomicFile {
public:
    CAtomicFile() = default;
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;
    ~CAtomicFile();

    // S_OK, or E_ACCESSDENIED as WriteFileAtomically; E_FAIL when already open.
    HRESULT Open(const QString& path, bool createFolder = false);
    // False once a write has failed (or nothing is open); later writes do nothing.
    bool Write(const char* data, size_t size);
    // Writes over bytes already written (a header filled in at the end) and
    // leaves the position where it was; the same failure rule as Write.
    bool WriteAt(uint64_t offset, const char* data, size_t size);
    // Syncs and renames over the file: S_OK, or E_FAIL when a write, the sync
    // or the rename failed (the old file then stands). The writer is closed
    // either way.
    HRESULT Commit();

private:
    void Discard();

    int m_dir = -1;
    int m_fd = -1;
    bool m_ok = false;
    std::string m_temp;
    std::string m_name;
};

}  // namespace lt
