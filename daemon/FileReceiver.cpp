#include "FileReceiver.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstring>

#include "lt/guid.h"
#include "showmodel/ShowModel.h"

namespace {

constexpr uint16_t kBegin = 1, kReply = 2, kData = 3, kEnd = 4, kAcknowledge = 5, kDone = 6;
constexpr int32_t kBeginBody = 544;  // 520 path, 8 size, 16 fingerprint
const QString kInstallerPath = QStringLiteral("$InstallerPath$");

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int64_t I64(const uint8_t* p) {
    return int64_t(uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32);
}
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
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

// Opens (or creates) a file for reading and writing, refused when another
// writer holds it.
int OpenLocked(const QString& path, bool create) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

CFileReceiver::CFileReceiver(SFileReceiverContext context, std::function<bool(uint32_t)> loggedOnFrom,
                             QString programFolder)
    : m_context(std::move(context)),
      m_loggedOnFrom(std::move(loggedOnFrom)),
      m_programFolder(std::move(programFolder)) {}

CFileReceiver::~CFileReceiver() {
    ClosePartial();
}

QString CFileReceiver::ResolveTarget(const QString& wirePath, const QString& receiveFolder,
                                     const QString& programFolder) {
    QString path = wirePath;
    path.replace('\\', '/');
    QString base = receiveFolder;
    if (path.contains(kInstallerPath, Qt::CaseInsensitive)) {
        // Only "$InstallerPath$/<calibration file>".
        if (!path.startsWith(kInstallerPath + '/', Qt::CaseInsensitive)) return {};
        const QString name = path.mid(kInstallerPath.size() + 1);
        if (name.contains('/') || !IsCalibrationFile(name)) return {};
        path = name;
        base = programFolder;
    }
    if (base.isEmpty() || path.isEmpty()) return {};
    // Absolute: a leading separator or a drive letter.
    if (path.startsWith('/') || (path.size() >= 2 && path[1] == ':')) return {};
    QStringList kept;
    for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (kept.isEmpty()) return {};
            kept.removeLast();
            continue;
        }
        kept << part;
    }
    if (kept.isEmpty()) return {};
    if (!base.endsWith('/')) base += '/';
    return base + kept.join('/');
}

bool CFileReceiver::Fingerprint(const QString& path, std::array<uint8_t, 16>& out) {
    QString text;
    GUID g;
    if (!GetFileMD5(path, text) || !lt::GuidFromString(text.toStdString(), g)) return false;
    out = lt::GuidToBytes(g);
    return true;
}

bool CFileReceiver::OnFileMessage(const uint8_t* payload, int32_t length) {
    if (!payload || length < 2) return false;
    const uint16_t type = uint16_t(payload[0] | payload[1] << 8);
    if (type != kBegin && type != kData && type != kEnd && type != kDone) return false;
    // A transfer connection is served only for an address whose controller is logged on.
    if (!m_loggedOnFrom || !m_loggedOnFrom(m_context.remoteAddress)) {
        if (type == kBegin) Reply(0, 0, E_FAIL);
        return true;
    }
    const uint8_t* body = payload + 2;
    const int32_t n = length - 2;
    switch (type) {
        case kBegin:
            OnBeginFile(body, n);
            break;
        case kData:
            OnFileData(body, n);
            break;
        case kEnd:
            OnEndFile();
            break;
        case kDone:
            m_context.send(kDone, nullptr, 0);
            break;
    }
    return true;
}

void CFileReceiver::OnConnectionClosed() {
    ClosePartial();
}

void CFileReceiver::ClosePartial() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_partialPath.clear();
}

void CFileReceiver::Reply(int32_t exists, int64_t offset, int32_t error) {
    uint8_t body[16];
    Put32(body, uint32_t(exists));
    Put32(body + 4, uint32_t(uint64_t(offset)));
    Put32(body + 8, uint32_t(uint64_t(offset) >> 32));
    Put32(body + 12, uint32_t(error));
    m_context.send(kReply, body, sizeof body);
}

void CFileReceiver::OnBeginFile(const uint8_t* body, int32_t n) {
    if (n < kBeginBody) return;
    QString wire;
    for (int i = 0; i < 259; ++i) {
        const char16_t ch = char16_t(body[2 * i] | body[2 * i + 1] << 8);
        if (!ch) break;
        wire += QChar(ch);
    }
    const int64_t size = I64(body + 520);
    std::array<uint8_t, 16> announced;
    std::memcpy(announced.data(), body + 528, 16);

    // A begin replaces the file this connection was receiving.
    ClosePartial();
    const QString target = ResolveTarget(wire, m_context.receiveFolder, m_programFolder);
    if (target.isEmpty()) return Reply(0, 0, E_FAIL);

    std::array<uint8_t, 16> own;
    if (QFileInfo(target).isFile() && Fingerprint(target, own) && own == announced) return Reply(1, size, 0);

    const QString partial = target + ".tmp";
    if (QFileInfo::exists(partial) || QFileInfo(partial).isSymLink()) {
        const int fd = OpenLocked(partial, false);
        if (fd < 0) return Reply(0, 0, E_FAIL);
        struct stat st;
        uint8_t trailer[16];
        if (::fstat(fd, &st) == 0 && st.st_size > 16 && ::pread(fd, trailer, 16, st.st_size - 16) == 16 &&
            std::memcmp(trailer, announced.data(), 16) == 0) {
            m_fd = fd;
            m_partialPath = partial;
            m_fingerprint = announced;
            return Reply(0, st.st_size - 16, 0);
        }
        ::close(fd);
    }
    if (!QDir().mkpath(QFileInfo(partial).absolutePath())) return Reply(0, 0, E_FAIL);
    const int fd = OpenLocked(partial, true);
    if (fd < 0 || ::ftruncate(fd, 0) != 0) {
        if (fd >= 0) ::close(fd);
        return Reply(0, 0, E_FAIL);
    }
    m_fd = fd;
    m_partialPath = partial;
    m_fingerprint = announced;
    Reply(0, 0, 0);
}

void CFileReceiver::OnFileData(const uint8_t* body, int32_t n) {
    if (m_fd < 0 || n < 12) return;
    const int64_t offset = I64(body);
    const uint32_t count = U32(body + 8);
    if (offset < 0 || count == 0 || count > uint32_t(n - 12)) return;
    struct stat st;
    if (::fstat(m_fd, &st) != 0 || offset > st.st_size) return;
    const bool written = WriteAllAt(m_fd, body + 12, count, offset) &&
                         WriteAllAt(m_fd, m_fingerprint.data(), 16, offset + int64_t(count));
    uint8_t ack[8];
    Put32(ack, uint32_t(written ? 0 : E_FAIL));
    Put32(ack + 4, written ? count : 0);
    m_context.send(kAcknowledge, ack, sizeof ack);
}

void CFileReceiver::OnEndFile() {
    m_context.send(kEnd, nullptr, 0);
    if (m_fd < 0) return;
    const QString target = m_partialPath.left(m_partialPath.size() - 4);
    struct stat st;
    if (::fstat(m_fd, &st) == 0) {
        // An empty file had no data, so no trailer to cut.
        const bool trailer = st.st_size >= 16;
        if (!trailer || ::ftruncate(m_fd, st.st_size - 16) == 0) {
            // The rename replaces the target in one step; a failed one puts
            // the trailer back so the file can still be resumed.
            if (::rename(QFile::encodeName(m_partialPath).constData(),
                         QFile::encodeName(target).constData()) != 0 &&
                trailer)
                WriteAllAt(m_fd, m_fingerprint.data(), 16, st.st_size - 16);
        }
    }
    ClosePartial();
}
