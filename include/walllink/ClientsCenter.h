// The controller's clients centre: its remote players, their connections and
// transfer tasks, and the watchers told what happens. One object per
// process, made by CreateClientsCenter and freed by DestoryClientsCenter.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "lt/guid.h"
#include "lt/hresult.h"
#include "walllink_export.h"

// One player; the caller fills the first five fields, the rest belong to the centre.
struct SLiveClient {
    GUID guid;  // all zero is not allowed
    QString host;
    uint32_t port = 0;
    QString user;
    QString password;
    int32_t dialled = 0;
    int32_t connected = 0;
    int32_t sessionOpen = 0;
    int32_t loggedOn = 0;
    uint32_t handle = 0;
    int32_t value = 0;
    int32_t screenCount = 0;
    int32_t screens[8][2] = {};  // width, height
};

// One FTP site; the caller fills the first six fields.
struct SFTPClient {
    GUID guid;
    QString host;
    uint32_t port = 0;
    QString user;
    QString password;
    QString playerFolder;
    int32_t dialled = 0;
    int32_t connected = 0;
    int32_t loggedOn = 0;
    uint32_t handle = 0;
    int32_t value = 0;
};

// One transfer task; copies copy every field.
struct STranTask {
    uint32_t state = 0;  // 0 running, 1 paused, 3 finished
    GUID task;
    GUID owner;
    uint32_t kind = 0;  // 1 files, 2 folder tree, 3 program, 5 calibration data
    QString text;
    QString source;
    QString target;
    uint32_t finished = 0;
    float fraction = 0;
    int64_t totalSize = 0;
    uint32_t play = 0;
};

// Told under the centre's lock on the notifying thread, in the order the
// watchers were added; pointers are valid during the call only. A watcher
// must not block (it posts to its window) and may call the centre again.
class IClientsCenterWatcher {
public:
    virtual HRESULT OnConnectionChanged(const GUID* player) = 0;
    virtual HRESULT OnLoggedOn(const GUID* player, int32_t screenCount, const int32_t* sizes) = 0;
    virtual HRESULT OnStatusRecord(const GUID* player, const GUID* record, uint32_t value) = 0;
    virtual HRESULT OnDataBlock(const GUID* player, const uint8_t* body) = 0;
    virtual HRESULT OnBlockResult(const GUID* player, int32_t result) = 0;
    virtual HRESULT OnFileResult(const GUID* player, int32_t result) = 0;
    virtual HRESULT OnPlayerValues(const GUID* player, uint32_t first, uint32_t second) = 0;
    virtual HRESULT OnFtpConnectionChanged(const GUID* site) = 0;
    virtual HRESULT OnFtpEvent(const GUID* site) = 0;

protected:
    ~IClientsCenterWatcher() = default;
};

// Results: 0 success, 1 player or site not listed, E_FAIL without TCP (FTP)
// client or when the player (site) is not logged on, unless noted.
class IClientsCenter {
public:
    // 0xE0830002 for a zero GUID, empty host or user, port 0; 1 when listed.
    virtual HRESULT AddClient(const SLiveClient* client) = 0;
    // 0xE0830002 when not listed; a changed host, port, user or password
    // reconnects a dialled player with the new values.
    virtual HRESULT UpdateClient(const SLiveClient* client) = 0;
    virtual HRESULT RemoveClient(const GUID* player) = 0;
    virtual HRESULT ConnectClient(const GUID* player) = 0;
    virtual HRESULT DisconnectClient(const GUID* player) = 0;
    virtual HRESULT OpenRemoteDesktop(const GUID* player, int32_t quality) = 0;
    virtual HRESULT CloseRemoteDesktop(const GUID* player) = 0;
    virtual HRESULT ResetAllClients() = 0;
    virtual HRESULT ReconnectIdleClients() = 0;
    virtual HRESULT DisconnectAllClients() = 0;
    // 0 not dialled, 1 dialled, 2 connected, 3 logged on.
    virtual HRESULT GetClientState(const GUID* player, int32_t* state) = 0;
    virtual HRESULT GetClientValue(const GUID* player, int32_t* value) = 0;
    virtual HRESULT SendCommand(const GUID* player, const GUID* command, const uint8_t* data, int32_t n) = 0;
    virtual HRESULT SendFileCompressed(const GUID* player, const QString& path) = 0;
    virtual HRESULT SendBufferCompressed(const GUID* player, const uint8_t* data, int32_t n) = 0;
    virtual HRESULT SendCalibrationData(const GUID* player, const GUID* task, const QString& path) = 0;
    virtual HRESULT SendFiles(const GUID* player, const GUID* task, const QStringList& files,
                              const QString& target) = 0;
    virtual HRESULT SendDirectory(const GUID* player, const GUID* task, const QString& source,
                                  const QString& target) = 0;
    virtual HRESULT SendProgram(const GUID* player, const GUID* task, const QString& project,
                                const QString& target, int32_t play) = 0;
    // Frees the records in list and fills it with copies of the player's tasks.
    virtual HRESULT GetTasks(const GUID* player, std::vector<STranTask*>& list) = 0;
    virtual HRESULT PauseTask(const GUID* player, const GUID* task) = 0;
    virtual HRESULT ResumeTask(const GUID* player, const GUID* task) = 0;
    virtual HRESULT CancelTask(const GUID* player, const GUID* task) = 0;
    virtual HRESULT GetTask(const GUID* player, const GUID* task, STranTask* out) = 0;

    virtual HRESULT AddFtpSite(const SFTPClient* site) = 0;
    virtual HRESULT UpdateFtpSite(const SFTPClient* site) = 0;
    virtual HRESULT RemoveFtpSite(const GUID* site) = 0;
    virtual HRESULT ConnectFtpSite(const GUID* site) = 0;
    virtual HRESULT ResetAllFtpSites() = 0;
    virtual HRESULT DisconnectFtpSite(const GUID* site) = 0;
    virtual HRESULT ReconnectIdleFtpSites() = 0;
    virtual HRESULT DisconnectAllFtpSites() = 0;
    virtual HRESULT GetFtpSiteState(const GUID* site, int32_t* state) = 0;
    virtual HRESULT GetFtpSiteValue(const GUID* site, int32_t* value) = 0;
    virtual HRESULT SendCommandsByFtp(const GUID* site, const GUID* command, const QString& file) = 0;
    virtual HRESULT SendTimingTableByFtp(const GUID* site, const QString& file) = 0;
    virtual HRESULT SendProgramByFtp(const GUID* site, const GUID* task, const QString& project,
                                     const QString& target, int32_t play) = 0;
    virtual HRESULT GetFtpTasks(const GUID* site, std::vector<STranTask*>& list) = 0;
    virtual HRESULT PauseFtpTask(const GUID* site, const GUID* task) = 0;
    virtual HRESULT ResumeFtpTask(const GUID* site, const GUID* task) = 0;
    virtual HRESULT CancelFtpTask(const GUID* site, const GUID* task) = 0;
    virtual HRESULT GetFtpTask(const GUID* site, const GUID* task, STranTask* out) = 0;

    virtual HRESULT AddWatcher(IClientsCenterWatcher* watcher) = 0;
    virtual HRESULT RemoveWatcher(IClientsCenterWatcher* watcher) = 0;

protected:
    ~IClientsCenter() = default;
};

// The centre, made on the first call; null when it cannot be made.
WALLLINK_EXPORT IClientsCenter* CreateClientsCenter();
// Disconnects and frees everything; no thread of the centre is left. 0.
WALLLINK_EXPORT HRESULT DestoryClientsCenter();
