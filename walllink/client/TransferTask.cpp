// The controller's transfer task: one thread and connection per task, a
// group of files sent one by one, each resumed where the player holds it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "P2PClient.h"
#include "showmodel/ShowModel.h"
#include "walllink/BaseSocket.h"
#include "walllink/PlayerProtocol.h"

namespace {

using namespace walllink;

// The steps are named by the message each sends.
// The file is read this much at a time; each 8 KiB of a block is one data frame.
constexpr qint64 kReadBlock = 1024 * 1024;
constexpr int64_t kMaxUnsent = 52428800;
constexpr int kRefusedWaitMs = 5000;

struct SFileTask {
    Fingerprint fingerprint{};
    QString targetPath;  // wire form, "\" separated
    QString localPath;
    int64_t size = 0;
    int64_t done = 0;
    bool finished = false;
};

// Joined with one "\" between the parts, "." dropped and ".." resolved.
QString JoinWire(const QString& folder, const QString& rest) {
    QString all = folder + '\\' + rest;
    all.replace('/', '\\');
    QStringList kept;
    for (const QString& part : all.split('\\', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".")) continue;
        if (part == QLatin1String("..")) {
            if (!kept.isEmpty()) kept.removeLast();
            continue;
        }
        kept << part;
    }
    return kept.join('\\');
}

bool FingerprintOf(const QString& path, Fingerprint& out) {
    QString text;
    GUID g;
    if (!GetFileMD5(path, text) || !lt::GuidFromString(text.toStdString(), g)) return false;
    out = lt::GuidToBytes(g);
    return true;
}

class CThrdTask final : public QThread, public CTransferTask, public IClientSocketOwner {
public:
    CThrdTask(const STransferTaskStart& start, ITransferTaskHost* host) : m_start(start), m_host(host) {
        m_context.moveToThread(this);
    }
    ~CThrdTask() override {
        quit();
        wait();
    }

    GUID TaskGuid() const override { return m_start.task; }
    void Pause() override {
        Post([this] { OnPause(); });
    }
    void Resume() override {
        Post([this] { Connect(); });
    }
    void Cancel() override {
        Post([this] { m_host->TaskCancelled(m_start.task); });
    }
    void Quit() override { quit(); }
    void Wait() override { wait(); }

protected:
    void run() override {
        BuildGroup();
        Connect();
        exec();
        m_socket.reset();
        m_file.reset();
    }

