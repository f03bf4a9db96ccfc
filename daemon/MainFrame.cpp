#include "MainFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstring>

#include "Log.h"
#include "ltplatform/diag/Diag.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

using namespace lt::copydata;
namespace blocks = lt::daemon;

namespace {

constexpr int kDaySeconds = 24 * 3600;

int SecondsOf(const SYSTEMTIME& t) {
    return t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
}

// The 16-second windows run across midnight: a stop at 23:59:50 still
// holds at 00:00:05.
bool InWindow(int now, int from) {
    return ((now - from) % kDaySeconds + kDaySeconds) % kDaySeconds <= CMainFrame::kScheduleWindowS;
}

}  // namespace

bool DaemonBlockHolds(uint32_t kind, const uint8_t* data, uint32_t bytes) {
    switch (kind) {
        case blocks::kStatusAnswer:
        case blocks::kFileAnswer:
        case blocks::kLogonAnswer:
        case blocks::kBlockAnswer:
        case blocks::kDataAnswer:
        case blocks::kValuesAnswer:
            return blocks::BlockHolds(kind, data, bytes);
        default:
            return false;
    }
}

namespace {

QIcon TrayIcon(bool busy) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(busy ? QColor(0x20, 0xB0, 0x40) : QColor(0x60, 0x60, 0x60));
    painter.drawEllipse(1, 1, 14, 14);
    return QIcon(pixmap);
}

}  // namespace

_tagAppMonitored::_tagAppMonitored() = default;
_tagAppMonitored::~_tagAppMonitored() = default;

bool RunMainProgram(const QString& path) {
    return !path.isEmpty() && QProcess::startDetached(path, {QStringLiteral("-norecover")});
}

bool KillPlayerProcess(int32_t pid, const QString& program) {
    // The pid may have been reused since the program registered.
    if (pid <= 0 || program.isEmpty() || QString::fromStdString(ExecutableOf(pid)) != program) return false;
    return ::kill(pid, SIGKILL) == 0;
}

QString ProgramFolderOf(int32_t pid, const QString& executable) {
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (environ.open(QIODevice::ReadOnly)) {
        for (const QByteArray& entry : environ.readAll().split('\0')) {
            if (!entry.startsWith("LUMENTIDE_HOME=")) continue;
            QString home = QString::fromLocal8Bit(entry.mid(15));
            if (home.isEmpty()) break;
            if (!home.endsWith('/')) home += '/';
            return home;
        }
    }
    return QFileInfo(executable).absolutePath() + '/';
}

CMainFrame::CMainFrame(IDaemonServices* services, const IDaemonClock* clock, CCmdTransceiver* queue)
    : m_services(services), m_clock(clock), m_queue(queue), m_policy(services) {}

CMainFrame::~CMainFrame() {
    Destroy();
}

HRESULT CMainFrame::Create() {
    const HRESULT hr =
        m_endpoint.Open(kDaemonEndpoint, [this](const SIncoming& in) { return OnCopyData(in); });
    if (LT_FAILED(hr)) return hr;
    m_periodic = new QTimer(this);
    connect(m_periodic, &QTimer::timeout, this, [this] { OnTimer(kTimerPeriodic); });
    m_periodic->start(300);
    m_forward = new QTimer(this);
    connect(m_forward, &QTimer::timeout, this, [this] { OnTimer(kTimerForward); });
    m_forward->start(40);
    return S_OK;
}

void CMainFrame::Destroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    delete m_tray;
    m_tray = nullptr;
    delete m_forward;
    m_forward = nullptr;
    delete m_periodic;
    m_periodic = nullptr;
    for (auto& [id, entry] : m_recordTimers) delete entry.timer;
    m_recordTimers.clear();
    m_endpoint.Close();
    m_services->StopRemoteService();
    if (m_services->ServiceManagerExists()) m_services->StopFtpService();
    m_records.clear();
}

void CMainFrame::Close() {
    Destroy();
    emit closed();
}

