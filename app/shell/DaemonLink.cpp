#include "DaemonLink.h"

#include <QFileSystemWatcher>
#include <QMetaObject>
#include <QTimer>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "zk4common/DaemonBlocks.h"

using namespace lt::copydata;

namespace blocks = lt::daemon;

QString FormatDaemonText(int kind, uint32_t mainWindow) {
    switch (kind) {
        case kDaemonTextHandle:
            return QStringLiteral("handle=0x%1").arg(mainWindow, 0, 16);
        case kDaemonTextAddress:
            return QStringLiteral("address=") + QString::fromStdString(ExecutableOf(int32_t(getpid())));
        case kDaemonTextProcessId:
            return QStringLiteral("processid=%1").arg(int32_t(getpid()));
        case kDaemonTextIsAlive:
            return QStringLiteral("is_alive=TRUE");
        case kDaemonTextRebootOn:
            return QStringLiteral("reboot=TRUE");
        case kDaemonTextRebootOff:
            return QStringLiteral("reboot=FALSE");
        case kDaemonTextClose:
            return QStringLiteral("close=TRUE");
        default:
            return {};
    }
}

bool SendDaemonText(const QString& text, uint32_t mainWindow, int64_t* result) {
    // UTF-16 with its terminating zero: 2 x (length + 1) bytes.
    QByteArray block(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    return SendDaemonBlock(blocks::kText, &block, mainWindow, result);
}

bool SendDaemonBlock(uint32_t kind, const QByteArray* block, uint32_t mainWindow, int64_t* result) {
    const HRESULT hr = block ? Send(kDaemonEndpoint, mainWindow, kind, block->constData(),
                                    uint32_t(block->size()), true, result)
                             : Send(kDaemonEndpoint, mainWindow, kind, nullptr, 0, false, result);
    return hr == S_OK;
}

bool CopyDaemonBlock(uint32_t kind, const uint8_t* data, uint32_t bytes, SDaemonBlock* out) {
    uint32_t message = 0;
    switch (kind) {
        case blocks::kCommand:
            message = kMsgDaemonCommand;
            break;
        case blocks::kCompressedFile:
            message = kMsgDaemonTimedTable;
            break;
        case blocks::kCompressedBlock:
            message = kMsgDaemonRcvParam;
            break;
        case blocks::kThirdBlock:
            message = kMsgDaemonCoef;
            break;
        case blocks::kLogon:
            message = kMsgDaemonLogon;
            break;
        case blocks::kPlayPath:
            message = kMsgDaemonPlayPath;
            break;
        case blocks::kControllerGone:
            message = kMsgDaemonControllerGone;
            break;
        default:
            return false;
    }
    uint64_t size = 0;
    if (!blocks::BlockBytes(kind, data, bytes, size) || size > bytes || !data) return false;
    out->message = message;
    out->received = bytes;
    out->block = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    return true;
}

CDaemonLink::CDaemonLink() = default;

CDaemonLink::~CDaemonLink() {
    Close();
}

HRESULT CDaemonLink::Open(SCallbacks callbacks) {
    Close();
    m_callbacks = std::move(callbacks);
    m_context = std::make_unique<QObject>();
    return m_endpoint.OpenWindow(&m_mainWindow, [this](const SIncoming& in) { return OnCopyData(in); });
}

void CDaemonLink::Close() {
    m_endpoint.Close();
    m_context.reset();
    m_mainWindow = 0;
}

int64_t CDaemonLink::OnCopyData(const SIncoming& in) {
    QObject* context = m_context.get();
    if (const uint32_t need = blocks::RequestBytes(in.kind); need != 0 && !in.quit) {
        if (!in.hasBlock || in.size < need) return 0;
        const QByteArray request(reinterpret_cast<const char*>(in.data), int(need));
        if (m_callbacks.request)
            QMetaObject::invokeMethod(
                context,
                [this, kind = in.kind, w = in.wParam, request, pid = in.peer.pid] {
                    m_callbacks.request(kind, w, request, pid);
                },
                Qt::QueuedConnection);
        return 1;
    }
    // Only the daemon beside this program is heard: the process that holds
    // the daemon's endpoint in our own runtime folder.
    SPeer daemon;
    if (!IsLive(kDaemonEndpoint, &daemon) || daemon.pid != in.peer.pid) return 0;
    if (in.quit) {
        if (m_callbacks.quit)
            QMetaObject::invokeMethod(
                context, [this] { m_callbacks.quit(); }, Qt::QueuedConnection);
        return 0;
    }
    if (in.kind == blocks::kText) {
        const QString text = TextFromBlock(in.data, in.size);
        if (text.isEmpty()) return 0;
        if (m_callbacks.text)
            QMetaObject::invokeMethod(
                context, [this, text] { m_callbacks.text(text); }, Qt::QueuedConnection);
        return 1;
    }
    SDaemonBlock copy;
    if (!in.hasBlock || !CopyDaemonBlock(in.kind, in.data, in.size, &copy)) return 0;
    if (m_callbacks.block)
        QMetaObject::invokeMethod(
            context, [this, copy] { m_callbacks.block(copy); }, Qt::QueuedConnection);
    return 1;
}

CDaemonRegistration::CDaemonRegistration(uint32_t mainWindow, QObject* parent)
    : QObject(parent), m_mainWindow(mainWindow), m_retry(new QTimer(this)), m_heartbeat(new QTimer(this)) {
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_since.elapsed() >= kRetryForMs) m_retry->stop();
        if (!m_registered) Register();
    });
    connect(m_heartbeat, &QTimer::timeout, this, &CDaemonRegistration::Beat);
    // A daemon that starts (again) makes its endpoint in the runtime folder.
    std::string folder;
    if (RuntimeFolder(&folder) == S_OK) {
        m_endpointPath = folder + kDaemonEndpoint;
        auto* watcher = new QFileSystemWatcher(this);
        watcher->addPath(QString::fromStdString(folder));
        connect(watcher, &QFileSystemWatcher::directoryChanged, this, &CDaemonRegistration::EndpointsChanged);
    }
}