    void OnConnected(int error) override {
        if (error == 0) PostStep(kFileBegin);
    }
    void OnClosed() override {}  // the task waits for a resume
    void OnMessage(const uint8_t* payload, int32_t length) override;

private:
    void Post(std::function<void()> call) {
        QMetaObject::invokeMethod(&m_context, std::move(call), Qt::QueuedConnection);
    }
    void PostStep(int step, int delayMs = 0) {
        const uint64_t serial = m_serial;
        if (delayMs > 0)
            QTimer::singleShot(delayMs, &m_context, [this, step, serial] { Step(step, serial); });
        else
            Post([this, step, serial] { Step(step, serial); });
    }
    void AddFile(const QString& local, const QString& target) {
        auto f = std::make_unique<SFileTask>();
        f->localPath = local;
        f->targetPath = target;
        // A file that cannot be read now is left out of the group.
        QFile file(local);
        if (!file.open(QIODevice::ReadOnly) || !FingerprintOf(local, f->fingerprint)) return;
        f->size = file.size();
        m_total += f->size;
        m_files.push_back(std::move(f));
    }
    void Walk(const QString& folder, const QString& wire) {
        // Symbolic links are not followed: a link could lead out of the tree or round it.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::NoSymLinks,
            QDir::Name | QDir::DirsLast);
        for (const QFileInfo& e : entries) {
            if (e.isSymLink()) continue;
            if (e.isDir())
                Walk(e.filePath(), wire + '\\' + e.fileName());
            else
                AddFile(e.filePath(), JoinWire(m_start.target, wire + '\\' + e.fileName()));
        }
    }
    void BuildGroup() {
        switch (m_start.kind) {
            case 1:
                for (const QString& f : m_start.files)
                    AddFile(f, JoinWire(m_start.target, QFileInfo(f).fileName()));
                break;
            case 2:
                Walk(m_start.source, QDir(m_start.source).dirName());
                break;
            case 3:
                for (const STranFileInfo& e : m_start.packed) {
                    auto f = std::make_unique<SFileTask>();
                    f->localPath = e.localPath;
                    f->targetPath = JoinWire(m_start.target, e.targetPath);
                    f->size = e.size;
                    GUID g;
                    if (!e.fingerprint.isEmpty() && lt::GuidFromString(e.fingerprint.toStdString(), g))
                        f->fingerprint = lt::GuidToBytes(g);
                    // Without one, the file's own: zeros would resume any partial file of that name.
                    else if (!FingerprintOf(e.localPath, f->fingerprint))
                        continue;
                    m_total += f->size;
                    m_files.push_back(std::move(f));
                }
                break;
        }
        m_current = 0;
    }
    // The first unfinished file from the current index on, wrapping; -1 when all are done.
    int ChooseCurrent() {
        const int n = int(m_files.size());
        for (int i = 0; i < n; ++i) {
            const int k = (m_current + i) % n;
            if (!m_files[size_t(k)]->finished) return m_current = k;
        }
        return -1;
    }
    void Report(bool finished) {
        const float fraction =
            m_total > 0 ? float(double(m_done) / double(m_total)) : (finished ? 1.0f : 0.0f);
        m_host->ReportProgress(m_start.handle, m_start.task, finished ? 1 : 0, fraction);
    }
    void Connect() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (ChooseCurrent() < 0) return Report(true);
        m_socket.reset();
        ++m_serial;
        m_socket = std::make_unique<CClientSocket>(this);
        m_socket->Connect(m_start.host, m_start.port);
    }
    void OnPause() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_socket) return;
        ++m_serial;
        m_socket->Close();
        m_socket.reset();
    }
    SFileTask* Current() {
        return m_current >= 0 && m_current < int(m_files.size()) ? m_files[size_t(m_current)].get() : nullptr;
    }
    void Step(int step, uint64_t serial);

    STransferTaskStart m_start;
    ITransferTaskHost* m_host;
    QObject m_context;  // lives on the task's thread
    // Plain: every holder runs on the task's thread from a queued call or a
    // socket notification, and nothing it calls comes back in.
    std::mutex m_lock;
    std::unique_ptr<CClientSocket> m_socket;
    uint64_t m_serial = 0;
    std::vector<std::unique_ptr<SFileTask>> m_files;
    int64_t m_total = 0;
    int64_t m_done = 0;
    int m_current = -1;
    // A block no unsent frame holds, kept for reuse: the blocks stay mapped and
    // their pages warm, at most as many as the unsent limit holds.
    std::shared_ptr<uint8_t[]> FreeBlock() {
        m_block.reset();
        for (const auto& b : m_blocks)
            if (b.use_count() == 1) return b;
        m_blocks.push_back(std::shared_ptr<uint8_t[]>(new uint8_t[size_t(kReadBlock)]));
        return m_blocks.back();
    }

    std::unique_ptr<QFile> m_file;
    std::vector<std::shared_ptr<uint8_t[]>> m_blocks;
    std::shared_ptr<uint8_t[]> m_block;  // the block of the file being sent
    int64_t m_blockStart = 0;            // its offset in the file
    qint64 m_blockLength = 0, m_blockSent = 0;
};