bool CMainFrame::IsLiveWindow(uint32_t window) {
    return window != 0 && IsLive(WindowEndpointName(window));
}

_tagAppMonitored* CMainFrame::FindRecord(uint32_t window) const {
    for (const auto& r : m_records)
        if (r->window == window) return r.get();
    return nullptr;
}

bool CMainFrame::IsRegistered(uint32_t window, int32_t pid) const {
    const _tagAppMonitored* r = FindRecord(window);
    return r && r->processId == pid;
}

_tagAppMonitored* CMainFrame::FindLivePlayer() const {
    for (const auto& r : m_records)
        if (r->settings && r->settings->GetEnableLive() && IsLiveWindow(r->window)) return r.get();
    return nullptr;
}

_tagAppMonitored* CMainFrame::FindFtpPlayer() const {
    for (const auto& r : m_records)
        if (r->settings && r->settings->GetEnalbleFtpManager() && IsLiveWindow(r->window)) return r.get();
    return nullptr;
}

int64_t CMainFrame::OnCopyData(const SIncoming& in) {
    if (in.quit || in.wParam == 0) return 0;
    // The sender's window must be its own: no process speaks for another's.
    SPeer owner;
    if (!IsLive(WindowEndpointName(in.wParam), &owner) || owner.pid != in.peer.pid) return 0;
    switch (in.kind) {
        case blocks::kText:
            return HandleTextCommand(TextFromBlock(in.data, in.size), in.wParam, in.peer);
        case blocks::kReloadSettings:
            if (!IsRegistered(in.wParam, in.peer.pid)) return 0;
            ReloadPlayerSettings(in.wParam);
            return 1;
        case blocks::kStatusAnswer:
        case blocks::kFileAnswer:
        case blocks::kLogonAnswer:
        case blocks::kBlockAnswer:
        case blocks::kDataAnswer:
        case blocks::kValuesAnswer:
            if (!IsRegistered(in.wParam, in.peer.pid) || !in.data ||
                !DaemonBlockHolds(in.kind, in.data, in.size))
                return 0;
            // Without the service manager they are taken and dropped.
            if (m_services->ServiceManagerExists()) m_services->OnPlayerAnswer(in.kind, in.data, in.size);
            return 1;
        default:
            return 0;
    }
}

void CMainFrame::LoadRecordSettings(_tagAppMonitored& record, const QString& path) {
    record.settings = std::make_unique<CZk4Config>();
    record.settings->Init(path);
}

