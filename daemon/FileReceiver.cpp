#include "FileReceiver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "Log.h"
#include "lt/guid.h"
#include "ltplatform/atomicfile/atomicfile.h"
#include "ltplatform/diag/Diag.h"
#include "showmodel/ShowModel.h"
#include "walllink/PlayerProtocol.h"

using namespace walllink;

namespace {

// What arrived is written back every this many bytes, so the sync that puts
// the file in place finds little left to write.
constexpr int64_t kWritebackStep = 8 * 1024 * 1024;
// The resume record follows the bytes at least this often while they arrive;
// a pause or an end writes it at once.
constexpr int64_t kTrailerStep = 4 * 1024 * 1024;
const QString kInstallerPath = QStringLiteral("$InstallerPath$");

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Calibration data is all that may go into the program folder: anything
// else there (the programs the watchdog runs, the settings) stays out of a
// controller's reach.
bool IsCalibrationFile(const QString& name) {
    if (name.compare(QLatin1String("CalibratinData"), Qt::CaseInsensitive) == 0) return true;
    for (const char* ext : {".3fCoef", ".9fCoef", ".3BCoef", ".ccCoef", ".qs7", ".ccc", ".chcc"})
        if (name.size() > int(std::strlen(ext)) && name.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return true;
    return false;
}

bool WriteAllAt(int fd, const uint8_t* p, size_t n, int64_t at) {
    while (n > 0) {
        const ssize_t k = ::pwrite(fd, p, n, at);
        if (k <= 0) return false;
        p += k;
        n -= size_t(k);
        at += k;
    }
    return true;
}

// Opens (or creates) a file of a folder for reading and writing, refused
// when it is a link, not a regular file, or another writer holds it.
int OpenLockedAt(int dir, const char* name, bool create) {
    const int fd =
        ::openat(dir, name, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder below base that folders name, opened one component at a time
// without following a link (a link anywhere refuses it), made where missing;
// -1 when refused.
int OpenFolderBeneath(const QString& base, const QStringList& folders) {
    const QByteArray root = QFile::encodeName(base);
    int dir = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 && QDir().mkpath(base)) dir = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& folder : folders) {
        if (dir < 0) break;
        const QByteArray name = QFile::encodeName(folder);
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(dir, name.constData(), kFlags);
        if (next < 0 && errno == ENOENT && (::mkdirat(dir, name.constData(), 0755) == 0 || errno == EEXIST))
            next = ::openat(dir, name.constData(), kFlags);
        ::close(dir);
        dir = next;
    }
    return dir;
}

// The fingerprint of an open file, read through its descriptor so no path is resolved again.
bool FingerprintOf(int fd, std::array<uint8_t, 16>& out) {
    return CFileReceiver::Fingerprint(QStringLiteral("/proc/self/fd/%1").arg(fd), out);
}

}  // namespace

CFileReceiver::CFileReceiver(SFileReceiverContext context, std::function<bool(uint32_t)> mayTransfer,
                             QString programFolder)
    : m_context(std::move(context)),
      m_mayTransfer(std::move(mayTransfer)),
      m_programFolder(std::move(programFolder)) {}

CFileReceiver::~CFileReceiver() {
    ClosePartial();
}

QString CFileReceiver::ResolveTarget(const QString& wirePath, const QString& receiveFolder,
                                     const QString& programFolder) {
    QString base;
    QStringList parts;
    if (!Resolve(wirePath, receiveFolder, programFolder, base, parts)) return {};
    return base + parts.join('/');
}

bool CFileReceiver::Resolve(const QString& wirePath, const QString& receiveFolder,
                            const QString& programFolder, QString& base, QStringList& kept) {
    QString path = wirePath;
    path.replace('\\', '/');
    base = receiveFolder;
    if (path.contains(kInstallerPath, Qt::CaseInsensitive)) {
        // Only "$InstallerPath$/<calibration file>".
        if (!path.startsWith(kInstallerPath + '/', Qt::CaseInsensitive)) return false;
        const QString name = path.mid(kInstallerPath.size() + 1);
        if (name.contains('/') || !IsCalibrationFile(name)) return false;
        path = name;
        base = programFolder;
    }
    if (base.isEmpty() || path.isEmpty()) return false;
    // Absolute: a leading separator or a drive letter.
    if (path.startsWith('/') || (path.size() >= 2 && path[1] == ':')) return false;
    kept.clear();
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty()) return false;
            kept.removeLast();
            continue;
        }
        kept << part;
    }
    if (kept.isEmpty()) return false;
    if (!base.endsWith('/')) base += '/';
    return true;
}