void CThrdTask::Step(int step, uint64_t serial) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (serial != m_serial) return;
    const bool open = m_socket && m_socket->IsOpen();
    switch (step) {
        case kFileBegin: {
            SFileTask* f = open && ChooseCurrent() >= 0 ? Current() : nullptr;
            if (!f) return;
            const std::vector<uint8_t> body = WriteFileBegin({f->targetPath, f->size, f->fingerprint});
            m_socket->SendTyped(kFileBegin, body.data(), int32_t(body.size()));
            return;
        }
        case kFileData: {
            if (!open || !m_file) return;
            // Produce only while the network keeps up, so the backlog stays bounded.
            if (m_socket->UnsentCount() > kMaxUnsent) return PostStep(kFileData, 1);
            if (m_blockSent >= m_blockLength) {
                m_block = FreeBlock();
                m_blockStart = m_file->pos();
                m_blockLength = m_file->read(reinterpret_cast<char*>(m_block.get()), kReadBlock);
                m_blockSent = 0;
                if (m_blockLength <= 0) {
                    m_blockLength = 0;
                    return PostStep(kFileEnd);
                }
            }
            // The block's frames go out from the block itself, each behind its
            // offset and length; the socket holds the block until they are sent.
            while (m_blockSent < m_blockLength && m_socket->IsOpen()) {
                const int32_t n = int32_t(std::min<qint64>(kFileDataChunk, m_blockLength - m_blockSent));
                const auto head = WriteFileDataHead(m_blockStart + m_blockSent, uint32_t(n));
                m_socket->SendTypedParts(kFileData, head.data(), int32_t(head.size()), m_block,
                                         m_block.get() + m_blockSent, n);
                m_blockSent += n;
            }
            return PostStep(kFileData);
        }
        case kFileEnd:
            if (!open) return;
            m_socket->SendTyped(kFileEnd, nullptr, 0);
            m_file.reset();
            // Blocks still unsent go with their frames.
            m_block.reset();
            m_blocks.clear();
            return;
        case kFileDone:
            if (open) m_socket->SendTyped(kFileDone, nullptr, 0);
            return;
    }
}

void CThrdTask::OnMessage(const uint8_t* payload, int32_t length) {
    std::lock_guard<std::mutex> hold(m_lock);
    SPayload m;
    if (!ReadPayload(payload, length, m)) return;
    SFileTask* f = Current();
    switch (m.type) {
        case kFileReply: {
            SFileReply reply;
            if (!f || !ReadFileReply(m.body, m.length, reply)) return;
            const int32_t exists = reply.exists;
            const int64_t offset = reply.offset;
            if (reply.error < 0) {
                // Refused: the next file after a wait (a timer: the thread keeps serving pause and cancel).
                if (!m_files.empty()) m_current = (m_current + 1) % int(m_files.size());
                return PostStep(kFileBegin, kRefusedWaitMs);
            }
            if (exists) return PostStep(kFileEnd);
            // The player holds at most the whole file; a claim past it is no place to resume.
            if (offset < 0 || offset > f->size) return;
            m_done += offset - f->done;
            f->done = offset;
            Report(false);
            m_file = std::make_unique<QFile>(f->localPath);
            m_blockLength = m_blockSent = 0;
            if (!m_file->open(QIODevice::ReadOnly) || !m_file->seek(offset)) {
                m_file.reset();
                return;
            }
            return PostStep(kFileData);
        }
        case kFileAcknowledge: {
            SFileAcknowledge ack;
            if (!f || !ReadFileAcknowledge(m.body, m.length, ack)) return;
            const int32_t count = int32_t(ack.count);
            if (ack.result < 0 || count <= 0) return;
            m_done += count;
            f->done += count;
            return Report(false);
        }
        case kFileEnd: {
            if (!f) return;
            m_done += f->size - f->done;
            f->done = f->size;
            f->finished = true;
            Report(false);
            return PostStep(ChooseCurrent() >= 0 ? kFileBegin : kFileDone);
        }
        case kFileDone:
            return Report(true);
    }
}

}  // namespace

std::unique_ptr<CTransferTask> CreateThrdTask(const STransferTaskStart& start, ITransferTaskHost* host) {
    auto task = std::make_unique<CThrdTask>(start, host);
    task->start();
    return task;
}
