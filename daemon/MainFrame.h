// The daemon's frame: the endpoint "TideMonitor" that main programs register
// and beat their hearts at, one record per registered main-program window,
// and the timers that watch, restart, start and stop them and hand them
// queued commands. Everything here runs on the frame's thread; service
// threads reach it only through SendFrameMessage.
#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CmdTransceiver.h"
#include "DaemonServices.h"
#include "ServiceManager.h"
#include "lt/hresult.h"
#include "ltplatform/copydata/copydata.h"

class CZk4Config;
class QTimer;
class QSystemTrayIcon;

// Local time of day for the schedules; tests put their own clock in.
class IDaemonClock {
public:
    virtual ~IDaemonClock() = default;
    virtual QTime LocalTime() const = 0;
};

struct _tagAppMonitored {
    uint32_t window = 0;    // the main program's window handle; 0 after a restart
    QString playerName;     // never set: commands with a player name find no player
    QString programPath;    // from "address="
    QString programFolder;  // the program's program folder, ending in '/'
    int32_t processId = -1;
    std::unique_ptr<CZk4Config> settings;
    uint32_t timerId = 0;  // 1110 + the record count at creation
    uint32_t missedBeats = 0;
    int32_t restartAllowed = 1;
    uint64_t serial = 0;  // creation order, across purges
    _tagAppMonitored();
    ~_tagAppMonitored();
};

// The private frame messages of the service threads (lParam 1: the FTP
// player, 0: the live player).
enum EFrameMessage : uint32_t {
    kFrameCollectPlayerNames = 1824,    // wParam: QString*
    kFrameRelayCompressedFile = 1825,   // wParam: a compressed-file block -> kind 5
    kFrameRelayLogon = 1826,            // wParam: a 274-byte login record -> kind 7
    kFrameRelayPlayPath = 1827,         // wParam: a 520-byte path -> kind 9
    kFrameRelayCompressedBlock = 1828,  // -> kind 10
    kFrameRelayThirdBlock = 1829,       // -> kind 12
    kFrameControllerGone = 1830,        // wParam: GUID* -> kind 16
};

class CMainFrame : public QObject {
    Q_OBJECT
public:
    static constexpr uint32_t kTimerPeriodic = 1;  // 300 ms
    static constexpr uint32_t kTimerForward = 2;   // 40 ms
    static constexpr uint32_t kFirstRecordTimer = 1110;
    static constexpr uint32_t kMissedBeatsLimit = 50;
    static constexpr int kScheduleWindowS = 15;

    // services and clock stay owned by the caller and outlive the frame.
    CMainFrame(IDaemonServices* services, const IDaemonClock* clock, CCmdTransceiver* queue);
    ~CMainFrame() override;

    // Opens the endpoint and starts timers 1 and 2.
    HRESULT Create();
    // The frame's end: tray, timers, services and records go; then closed()
    // is emitted.
    void Destroy();

    // The dispatch of one message from a main program (WM_COPYDATA).
    int64_t OnCopyData(const lt::copydata::SIncoming& in);
    // 1, or 0 for a heartbeat from a program not registered here.
    int64_t HandleTextCommand(const QString& text, uint32_t window, const lt::copydata::SPeer& peer);
    HRESULT ReloadPlayerSettings(uint32_t window);

    // Timer 2: hands the oldest queued command to its player.
    void ForwardCommand();
    // Timer 1 and the records' own timers.
    void OnTimer(uint32_t timerId);

    // A frame message from any thread: a blocking queued call to the frame's
    // thread (direct on it). The service thread must hold no lock the frame
    // takes.
    int64_t SendFrameMessage(uint32_t message, const void* wParam, intptr_t lParam);

    // The first record with "EnLive" (or "EnFtpManager") set and a live window.
    _tagAppMonitored* FindLivePlayer() const;
    _tagAppMonitored* FindFtpPlayer() const;
    bool SendPlayerText(const QString& text, const _tagAppMonitored* record);

    const std::vector<std::unique_ptr<_tagAppMonitored>>& Records() const { return m_records; }
    static bool IsLiveWindow(uint32_t window);
    static SNetServiceSettings BuildServiceSettings(const _tagAppMonitored& record);

signals:
    void closed();

private:
    int64_t OnFrameMessage(uint32_t message, const void* wParam, intptr_t lParam);
    int64_t SendBlock(const _tagAppMonitored* record, uint32_t kind, const void* block, uint32_t bytes);
    // A block the service threads built, to the record: 0 or E_FAIL.
    int64_t Relayed(const _tagAppMonitored* target, uint32_t kind, const uint8_t* block);
    _tagAppMonitored* FindRecord(uint32_t window) const;
    bool IsRegistered(uint32_t window, int32_t pid) const;
    void LoadRecordSettings(_tagAppMonitored& record, const QString& path);
    void SetRecordTimer(uint32_t id, int periodMs, uint64_t restartedAfter);
    void KillRecordTimer(uint32_t id);
    void PeriodicWork();
    void UpdateTray();
    void Close();

    IDaemonServices* m_services;
    const IDaemonClock* m_clock;
    CCmdTransceiver* m_queue;
    CServicePolicy m_policy;
    lt::copydata::CEndpoint m_endpoint;
    std::vector<std::unique_ptr<_tagAppMonitored>> m_records;
    uint64_t m_nextSerial = 1;
    QTimer* m_periodic = nullptr;
    QTimer* m_forward = nullptr;
    // The records' own timers by id (setting an id again restarts its timer),
    // each with the serial after which a restarted program registers.
    struct SRecordTimer {
        QTimer* timer;
        uint64_t restartedAfter;
    };
    std::map<uint32_t, SRecordTimer> m_recordTimers;
    QSystemTrayIcon* m_tray = nullptr;
    bool m_trayBusy = false;
    bool m_destroyed = false;
};

// The process's own executable runs programs through this: argument list
// [path, "-norecover"], detached, never a shell. False when it could not start.
bool RunMainProgram(const QString& path);

// KillPlayerProcess: SIGKILL for pid, only while it still runs program.
bool KillPlayerProcess(int32_t pid, const QString& program);

// The program folder of a running main program: its LUMENTIDE_HOME when it
// has one, else its executable's folder; ends in '/'.
QString ProgramFolderOf(int32_t pid, const QString& executable);

// Whether a block of kind from the main program holds what the kind reads
// (38 bytes for 3, 22 for 6 and 11, 90 for 8, 46 + n for 14, 26 for 15).
bool DaemonBlockHolds(uint32_t kind, const uint8_t* data, uint32_t bytes);

// The service threads' way to the frame: each relay is posted to the frame's
// thread and run there, so no service thread waits on it.
class CFrameRelay : public IFrameRelay {
public:
    explicit CFrameRelay(CMainFrame* frame) : m_frame(frame) {}
    void Relay(uint32_t message, std::vector<uint8_t> block, bool ftp,
               std::function<void(bool)> delivered = {}) override;
    void CollectPlayerNames(std::function<void(const QString&)> done) override;

private:
    CMainFrame* m_frame;
};