bool CFileReceiver::Fingerprint(const QString& path, std::array<uint8_t, 16>& out) {
    QString text;
    GUID g;
    if (!GetFileMD5(path, text) || !lt::GuidFromString(text.toStdString(), g)) return false;
    out = lt::GuidToBytes(g);
    return true;
}

bool CFileReceiver::OnFileMessage(const uint8_t* payload, int32_t length) {
    SPayload m;
    if (!ReadPayload(payload, length, m)) return false;
    const uint16_t type = m.type;
    if (type != kFileBegin && type != kFileData && type != kFileEnd && type != kFileDone) return false;
    // Checked on every message: the right ends with the session that gave it.
    if (!m_mayTransfer || !m_mayTransfer(m_context.peer)) {
        // A transfer whose right ended pauses: its partial file keeps what arrived, resumable.
        ClosePartial();
        if (type == kFileBegin) Refuse(QString(), "the connection may not send files");
        return true;
    }
    if (!m_admitted && m_context.admitted) m_context.admitted();
    m_admitted = true;
    switch (type) {
        case kFileBegin:
            OnBeginFile(m.body, m.length);
            break;
        case kFileData:
            OnFileData(m.body, m.length);
            break;
        case kFileEnd:
            OnEndFile();
            break;
        case kFileDone:
            m_context.send(kFileDone, nullptr, 0);
            break;
    }
    return true;
}

void CFileReceiver::OnConnectionClosed() {
    ClosePartial();
}

bool CFileReceiver::WriteTrailer() {
    if (m_fd < 0) return false;
    if (m_trailerAt == m_held) return true;
    if (!WriteAllAt(m_fd, m_fingerprint.data(), 16, m_held)) return false;
    m_trailerAt = m_held;
    return true;
}

void CFileReceiver::ClosePartial() {
    WriteTrailer();
    if (m_fd >= 0) ::close(m_fd);
    if (m_dir >= 0) ::close(m_dir);
    m_fd = m_dir = -1;
    m_partialName.clear();
    m_targetName.clear();
}

void CFileReceiver::Reply(int32_t exists, int64_t offset, int32_t error) {
    const auto body = WriteFileReply({exists, offset, error});
    m_context.send(kFileReply, body.data(), int32_t(body.size()));
}

void CFileReceiver::Refuse(const QString& wire, const char* why, int64_t offset) {
    lt::diag::Count(lt::diag::EEvent::FileRefused);
    if (m_logGate.Pass(NowMs())) {
        const uint32_t a = m_context.remoteAddress;
        qCWarning(lcDaemon).nospace().noquote()
            << "file refused from " << (a >> 24) << '.' << (a >> 16 & 255) << '.' << (a >> 8 & 255) << '.'
            << (a & 255) << (wire.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(wire)) << ": "
            << why;
    }
    Reply(0, offset, E_FAIL);
}

