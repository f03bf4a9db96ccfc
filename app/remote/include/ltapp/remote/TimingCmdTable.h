// The timed command table: commands a player carries out at set times of day,
// kept in "action.dat" (older players: "action.ini", imported once), and the
// main window's 3-second step that runs the one that is due.
//
// A record's window is the 16 seconds from its time T on day D, counted
// across midnight; its done flag, tries and last try belong to that
// occurrence (D, T), so a new day starts fresh without a reset that could
// drop a window open at midnight. The local table keeps the states in
// "action.state" beside its file so that a restart or a reload never reruns
// what already ran or gave up.
#pragma once

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "ltapp/remote/TdnCommand.h"

class CZk4Config;
class CTimingCmdTable;

struct TimeData {
    CTdnCommand command;
    // Seconds since 1970 UTC; only the local hour, minute and second count.
    int64_t executeTime = 0;
    int32_t dateRange = 0;
    // First and last allowed day (local calendar days, both included).
    int64_t startDate = 0;
    int64_t endDate = 0;
    int32_t weekdayFlag = 0;
    // Monday first, Sunday last.
    std::array<int32_t, 7> weekdays{1, 1, 1, 1, 1, 1, 1};

    // The state of one occurrence: the local day it belongs to (Julian day
    // number, 0 for none), then done flag, tries and last try of that day.
    int64_t occurrenceDay = 0;
    uint8_t done = 0;
    FILETIME lastTry{};
    int32_t tries = 0;

    // Back to idle, as after an edit; call it after changing a record.
    void ClearState();
    // What matches a record with its saved state: a hash of its command
    // document, time of day, and range and weekdays when they are set.
    const QString& StateKey() const;
    // The local second of the day of the execute time.
    int SecondOfDay() const;

private:
    friend class CTimingCmdTable;
    friend bool ExecuteDueTimingCmd(CTimingCmdTable&, const CZk4Config&,
                                    const std::function<HRESULT(const TimeData&)>&);
    void NewOccurrence(int64_t day);

    // Kept until ClearState: the step walks every record every 3 s.
    mutable QString m_key;
    mutable int m_second = -1;
};

class CTimingCmdTable {
public:
    CTimingCmdTable() = default;
    ~CTimingCmdTable() = default;
    CTimingCmdTable(const CTimingCmdTable&) = delete;
    CTimingCmdTable& operator=(const CTimingCmdTable&) = delete;

    // Reads the XML table; 0, or the first failing status. A file that does
    // not load leaves the table empty; a record without a readable command
    // ends the load there, keeping the records before it.
    HRESULT Load(const QString& path);
    // Turns a file name ending ".ini" into ".dat", lower-cases the file name
    // (not its folder), keeps the new path and writes the file.
    HRESULT Save();
    // Writes the file at the table's path; 0, or the first failing status
    // (the file is then left as it was).
    HRESULT WriteXml();
    // Imports an "action.ini" table; the path becomes the table's, so the
    // first save writes "action.dat" beside it.
    void ImportIni(const QString& path);
    // Loads a controller's table into a new table first; only one that loads
    // is written over path and replaces the records. E_FAIL otherwise, with
    // file and records unchanged.
    HRESULT Replace(const QByteArray& table, const QString& path);

    void Add(std::unique_ptr<TimeData> record);
    // Indexes outside the table do nothing.
    void RemoveAt(int index);
    // Does nothing for a record the table does not hold.
    void Remove(const TimeData* record);

    // The occurrence states file; empty (the default) keeps none. Only the
    // local player's table has one. Load reads it.
    void SetStatePath(const QString& path) { m_statePath = path; }
    QString StatePath() const { return m_statePath; }
    // Writes the states of the records that have one.
    HRESULT SaveState();

    QString Path() const { return m_path; }
    int Count() const;
    TimeData* At(int index) const;
    int32_t EnableFlag() const { return m_enable; }
    void SetEnableFlag(int32_t v) { m_enable = v; }
    int32_t WriteEnableFlag() const { return m_writeEnable; }
    void SetWriteEnableFlag(int32_t v) { m_writeEnable = v; }

    QRecursiveMutex& Lock() { return m_lock; }
    // Counts the times Load or Replace dropped the records for new ones: a
    // record kept from before is gone even where a new one took its address.
    uint64_t Generation() const;

    // The record due at the local time now (seconds since 1970 UTC) and the
    // day of its occurrence; null when none is.
    TimeData* PickDue(int64_t now, int64_t* day);

private:
    friend bool ExecuteDueTimingCmd(CTimingCmdTable&, const CZk4Config&,
                                    const std::function<HRESULT(const TimeData&)>&);
    bool Holds(const TimeData* record) const;

    HRESULT LoadInto(const QString& path);
    const std::vector<int>& Ranks();
    // The record of that state key and rank among its equals; null when none.
    TimeData* Equal(const QString& key, int rank);
    void ApplyState();

    QString m_path;
    QString m_statePath;
    // Shared so that the step keeps the record it runs alive, and at its
    // address, when the command's event loop lets a new table in.
    std::vector<std::shared_ptr<TimeData>> m_records;
    // Each record's rank among the equal records before it; made again when
    // the records change or one was cleared after an edit.
    std::vector<int> m_ranks;
    int32_t m_enable = 0;
    int32_t m_writeEnable = 0;
    uint64_t m_generation = 0;
    mutable QRecursiveMutex m_lock;
    // Set while the step runs its command; a tick then does nothing.
    bool m_stepRunning = false;
};

// Runs one record's command (the main window's message 0x626); its status.
using TimedCommandRunner = std::function<HRESULT(const TimeData& record)>;

// The main window's 3-second step on the local table: runs the due record
// through run when the settings' timed-command switch is on. True when
// nothing was run.
bool ExecuteDueTimingCmd(CTimingCmdTable& table, const CZk4Config& config, const TimedCommandRunner& run);