int64_t CMainFrame::HandleTextCommand(const QString& text, uint32_t window, const SPeer& peer) {
    _tagAppMonitored* record = FindRecord(window);
    bool created = false;
    if (!record) {
        auto fresh = std::make_unique<_tagAppMonitored>();
        fresh->timerId = kFirstRecordTimer + uint32_t(m_records.size());
        fresh->serial = m_nextSerial++;
        record = fresh.get();
        m_records.push_back(std::move(fresh));
        created = true;
    }
    const qsizetype equals = text.indexOf('=');
    const qsizetype next = equals < 0 ? -1 : text.indexOf('=', equals + 1);
    const QString value = equals < 0 ? QString() : text.mid(equals + 1, next < 0 ? -1 : next - equals - 1);

    bool taken = true;
    if (text.startsWith(QLatin1String("address="))) {
        // Only the sender's own executable.
        if (value != QString::fromStdString(ExecutableOf(peer.pid))) {
            taken = false;
        } else if (value != record->programPath) {
            record->programPath = value;
            record->programFolder = ProgramFolderOf(peer.pid, value);
            LoadRecordSettings(*record, record->programFolder + QStringLiteral("LUMENTIDE.cfg"));
            for (size_t i = m_records.size(); i-- > 0;)
                if (!IsLiveWindow(m_records[i]->window)) m_records.erase(m_records.begin() + qsizetype(i));
            _tagAppMonitored* kept = nullptr;
            for (const auto& r : m_records)
                if (r.get() == record) kept = record;
            if (kept && kept->timerId == kFirstRecordTimer)
                m_policy.ApplyServicePolicy(BuildServiceSettings(*kept));
            return 1;
        }
    } else if (text.startsWith(QLatin1String("processid="))) {
        bool ok = false;
        const int32_t pid = value.toInt(&ok);
        if (ok && pid == peer.pid)
            record->processId = pid;
        else
            taken = false;
    } else if (text.startsWith(QLatin1String("is_alive="))) {
        // A heartbeat from a program this daemon does not know (it started
        // first, or this daemon restarted) keeps no record: the result 0 asks
        // the program to register.
        if (created || record->processId != peer.pid) {
            if (created) m_records.pop_back();
            return 0;
        }
        record->missedBeats = 0;
    } else if (text.startsWith(QLatin1String("reboot="))) {
        // Only a registered program's: a record made for it would hold no
        // window and take the first place before the program registers.
        if (created)
            taken = false;
        else
            record->restartAllowed = value == QLatin1String("TRUE") ? 1 : 0;
    } else if (text.startsWith(QLatin1String("handle="))) {
        bool ok = false;
        const uint32_t handle =
            value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? value.mid(2).toUInt(&ok, 16) : 0;
        SPeer owner;
        // Only an endpoint the sender owns.
        if (ok && handle != 0 && IsLive(WindowEndpointName(handle), &owner) && owner.pid == peer.pid)
            record->window = handle;
        else
            taken = false;
    } else if (text.startsWith(QLatin1String("close="))) {
        if (!created && record->processId == peer.pid)
            QMetaObject::invokeMethod(
                this, [this] { Close(); }, Qt::QueuedConnection);
        else
            taken = false;
    } else if (text.startsWith(QLatin1String("reload_config"))) {
        LoadRecordSettings(*record, GetModuleFolder() + QStringLiteral("LUMENTIDE.cfg"));
    } else {
        taken = false;
    }
    // A record made for a text that did nothing does not stay.
    if (!taken && created) {
        for (size_t i = m_records.size(); i-- > 0;)
            if (m_records[i].get() == record) m_records.erase(m_records.begin() + qsizetype(i));
    }
    return 1;
}

HRESULT CMainFrame::ReloadPlayerSettings(uint32_t window) {
    _tagAppMonitored* record = FindRecord(window);
    if (!record || record->programFolder.isEmpty()) return E_FAIL;
    LoadRecordSettings(*record, record->programFolder + QStringLiteral("LUMENTIDE.cfg"));
    return m_policy.ApplyServicePolicy(BuildServiceSettings(*record));
}

SNetServiceSettings CMainFrame::BuildServiceSettings(const _tagAppMonitored& record) {
    SNetServiceSettings s;
    const CZk4Config* c = record.settings.get();
    if (!c) return s;
    s.liveEnabled = c->GetEnableLive() != 0;
    s.ftpEnabled = c->GetEnalbleFtpManager() != 0;
    const QString folder = c->GetNetStoragePath().isEmpty()
                               ? record.programFolder + QStringLiteral("PrgData/")
                               : c->GetNetStoragePath();
    s.live.receiveFolder = folder;
    s.live.port = c->GetLivePort();
    s.live.vncPassword = c->GetVncPsw();
    s.ftp.localFolder = folder;
    s.ftp.ledName = c->GetFtpLedName();
    s.ftp.programIntervalS = c->GetPrgUpdateTime().toInt();
    s.ftp.commandIntervalS = c->GetCmdUpdateTime().toInt();
    s.ftp.server = c->GetFtpServer();
    s.ftp.port = c->GetFtpPort();
    s.ftp.user = c->GetFtpUserName();
    s.ftp.password = c->GetFtpPsw();
    return s;
}

void CMainFrame::SetRecordTimer(uint32_t id, int periodMs, uint64_t restartedAfter) {
    auto it = m_recordTimers.find(id);
    if (it == m_recordTimers.end()) {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        it = m_recordTimers.emplace(id, SRecordTimer{timer, 0}).first;
    }
    it->second.restartedAfter = restartedAfter;
    it->second.timer->start(periodMs);
}