void CDaemonRegistration::Start() {
    m_since.start();
    Register();
    if (!m_registered) m_retry->start(kRetryMs);
    m_heartbeat->start(kHeartbeatMs);
}

uint64_t CDaemonRegistration::EndpointIdentity() const {
    // The inode with its change time: a file system may give a new socket the
    // inode of the one just removed.
    struct stat st {};
    if (m_endpointPath.empty() || ::lstat(m_endpointPath.c_str(), &st) != 0) return 0;
    return (uint64_t(st.st_ino) * 0x9E3779B97F4A7C15ull) ^
           (uint64_t(st.st_ctim.tv_sec) * 1000000000ull + uint64_t(st.st_ctim.tv_nsec));
}

void CDaemonRegistration::Register() {
    const uint64_t identity = EndpointIdentity();
    if (!IsLive(kDaemonEndpoint)) return;
    for (int text : {kDaemonTextHandle, kDaemonTextAddress, kDaemonTextProcessId})
        SendDaemonText(FormatDaemonText(text, m_mainWindow), m_mainWindow);
    int64_t result = 0;
    m_registered =
        SendDaemonText(FormatDaemonText(kDaemonTextIsAlive, m_mainWindow), m_mainWindow, &result) &&
        result == 1;
    if (m_registered) {
        m_daemonIdentity = identity;
        m_retry->stop();
        if (m_reboot >= 0) SendDaemonText(FormatDaemonText(m_reboot, m_mainWindow), m_mainWindow);
    }
}

void CDaemonRegistration::Tell(int text) {
    if (text == kDaemonTextRebootOn || text == kDaemonTextRebootOff) m_reboot = text;
    if (m_registered) SendDaemonText(FormatDaemonText(text, m_mainWindow), m_mainWindow);
}

void CDaemonRegistration::Beat() {
    if (!m_registered) {
        Register();
        return;
    }
    int64_t result = 0;
    const bool there =
        SendDaemonText(FormatDaemonText(kDaemonTextIsAlive, m_mainWindow), m_mainWindow, &result);
    if (!there) {
        m_registered = false;  // gone: the next daemon is registered with when it appears
    } else if (result == 0) {
        m_registered = false;
        Register();
    }
}

void CDaemonRegistration::EndpointsChanged() {
    // Another socket under the daemon's name is another daemon.
    const uint64_t identity = EndpointIdentity();
    if (identity == 0) m_registered = false;
    if ((!m_registered || identity != m_daemonIdentity) && IsLive(kDaemonEndpoint)) {
        m_registered = false;
        Register();
    }
}
