// The main program's end of the exchange with the daemon TideMonitor: the
// registration and heartbeat texts, the blocks it sends, and the bounded
// reception of what the daemon hands over.
//
// Everything runs on the main window's thread. The daemon is found by its
// endpoint "TideMonitor" before every message; nothing is sent when it is not
// there.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lt/hresult.h"
#include "ltplatform/copydata/copydata.h"

class QTimer;

// The texts of FormatDaemonText, by kind.
enum EDaemonText : int {
    kDaemonTextHandle = 0,     // "handle=0x%x"
    kDaemonTextAddress = 1,    // "address=<full path of the running executable>"
    kDaemonTextProcessId = 2,  // "processid=%d"
    kDaemonTextIsAlive = 3,    // "is_alive=TRUE"
    kDaemonTextRebootOn = 4,   // "reboot=TRUE"
    kDaemonTextRebootOff = 5,  // "reboot=FALSE"
    kDaemonTextClose = 6,      // "close=TRUE"
};

// A registration text; empty for an unknown kind.
QString FormatDaemonText(int kind, uint32_t mainWindow);

// Sends text as kind 1 (2 x (length + 1) bytes, UTF-16 with its zero) with the
// main window as sender. True when the daemon was there to take it; result,
// when given, gets the daemon's answer.
bool SendDaemonText(const QString& text, uint32_t mainWindow, int64_t* result = nullptr);

// Sends a block of the given kind (3, 6, 8, 11, 13, 14, 15); a null block is
// sent as no block at all (kind 4). True when the daemon was there.
bool SendDaemonBlock(uint32_t kind, const QByteArray* block, uint32_t mainWindow, int64_t* result = nullptr);

// The window messages under which a copy of a daemon block is posted.
constexpr uint32_t kMsgDaemonCommand = 0x627;         // kind 2
constexpr uint32_t kMsgDaemonTimedTable = 0x628;      // kind 5
constexpr uint32_t kMsgDaemonLogon = 0x629;           // kind 7
constexpr uint32_t kMsgDaemonPlayPath = 0x62A;        // kind 9
constexpr uint32_t kMsgDaemonRcvParam = 0x62B;        // kind 10
constexpr uint32_t kMsgDaemonCoef = 0x62C;            // kind 12
constexpr uint32_t kMsgDaemonControllerGone = 0x63D;  // kind 16

struct SDaemonBlock {
    uint32_t message = 0;
    QByteArray block;       // sized from the block's own fields
    uint32_t received = 0;  // the message's own byte count
};

// The copy to post for a block of kind, sized from its fields (38 + n for 2,
// 26 + n for 5, 10 and 12, 274 for 7, 520 for 9, 18 for 16). False for any
// other kind and for a block whose fields announce more than bytes, which is
// never read beyond bytes.
bool CopyDaemonBlock(uint32_t kind, const uint8_t* data, uint32_t bytes, SDaemonBlock* out);

// The main window's endpoint. What the daemon beside this program sends is
// copied and posted to the callbacks on the owner thread's event loop;
// messages from any other process are refused (result 0), but for the
// requests of kinds 17 to 22, which any program of the user may send.
class CDaemonLink {
public:
    struct SCallbacks {
        std::function<void(const SDaemonBlock&)> block;  // kinds 2, 5, 7, 9, 10, 12, 16
        std::function<void(const QString&)> text;        // kind 1 ("play")
        std::function<void()> quit;                      // the daemon's quit request
        // Kinds 17 to 22, from any program of the user: the bytes the kind
        // needs, and the process that sent them.
        std::function<void(uint32_t kind, uint32_t wParam, const QByteArray& request, int32_t senderPid)>
            request;
    };

    CDaemonLink();
    ~CDaemonLink();
    CDaemonLink(const CDaemonLink&) = delete;
    CDaemonLink& operator=(const CDaemonLink&) = delete;

    // Opens the window endpoint; its handle is the main window's handle.
    HRESULT Open(SCallbacks callbacks);
    void Close();
    uint32_t MainWindow() const { return m_mainWindow; }

    // The bounded reception: 1 for a block taken, 0 otherwise.
    int64_t OnCopyData(const lt::copydata::SIncoming& in);

private:
    SCallbacks m_callbacks;
    lt::copydata::CEndpoint m_endpoint;
    uint32_t m_mainWindow = 0;
    std::unique_ptr<QObject> m_context;  // posted callbacks die with the link
};

// Keeps the main window registered with the daemon whatever the order they
// start in: the four texts every 250 ms for 10 s from Start, then with every
// 3 s heartbeat until the daemon takes them (its answer to the heartbeat is
// 1). After that a heartbeat the daemon answers 0 (it does not know us: it
// restarted) registers again, and so does a new daemon endpoint in the
// runtime folder, at once. Other texts wait for the registration: a daemon
// would keep a record of its own for each of them.
class CDaemonRegistration : public QObject {
public:
    static constexpr int kRetryMs = 250;
    static constexpr int kRetryForMs = 10000;
    static constexpr int kHeartbeatMs = 3000;

    CDaemonRegistration(uint32_t mainWindow, QObject* parent = nullptr);
    void Start();
    bool Registered() const { return m_registered; }
    // Any other text (reboot=, close=): sent only to a daemon that took the
    // registration, where a record for the program exists. The last reboot
    // text is sent again after each registration.
    void Tell(int text);

private:
    void Register();
    void Beat();
    void EndpointsChanged();
    uint64_t EndpointIdentity() const;  // of the daemon's socket file, 0 without one

    uint32_t m_mainWindow;
    bool m_registered = false;
    std::string m_endpointPath;
    uint64_t m_daemonIdentity = 0;
    int m_reboot = -1;  // the last reboot text, -1 before any
    QTimer* m_retry;
    QTimer* m_heartbeat;
    QElapsedTimer m_since;
};