void CMainFrame::KillRecordTimer(uint32_t id) {
    auto it = m_recordTimers.find(id);
    if (it == m_recordTimers.end()) return;
    it->second.timer->stop();
    it->second.timer->deleteLater();
    m_recordTimers.erase(it);
}

void CMainFrame::OnTimer(uint32_t timerId) {
    if (m_destroyed) return;
    if (timerId == kTimerForward) {
        ForwardCommand();
        return;
    }
    UpdateTray();
    if (timerId != kTimerPeriodic) {
        // A restart's timer: the program that registered after the restart,
        // once its window is live, gets "play" and the timer ends.
        auto it = m_recordTimers.find(timerId);
        if (it != m_recordTimers.end()) {
            const uint64_t after = it->second.restartedAfter;
            for (const auto& r : m_records) {
                if (r->serial > after && IsLiveWindow(r->window)) {
                    const uint32_t window = r->window;
                    KillRecordTimer(timerId);
                    _tagAppMonitored target;
                    target.window = window;
                    SendPlayerText(QStringLiteral("play"), &target);
                    return;
                }
            }
        }
    }
    PeriodicWork();
}

void CMainFrame::PeriodicWork() {
    const QTime time = m_clock->LocalTime();
    const int now = time.hour() * 3600 + time.minute() * 60 + time.second();
    for (size_t i = 0; i < m_records.size(); ++i) {
        _tagAppMonitored* r = m_records[i].get();
        const CZk4Config* c = r->settings.get();
        const bool stopOn = c && c->IsMonitorEnd();
        const bool startOn = c && c->IsMonitorStart();
        if (stopOn && InWindow(now, SecondsOf(c->GetMonitorEndtTime()))) {
            if (IsLiveWindow(r->window)) {
                SendQuit(WindowEndpointName(r->window));
                // The wait served other messages: the records may have changed.
                if (i >= m_records.size()) break;
                r = m_records[i].get();
            }
        } else if (startOn && InWindow(now, SecondsOf(c->GetMonitorStartTime())) &&
                   (r->window == 0 || !IsLiveWindow(r->window))) {
            r->window = 0;
            RunMainProgram(FindShippedFile(QStringLiteral("Lumentide")));
        }
        if (IsLiveWindow(r->window) && r->restartAllowed) {
            if (r->missedBeats >= kMissedBeatsLimit) {
                r->missedBeats = 0;
                const bool killed = r->processId > 0 && KillPlayerProcess(r->processId, r->programPath);
                if (killed) lt::diag::Count(lt::diag::EEvent::PlayerKilled);
                lt::diag::Count(lt::diag::EEvent::PlayerRestarted);
                qCWarning(lcDaemon).nospace().noquote()
                    << "watchdog: " << r->programPath << " (pid " << r->processId << ") missed "
                    << kMissedBeatsLimit << " heartbeats; "
                    << (killed ? "killed" : "not killed (no longer that program)") << ", restarting";
                r->window = 0;
                RunMainProgram(r->programPath);
                SetRecordTimer(r->timerId, 1000, m_nextSerial - 1);
            } else {
                ++r->missedBeats;
            }
        } else {
            r->missedBeats = 0;
        }
    }
}

void CMainFrame::UpdateTray() {
    if (!m_services->ProtocolServerExists()) {
        delete m_tray;
        m_tray = nullptr;
        return;
    }
    // Only where a tray exists.
    if (!m_tray) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
            !QSystemTrayIcon::isSystemTrayAvailable())
            return;
        m_tray = new QSystemTrayIcon(TrayIcon(false));
        m_trayBusy = false;
        m_tray->show();
    }
    const bool busy = m_services->AnyControllerLoggedOn();
    if (busy != m_trayBusy) {
        m_tray->setIcon(TrayIcon(busy));
        m_trayBusy = busy;
    }
}