void CFileReceiver::OnBeginFile(const uint8_t* body, int32_t n) {
    SFileBegin begin;
    if (!ReadFileBegin(body, n, begin)) return;
    const QString& wire = begin.path;
    const int64_t size = begin.size;
    const std::array<uint8_t, 16>& announced = begin.fingerprint;

    // A begin replaces the file this connection was receiving.
    ClosePartial();
    QString base;
    QStringList parts;
    if (size < 0 || !Resolve(wire, m_context.receiveFolder, m_programFolder, base, parts))
        return Refuse(wire, "no place of its own in the receive folder");
    const std::string target = QFile::encodeName(parts.takeLast()).toStdString();
    const std::string partial = target + ".tmp";
    const int dir = OpenFolderBeneath(base, parts);
    if (dir < 0) return Refuse(wire, "its folder cannot be reached without a link");

    // The target itself: a link is refused and never fingerprinted.
    struct stat st;
    if (::fstatat(dir, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) {
            ::close(dir);
            return Refuse(wire, "the target is a link");
        }
        const int held = ::openat(dir, target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        std::array<uint8_t, 16> own;
        const bool same = held >= 0 && ::fstat(held, &st) == 0 && S_ISREG(st.st_mode) &&
                          FingerprintOf(held, own) && own == announced;
        if (held >= 0) ::close(held);
        if (same) {
            ::close(dir);
            return Reply(1, size, 0);
        }
    }

    // A partial file whose trailer is this fingerprint resumes; any other is
    // replaced by a new one rather than truncated to nothing, which would
    // have the file system flush the whole file at its close.
    int fd = -1;
    int64_t resume = 0;
    if (::fstatat(dir, partial.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        fd = OpenLockedAt(dir, partial.c_str(), false);
        if (fd < 0) {
            ::close(dir);
            return Refuse(wire, "its partial file is held by another writer or not a file");
        }
        uint8_t trailer[16];
        if (::fstat(fd, &st) == 0 && st.st_size > 16 && st.st_size - 16 <= size &&
            ::pread(fd, trailer, 16, st.st_size - 16) == 16 &&
            std::memcmp(trailer, announced.data(), 16) == 0) {
            resume = st.st_size - 16;
        } else {
            // Held by this connection's lock: no other writer has it.
            ::unlinkat(dir, partial.c_str(), 0);
            ::close(fd);
            fd = OpenLockedAt(dir, partial.c_str(), true);
            if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_size != 0)) {
                ::close(fd);
                fd = -1;
            }
        }
    } else {
        fd = OpenLockedAt(dir, partial.c_str(), true);
        if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_size != 0)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        ::close(dir);
        return Refuse(wire, "its partial file cannot be made");
    }
    m_wire = wire;
    m_dir = dir;
    m_fd = fd;
    m_partialName = partial;
    m_targetName = target;
    m_size = size;
    m_fingerprint = announced;
    m_held = resume;
    m_trailerAt = resume > 0 ? resume : -1;
    Reply(0, resume, 0);
}

void CFileReceiver::OnFileData(const uint8_t* body, int32_t n) {
    SFileData data;
    if (m_fd < 0 || !ReadFileData(body, n, data)) return;
    const int64_t offset = data.offset;
    const uint32_t count = data.count;
    if (offset < 0 || count == 0) return;
    // Data goes where the bytes so far end at most (not into the trailer), and never past the announced size.
    if (offset > m_held || offset + int64_t(count) > m_size) return;
    const int64_t end = offset + int64_t(count);
    bool written = WriteAllAt(m_fd, data.data, count, offset);
    if (written) {
        if (m_trailerAt >= 0 && offset < m_trailerAt + 16 && end > m_trailerAt)
            m_trailerAt = -1;  // written over
        const int64_t before = m_held;
        m_held = std::max(m_held, end);
        if (m_held / kTrailerStep != before / kTrailerStep) written = WriteTrailer();
    }
    if (written && end / kWritebackStep != offset / kWritebackStep)
        ::sync_file_range(m_fd, end / kWritebackStep * kWritebackStep - kWritebackStep, kWritebackStep,
                          SYNC_FILE_RANGE_WRITE);
    const auto ack = WriteFileAcknowledge({written ? 0 : int32_t(E_FAIL), written ? count : 0});
    m_context.send(kFileAcknowledge, ack.data(), int32_t(ack.size()));
}

void CFileReceiver::OnEndFile() {
    if (m_fd < 0) {
        m_context.send(kFileEnd, nullptr, 0);
        return;
    }
    const int64_t held = m_held;
    const QString wire = m_wire;
    // An early end leaves the partial file with its trailer, to be resumed.
    if (held != m_size) {
        ClosePartial();
        return Refuse(wire, "it ended before all its bytes arrived", held);
    }
    std::array<uint8_t, 16> content;
    // The trailer (if one was written) goes; the file keeps its bytes.
    m_trailerAt = -1;
    if (::ftruncate(m_fd, held) != 0) {
        ClosePartial();
        return Refuse(wire, "its partial file cannot be cut to its size");
    }
    if (!FingerprintOf(m_fd, content) || content != m_fingerprint) {
        // Not the file that was announced: nothing of it is kept.
        ::unlinkat(m_dir, m_partialName.c_str(), 0);
        m_trailerAt = m_held;  // nothing to put behind it
        ClosePartial();
        return Refuse(wire, "its bytes are not the file announced");
    }
    // The file is on disk before it takes the target's place; a failed
    // rename puts the trailer back so the file can still be resumed.
    if (lt::CommitFileAt(m_dir, m_fd, m_partialName.c_str(), m_targetName.c_str()) != S_OK) {
        ClosePartial();
        return Refuse(wire, "it cannot be put in place", held);
    }
    m_trailerAt = m_held;  // in place: it takes no trailer
    ClosePartial();
    m_context.send(kFileEnd, nullptr, 0);
}