void CMainFrame::ForwardCommand() {
    std::unique_ptr<STdnCmdData> command = m_queue->PopIncoming();
    if (!command) return;
    const bool fromFtp = command->sender == kFtpSenderId;
    const _tagAppMonitored* chosen = nullptr;
    for (const auto& r : m_records) {
        const CZk4Config* c = r->settings.get();
        const bool flag = c && (fromFtp ? c->GetEnalbleFtpManager() : c->GetEnableLive());
        if (flag && (command->playerName.isEmpty() || r->playerName == command->playerName)) {
            chosen = r.get();
            break;
        }
    }
    // A command without a suitable live player is dropped.
    if (!chosen || !IsLiveWindow(chosen->window)) return;
    const std::vector<uint8_t> block = blocks::WriteCommand(
        command->sender, command->command, command->data.data(), uint32_t(command->data.size()));
    SendBlock(chosen, blocks::kCommand, block.data(), uint32_t(block.size()));
}

bool CMainFrame::SendPlayerText(const QString& text, const _tagAppMonitored* record) {
    if (text.isEmpty() || !record || !IsLiveWindow(record->window)) return false;
    return SendBlock(record, blocks::kText, text.utf16(), uint32_t(text.size() + 1) * 2) == S_OK;
}

int64_t CMainFrame::SendBlock(const _tagAppMonitored* record, uint32_t kind, const void* block,
                              uint32_t bytes) {
    if (!record) return E_FAIL;
    return Send(WindowEndpointName(record->window), 0, kind, block, bytes, true) == S_OK ? S_OK : E_FAIL;
}

int64_t CMainFrame::Relayed(const _tagAppMonitored* target, uint32_t kind, const uint8_t* block) {
    return SendBlock(target, kind, block, uint32_t(blocks::OwnBlockBytes(kind, block))) == S_OK ? 0 : E_FAIL;
}

int64_t CMainFrame::SendFrameMessage(uint32_t message, const void* wParam, intptr_t lParam) {
    if (QThread::currentThread() == thread()) return OnFrameMessage(message, wParam, lParam);
    int64_t result = E_FAIL;
    QMetaObject::invokeMethod(
        this, [&] { result = OnFrameMessage(message, wParam, lParam); }, Qt::BlockingQueuedConnection);
    return result;
}

int64_t CMainFrame::OnFrameMessage(uint32_t message, const void* wParam, intptr_t lParam) {
    if (m_destroyed || !wParam) return E_FAIL;
    const auto* block = static_cast<const uint8_t*>(wParam);
    const _tagAppMonitored* target = lParam ? FindFtpPlayer() : FindLivePlayer();
    switch (message) {
        case kFrameCollectPlayerNames: {
            auto* names = static_cast<QString*>(const_cast<void*>(wParam));
            for (const auto& r : m_records)
                if (r->settings && r->settings->GetEnableLive()) *names += r->playerName + '|';
            return 0;
        }
        case kFrameRelayCompressedFile:
            if (!target) return E_FAIL;
            return Relayed(target, blocks::kCompressedFile, block);
        case kFrameRelayLogon:
            target = FindLivePlayer();
            if (!target) return E_FAIL;
            return Relayed(target, blocks::kLogon, block);
        case kFrameRelayPlayPath:
            if (!target) return E_FAIL;
            return Relayed(target, blocks::kPlayPath, block);
        case kFrameRelayCompressedBlock:
        case kFrameRelayThirdBlock:
            if (!target) return E_FAIL;
            return Relayed(
                target,
                message == kFrameRelayCompressedBlock ? blocks::kCompressedBlock : blocks::kThirdBlock,
                block);
        case kFrameControllerGone: {
            target = FindLivePlayer();
            if (!target) return E_FAIL;
            const std::vector<uint8_t> gone = blocks::WriteControllerGone(*static_cast<const GUID*>(wParam));
            return Relayed(target, blocks::kControllerGone, gone.data());
        }
        default:
            return E_FAIL;
    }
}
